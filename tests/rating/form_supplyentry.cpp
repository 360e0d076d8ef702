// A supply typed into the rating form's supply entry. On the series whose
// speed range follows the supply's frequency (the frequency screws and the
// variable-speed KJ series) typing says nothing; a text left without a
// frequency, or rated so, is refused once and set back to the first listed
// supply, whose frequency the speed range then follows, and a rating runs
// on that supply. On every series a typed supply the rating reads stays in
// the entry, beside its figures and in the report and export, through the
// rating's own model change; a model or refrigerant the user picks lists
// its own supplies.
#include "fixtures/modalfocus.h"
#include "performanceform_fixture.h"

#include "rating/performanceexport.h"
#include "rating/performancereport.h"
#include "rating/updown.h"
#include "shell/workbook/excelworkbook.h"

#include <QApplication>
#include <QTemporaryDir>

#include <tuple>

using perftest::focusSupplyEntry;
using perftest::Form;
using perftest::typeKeys;

namespace {

// A message sink that behaves as a modal box does: a window of its own
// takes the activation and the focus while it runs an event loop. It notes
// each text with the widget that had the focus when it was asked to show it.
struct ModalSink {
    QStringList said;
    QList<QPointer<QWidget>> focusAtStart;
    MessageSinkScope scope{[this](const QString& text, MsgKind, const QString&) {
        focusAtStart << QPointer<QWidget>(QApplication::focusWidget());
        takeFocusAsAModalBoxDoes();
        said << text;
        return MsgAnswer::Ok;
    }};
};

// Leaves the supply entry as a user does: a click into the TE entry.
void leaveForTE(const Form& w)
{
    QTest::mouseClick(w.edit("EditTE"), Qt::LeftButton);
    QTest::qWait(20);
    Form::settle();
}

// One row per series whose speed range follows the supply: the range at
// 50 Hz as its label shows it.
void seriesRows()
{
    QTest::addColumn<int>("serialNo");
    QTest::addColumn<QString>("range50");
    QTest::newRow("VD5-AV 41") << 41 << "( 20 ~ 50 Hz )";
    QTest::newRow("VD5-AVI 51") << 51 << "( 20 ~ 50 Hz )";
    QTest::newRow("KJ-V 341") << 341 << "( 30 ~ 50 Hz )";
}

// Clicks Calculate with the mouse, as a user does (the entry loses the
// focus to the button).
void clickCalculate(const Form& w)
{
    QTest::mouseClick(w.button("bnCalculate"), Qt::LeftButton);
    QTest::qWait(20);
    Form::settle();
}

// The supply text the print and the export show, each with its unit text.
struct PrintedSupply {
    QString report;
    QString workbook;
};
PrintedSupply printAndExport(const Form& w)
{
    PrintedSupply out;
    const ReportPreviewer previous = setReportPreviewer([&out](const ReportPage& page) {
        if (const ReportItem* item = page.item(QStringLiteral("lbl_Input_3")))
            out.report = item->text;
    });
    w.button("bnPrint")->click();
    Form::settle();
    setReportPreviewer(previous);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("rating.xlsx"));
    if (ExportPerformance(*w.f, target))
        if (const auto book = ExcelWorkbook::load(target))
            out.workbook = book->cellText(book->activeSheet(), 11, 5);
    return out;
}

}  // namespace

class SupplyEntry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(!perftest::demoDir().isEmpty(), "no demonstration program directory"); }
    void cleanupTestCase() { resetDMAllData(); }

    // A supply typed key by key, listed or not: no message on the way, and
    // the texts without their frequency leave the speed entry and its range
    // as they are (an unlisted voltage has no completion that gives one);
    // the whole text takes effect as a picked supply does, and is kept when
    // the entry is left.
    void typingASupplySaysNothing_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("range50");
        QTest::addColumn<QString>("range60");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("listed");
        for (const auto& [serialNo, range50, range60] :
             {std::tuple{41, "( 20 ~ 50 Hz )", "( 20 ~ 60 Hz )"}, std::tuple{51, "( 20 ~ 50 Hz )", "( 20 ~ 60 Hz )"},
              std::tuple{341, "( 30 ~ 50 Hz )", "( 36 ~ 60 Hz )"}})
            for (const char* text : {"460V-3-60Hz", "575V-3-60Hz"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(serialNo).arg(text)))
                    << serialNo << QString::fromLatin1(range50) << QString::fromLatin1(range60)
                    << QString::fromLatin1(text) << (text[1] == '6');
    }
    void typingASupplySaysNothing()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, range50);
        QFETCH(QString, range60);
        QFETCH(QString, text);
        QFETCH(bool, listed);
        Form w(serialNo);
        QCOMPARE(w.text("ComboPower"), QStringLiteral("380V-3-50Hz"));
        w.type("EditRPM", "40");
        QLineEdit* entry = focusSupplyEntry(w);
        QVERIFY(entry);
        w.messages.clear();
        QTest::keyClicks(entry, text.chopped(2));
        Form::settle();
        QCOMPARE(w.messages.texts(), QStringList());
        if (!listed) {
            QCOMPARE(w.text("ComboPower"), text.chopped(2));
            QCOMPARE(w.text("EditRPM"), QStringLiteral("40"));
            QCOMPARE(w.text("lblRpm_Range"), range50);
        }
        QTest::keyClicks(entry, QStringLiteral("Hz"));
        Form::settle();
        QCOMPARE(w.messages.texts(), QStringList());
        QCOMPARE(w.text("ComboPower"), text);
        QCOMPARE(w.text("lblRpm_Range"), range60);
        QCOMPARE(w.text("EditRPM"), QStringLiteral("60"));
        leaveForTE(w);
        QCOMPARE(w.messages.texts(), QStringList());
        QCOMPARE(w.text("ComboPower"), text);
        if (listed)
            QCOMPARE(w.combo("ComboPower")->currentIndex(), w.combo("ComboPower")->findText(text));
    }

    // A text left without a frequency, under a message box that takes the
    // focus as a modal one does: one message, said once the focus has
    // moved on; the entry holds the first listed supply, whose frequency
    // the speed range follows (60 Hz was in effect before).
    void supplyLeftWithoutFrequencyIsRefusedOnce_data() { seriesRows(); }
    void supplyLeftWithoutFrequencyIsRefusedOnce()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, range50);
        Form w(serialNo);
        w.pick("ComboPower", "460V-3-60Hz");
        ModalSink modal;
        QLineEdit* entry = focusSupplyEntry(w);
        QVERIFY(entry);
        typeKeys(entry, QStringLiteral("460V"));
        QCOMPARE(modal.said, QStringList());
        QCOMPARE(w.text("ComboPower"), QStringLiteral("460V"));

        leaveForTE(w);
        QTest::qWait(100);
        QCOMPARE(
            modal.said,
            QStringList{QStringLiteral("The power supply \"460V\" gives no frequency (such as \"400V-3-50Hz\").")});
        QCOMPARE(modal.focusAtStart.value(0).data(), static_cast<QWidget*>(w.edit("EditTE")));
        QCOMPARE(w.text("ComboPower"), QStringLiteral("380V-3-50Hz"));
        QCOMPARE(w.text("lblRpm_Range"), range50);
        QCOMPARE(w.text("EditRPM"), QStringLiteral("50"));

        // Rated afterwards: the supply set back, no second message.
        w.calculate();
        QCOMPARE(modal.said.size(), 1);
        QVERIFY(!w.text("Edit_1").isEmpty());
        QCOMPARE(ratingState().SupplyVolt, 380);
    }

    // A text without a frequency rated at once, Calculate clicked with the
    // mouse (the entry loses the focus to the button: the click is answered
    // by the refusal alone, and the next click rates) or pressed from the
    // keyboard (it keeps it): one message, and the figures are those of
    // the supply set back.
    void supplyRatedWithoutFrequencyIsRefusedOnce_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<bool>("mouse");
        for (const int serialNo : {41, 51, 341})
            for (const bool mouse : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(serialNo).arg(mouse ? "mouse" : "keyboard")))
                    << serialNo << mouse;
    }
    void supplyRatedWithoutFrequencyIsRefusedOnce()
    {
        QFETCH(int, serialNo);
        QFETCH(bool, mouse);
        Form w(serialNo);
        w.pick("ComboPower", "380V-3-50Hz");
        w.calculate();
        const QStringList listed = w.results();
        QVERIFY(!listed.at(1).isEmpty());

        QLineEdit* entry = focusSupplyEntry(w);
        QVERIFY(entry);
        w.messages.clear();
        typeKeys(entry, QStringLiteral("400V"));
        QCOMPARE(w.messages.texts(), QStringList());
        if (mouse) {
            clickCalculate(w);
            QCOMPARE(w.messages.count(), 1);
            QVERIFY(w.results().join("").isEmpty());
            clickCalculate(w);
        } else {
            w.calculate();
            QVERIFY(entry->hasFocus());
        }
        QCOMPARE(
            w.messages.texts(),
            QStringList{QStringLiteral("The power supply \"400V\" gives no frequency (such as \"400V-3-50Hz\").")});
        QCOMPARE(w.text("ComboPower"), QStringLiteral("380V-3-50Hz"));
        QCOMPARE(w.results(), listed);
        QCOMPARE(ratingState().SupplyVolt, 380);

        // Leaving the entry afterwards says nothing more.
        leaveForTE(w);
        QCOMPARE(w.messages.count(), 1);
    }

    // A supply the model does not list, typed and rated (Calculate clicked
    // twice): the figures are those of the typed supply, the entry keeps it
    // through the rating's model change, the print and the export show it,
    // and the second rating gives the same figures. Series of the plain
    // screws, the frequency screws, the fixed- and variable-speed KJ and
    // the lists that show the voltage alone.
    void typedSupplyStaysBesideItsFigures_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("hz");  // 0: the frequency does not come from the supply
        QTest::addColumn<QStringList>("said");
        QTest::newRow("VD5 4") << 4 << "575V-3-60Hz" << 60 << QStringList();
        QTest::newRow("VD5-AV 41") << 41 << "575V-3-60Hz" << 60 << QStringList();
        QTest::newRow("JZII 22") << 22 << "575V-3-60Hz" << 60 << QStringList();
        QTest::newRow("KJ 31") << 31 << "575V-3-60Hz" << 60 << QStringList();
        QTest::newRow("KJ-V 341") << 341 << "575V-3-60Hz" << 60 << QStringList();
        // No motor current is listed for the voltage: the current is taken
        // as over the motor's limit.
        QTest::newRow("KJM 351") << 351 << "575V" << 0
                                 << QStringList{QStringLiteral("Motor current is out of maximum continuous current.")};
        QTest::newRow("GQ-V 105") << 105 << "575V" << 0 << QStringList();
        // The frequency screws are rated at any speed up to the supply's.
        QTest::newRow("VD5-AV 41 45 Hz") << 41 << "575V-3-45Hz" << 45 << QStringList();
    }
    void typedSupplyStaysBesideItsFigures()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, typed);
        QFETCH(int, hz);
        QFETCH(QStringList, said);
        Form w(serialNo);
        QVERIFY(!w.items("ComboPower").contains(typed));
        const QString listed = w.text("ComboPower");
        w.calculate();
        const QStringList onListed = w.results();
        QVERIFY2(!onListed.at(1).isEmpty(), qPrintable(w.messages.texts().join(" | ")));

        QLineEdit* entry = focusSupplyEntry(w);
        QVERIFY(entry);
        typeKeys(entry, typed);
        w.messages.clear();
        clickCalculate(w);
        QCOMPARE(w.messages.texts(), said);
        QCOMPARE(w.text("ComboPower"), typed);
        QCOMPARE(ratingState().SupplyVolt, 575);
        if (hz)
            QCOMPARE(ratingState().SupplyHz, hz);
        const QStringList onTyped = w.results();
        QVERIFY(!onTyped.at(1).isEmpty());
        QVERIFY(onTyped != onListed);

        w.messages.clear();
        clickCalculate(w);
        QCOMPARE(w.messages.texts(), said);
        QCOMPARE(w.text("ComboPower"), typed);
        QCOMPARE(w.results(), onTyped);

        const PrintedSupply printed = printAndExport(w);
        QCOMPARE(printed.report, " " + typed + "  ");
        QVERIFY2(printed.workbook.startsWith(typed + "  "), qPrintable(printed.workbook));
        QCOMPARE(w.text("ComboPower"), typed);
        QCOMPARE(w.items("ComboPower").contains(typed), false);

        // Picked again from the list, the listed supply rates as at first.
        w.pick("ComboPower", listed);
        w.calculate();
        QCOMPARE(w.results(), onListed);
    }

    // A model or refrigerant the user picks lists its own supplies: the
    // supply shown stays when the new model lists it, else the first of
    // them is shown, a typed one too.
    void pickedModelOrRefrigerantListsItsOwnSupplies()
    {
        Form w(4);
        const QStringList models = w.items("ComboCompType");
        QVERIFY(models.size() >= 2);
        w.pick("ComboPower", "460V-3-60Hz");
        w.pick("ComboCompType", 1);
        QCOMPARE(w.text("ComboPower"), QStringLiteral("460V-3-60Hz"));

        QLineEdit* entry = focusSupplyEntry(w);
        QVERIFY(entry);
        typeKeys(entry, QStringLiteral("575V-3-60Hz"));
        leaveForTE(w);
        QCOMPARE(w.text("ComboPower"), QStringLiteral("575V-3-60Hz"));
        w.pick("ComboCompType", 0);
        QCOMPARE(w.text("ComboPower"), w.items("ComboPower").first());

        entry = focusSupplyEntry(w);
        QVERIFY(entry);
        typeKeys(entry, QStringLiteral("575V-3-60Hz"));
        leaveForTE(w);
        QVERIFY(w.items("ComboRefrigerant").size() >= 2);
        w.pick("ComboRefrigerant", 1);
        QCOMPARE(w.text("ComboPower"), w.items("ComboPower").first());
    }

    // Where the speed and its range follow the supply, a model or
    // refrigerant picked after a typed 60 Hz supply puts the new model's
    // first supply (50 Hz) in the entry, and the speed entry, its limits
    // and range and the figures are those of that supply picked afresh.
    void speedFollowsTheSupplyAChangeShows_data() { seriesRows(); }
    void speedFollowsTheSupplyAChangeShows()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, range50);
        for (const char* list : {"ComboCompType", "ComboRefrigerant"}) {
            Form w(serialNo);
            QVERIFY(w.items(list).size() >= 2);
            QLineEdit* entry = focusSupplyEntry(w);
            QVERIFY(entry);
            typeKeys(entry, QStringLiteral("575V-3-60Hz"));
            leaveForTE(w);
            QCOMPARE(w.text("EditRPM"), QStringLiteral("60"));
            w.pick(list, w.combo(list)->currentIndex() == 0 ? 1 : 0);
            const QString shown = w.text("ComboPower");
            QVERIFY2(shown.endsWith(QLatin1String("-50Hz")), qPrintable(shown));
            const auto* speed = w.c<TUpDown>("UpDownRPM");
            const QStringList state{w.text("EditRPM"), w.text("lblRpm_Range"), IntToStr(speed->Min()),
                                    IntToStr(speed->Max())};
            QCOMPARE(state.mid(0, 2), (QStringList{QStringLiteral("50"), range50}));
            w.calculate();
            QCOMPARE(ratingState().SupplyHz, 50);
            const QStringList figures = w.results();
            QVERIFY2(!figures.at(1).isEmpty(), qPrintable(w.messages.texts().join(" | ")));

            w.pick("ComboPower", shown);
            QCOMPARE((QStringList{w.text("EditRPM"), w.text("lblRpm_Range"), IntToStr(speed->Min()),
                                  IntToStr(speed->Max())}),
                     state);
            w.calculate();
            QCOMPARE(w.results(), figures);
        }
    }

    // A typed supply the rating cannot read (no voltage a supply can have,
    // or no frequency where the list's entries carry one) is refused once
    // by the click on Calculate that leaves it, which rates nothing, and set
    // back to the first listed supply, on which the next click rates; the
    // lists that show the voltage alone need no frequency.
    void supplyTheRatingCannotReadIsRefusedOnce_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString noVolt =
            QStringLiteral("The power supply \"%1\" gives no voltage from 1 to 32767 V (such as \"400V-3-50Hz\").");
        const QString noHz = QStringLiteral("The power supply \"%1\" gives no frequency (such as \"400V-3-50Hz\").");
        QTest::newRow("VD5 letters") << 4 << "abc" << noVolt.arg("abc");
        QTest::newRow("VD5 blank") << 4 << " " << noVolt.arg(" ");
        QTest::newRow("VD5 0 V") << 4 << "0V-3-50Hz" << noVolt.arg("0V-3-50Hz");
        QTest::newRow("VD5 40000 V") << 4 << "40000V-3-50Hz" << noVolt.arg("40000V-3-50Hz");
        QTest::newRow("VD5 no frequency") << 4 << "400V" << noHz.arg("400V");
        const QString hzRange =
            QStringLiteral("The power supply \"%1\" gives no frequency from 10 to 99 Hz (such as \"400V-3-50Hz\").");
        const QString notRated = QStringLiteral(
            "The power supply \"%1\" gives %2 Hz: the figures of this series are for 50 Hz and 60 Hz only.");
        QTest::newRow("VD5 5 Hz") << 4 << "400V-3-05Hz" << hzRange.arg("400V-3-05Hz");
        QTest::newRow("KJ 31 no frequency") << 31 << "400V" << noHz.arg("400V");
        QTest::newRow("KJM 351 letters") << 351 << "V" << noVolt.arg("V");
        // A frequency of three digits is no frequency a supply can have
        // (its last two would be rated), also where the list shows the
        // voltage alone; on the series rated at 50 Hz and 60 Hz only, another
        // frequency has no figures.
        for (const auto& [serialNo, typed] :
             {std::pair{4, "575V-3-120Hz"}, std::pair{4, "575V-3-160Hz"}, std::pair{41, "575V-3-120Hz"},
              std::pair{341, "575V-3-160Hz"}, std::pair{105, "575V-3-120Hz"}})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(serialNo).arg(typed)))
                << serialNo << QString::fromLatin1(typed) << hzRange.arg(typed);
        for (const auto& [serialNo, typed, hz] :
             {std::tuple{4, "575V-3-20Hz", 20}, std::tuple{22, "575V-3-55Hz", 55}, std::tuple{31, "575V-3-40Hz", 40},
              std::tuple{341, "575V-3-20Hz", 20}, std::tuple{91, "575V-3-70Hz", 70},
              std::tuple{105, "575V-3-20Hz", 20}})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(serialNo).arg(typed)))
                << serialNo << QString::fromLatin1(typed) << notRated.arg(typed).arg(hz);
    }
    void supplyTheRatingCannotReadIsRefusedOnce()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Form w(serialNo);
        const QString first = w.items("ComboPower").value(0);
        w.calculate();
        const QStringList onFirst = w.results();
        QVERIFY(!onFirst.at(1).isEmpty());
        QLineEdit* entry = focusSupplyEntry(w);
        QVERIFY(entry);
        typeKeys(entry, typed);
        QCOMPARE(w.text("ComboPower"), typed);
        w.messages.clear();
        clickCalculate(w);
        QCOMPARE(w.messages.texts(), QStringList{message});
        QCOMPARE(w.text("ComboPower"), first);
        QVERIFY(w.results().join("").isEmpty());
        clickCalculate(w);
        QCOMPARE(w.messages.count(), 1);
        QCOMPARE(w.results(), onFirst);
        leaveForTE(w);
        QCOMPARE(w.messages.count(), 1);
    }
};

QTEST_MAIN(SupplyEntry)
#include "form_supplyentry.moc"
