// One click, one answer. A click that takes the focus from an entry that is
// refused when it is left is answered by that refusal alone, however soon
// the mouse button comes up after it went down: the control clicked does
// not act (no rating, no table window, no window closed or opened, no
// report, export or web page, no tick changed), the form stays, and the
// focus goes back into the entry. A supply entry refused so is set back to
// the first listed supply. The table is entries x controls, each clicked
// at once (press and release with nothing in between, as a touchpad tap or
// a fast click arrives) and slowly (the events that came with the press
// handled before the release). Messages are shown by a sink that takes the
// activation and the focus while it runs, as a modal box does.
#include "fixtures/modalfocus.h"
#include "performanceform_fixture.h"

#include "engine/point/ratinginputs.h"
#include "shell/documents.h"
#include "shell/excelexport.h"
#include "shell/reportpage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>
#include <QWheelEvent>

#include <tuple>
#include <utility>

using perftest::focusSupplyEntry;
using perftest::Form;
using perftest::typeKeys;

namespace {

const QString TooLowUseful = QStringLiteral("Useful superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F");
const QString TooLowSubcooling =
    QStringLiteral("Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F");
const QString TooLowSuction =
    QStringLiteral("Suction gas superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F");

// What a click set off besides messages: windows opened (each closed again
// at once, so that a modal one does not wait), reports previewed, export
// targets asked for, web pages opened.
class Acts {
public:
    explicit Acts(const QWidget* form)
        : m_urls(setUrlOpener([this](const QUrl& url) {
              seen << QStringLiteral("web page ") + url.toString();
              return true;
          })),
          m_previews(setReportPreviewer([this](const ReportPage&) { seen << QStringLiteral("report"); })),
          m_targets(setExportTargetAsker([this](QWidget*, const QString&) {
              seen << QStringLiteral("export");
              return QString();
          }))
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this, form] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != form) {
                seen << QStringLiteral("window ") + QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        m_watch.start(1);
    }
    ~Acts()
    {
        setUrlOpener(m_urls);
        setReportPreviewer(m_previews);
        setExportTargetAsker(m_targets);
    }
    Acts(const Acts&) = delete;
    Acts& operator=(const Acts&) = delete;

    QStringList seen;

private:
    UrlOpener m_urls;
    ReportPreviewer m_previews;
    ExportTargetAsker m_targets;
    QTimer m_watch;
};

// The form of a series with the focus in `entry` ("ComboPower": the
// supply entry), which holds `text` as typed; nullptr when the entry could
// not take the focus.
QLineEdit* typeIntoEntry(const Form& w, const QString& entry, const QString& text)
{
    if (entry == QLatin1String("ComboPower")) {
        QLineEdit* edit = focusSupplyEntry(w);
        if (edit)
            typeKeys(edit, text);
        return edit;
    }
    w.f->activateWindow();
    if (!QTest::qWaitForWindowActive(w.f))
        return nullptr;
    QLineEdit* edit = w.edit(qPrintable(entry));
    if (!edit->isVisible() || edit->isReadOnly())
        return nullptr;
    edit->setFocus(Qt::MouseFocusReason);
    w.type(qPrintable(entry), text);
    return edit->hasFocus() ? edit : nullptr;
}

// A form of `serialNo` rated once (so that the buttons a rating enables
// are enabled); the KJM series with its economizer as a subcooler, whose
// outlet subcooling entry is editable.
void rateOnce(const Form& w, int serialNo)
{
    if (serialNo == 351) {
        w.pick("ComboEcoMode", 1);
        w.type("EditUsefulSH2", "5");
    }
    w.calculate();
}

void settleAfterClick()
{
    QTest::qWait(20);
    Form::settle();
}

// Sends `e` to `w` as the window system delivers the user's input.
void sendAsTheUser(QWidget* w, QEvent* e)
{
    QSpontaneKeyEvent::setSpontaneous(e);
    qApp->notify(w, e);
}

}  // namespace

class LeavingClick : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(!perftest::demoDir().isEmpty(), "no demonstration program directory"); }
    void cleanupTestCase() { resetDMAllData(); }
    void cleanup()
    {
        // A table window a failing row opened.
        delete frmTable();
    }

    void clickLeavingARefusedEntry_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("quick");
        struct Entry {
            const char* name;
            int serialNo;
            const char* entry;
            QString text;
            QString said;
        };
        const Entry entries[] = {
            {"useful 0", 4, "EditUsefulSH", QStringLiteral("0"), TooLowUseful},
            {"useful abc", 4, "EditUsefulSH", QStringLiteral("abc"), notAFloatMessage(QStringLiteral("abc"))},
            {"useful empty", 4, "EditUsefulSH", QString(), notAFloatMessage(QString())},
            {"liquid 0", 4, "EditLiquidTemp", QStringLiteral("0"), TooLowSubcooling},
            {"suction 0", 4, "EditSuctionSH", QStringLiteral("0"), TooLowSuction},
            {"KJ condenser subcooling", 31, "EditUsefulSH2", QStringLiteral("0.05"), TooLowUseful},
            // The economizer outlet subcooling not above the condenser one.
            {"KJM outlet subcooling", 351, "EditSuctionSH2_KJM", QStringLiteral("4"), TooLowSubcooling},
            {"supply without frequency", 41, "ComboPower", QStringLiteral("400V"),
             QStringLiteral("The power supply \"400V\" gives no frequency (such as \"400V-3-50Hz\").")},
        };
        // Every control of the form's foot a user may click, and the
        // economizer tick, whose click rates at once (not shown on the KJ
        // family).
        const char* const controls[] = {"bnCalculate",    "bnTable",  "bnTData",       "Outline", "bnPerformanceNote",
                                        "bnPrint",        "bnExport", "bnViSelection", "bnBack",  "bnClose",
                                        "chkIsEconomiser"};
        for (const Entry& e : entries)
            for (const char* control : controls) {
                if (QLatin1String(control) == QLatin1String("chkIsEconomiser") &&
                    (e.serialNo == 31 || e.serialNo == 351))
                    continue;
                for (const bool quick : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                                 .arg(QLatin1String(e.name), QLatin1String(control),
                                                      quick ? QStringLiteral("quick") : QStringLiteral("slow"))))
                        << e.serialNo << QString::fromLatin1(e.entry) << e.text << e.said
                        << QString::fromLatin1(control) << quick;
            }
    }
    void clickLeavingARefusedEntry()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QFETCH(QString, said);
        QFETCH(QString, control);
        QFETCH(bool, quick);
        Form w(serialNo);
        rateOnce(w, serialNo);
        auto* clicked = qobject_cast<QAbstractButton*>(w.c(qPrintable(control)));
        QVERIFY(clicked && clicked->isVisible());
        QLineEdit* edit = typeIntoEntry(w, entry, text);
        QVERIFY(edit);
        // The entries' changes disable the buttons that need a rating; they
        // are clicked all the same.
        clicked->setEnabled(true);
        const bool ticked = clicked->isChecked();
        const QStringList results = w.results();

        ModalBoxMessages modal;
        Acts acts(w.f);
        QTest::mousePress(clicked, Qt::LeftButton);
        if (!quick)
            settleAfterClick();
        QTest::mouseRelease(clicked, Qt::LeftButton);
        settleAfterClick();

        QCOMPARE(modal.said, QStringList{said});
        QVERIFY2(w.f && w.f->isVisible(), "the form is gone");
        QVERIFY2(!frmTable(), "a table window opened");
        QCOMPARE(acts.seen, QStringList());
        QCOMPARE(clicked->isChecked(), ticked);
        QCOMPARE(w.results(), results);
        if (entry == QLatin1String("ComboPower")) {
            // Set back; the focus stays where the click put it.
            QCOMPARE(w.text("ComboPower"), QStringLiteral("380V-3-50Hz"));
            QCOMPARE(w.f->focusWidget(), static_cast<QWidget*>(clicked));
        } else {
            QTRY_COMPARE(w.f->focusWidget(), static_cast<QWidget*>(edit));
            QCOMPARE(edit->text(), text);
        }
        // Nothing more comes after it; the next click is the button's.
        settleAfterClick();
        QCOMPARE(modal.said.size(), 1);
        QVERIFY(!clicked->isDown());
    }

    // Input other than a click that leaves a refused entry gets the refusal
    // alone as well: the wheel over a list (which takes the focus and would
    // turn the list), a right click on another entry with the context menu
    // it brings. The model stays, no menu opens, and the focus goes back
    // into the entry (a supply entry is set back, the focus left where the
    // input put it).
    void otherInputLeavingARefusedEntry_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("input");
        const QString noHz = QStringLiteral("The power supply \"400V\" gives no frequency (such as \"400V-3-50Hz\").");
        const QList<std::tuple<const char*, int, const char*, const char*, QString, const char*>> rows{
            {"useful 0, wheel over the model list", 4, "EditUsefulSH", "0", TooLowUseful, "wheel"},
            {"useful 0, context menu on another entry", 4, "EditUsefulSH", "0", TooLowUseful, "context menu"},
            {"supply without frequency, wheel over the model list", 41, "ComboPower", "400V", noHz, "wheel"}};
        for (const auto& [name, serialNo, entry, text, said, input] : rows)
            QTest::newRow(name) << serialNo << QString::fromLatin1(entry) << QString::fromLatin1(text) << said
                                << QString::fromLatin1(input);
    }
    void otherInputLeavingARefusedEntry()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QFETCH(QString, said);
        QFETCH(QString, input);
        Form w(serialNo);
        QComboBox* models = w.combo("ComboCompType");
        QVERIFY(models->count() > 1);
        const int model = models->currentIndex();
        QLineEdit* edit = typeIntoEntry(w, entry, text);
        QVERIFY(edit);

        ModalBoxMessages modal;
        bool menu = false;
        if (input == QLatin1String("wheel")) {
            QWheelEvent wheel(QPointF(10, 10), models->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            sendAsTheUser(models, &wheel);
        } else {
            QLineEdit* other = w.edit("EditDischTemp");
            QTest::mousePress(other, Qt::RightButton);
            QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(5, 5), other->mapToGlobal(QPoint(5, 5)));
            sendAsTheUser(other, &context);
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menu = true;
                popup->close();
            }
            QTest::mouseRelease(other, Qt::RightButton);
        }
        settleAfterClick();

        QCOMPARE(modal.said, QStringList{said});
        QVERIFY2(!menu, "a context menu opened");
        QCOMPARE(models->currentIndex(), model);
        if (entry == QLatin1String("ComboPower")) {
            QCOMPARE(w.text("ComboPower"), QStringLiteral("380V-3-50Hz"));
        } else {
            QTRY_COMPARE(w.f->focusWidget(), static_cast<QWidget*>(edit));
            QCOMPARE(edit->text(), text);
        }
        settleAfterClick();
        QCOMPARE(modal.said.size(), 1);
    }

    // The hold ends with the refusal, however its saying ends: the next
    // click and keys act (into the entry, a new value typed, Calculate
    // rates), also when the saying was stopped by an exception.
    void inputActsAfterARefusal_data()
    {
        QTest::addColumn<bool>("sayingThrows");
        QTest::newRow("said") << false;
        QTest::newRow("saying throws") << true;
    }
    void inputActsAfterARefusal()
    {
        QFETCH(bool, sayingThrows);
        Form w(4);
        QLineEdit* useful = typeIntoEntry(w, QStringLiteral("EditUsefulSH"), QStringLiteral("0"));
        QVERIFY(useful);
        {
            ModalBoxMessages modal(sayingThrows);
            QTest::mouseClick(w.button("bnCalculate"), Qt::LeftButton);
            settleAfterClick();
            QCOMPARE(modal.said.value(0), TooLowUseful);
        }
        QVERIFY(w.results().join("").isEmpty());

        ModalBoxMessages modal;
        QTest::mouseClick(useful, Qt::LeftButton);
        settleAfterClick();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(useful));
        useful->selectAll();
        typeKeys(useful, QStringLiteral("5"));
        QCOMPARE(useful->text(), QStringLiteral("5"));
        QTest::mouseClick(w.button("bnCalculate"), Qt::LeftButton);
        settleAfterClick();
        QCOMPARE(modal.said, QStringList());
        QVERIFY(!w.results().join("").isEmpty());
    }

    // Two refused entries: the click from the one into the other is
    // answered by the first one's refusal, once, and the focus goes back
    // into it; the entry it leaves then was not left by the user and says
    // nothing.
    void clickFromARefusedEntryIntoAnother_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::newRow("quick") << true;
        QTest::newRow("slow") << false;
    }
    void clickFromARefusedEntryIntoAnother()
    {
        QFETCH(bool, quick);
        Form w(4);
        w.type("EditSuctionSH", "0");
        QLineEdit* liquid = typeIntoEntry(w, QStringLiteral("EditLiquidTemp"), QStringLiteral("0"));
        QVERIFY(liquid);
        ModalBoxMessages modal;
        QTest::mousePress(w.edit("EditSuctionSH"), Qt::LeftButton);
        if (!quick)
            settleAfterClick();
        QTest::mouseRelease(w.edit("EditSuctionSH"), Qt::LeftButton);
        for (int i = 0; i < 5; ++i)
            settleAfterClick();
        QCOMPARE(modal.said, QStringList{TooLowSubcooling});
        QCOMPARE(w.f->focusWidget(), static_cast<QWidget*>(liquid));
    }

    // Left with the keyboard: the Tab that leaves the entry and a Space on
    // the button it moves to, typed at once, are answered by the refusal
    // alone as well.
    void keysLeavingARefusedEntry()
    {
        Form w(4);
        rateOnce(w, 4);
        QLineEdit* useful = typeIntoEntry(w, QStringLiteral("EditUsefulSH"), QStringLiteral("0"));
        QVERIFY(useful);
        QWidget::setTabOrder(useful, w.button("bnCalculate"));
        ModalBoxMessages modal;
        QTest::keyClick(useful, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.button("bnCalculate")));
        QTest::keyClick(w.button("bnCalculate"), Qt::Key_Space);
        settleAfterClick();
        QCOMPARE(modal.said, QStringList{TooLowUseful});
        QVERIFY(w.results().join("").isEmpty());
        QTRY_COMPARE(w.f->focusWidget(), static_cast<QWidget*>(useful));
    }
};

QTEST_MAIN(LeavingClick)
#include "form_leavingclick.moc"
