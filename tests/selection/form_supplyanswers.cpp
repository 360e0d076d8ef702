// One supply text, one answer in every window: a supply typed into the
// entry of the rating form, of the table window or of the selection, and
// Calculate clicked, is refused in each with the same message and the entry
// set back to the same first listed supply, or rated (searched) in each on
// the same voltage and frequency. "V" and "Hz" are read in either case; a
// series whose rating reads the supply's frequency needs one in every
// window; a frequency written otherwise than as the two digits before "Hz"
// is refused with how to write it.
#include "rating/performanceform_fixture.h"
#include "support_selection.h"

#include "engine/base/seriesgroup.h"
#include "rating/clrgrid.h"
#include "selection/selectionform.h"

#include <memory>

namespace {

// What a window made of the typed supply.
struct Answer {
    QStringList said;
    QString entry;  // the supply entry's text afterwards
    int volt = 0;   // the voltage and frequency rated or searched on
    int hz = 0;
    bool figures = false;     // results shown
    bool windowOpens = true;  // (the KJ family has no table window)
    QStringList shown;        // the figures
};

void settle()
{
    QTest::qWait(20);
    perftest::Form::settle();
}

// Types `typed` into a supply entry key by key, as a user does, and clicks
// Calculate with the mouse (the entry loses the focus to the button).
void typeAndCalculate(QWidget* window, QComboBox* supply, QPushButton* calculate, const QString& typed)
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QLineEdit* entry = supply->lineEdit();
    entry->setFocus(Qt::MouseFocusReason);
    entry->selectAll();
    QTest::keyClicks(entry, typed);
    QTest::keyClick(entry, Qt::Key_Delete);  // the list's inline completion
    QCOMPARE(supply->currentText(), typed);
    QTest::mouseClick(calculate, Qt::LeftButton);
    settle();
}

Answer ratingFormAnswer(int serialNo, const QString& typed)
{
    Answer a;
    perftest::Form w(serialNo);
    w.calculate();
    w.messages.clear();
    typeAndCalculate(w.f, w.combo("ComboPower"), w.button("bnCalculate"), typed);
    a.said = w.messages.texts();
    a.entry = w.text("ComboPower");
    a.volt = ratingState().SupplyVolt;
    a.hz = ratingState().SupplyHz;
    a.figures = !w.results().value(1).isEmpty();
    a.shown = w.results();
    return a;
}

Answer tableWindowAnswer(int serialNo, const QString& typed)
{
    Answer a;
    perftest::Form w(serialNo);
    w.calculate();
    if (!w.results().value(1).isEmpty() && !w.button("bnTable")->isEnabled()) {
        a.windowOpens = false;
        return a;
    }
    QPointer<TfrmTable> t = perftest::openTableWindow(w, false);
    if (!t) {
        QTest::qFail("the table window did not open", __FILE__, __LINE__);
        return a;
    }
    w.messages.clear();
    auto* supply = t->component<QComboBox>(QStringLiteral("ComboPower"));
    typeAndCalculate(t, supply, t->component<QPushButton>(QStringLiteral("bnCalculate")), typed);
    a.said = w.messages.texts();
    a.entry = supply->currentText();
    a.volt = ratingState().SupplyVolt;
    a.hz = ratingState().SupplyHz;
    a.figures = !t->component<TColorStringGrid>(QStringLiteral("grdTable"))->Cells(4, 10).isEmpty();
    delete t.data();
    return a;
}

Answer selectionAnswer(int serialNo, const QString& typed)
{
    Answer a;
    MessageCapture messages;
    if (!perftest::openDemoData()) {
        QTest::qFail("the demonstration tables did not open", __FILE__, __LINE__);
        return a;
    }
    resetSelectionState();
    appState().MessageLangID = 1033;
    if (!makeSeriesCurrent(serialNo)) {
        QTest::qFail("no such series", __FILE__, __LINE__);
        return a;
    }
    std::unique_ptr<TfrmSelection> f(new TfrmSelection);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    f->FormActivate();
    f->findChild<QLineEdit*>(QStringLiteral("EditCoolCapac"))->setText(QStringLiteral("200"));
    messages.clear();
    auto* supply = f->findChild<QComboBox*>(QStringLiteral("ComboPower"));
    typeAndCalculate(f.get(), supply, f->findChild<QPushButton*>(QStringLiteral("bnCalculate")), typed);
    a.said = messages.texts();
    a.entry = supply->currentText();
    a.volt = selectionState().SelSupplyVolt;
    a.hz = selectionState().SelSupplyHz;
    a.figures = !f->resultLabel(1, 0)->text().isEmpty() || !f->resultLabel(2, 0)->text().isEmpty();
    for (int m = 1; m <= 2; ++m)
        for (int r = 0; r < 14; ++r)
            a.shown << f->resultLabel(m, r)->text();
    return a;
}

}  // namespace

class SupplyAnswers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!perftest::demoDir().isEmpty(), "the demonstration program directory was not built");
    }

    // A row: the series, the typed text, the refusal (empty: none), the
    // entry afterwards, and for a text taken the voltage and frequency it
    // is rated on (0: the frequency is no part of the text, not compared).
    void sameAnswerInEveryWindow_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("volt");
        QTest::addColumn<int>("hz");
        const QString noHz = QStringLiteral("The power supply \"%1\" gives no frequency (such as \"400V-3-50Hz\").");
        const QString written = QStringLiteral(
            "The power supply \"%1\" does not give its frequency as two digits right before \"Hz\" (such as "
            "\"400V-3-50Hz\").");
        const QString hzRange =
            QStringLiteral("The power supply \"%1\" gives no frequency from 10 to 99 Hz (such as \"400V-3-50Hz\").");
        const QString first = QStringLiteral("380V-3-50Hz");
        // Lower case: read, and the list's entry of that name taken.
        QTest::newRow("VD5 lower case") << 4 << "380v-3-50hz" << QString() << first << 380 << 50;
        QTest::newRow("VD5 lower-case hz") << 4 << "380V-3-50hz" << QString() << first << 380 << 50;
        QTest::newRow("VD5 lower case, not listed") << 4 << "575v-3-60hz" << QString() << "575v-3-60hz" << 575 << 60;
        // The frequency screws' speed range follows the supply: a frequency
        // is needed in every window.
        QTest::newRow("VD5-AV no frequency") << 41 << "575V" << noHz.arg("575V") << first << 0 << 0;
        QTest::newRow("VD5-AV lower case, no frequency") << 41 << "380v" << noHz.arg("380v") << first << 0 << 0;
        // The variable-speed centrifugals of group 35 read no frequency
        // (the selection lists theirs).
        QTest::newRow("KJM no frequency") << 351 << "400V" << QString() << "400V" << 400 << 0;
        // A frequency written otherwise than as two digits before "Hz".
        QTest::newRow("VD5 space before Hz") << 4 << "380V-3-50 Hz" << written.arg("380V-3-50 Hz") << first << 0 << 0;
        QTest::newRow("VD5 leading zero") << 4 << "380V-3-050Hz" << written.arg("380V-3-050Hz") << first << 0 << 0;
        QTest::newRow("VD5-AV decimals") << 41 << "460V-3-60.0Hz" << written.arg("460V-3-60.0Hz") << first << 0 << 0;
        // (Its last two digits are no frequency of its own.)
        QTest::newRow("VD5 1.50 Hz") << 4 << "575V-3-1.50Hz" << hzRange.arg("575V-3-1.50Hz") << first << 0 << 0;
    }
    void sameAnswerInEveryWindow()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, entry);
        QFETCH(int, volt);
        QFETCH(int, hz);
        const QStringList said = refusal.isEmpty() ? QStringList() : QStringList{refusal};
        const std::pair<const char*, Answer (*)(int, const QString&)> windows[] = {
            {"rating form", ratingFormAnswer}, {"table window", tableWindowAnswer}, {"selection", selectionAnswer}};
        for (const auto& [name, answer] : windows) {
            const Answer a = answer(serialNo, typed);
            if (QTest::currentTestFailed())
                return;
            if (!a.windowOpens)
                continue;
            const QString where = QString::fromLatin1(name);
            QVERIFY2(a.said == said, qPrintable(where + QStringLiteral(": ") + a.said.join(QStringLiteral(" | "))));
            QVERIFY2(a.entry == entry, qPrintable(where + QStringLiteral(": ") + a.entry));
            if (!refusal.isEmpty())
                continue;
            QVERIFY2(a.figures, qPrintable(where));
            QVERIFY2(a.volt == volt, qPrintable(where + QStringLiteral(": %1 V").arg(a.volt)));
            if (hz != 0)
                QVERIFY2(a.hz == hz, qPrintable(where + QStringLiteral(": %1 Hz").arg(a.hz)));
        }
    }

    // A series whose rating reads no supply frequency (its speed is an
    // entry of its own) is searched as it is rated: a frequency typed with
    // the voltage changes no figure, in either window.
    void aFrequencyTheSeriesDoesNotReadChangesNoFigure()
    {
        const std::pair<const char*, Answer (*)(int, const QString&)> windows[] = {{"rating form", ratingFormAnswer},
                                                                                   {"selection", selectionAnswer}};
        for (const auto& [name, answer] : windows) {
            const Answer voltOnly = answer(105, QStringLiteral("575V"));
            const Answer withHz = answer(105, QStringLiteral("575V-3-60Hz"));
            QVERIFY2(voltOnly.said.isEmpty() && withHz.said.isEmpty(), name);
            QVERIFY2(voltOnly.figures, name);
            QVERIFY2(withHz.shown == voltOnly.shown,
                     qPrintable(QString::fromLatin1(name) + QStringLiteral(": ") + withHz.shown.join(QLatin1Char(',')) +
                                QStringLiteral(" / ") + voltOnly.shown.join(QLatin1Char(','))));
        }
    }
};

QTEST_MAIN(SupplyAnswers)
#include "form_supplyanswers.moc"
