/*
 * Shows a read-only notes text in a self-deleting dialog; each subclass gives a caption, a
 * scroll-bar choice and notesFileName. On a show the program asks for, the window is centred and
 * translated, and FormShow loads the file. Loading resolves the name through programFile and reads
 * at most kMaxProgramTextBytes. It decodes UTF-8, falling back to Latin-1, drops a leading
 * byte-order mark and turns CRLF into LF before setNotesMemoText. A failed read shows a message
 * and leaves the memo empty. The free functions choose which notes apply and build document
 * addresses from makerDocumentHost and the app state.
 */
#include "rating/notes.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/wholefile.h"
#include "shell/documents.h"
#include "shell/modalwindow.h"
#include "shell/notesmemo.h"
#include "shell/programfiles.h"
#include "shell/translation.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QStringList>
#include <QVBoxLayout>

TNotesWindow::TNotesWindow(const QString& name, const QString& caption, bool verticalScrollBar, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    // The window deletes itself when closed, so a pointer to it must not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    layout->addWidget(Memo1);
}

void TNotesWindow::FormShow()
{
    const QString fileName = notesFileName();
    const QString path = programFile(fileName);
    // Cleared first so that a failed read leaves an empty memo, not the text of an earlier show.
    Memo1->clear();
    // A regular file only (a named pipe would hold the window), and no more
    // of it than a notes text holds.
    const std::optional<QByteArray> read = readFileAtMost(path, kMaxProgramTextBytes);
    if (!read) {
        // The path as the system writes it (the name is built with the
        // program's backslashes).
        showMessage(QStringLiteral("This file(") + QDir::toNativeSeparators(path) +
                        QStringLiteral(") is not exist, please contact Corvane!"),
                    MsgKind::Information);
        return;
    }
    // The notes are UTF-8 (older files in the system code page read as
    // Latin-1 rather than lose lines).
    const QByteArray& bytes = *read;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence switches the whole text to Latin-1, which decodes every byte.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Only CRLF pairs are changed; a lone CR stays in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setNotesMemoText(Memo1, text);
}

void TNotesWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A show the system causes, such as restoring a minimized window, neither recentres nor
    // reloads the file.
    if (!e->spontaneous()) {
        centreOnScreen(this);
        TranslateActiveForm(appState().Language, this);
        FormShow();
    }
}

void TNotesWindow::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // Translating again on each activation picks up a language changed while the window was open.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        TranslateActiveForm(appState().Language, this);
}

TfrmTDataNote::TfrmTDataNote(QWidget* parent)
    : TNotesWindow(QStringLiteral("frmTDataNote"), QStringLiteral("Technical Data Notes"), false, parent)
{}

QString TfrmTDataNote::notesFileName() const
{
    const AppState& app = appState();
    return app.AppDir + QStringLiteral("Tdata\\Technical Data notes") + app.LangSuffix + QStringLiteral(".txt");
}

TfrmPerformanceNote::TfrmPerformanceNote(QWidget* parent)
    : TNotesWindow(QStringLiteral("frmPerformanceNote"), QStringLiteral("Performance Notes"), true, parent)
{}

QString TfrmPerformanceNote::notesFileName() const
{
    const AppState& app = appState();
    // SerialShortName "KJ" gives "Tdata\Performance notes_KJ" followed by LangSuffix and ".txt".
    return app.AppDir + QStringLiteral("Tdata\\Performance notes") + performanceNotesSeriesPart(app.SerialShortName) +
           app.LangSuffix + QStringLiteral(".txt");
}

TfrmPerformanceNote2::TfrmPerformanceNote2(QWidget* parent)
    : TNotesWindow(QStringLiteral("frmPerformanceNote2"), QStringLiteral("Performance Notes"), true, parent)
{}

QString TfrmPerformanceNote2::notesFileName() const
{
    const AppState& app = appState();
    return app.AppDir + QStringLiteral("Tdata\\Performance notes2_GQ") + app.LangSuffix + QStringLiteral(".txt");
}

bool opensSecondPerformanceNotes(const QString& refNo)
{
    static const QStringList listed{"98", "221", "114", "137", "138", "115", "116", "100", "186", "99"};
    if (listed.contains(refNo))
        return true;
    // Texts are compared character by character, not as numbers, so "14" and "1400" also fall
    // between "139" and "144".
    return QString::compare(refNo, QLatin1String("139")) >= 0 && QString::compare(refNo, QLatin1String("144")) <= 0;
}

QString performanceNotesSeriesPart(const QString& serialShortName)
{
    // Matching is exact and case-sensitive; any other name adds nothing to the file name.
    if (serialShortName == QLatin1String("KJ"))
        return QStringLiteral("_KJ");
    if (serialShortName == QLatin1String("VD5-AV") || serialShortName == QLatin1String("VD5-AVI"))
        return QStringLiteral("_VD5-AV");
    return QString();
}

QString technicalDataUrl(const QString& model)
{
    const AppState& app = appState();
    // Only the technical-data address carries LangSuffix; the outline address does not.
    return makerDocumentHost() + QStringLiteral("/product/Tdata-2/") + app.MainSerialName + QLatin1Char('/') +
           app.SerialName + QLatin1Char('/') + model + app.LangSuffix + QStringLiteral(".pdf");
}

QString outlineUrl(const QString& model)
{
    const AppState& app = appState();
    return makerDocumentHost() + QStringLiteral("/product/outline/") + app.MainSerialName + QLatin1Char('/') +
           app.SerialName + QLatin1Char('/') + model + QStringLiteral(".pdf");
}
