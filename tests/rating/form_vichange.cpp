// The Vi change on the demonstration data: the correction of power and
// capacity for a Vi above and below the recommended one, the Vi window
// opened from the rating form (list, figures, Update, Cancel), and the
// recalculation for the Vi chosen on the rating form itself.
#include "performanceform_fixture.h"

#include "rating/changevi.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QTimer>

#include <cmath>
#include <functional>

using perftest::Form;

namespace {

double num(const QString& text)
{
    const auto v = StrToFloat(text);
    return v ? *v : std::nan("");
}

// Clicks "Vi Selection" and runs `inWindow` on the Vi window while it is
// open (the click waits until the window is updated or cancelled).
void withViWindow(const Form& w, const std::function<void(TfrmChangeVi&)>& inWindow)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        TfrmChangeVi* vi = frmChangeVi();
        ran = vi != nullptr;
        if (vi)
            inWindow(*vi);
        if (frmChangeVi() && frmChangeVi()->isVisible())  // the test did not end it
            frmChangeVi()->bnCancelClick();
    });
    w.button("bnViSelection")->click();
    Form::settle();
    QVERIFY2(ran, "the Vi window did not open");
}

QString viText(TfrmChangeVi& vi, const char* name)
{
    QWidget* c = vi.component(QString::fromLatin1(name));
    if (auto* l = qobject_cast<QLabel*>(c))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(c))
        return e->text();
    if (auto* b = qobject_cast<QComboBox*>(c))
        return b->currentText();
    return {};
}

void choose(TfrmChangeVi& vi, const QString& text)
{
    auto* combo = qobject_cast<QComboBox*>(vi.component("ComboSelectionVi_C"));
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable("no Vi " + text));
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    Form::settle();
}

}  // namespace

class ViChange : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TSafeTable first;
        QVERIFY2(!perftest::demoDir().isEmpty(), "the demonstration program directory was not built");
    }
    void cleanupTestCase() { resetDMAllData(); }
    void init()
    {
        setSystemLangIdProvider([] { return 0x0409; });
        resetChangeViState();
    }

    // ---- The correction ----------------------------------------------------------

    void correctionFactors_data()
    {
        QTest::addColumn<double>("selected");
        QTest::addColumn<double>("capacityFactor");  // expected corrected / base
        // k 1.1, recommended 2.6, SuperComp 0.2, LessComp 0.05.
        QTest::newRow("same Vi") << 2.6 << 1.0;
        QTest::newRow("above: SuperComp") << 3.5 << 1 - 0.2 * (std::pow(3.5 / 2.6, 1.1) - 1);
        QTest::newRow("below: LessComp") << 2.2 << 1 - 0.05 * (1 - std::pow(2.2 / 2.6, 1.1));
    }
    void correctionFactors()
    {
        QFETCH(double, selected);
        QFETCH(double, capacityFactor);
        ViCorrectionInput in;
        in.condPressure = 10.4;
        in.evapPressure = 3.6;
        in.k = 1.1;
        in.recommendedVi = 2.6;
        in.selectedVi = selected;
        in.basePower = 50;
        in.polyCapacity = 200000;  // W
        in.viPower = 1;
        in.superComp = 0.2;
        in.lessComp = 0.05;
        const auto out = ViCorrectionOf(in);
        QVERIFY(out.has_value());
        QCOMPARE(out->baseCapacity, 200.0);
        QVERIFY(std::fabs(out->correctedCapacity / 200.0 - capacityFactor) < 1e-12);
        if (selected == 2.6)
            QCOMPARE(out->correctedPower, 50.0);
        else
            QVERIFY2(out->correctedPower > 50.0, qPrintable(FloatToStr(out->correctedPower)));
    }

    // Work function by hand for one point: Vi_Power scales the power change.
    void powerCorrectionByTheWorkFunction()
    {
        const double pi = 3.0, k = 1.2, e = (k - 1) / k;
        auto w = [&](double x) {
            return std::pow(x / pi, e) *
                   (k / (k - 1) * (1 - std::pow(1 / x, e)) - (1 - std::pow(1 / pi, e)) * (1 - pi / x) * e);
        };
        const double wr = w(std::pow(2.6, k)), ws = w(std::pow(4.8, k));
        ViCorrectionInput in{6.0, 2.0, k, 2.6, 4.8, 40.0, 100000.0, 0.5, 0.1, 0.1};
        const auto out = ViCorrectionOf(in);
        QVERIFY(out.has_value());
        QVERIFY(std::fabs(out->correctedPower - 40.0 * (1 + 0.5 * std::fabs(ws - wr) / wr)) < 1e-9);
    }

    // Points where the formula has no value are refused, not turned into
    // infinities or NaN.
    void correctionRefusesPointsWithoutAValue()
    {
        ViCorrectionInput good{10, 3, 1.1, 2.6, 3.5, 50, 1000, 1, 1, 1};
        for (auto bad : std::initializer_list<std::function<void(ViCorrectionInput&)>>{
                 [](ViCorrectionInput& i) { i.evapPressure = 0; }, [](ViCorrectionInput& i) { i.k = 1.0; },
                 [](ViCorrectionInput& i) { i.recommendedVi = 0; }, [](ViCorrectionInput& i) { i.selectedVi = -1; }}) {
            ViCorrectionInput in = good;
            bad(in);
            QString why;
            QVERIFY(!ViCorrectionOf(in, &why).has_value());
            QVERIFY(!why.isEmpty());
        }
        QVERIFY(ViCorrectionOf(good).has_value());
    }

    void viListsPerSeries()
    {
        QCOMPARE(ViValueList(5, 51, 1, "2.4"), QStringList({"1.6", "2.0", "3.0", "3.5"}));
        QCOMPARE(ViValueList(9, 91, 1, "3.0"), QStringList({"2.2", "2.6", "3.5", "4.4"}));
        QCOMPARE(ViValueList(2, 21, 1, "3.5"), QStringList({"2.6", "3.0", "4.4", "5.1"}));
        // Series 3 and 8/9 keep the recommended Vi in their lists.
        QCOMPARE(ViValueList(0, 3, 1, "2.6"), QStringList({"2.2", "2.6", "3.0", "3.5", "4.8"}));
        QCOMPARE(ViValueList(0, 8, 1, "3.0"), QStringList({"2.2", "3.0", "3.5"}));
        // Default list: R404A (table 3) starts at 2.6.
        QCOMPARE(ViValueList(0, 4, 3, "3.0"), QStringList({"2.6", "3.5", "4.8"}));
        QCOMPARE(ViValueList(4, 41, 1, ""), QStringList({"2.2", "2.6", "3.0", "3.5", "4.8"}));
        QCOMPARE(ViTextWithPoint("3,5"), QStringLiteral("3.5"));
        QCOMPARE(ViTextWithPoint("Auto"), QStringLiteral("Auto"));
    }

    // ---- The Vi window -----------------------------------------------------------

    // A Vi above and one below the recommended Vi: the window shows the
    // corrected figures; "Update" carries them into the rating form.
    void viWindowAboveAndBelow_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<bool>("above");
        QTest::addColumn<QString>("te");
        QTest::addColumn<QString>("tc");
        QTest::newRow("ZF-A above") << 91 << true << "5"
                                    << "40";
        QTest::newRow("ZF-A below") << 91 << false << "-10"
                                    << "50";
        QTest::newRow("VD5-AV above") << 41 << true << "5"
                                      << "40";
        QTest::newRow("JZ below") << 21 << false << "-15"
                                  << "55";
    }
    void viWindowAboveAndBelow()
    {
        QFETCH(int, serialNo);
        QFETCH(bool, above);
        QFETCH(QString, te);
        QFETCH(QString, tc);
        Form w(serialNo);
        w.type("EditTE", te);
        w.type("EditTC", tc);
        appState().Vi_Power = 1.0;
        appState().SuperComp = 0.2;
        appState().LessComp = 0.05;
        w.calculate();
        QVERIFY2(w.button("bnViSelection")->isEnabled(), qPrintable(w.messages.texts().join(" | ")));
        const QString refrigerant = w.text("ComboRefrigerant"), model = w.text("ComboCompType");
        const QString recommended = w.text("Edit_20");
        const QString basePowerText = w.text("Edit_4");
        const double basePower = num(basePowerText), baseCapacity = num(w.text("Edit_1"));
        QVERIFY(basePower > 0 && baseCapacity > 0);
        w.messages.clear();

        QString chosen, shownPower, shownCapacity, recommendedShown, shownBasePower;
        bool alertShown = false, updateEnabled = false, ratingHidden = false;
        QStringList items;
        withViWindow(w, [&](TfrmChangeVi& vi) {
            ratingHidden = w.f->isHidden();
            recommendedShown = viText(vi, "lblRecommandVi");
            auto* combo = qobject_cast<QComboBox*>(vi.component("ComboSelectionVi_C"));
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            updateEnabled = vi.component("bnUpdate")->isEnabled();
            shownBasePower = viText(vi, "edt_RVi_Power");
            const double r = num(recommended);
            for (const QString& t : items)
                if ((above && num(t) > r) || (!above && num(t) < r)) {
                    chosen = t;
                    if (!above)
                        continue;  // the highest below is the last one below
                    break;
                }
            if (!above)
                for (const QString& t : items)
                    if (num(t) < r)
                        chosen = t;
            if (chosen.isEmpty())
                return;
            choose(vi, chosen);
            alertShown = vi.component("lbl_vi_alert")->isVisible();
            shownPower = viText(vi, "edt_SVi_Power");
            shownCapacity = viText(vi, "edt_SVi_Capacity");
            qobject_cast<QPushButton*>(vi.component("bnUpdate"))->click();
        });
        QVERIFY2(!chosen.isEmpty(), qPrintable("no Vi to choose beside " + recommended + ": " + items.join(",")));
        QVERIFY(ratingHidden);
        QCOMPARE(recommendedShown, recommended);
        QCOMPARE(shownBasePower, basePowerText);
        QVERIFY(!items.contains(recommended));
        QVERIFY(!updateEnabled);
        QVERIFY(alertShown);
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));

        // Back on the rating form, with its choices, the chosen Vi and the
        // corrected figures.
        QVERIFY(w.f->isVisible());
        QCOMPARE(w.text("ComboRefrigerant"), refrigerant);
        QCOMPARE(w.text("ComboCompType"), model);
        QCOMPARE(w.text("Edit_20"), chosen);
        QCOMPARE(w.text("Edit_4"), shownPower);
        QCOMPARE(FormatFloat("0.0", num(w.text("Edit_1"))), shownCapacity);
        QVERIFY(!w.button("bnViSelection")->isEnabled());
        QVERIFY(w.button("bnPrint")->isEnabled() && w.button("bnExport")->isEnabled());
        QCOMPARE(ratingState().ViSelectionUsed, 1);
        QVERIFY(!appState().ViCorrectionActive);

        // Power rises whichever way the Vi moves; the capacity falls by the
        // factor of the side (SuperComp above, LessComp below).
        const double k = ratingState().RefK_Value;
        const double ratio = std::pow(num(chosen) / num(recommended), k);
        const double factor = above ? 1 - 0.2 * (ratio - 1) : 1 - 0.05 * (1 - ratio);
        const double power = num(w.text("Edit_4")), capacity = num(w.text("Edit_1"));
        QVERIFY2(power > basePower, qPrintable(w.text("Edit_4") + " vs " + FloatToStr(basePower)));
        QVERIFY2(std::fabs(capacity / baseCapacity - factor) < 0.01,
                 qPrintable(FloatToStr(capacity / baseCapacity) + " expected " + FloatToStr(factor)));

        // The next Calculate first runs once on its own and then shows the
        // recommended Vi's rating again.
        w.calculate();
        QCOMPARE(ratingState().ViSelectionUsed, 0);
        QCOMPARE(w.text("Edit_20"), recommended);
        QCOMPARE(num(w.text("Edit_4")), basePower);
    }

    // Cancel: the rating form comes back as it was, with the last full
    // rating's figures; the recommended Vi itself raises no warning.
    void cancelKeepsTheRatingForm()
    {
        Form w(91);
        w.pick("ComboRefrigerant", 1);
        w.pick("ComboCompType", 1);
        w.calculate();
        const QString refrigerant = w.text("ComboRefrigerant"), model = w.text("ComboCompType");
        const QStringList before = w.results();
        bool alert = true;
        withViWindow(w, [&](TfrmChangeVi& vi) {
            alert = vi.component("lbl_vi_alert")->isVisible();
            vi.bnCancelClick();
        });
        QVERIFY(!alert);
        QVERIFY(w.f->isVisible());
        QCOMPARE(w.text("ComboRefrigerant"), refrigerant);
        QCOMPARE(w.text("ComboCompType"), model);
        QCOMPARE(w.results(), before);
        QVERIFY(!frmChangeVi());  // freed on close

        // A Vi worked out and then cancelled: the rating form shows the
        // recommended Vi's rating, and the rating state matches it.
        withViWindow(w, [&](TfrmChangeVi& vi) {
            choose(vi, qobject_cast<QComboBox*>(vi.component("ComboSelectionVi_C"))->itemText(0));
            vi.bnCancelClick();
        });
        QCOMPARE(w.results(), before);
        QVERIFY(w.button("bnPrint")->isEnabled());
        QCOMPARE(FormatFloat("0.0", ratingState().PowerInput), FormatFloat("0.0", num(before[4])));
    }

    // Back from the Vi window (Update or Cancel) the rating form keeps the
    // captions its series layout gave (the frequency series' speed row reads
    // "Frequency", not the language file's "Rotation speed").
    void captionsStayAfterTheViWindow_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<bool>("update");
        QTest::newRow("VD5-AV, Update") << 41 << true;
        QTest::newRow("VD5-AV, Cancel") << 41 << false;
        QTest::newRow("VD5-AVI, Update") << 51 << true;
        QTest::newRow("ZF-A, Cancel") << 91 << false;
    }
    void captionsStayAfterTheViWindow()
    {
        QFETCH(int, serialNo);
        QFETCH(bool, update);
        Form w(serialNo);
        w.calculate();
        QVERIFY2(w.button("bnViSelection")->isEnabled(), qPrintable(w.messages.texts().join(" | ")));
        auto captions = [&w] {
            QMap<QString, QString> out;
            for (QLabel* l : w.f->findChildren<QLabel*>())
                if (!l->objectName().startsWith("Edit_") && l->objectName() != "edtVi_Ini")
                    out.insert(l->objectName(), l->text());
            for (QAbstractButton* b : w.f->findChildren<QAbstractButton*>())
                out.insert(b->objectName(), b->text());
            return out;
        };
        const QMap<QString, QString> before = captions();
        if (serialNo == 41 || serialNo == 51)
            QCOMPARE(w.text("lbl_Rotation"), w.text("lbl_Frequency"));
        withViWindow(w, [&](TfrmChangeVi& vi) {
            choose(vi, qobject_cast<QComboBox*>(vi.component("ComboSelectionVi_C"))->itemText(0));
            if (update)
                qobject_cast<QPushButton*>(vi.component("bnUpdate"))->click();
            else
                vi.bnCancelClick();
        });
        QVERIFY(w.f->isVisible());
        const QMap<QString, QString> after = captions();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + it.value() + " -> " + after.value(it.key())));
    }

    // The Vi window's components carry their names and the window
    // translates itself when shown: the language file's captions apply.
    void viWindowIsTranslatable()
    {
        Form w(91);
        w.calculate();
        perftest::LanguageLines lines(QStringLiteral("English"),
                                      {"frmChangeVi.Caption=Vi-Wahl", "frmChangeVi.bnUpdate.Caption=Aktualisieren",
                                       "frmChangeVi.gb_RVi.Caption=Empfohlen", "frmChangeVi.lbl_SVi.Caption=Gewählt"});
        QStringList missing;
        QString title, update, group, selected;
        withViWindow(w, [&](TfrmChangeVi& vi) {
            title = vi.windowTitle();
            update = qobject_cast<QPushButton*>(vi.component("bnUpdate"))->text();
            group = qobject_cast<QGroupBox*>(vi.component("gb_RVi"))->title();
            selected = viText(vi, "lbl_SVi");
            for (const char* name : {"lbl_Rvi", "lbl_SVi", "lbl_vi_alert", "gb_RVi", "gb_SVi", "lbl_Powerinput",
                                     "lbl_coolingC", "lbl_SPowerInput", "lbl_ScoolingC", "bnUpdate", "bnCancel"})
                if (!vi.component(QString::fromLatin1(name)))
                    missing << QString::fromLatin1(name);
            for (QWidget* c : vi.findChildren<QWidget*>())
                if ((qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c) || qobject_cast<QGroupBox*>(c)) &&
                    c->objectName().isEmpty())
                    missing << c->metaObject()->className();
        });
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        QCOMPARE(title, QStringLiteral("Vi-Wahl"));
        QCOMPARE(update, QStringLiteral("Aktualisieren"));
        QCOMPARE(group, QStringLiteral("Empfohlen"));
        QCOMPARE(selected, QString::fromUtf8("Gewählt"));
    }

    // In Imperial units the selected Vi's capacity is in kBtu/h, its power
    // still in kW.
    void imperialCapacityInKBtu()
    {
        Form w(41, true, 1);
        w.calculate();
        QVERIFY2(w.button("bnViSelection")->isEnabled(), qPrintable(w.messages.texts().join(" | ")));
        QString capacity, power, unit, expectedCapacity, expectedPower;
        withViWindow(w, [&](TfrmChangeVi& vi) {
            auto* combo = qobject_cast<QComboBox*>(vi.component("ComboSelectionVi_C"));
            choose(vi, combo->itemText(0));
            capacity = viText(vi, "edt_SVi_Capacity");
            power = viText(vi, "edt_SVi_Power");
            unit = viText(vi, "lbl_SVi_Capa");
            const RatingState& rs = ratingState();
            expectedCapacity = FormatFloat("0.0", rs.CoolingCapacity / 1000 * 3.41180705543557);
            expectedPower = FormatFloat("0.0", rs.PowerInput);
        });
        QCOMPARE(unit, w.text("lbl_Capa_1"));
        QCOMPARE(capacity, expectedCapacity);
        QCOMPARE(power, expectedPower);
        QVERIFY(unit != QLatin1String("kW"));
    }

    // ---- The Vi chosen on the rating form (series 3 to 7, 16) -----------------------

    void calculateForTheChosenVi()
    {
        Form w(4);
        appState().SuperComp = 0.1;
        appState().LessComp = 0.1;
        QVERIFY(w.combo("ComboSelectionVi")->isVisible());
        w.calculate();
        const QString recommended = w.text("Edit_20");
        const double basePower = num(w.text("Edit_4")), baseCapacity = num(w.text("Edit_1"));
        QVERIFY(w.text("edtVi_Ini").isEmpty());

        // The recommended Vi itself: nothing changes.
        if (w.items("ComboSelectionVi").contains(recommended)) {
            w.pick("ComboSelectionVi", recommended);
            w.calculate();
            QCOMPARE(num(w.text("Edit_4")), basePower);
        }
        QString other;
        for (const QString& t : w.items("ComboSelectionVi"))
            if (other.isEmpty() && t != QLatin1String("Auto") && num(t) > num(recommended))
                other = t;
        QVERIFY(!other.isEmpty());
        w.pick("ComboSelectionVi", other);
        w.messages.clear();
        w.calculate();
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        QCOMPARE(w.text("Edit_20"), other);
        QCOMPARE(w.text("edtVi_Ini"), recommended);
        QVERIFY(num(w.text("Edit_4")) > basePower);
        QVERIFY(num(w.text("Edit_1")) < baseCapacity);
        QCOMPARE(ratingState().ViSelectionUsed, 1);
        QVERIFY(w.button("bnPrint")->isEnabled());

        // A Vi so far off that the capacity correction would reach zero
        // (correction constants 1): refused with a message, the recommended
        // Vi's figures stay.
        appState().SuperComp = 1.0;
        w.pick("ComboSelectionVi", "4.8");
        w.messages.clear();
        w.calculate();
        // (once per run: the run after a Vi change is repeated)
        QVERIFY(w.messages.count() >= 1);
        for (const QString& m : w.messages.texts())
            QVERIFY2(m.contains("too far"), qPrintable(m));
        QCOMPARE(w.text("Edit_20"), recommended);
        QCOMPARE(num(w.text("Edit_4")), basePower);

        // Back to "Auto": the recommended Vi's rating.
        w.pick("ComboSelectionVi", "Auto");
        w.calculate();
        QCOMPARE(w.text("Edit_20"), recommended);
        QCOMPARE(num(w.text("Edit_4")), basePower);
    }
};

QTEST_MAIN(ViChange)
#include "form_vichange.moc"
