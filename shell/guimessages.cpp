#include "shell/guimessages.h"

#include "engine/messages.h"

#include <QApplication>
#include <QMessageBox>

void installGuiMessageSink()
{
    setMessageSink([](const QString& rawText, MsgKind kind, const QString& caption) {
        // Message texts break their lines with CR, CR LF or LF; a message box
        // only breaks at LF.
        QString text = rawText;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QWidget* parent = QApplication::activeWindow();
        const QString title = caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
        switch (kind) {
        case MsgKind::Confirmation:
            return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
                           QMessageBox::Yes
                       ? MsgAnswer::Yes
                       : MsgAnswer::No;
        case MsgKind::Warning:
            QMessageBox::warning(parent, title, text);
            break;
        case MsgKind::Error:
            QMessageBox::critical(parent, title, text);
            break;
        case MsgKind::Information:
            QMessageBox::information(parent, title, text);
            break;
        }
        return MsgAnswer::Ok;
    });
}
