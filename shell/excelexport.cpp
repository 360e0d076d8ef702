#include "shell/excelexport.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/wholefile.h"
#include "shell/workbook/excel.h"
#include "shell/workbook/excelworkbook.h"
#include "shell/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

ExportTargetAsker& asker()
{
    static ExportTargetAsker a;
    return a;
}

QString canonicalDir(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

bool copyTemplate(const QString& source, const QString& target, QString* error)
{
    if (TfrmMain* main = frmMain())
        return main->FileCopy(source, target, error);
    return copyWholeFile(source, target, error);
}

} // namespace

ExportTargetAsker setExportTargetAsker(ExportTargetAsker a)
{
    ExportTargetAsker previous = std::move(asker());
    asker() = std::move(a);
    return previous;
}

QString exportTargetWithSuffix(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls"))
        return name;
    return name + QStringLiteral(".xlsx");
}

QString exportSaveDialogTitle()
{
    return textOfLanguage(QStringLiteral("Save the workbook as"), QStringLiteral("活頁簿另存為"),
                          QStringLiteral("工作簿另存为"), QStringLiteral("Сохранить книгу как"));
}

QString exportSaveDialogFilter()
{
    return textOfLanguage(QStringLiteral("Excel workbook (*.xlsx);;Excel workbook, older name (*.xls)"),
                          QStringLiteral("Excel 活頁簿 (*.xlsx);;Excel 活頁簿，舊副檔名 (*.xls)"),
                          QStringLiteral("Excel 工作簿 (*.xlsx);;Excel 工作簿，旧扩展名 (*.xls)"),
                          QStringLiteral("Книга Excel (*.xlsx);;Книга Excel, старое расширение (*.xls)"));
}

QString askExportTarget(QWidget* parent)
{
    const QString filter = exportSaveDialogFilter();
    const QString chosen = asker() ? asker()(parent, filter)
                                   : QFileDialog::getSaveFileName(parent, exportSaveDialogTitle(), QString(), filter);
    if (chosen.isEmpty())
        return QString();
    return QFileInfo(exportTargetWithSuffix(chosen)).absoluteFilePath();
}

bool isExportTemplate(const QString& target, const QString& templatePath)
{
    const QFileInfo t(target);
    const QFileInfo templ(templatePath);
    if (t.exists() && templ.exists() && t.canonicalFilePath() == templ.canonicalFilePath())
        return true;
    // The program finds its files whatever their letter case, so any
    // "source..." workbook of the program directory may be a template.
    static const QRegularExpression names(QStringLiteral("^source(performance|table|selection).*\\.xls$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString dir = canonicalDir(t.absolutePath());
    return !dir.isEmpty() && dir == canonicalDir(appState().AppDir) && names.match(t.fileName()).hasMatch();
}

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

QString chooseExportTarget(QWidget* parent, const QString& templatePath, const QString& what,
                           const QString& givenTarget)
{
    if (!templateExportAvailable(templatePath, what))
        return QString();
    return givenTarget.isEmpty() ? askExportTarget(parent) : QFileInfo(givenTarget).absoluteFilePath();
}

bool beginTemplateExport(TAdvExcel& excel, const QString& templatePath, const QString& target,
                         const QString& copyFailedTail)
{
    if (isExportTemplate(target, templatePath)) {
        showMessage(QStringLiteral("The file ") + QDir::toNativeSeparators(target)
                        + QStringLiteral(" is an export template of the program and is not overwritten. "
                                         "Please choose another file name."),
                    MsgKind::Error);
        return false;
    }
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
    QString copyError;
    if (!copyTemplate(templatePath, target, &copyError)) {
        showMessage(QStringLiteral("The export template cannot be copied to ") + target + copyFailedTail +
                        (copyError.isEmpty() ? QString() : QStringLiteral("\n\n") + copyError),
                    MsgKind::Error);
        excel.Disconnect();
        return false;
    }
    // The link works on the file itself: the copy is complete here and the
    // opening needs no time to settle.
    excel.Connect();
    excel.Exec(QStringLiteral("[OPEN(") + TExcel::QuoteText(target) + QStringLiteral(")]"));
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

QString exportWrittenText(const QString& target)
{
    const QString path = QDir::toNativeSeparators(target);
    return textOfLanguage(QStringLiteral("The workbook was saved as ") + path + QLatin1Char('.'),
                          QStringLiteral("活頁簿已儲存為 ") + path + QStringLiteral("。"),
                          QStringLiteral("工作簿已保存为 ") + path + QStringLiteral("。"),
                          QStringLiteral("Книга сохранена как ") + path + QLatin1Char('.'));
}

void reportExportWritten(const QString& target)
{
    showMessage(exportWrittenText(target), MsgKind::Information);
}
