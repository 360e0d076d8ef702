// Conversion pages of the tool window: typing into any unit edit rewrites
// the other units of the same quantity.
#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "shell/transfer.h"
#include "shellforms_fixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Replaces the edit's text by typing `keys` into it, as a user would after
// selecting the whole text.
void typeInto(QLineEdit* edit, const QString& keys)
{
    // Focus and a full selection make the first typed key replace the old text rather than append
    // to it. keyClicks sends one key at a time, so the form also reacts to each partial text, such
    // as "2" and "2." on the way to "2.50".
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, keys);
}

// Returns a visible marker instead of dereferencing null, so a misnamed edit fails the comparison
// with its name shown rather than crashing the test.
QString textOf(QWidget* form, const QString& name)
{
    auto* e = form->findChild<QLineEdit*>(name);
    if (!e)
        return QStringLiteral("<missing %1>").arg(name);
    return e->text();
}

// Labels draw their text in the WindowText role, so that is the colour the red and black checks
// read.
QColor colorOf(QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}

}  // namespace

// Qt Test runs each private slot as one case, with init before and cleanup after every case and
// every data row.
class FormTransferConversion : public QObject {
    Q_OBJECT
private:
    // A QPointer becomes null when the form frees itself, as bnBack and bnClose make it do, so the
    // delete in cleanup then acts on a null pointer.
    QPointer<TfrmTransfer> form;
    QLineEdit* edit(const QString& name) { return form->findChild<QLineEdit*>(name); }

private slots:
    // The version is set before the form is built because the window title is made from it
    // ("Extra(V 3.2)"). The window is then shown and exposed so that focus and key events reach
    // its edits.
    void init()
    {
        resetAppState();
        appState().Version = QStringLiteral("V 3.2");
        form = new TfrmTransfer;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }
    void cleanup() { delete form; }

    void createsEveryQuantityFromTheFactorTable()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("Extra(V 3.2)"));
        // Highest unit index of each quantity, in the order of conversionQuantities(). Quantity q
        // has expectedMax[q] + 1 edits: 14 for quantity 3 means 15 edits, numbered 0 to 14.
        const int expectedMax[] = {2, 8, 7, 14, 7, 13, 3, 3, 6, 9, 7, 6, 2, 2};
        const auto& quantities = conversionQuantities();
        for (int q = 0; q < ConversionQuantityCount; ++q) {
            QCOMPARE(MaxUnitIndex()[q], expectedMax[q]);
            // Each edit's Tag holds its unit index and each sheet's Tag holds its quantity index.
            QCOMPARE(int(form->unitEdits(q).size()), expectedMax[q] + 1);
            auto* sheet = form->findChild<QWidget*>(quantities[q].sheetName);
            QVERIFY(sheet);
            QCOMPARE(sheet->property("Tag").toInt(), q);
            for (int u = 0; u <= expectedMax[q]; ++u) {
                QLineEdit* e = form->unitEdits(q)[u];
                QVERIFY(e);
                QCOMPARE(e->objectName(), quantities[q].editName(u));
                QCOMPARE(e->property("Tag").toInt(), u);
                QVERIFY2(form->findChild<QLabel*>(quantities[q].labelName(u)), qPrintable(quantities[q].labelName(u)));
                // Quantity 0 is not compared with a factor row. Every other edit starts out
                // showing its own factor, which is the value of one base unit expressed in that
                // unit.
                if (q > 0)
                    QCOMPARE(e->text(), FloatToStr(ConversionFactors()[q][u]));
            }
            // Beyond the last unit the factors are zero.
            for (int u = expectedMax[q] + 1; u < ConversionMaxUnits; ++u)
                QCOMPARE(ConversionFactors()[q][u], 0.0);
        }
        // The temperature edits start at 25 deg C: 25 + 273.15 = 298.15 K, and 25 × 9/5 + 32 = 77
        // F.
        QCOMPARE(textOf(form, "EditTemp_0"), QStringLiteral("25"));
        QCOMPARE(textOf(form, "EditTemp_1"), QStringLiteral("298.15"));
        QCOMPARE(textOf(form, "EditTemp_2"), QStringLiteral("77"));
        QCOMPARE(textOf(form, "EditArea_3"), QStringLiteral("3.861021585424E-7"));
        QCOMPARE(textOf(form, "EditPower_5"), QStringLiteral("1.359796164678"));
        // Marks are separate labels named after their unit label.
        QCOMPARE(form->findChild<QLabel*>("lblArea_0_1")->text(), QStringLiteral("2"));
        QCOMPARE(form->findChild<QLabel*>("lblPressure_11_1")->text(), QStringLiteral("2"));
        QCOMPARE(form->findChild<QLabel*>("lblSpecEntropy_1_1")->text(), QStringLiteral("o"));
        QCOMPARE(form->findChild<QLabel*>("lblPressure_3")->text(), QStringLiteral("( kg/cm  )"));
    }

    void powerFromOneKilowatt()
    {
        // Each other unit equals the base value times its factor. 1 kW gives 0.238846 in unit 1,
        // and 2.50 kW gives 2.5 × 0.238846 = 0.597115.
        QLineEdit* kw = edit("EditPower_0");
        typeInto(kw, "1");
        QCOMPARE(kw->text(), QStringLiteral("1"));
        QCOMPARE(textOf(form, "EditPower_1"), QStringLiteral("0.238846"));
        QCOMPARE(textOf(form, "EditPower_2"), QStringLiteral("0.947817"));
        QCOMPARE(textOf(form, "EditPower_3"), QStringLiteral("101.9713021322"));
        QCOMPARE(textOf(form, "EditPower_5"), QStringLiteral("1.359796164678"));
        QCOMPARE(textOf(form, "EditPower_6"), QStringLiteral("1.341021858657"));

        // The typed edit keeps its text as typed.
        typeInto(kw, "2.50");
        QCOMPARE(kw->text(), QStringLiteral("2.50"));
        QCOMPARE(textOf(form, "EditPower_1"), QStringLiteral("0.597115"));

        // From another unit: through the base unit.
        typeInto(edit("EditPower_1"), "0.238846");
        // The base value is the typed number divided by that unit's factor: 0.238846 / 0.238846 =
        // 1 kW, from which every other unit is recomputed.
        QCOMPARE(textOf(form, "EditPower_0"), QStringLiteral("1"));
    }

    void temperatureFormulas_data()
    {
        // Each row names the edit to type into and the text to type, followed by the expected
        // Celsius, Kelvin and Fahrenheit texts. For example, 0 K is 0 − 273.15 = −273.15 deg C,
        // and −273.15 × 9/5 + 32 = −459.67 F.
        QTest::addColumn<QString>("editName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("k");
        QTest::addColumn<QString>("f");
        QTest::newRow("100 C") << "EditTemp_0"
                               << "100"
                               << "100"
                               << "373.15"
                               << "212";
        QTest::newRow("0 K") << "EditTemp_1"
                             << "0"
                             << "-273.15"
                             << "0"
                             << "-459.67";
        QTest::newRow("212 F") << "EditTemp_2"
                               << "212"
                               << "100"
                               << "373.15"
                               << "212";
        // The "-" arrives on its own before the digits, so a lone sign must not spoil the edit.
        // −40 is the same in Celsius and Fahrenheit.
        QTest::newRow("-40 C typed sign first") << "EditTemp_0"
                                                << "-40"
                                                << "-40"
                                                << "233.15"
                                                << "-40";
    }
    void temperatureFormulas()
    {
        QFETCH(QString, editName);
        QFETCH(QString, typed);
        QFETCH(QString, c);
        QFETCH(QString, k);
        QFETCH(QString, f);
        typeInto(edit(editName), typed);
        QCOMPARE(textOf(form, "EditTemp_0"), c);
        QCOMPARE(textOf(form, "EditTemp_1"), k);
        QCOMPARE(textOf(form, "EditTemp_2"), f);
    }

    // Quantity 8 has units 0 to 6. Typing unit u's own factor into unit u means one base unit, so
    // unit 0 must read "1" and every other unit must read its factor. Untouched power and length
    // edits show that a quantity rewrites only its own edits.
    void velocityConvertsAmongItsSevenUnitsOnly()
    {
        const QString powerBefore = textOf(form, "EditPower_1");
        for (int u = 0; u <= 6; ++u) {
            QLineEdit* e = form->unitEdits(8)[u];
            // One metre per second in unit u, typed there.
            const QString typed = FloatToStr(ConversionFactors()[8][u]);
            typeInto(e, typed);
            QCOMPARE(form->unitEdits(8)[0]->text(), u == 0 ? typed : QStringLiteral("1"));
            for (int i = 1; i <= 6; ++i)
                if (i != u)
                    QCOMPARE(form->unitEdits(8)[i]->text(), FloatToStr(ConversionFactors()[8][i]));
        }
        QCOMPARE(textOf(form, "EditPower_1"), powerBefore);
        // EditLength_1 still shows its starting factor, 100.
        QCOMPARE(textOf(form, "EditLength_1"), QStringLiteral("100"));
    }

    // Backspace over the selected text empties the edit, and the whole mass quantity is emptied
    // with it. The volume edits keep their starting factors.
    void clearingEmptiesTheQuantityOnly()
    {
        QLineEdit* e = edit("EditMass_4");
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        for (QLineEdit* m : form->unitEdits(4))
            QVERIFY(m->text().isEmpty());
        QCOMPARE(textOf(form, "EditVolume_8"), QStringLiteral("1000"));
        // Typing again refills the quantity.
        QTest::keyClicks(e, "1000");
        // Mass unit 4's factor is 1000, so 1000 typed there gives 1 in unit 0.
        QCOMPARE(textOf(form, "EditMass_0"), QStringLiteral("1"));
    }

    // Length unit 1's factor is 100: 12 becomes 1200 and 12.5 becomes 1250. A rejected key
    // restores the previous text and leaves the other units as they were. The "e" that would start
    // an exponent is rejected like any other letter.
    void nonNumberRestoresThePreviousText()
    {
        QLineEdit* m = edit("EditLength_0");
        typeInto(m, "12");
        QCOMPARE(textOf(form, "EditLength_1"), QStringLiteral("1200"));
        QTest::keyClicks(m, "x");
        QCOMPARE(m->text(), QStringLiteral("12"));
        QTest::keyClicks(m, "e");
        QCOMPARE(m->text(), QStringLiteral("12"));
        QCOMPARE(textOf(form, "EditLength_1"), QStringLiteral("1200"));
        QTest::keyClicks(m, ".5");
        QCOMPARE(m->text(), QStringLiteral("12.5"));
        QCOMPARE(textOf(form, "EditLength_1"), QStringLiteral("1250"));
        // A second decimal point is undone.
        QTest::keyClicks(m, ".");
        QCOMPARE(m->text(), QStringLiteral("12.5"));
    }

    // A lone point typed on the main keyboard is rejected. The keypad's point is kept even with no
    // digits yet, so ".5" can be typed. Density unit 2 has factor 0.001, giving 0.5 × 0.001 =
    // 0.0005.
    void keypadDecimalPoint()
    {
        QLineEdit* e = edit("EditDensity_0");
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        // The main keyboard's point alone is no number: undone.
        QTest::keyClick(e, Qt::Key_Period, Qt::NoModifier);
        QCOMPARE(e->text(), QString());
        // The keypad's first point stays in place, and the digits follow.
        QTest::keyClick(e, Qt::Key_Period, Qt::KeypadModifier);
        QCOMPARE(e->text(), QStringLiteral("."));
        QTest::keyClick(e, Qt::Key_5, Qt::KeypadModifier);
        QCOMPARE(e->text(), QStringLiteral(".5"));
        QCOMPARE(textOf(form, "EditDensity_2"), QStringLiteral("0.0005"));
        // A second keypad point is undone.
        QTest::keyClick(e, Qt::Key_Period, Qt::KeypadModifier);
        QCOMPARE(e->text(), QStringLiteral(".5"));
    }

    void enteredEditAndItsLabelsTurnRed()
    {
        // Sheet_Area lies inside PageControl1, which is reached through tab 1 of PageControl2.
        // Both must be current, and the window active, before setFocus gives the edit real focus.
        auto* tabs = form->findChild<QTabWidget*>("PageControl2");
        tabs->setCurrentIndex(1);
        auto* inner = form->findChild<QTabWidget*>("PageControl1");
        inner->setCurrentWidget(form->findChild<QWidget*>("Sheet_Area"));
        form->activateWindow();
        QLineEdit* a = edit("EditArea_2");
        a->setFocus();
        // The focused edit turns red together with its unit label and its mark label. Moving focus
        // to EditArea_1 turns that pair back to black and makes the new unit label red.
        QCOMPARE(colorOf(form->findChild<QLabel*>("lblArea_2")), QColor(Qt::red));
        QCOMPARE(colorOf(form->findChild<QLabel*>("lblArea_2_1")), QColor(Qt::red));
        QCOMPARE(a->palette().color(QPalette::Text), QColor(Qt::red));
        edit("EditArea_1")->setFocus();
        QCOMPARE(colorOf(form->findChild<QLabel*>("lblArea_2")), QColor(Qt::black));
        QCOMPARE(colorOf(form->findChild<QLabel*>("lblArea_2_1")), QColor(Qt::black));
        QCOMPARE(colorOf(form->findChild<QLabel*>("lblArea_1")), QColor(Qt::red));
    }

    void activationTranslatesTheWindow()
    {
        // The language file is written into a temporary directory that is set as AppDir. It holds
        // one translated tab caption and one unit caption.
        QTemporaryDir dir;
        appState().AppDir = dir.path() + QLatin1Char('/');
        QFile f(dir.filePath(QStringLiteral("English.lng")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "[Translations]\nfrmTransfer.Sheet_Power.Caption=Power output\n"
            "frmTransfer.lblArea_0.Caption=Square metre ( m  )\n");
        f.close();
        // Activation runs twice, and the captions must still be those of a single translation.
        form->FormActivate();
        form->FormActivate();
        auto* inner = form->findChild<QTabWidget*>("PageControl1");
        QCOMPARE(inner->tabText(inner->indexOf(form->findChild<QWidget*>("Sheet_Power"))),
                 QStringLiteral("Power output"));
        QLabel* unit = form->findChild<QLabel*>("lblArea_0");
        QCOMPARE(unit->text(), QStringLiteral("Square metre ( m  )"));
        // The mark follows the translated caption's gap.
        QLabel* mark = form->findChild<QLabel*>("lblArea_0_1");
        // gapX is where the caption's text "Square metre ( m" ends. The mark label must sit within
        // 2 pixels of it, so it is placed from the caption's font metrics rather than at a fixed
        // spot.
        const int gapX = unit->x() + QFontMetrics(unit->font()).horizontalAdvance(QStringLiteral("Square metre ( m"));
        QVERIFY2(std::abs(mark->x() - gapX) <= 2, qPrintable(QStringLiteral("%1 vs %2").arg(mark->x()).arg(gapX)));
    }

    void shippedLanguageFilesFitTheWindow()
    {
        // These widgets, plus every quantity's sheet, are the names that
        // shippedLanguageFileProblems checks against the shipped language files. Each problem it
        // reports fails the test with its text.
        QStringList mustHave = {"SheetRefrigerant", "SheetUnit",   "bnInquiry",       "bnClear",
                                "bnBack",           "bnClose",     "GroupOutput_Sat", "GroupOutput_Region",
                                "lbl_SHSC",         "lblPressure", "lblTemperature"};
        for (const ConversionQuantity& q : conversionQuantities())
            mustHave << q.sheetName;
        const QStringList problems = shippedLanguageFileProblems(form, mustHave);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void backAndCloseSetTheCloseAllFlagAndFreeTheWindow()
    {
        // bnBack clears CloseAllRequested and bnClose sets it. Posted deferred deletes are flushed
        // so the form's self-deletion has happened, and the QPointer reads null, before the flag
        // is checked.
        appState().CloseAllRequested = true;
        form->findChild<QPushButton*>("bnBack")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QCOMPARE(appState().CloseAllRequested, false);

        form = new TfrmTransfer;
        form->show();
        form->findChild<QPushButton*>("bnClose")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QCOMPARE(appState().CloseAllRequested, true);
    }
};

QTEST_MAIN(FormTransferConversion)
#include "form_transfer_conversion.moc"
