#include "shell/guimessages.h"

#include "engine/base/messages.h"
#include "shell/guardedapplication.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace {

QPointer<QWidget> g_mainWindow;

bool freesItselfOnClose(const QWidget* w)
{
    return w->testAttribute(Qt::WA_DeleteOnClose);
}

// The window whose event is running: the front modal window, else the
// active one.
QWidget* frontWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

int execMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                   QMessageBox::StandardButtons buttons)
{
    QWidget* front = frontWindow();
    // Held by a guard, not on the stack: should its owner go all the same,
    // the box goes with it and nothing frees it twice.
    QPointer<QMessageBox> box = new QMessageBox(icon, title, QString(), buttons, MessageBoxParent());
    // A message may quote a workbook, a table or a file name: shown as
    // plain text, a quoted "<h1>" or "<a href=...>" stays those characters,
    // and no link or picture is taken from it.
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(box->textInteractionFlags() &
                                 ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setOpenExternalLinks(false);
    box->setText(text);
    if (front && front != box->parentWidget() && front->isVisible()) {
        // Shown over the window the user looks at, though another owns it.
        box->adjustSize();
        box->move(front->frameGeometry().center() - box->rect().center());
    }
    const int answer = box->exec();
    delete box.data();
    return answer;
}

}  // namespace

void setMessageBoxMainWindow(QWidget* mainWindow)
{
    g_mainWindow = mainWindow;
}

QWidget* MessageBoxParent()
{
    for (QWidget* w = frontWindow(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (!freesItselfOnClose(w))
            return w;
    if (g_mainWindow && !freesItselfOnClose(g_mainWindow))
        return g_mainWindow;
    return nullptr;
}

void installGuiMessageSink()
{
    setMessageSink([](const QString& rawText, MsgKind kind, const QString& caption) {
        // Message texts break their lines with CR, CR LF or LF; a message box
        // only breaks at LF.
        QString text = rawText;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QString title = caption.isEmpty() ? ApplicationTitle() : caption;
        switch (kind) {
        case MsgKind::Confirmation:
            return execMessageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) ==
                           QMessageBox::Yes
                       ? MsgAnswer::Yes
                       : MsgAnswer::No;
        case MsgKind::WarningYesNoCancel:
            switch (execMessageBox(QMessageBox::Warning, title, text,
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
            case QMessageBox::Yes: return MsgAnswer::Yes;
            case QMessageBox::No: return MsgAnswer::No;
            default: return MsgAnswer::Cancel;
            }
        case MsgKind::Warning: execMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok); break;
        case MsgKind::Error: execMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok); break;
        case MsgKind::Information: execMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok); break;
        }
        return MsgAnswer::Ok;
    });
}
