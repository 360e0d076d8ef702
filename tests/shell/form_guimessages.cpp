// The message boxes of the program and the last-resort guard at the event
// dispatch: a window that closes (and frees itself) while its message is
// open takes nothing with it, and an exception that escapes a handler is
// one message, after which the program runs on.
#include "engine/base/messages.h"
#include "engine/data/safetable.h"
#include "shell/guardedapplication.h"
#include "shell/guimessages.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Runs `step` on the open message box as soon as it shows (polling the
// event loop of its exec).
void onMessageBox(std::function<void(QMessageBox*)> step)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        step(box);
    });
    timer->start();
}

void press(QMessageBox* box, QMessageBox::StandardButton which)
{
    if (QAbstractButton* b = box->button(which))
        b->click();
}

// A window that raises from its handler, as a step of the program whose
// table read no guard expected would.
class Thrower : public QObject {
public:
    std::function<void()> raise;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            raise();
        return QObject::event(e);
    }
};

}  // namespace

class FormGuiMessages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installGuiMessageSink();
        m_main = new QMainWindow;
        m_main->setObjectName(QStringLiteral("main"));
        m_main->resize(400, 300);
        m_main->show();
        setMessageBoxMainWindow(m_main);
    }
    void cleanupTestCase()
    {
        setMessageBoxMainWindow(nullptr);
        delete m_main.data();
    }

    // The owner of a message box: the front window when it does not free
    // itself on close, else the nearest one outwards that does not, else the
    // main window.
    void ownerOfTheMessageBox()
    {
        auto* keeps = new QWidget(m_main, Qt::Window);
        keeps->setObjectName(QStringLiteral("keeps"));
        auto* frees = new QWidget(keeps, Qt::Window);
        frees->setObjectName(QStringLiteral("frees"));
        frees->setAttribute(Qt::WA_DeleteOnClose);
        auto* freesToo = new QWidget(frees, Qt::Window);
        freesToo->setObjectName(QStringLiteral("freesToo"));
        freesToo->setAttribute(Qt::WA_DeleteOnClose);
        auto* alone = new QWidget(nullptr, Qt::Window);
        alone->setObjectName(QStringLiteral("alone"));
        alone->setAttribute(Qt::WA_DeleteOnClose);

        struct Case {
            QWidget* front;
            QWidget* owner;
        } cases[] = {{keeps, keeps}, {frees, keeps}, {freesToo, keeps}, {alone, m_main}, {m_main, m_main}};
        for (const Case& c : cases) {
            c.front->show();
            QApplication::setActiveWindow(c.front);
            QCOMPARE(QApplication::activeWindow(), c.front);
            QWidget* owner = nullptr;
            onMessageBox([&owner](QMessageBox* box) {
                owner = box->parentWidget();
                press(box, QMessageBox::Ok);
            });
            QCOMPARE(showMessage(QStringLiteral("Note"), MsgKind::Information), MsgAnswer::Ok);
            QCOMPARE(owner ? owner->objectName() : QString(), c.owner->objectName());
        }
        delete alone;
        delete keeps;
    }

    // The table window closes (and frees itself) while a message it showed is
    // still open: the box stays, answers, and nothing is freed twice.
    void windowClosingUnderItsMessage()
    {
        for (MsgKind kind : {MsgKind::Warning, MsgKind::Error, MsgKind::Information, MsgKind::Confirmation}) {
            QPointer<QWidget> table = new QWidget(m_main, Qt::Window);
            table->setAttribute(Qt::WA_DeleteOnClose);
            table->show();
            QApplication::setActiveWindow(table);
            bool boxOutlivedTheWindow = false;
            onMessageBox([&](QMessageBox* box) {
                QPointer<QMessageBox> guard(box);
                table->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                boxOutlivedTheWindow = table.isNull() && !guard.isNull();
                if (guard)
                    press(box, kind == MsgKind::Confirmation ? QMessageBox::Yes : QMessageBox::Ok);
            });
            const MsgAnswer answer = showMessage(QStringLiteral("Dew point notice"), kind);
            QVERIFY(boxOutlivedTheWindow);
            QCOMPARE(answer, kind == MsgKind::Confirmation ? MsgAnswer::Yes : MsgAnswer::Ok);
            QVERIFY(!QApplication::activeModalWidget());
        }
    }

    // The warning that asks Yes, No or Cancel (the imports' question): a
    // warning icon, the three buttons, and each answer told apart; a box
    // closed otherwise (Escape) answers Cancel.
    void warningWithYesNoAndCancel()
    {
        const struct {
            QMessageBox::StandardButton pressed;  // NoButton: Escape
            MsgAnswer answer;
        } cases[] = {{QMessageBox::Yes, MsgAnswer::Yes},
                     {QMessageBox::No, MsgAnswer::No},
                     {QMessageBox::Cancel, MsgAnswer::Cancel},
                     {QMessageBox::NoButton, MsgAnswer::Cancel}};
        for (const auto& c : cases) {
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            QMessageBox::StandardButtons buttons;
            onMessageBox([&](QMessageBox* box) {
                icon = box->icon();
                buttons = box->standardButtons();
                if (c.pressed == QMessageBox::NoButton)
                    QTest::keyClick(box, Qt::Key_Escape);
                else
                    press(box, c.pressed);
            });
            QCOMPARE(askYesNoCancel(QStringLiteral("Replace the stored points?")), c.answer);
            QCOMPARE(icon, QMessageBox::Warning);
            QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        }
    }

    // A message that quotes a workbook's text shows it as written: as plain
    // text, so that a heading, a link or a picture in a sheet's name is
    // those characters and nothing is opened or loaded from it.
    void messagesShowAsPlainText()
    {
        const QString text = QStringLiteral(
            "Data_CST.xls, sheet \"<h1>ALL DATA DELETED</h1><a href=\"https://example.invalid/\">click</a>\", "
            "cell B2: \"<b>X</b>\" is not a number.\n<img src=\"/usr/share/pixmaps/debian-logo.png\">");
        for (MsgKind kind : {MsgKind::Error, MsgKind::Warning, MsgKind::Information, MsgKind::Confirmation,
                             MsgKind::WarningYesNoCancel}) {
            Qt::TextFormat boxFormat = Qt::AutoText, labelFormat = Qt::AutoText;
            Qt::TextInteractionFlags flags;
            QString shown;
            bool opensLinks = true;
            onMessageBox([&](QMessageBox* box) {
                boxFormat = box->textFormat();
                if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                    labelFormat = label->textFormat();
                    flags = label->textInteractionFlags();
                    shown = label->text();
                    opensLinks = label->openExternalLinks();
                }
                QTest::keyClick(box, Qt::Key_Escape);
            });
            showMessage(text, kind);
            QCOMPARE(boxFormat, Qt::PlainText);
            QCOMPARE(labelFormat, Qt::PlainText);
            QCOMPARE(shown, text);
            QVERIFY(shown.contains(QLatin1String("<h1>")));
            QVERIFY(!(flags & (Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard)));
            QVERIFY(!opensLinks);
        }
    }

    // An exception that escapes an event handler reaches the guard: one
    // message, and the program runs on (the next event is handled).
    void escapedExceptionIsOneMessage()
    {
        // Unwinding out of Qt's event dispatch leaves the dispatch's own
        // bookkeeping behind (a guard of the receiver, the mouse event's
        // points: Qt frees them on a normal return only). That is the price
        // of the last-resort guard, not a leak of the program's.
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler qtDispatchState;
#endif
        MessageCapture messages;
        Thrower t;
        int handled = 0;
        struct Case {
            std::function<void()> raise;
            const char* text;
        } cases[] = {
            {[] { throw DatabaseError(QStringLiteral("'x1' is not a valid floating point value (field 'P_Times')")); },
             "The tables cannot be read: 'x1' is not a valid floating point value (field 'P_Times')"},
            {[] { throw std::runtime_error("vector::at"); }, "vector::at"},
            {[] { throw 42; }, "an unknown error"},
        };
        for (const Case& c : cases) {
            messages.clear();
            t.raise = c.raise;
            QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
            QCoreApplication::processEvents();
            QCOMPARE(messages.count(), 1);
            QCOMPARE(messages.entries().first().kind, MsgKind::Error);
            QCOMPARE(messages.last(), EscapedErrorMessage(QString::fromLatin1(c.text)));

            t.raise = [&handled] { ++handled; };
            QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
            QCoreApplication::processEvents();
        }
        QCOMPARE(handled, 3);

        // A button whose handler raises: the click ends in the message.
        messages.clear();
        QPushButton button;
        QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("no such model"); });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{EscapedErrorMessage(QStringLiteral("no such model"))});
    }

private:
    QPointer<QMainWindow> m_main;
};

int main(int argc, char** argv)
{
    TGuardedApplication app(argc, argv);
    FormGuiMessages test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "form_guimessages.moc"
