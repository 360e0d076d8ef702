// A supply typed into the rating form's supply entry, on the series whose
// speed range follows the supply's frequency (the frequency screws and the
// variable-speed KJ series): typing says nothing; a text left without a
// frequency, or rated so, is refused once and set back to the first listed
// supply, whose frequency the speed range then follows, and a rating runs
// on that supply.
#include "fixtures/modalfocus.h"
#include "performanceform_fixture.h"

#include <QApplication>

#include <tuple>

using perftest::Form;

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

// The form active with the focus in its supply entry, all of the entry's
// text selected (what typing replaces).
QLineEdit* focusSupplyEntry(const Form& w)
{
    w.f->activateWindow();
    if (!QTest::qWaitForWindowActive(w.f))
        return nullptr;
    QLineEdit* entry = w.combo("ComboPower")->lineEdit();
    entry->setFocus(Qt::MouseFocusReason);
    entry->selectAll();
    Form::settle();
    return entry->hasFocus() ? entry : nullptr;
}

// Types `text` key by key; the list's inline completion, which follows
// the keys, is removed at the end, so that the entry holds just the keys.
void typeKeys(QLineEdit* entry, const QString& text)
{
    QTest::keyClicks(entry, text);
    QTest::keyClick(entry, Qt::Key_Delete);
    Form::settle();
}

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
    // mouse (the entry loses the focus to the button) or pressed from the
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
            QTest::mouseClick(w.button("bnCalculate"), Qt::LeftButton);
            QTest::qWait(20);
            Form::settle();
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
};

QTEST_MAIN(SupplyEntry)
#include "form_supplyentry.moc"
