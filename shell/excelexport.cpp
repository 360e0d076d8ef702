#include "shell/excelexport.h"

#include "engine/messages.h"
#include "shell/excel.h"
#include "shell/excelworkbook.h"
#include "shell/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

bool copyTemplate(const QString& source, const QString& target)
{
    if (TfrmMain* main = frmMain())
        return main->FileCopy(source, target);
    QFile::remove(target);
    return QFile::copy(source, target);
}

void settle(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace

bool templateExportAvailable(const QString& templatePath, const QString& what)
{
    if (QFileInfo(templatePath).isFile())
        return true;
    showMessage(QStringLiteral("The export template ") + QFileInfo(templatePath).fileName()
                    + QStringLiteral(" is missing from the program directory, so ") + what
                    + QStringLiteral(" cannot be exported. Please contact Corvane."),
                MsgKind::Error);
    return false;
}

bool beginTemplateExport(TAdvExcel& excel, const QString& templatePath, const QString& target,
                         const QString& copyFailedTail, int settleMs)
{
    // A damaged template is found before its copy replaces the target (an
    // earlier export the user keeps there).
    QString why;
    if (!ExcelWorkbook::load(templatePath, &why)) {
        showMessage(QStringLiteral("The export template ") + QFileInfo(templatePath).fileName()
                        + QStringLiteral(" in the program directory is damaged and cannot be read (") + why
                        + QStringLiteral("), so nothing was exported. Please contact Corvane."),
                    MsgKind::Error);
        return false;
    }
    excel.Connect();
    // A workbook of the target open in the link is closed first, without
    // saving. The selection reads "[<full path>]<sheet>!RnCm", quoted as
    // "'[<full path>]<sheet>'!RnCm" when the path needs it: only the target's
    // own path counts, not a workbook of the same name elsewhere.
    try {
        excel.Exec(QStringLiteral("[ACTIVATE(") + TExcel::QuoteText(target) + QStringLiteral(")]"));
        const QString book = QLatin1Char('[') + QDir::toNativeSeparators(QDir::cleanPath(target)) + QLatin1Char(']');
        if (excel.GetSelection().contains(book))
            excel.Exec(QStringLiteral("[Close(false)]"));
    } catch (const ExcelError&) {
    }
    if (!copyTemplate(templatePath, target)) {
        showMessage(QStringLiteral("The export template cannot be copied to ") + target + copyFailedTail,
                    MsgKind::Error);
        excel.Disconnect();
        return false;
    }
    settle(settleMs);
    excel.Connect();
    excel.Exec(QStringLiteral("[OPEN(") + TExcel::QuoteText(target) + QStringLiteral(")]"));
    settle(settleMs);
    excel.BeginUpdate();
    return true;
}

void finishTemplateExport(TAdvExcel& excel)
{
    excel.EndUpdate();
    excel.Select(1, 1);
    excel.Exec(QStringLiteral("[SAVE]"));
    excel.Restore();
    excel.Disconnect();
}

void showExcelExportError(const ExcelError& e)
{
    showMessage(e.message() + (e.detail().isEmpty() ? QString() : QStringLiteral("\n\n") + e.detail()),
                MsgKind::Error);
}
