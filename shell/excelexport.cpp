#include "shell/excelexport.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/wholefile.h"
#include "shell/mainwindow.h"
#include "shell/savedialog.h"
#include "shell/workbook/excel.h"
#include "shell/workbook/excelworkbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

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

// Closes a workbook of this full path open in the link, without saving.
// The selection reads "[<full path>]<sheet>!RnCm", quoted as
// "'[<full path>]<sheet>'!RnCm" when the path needs it: only this path
// counts, not a workbook of the same name elsewhere.
void closeOpenWorkbook(TAdvExcel& excel, const QString& path)
{
    try {
        excel.Exec(QStringLiteral("[ACTIVATE(") + TExcel::QuoteText(path) + QStringLiteral(")]"));
        const QString book = QLatin1Char('[') + QDir::toNativeSeparators(QDir::cleanPath(path)) + QLatin1Char(']');
        if (excel.GetSelection().contains(book))
            excel.Exec(QStringLiteral("[Close(false)]"));
    } catch (const ExcelError&) {
    }
}

// The file a write to `path` lands in: a symbolic link is followed, so that
// the export replaces the file it points to and the link stays.
QString writtenFile(const QString& path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.absoluteFilePath();
}

// Creates a new, empty file beside `destination` under a name nobody uses
// and returns its path; empty, with *error, when the folder takes no new
// file. An existing destination that is a folder or cannot be written is
// refused the same way, as a save over it would be.
QString createWorkingFile(const QString& destination, QString* error)
{
    const QFileInfo dest(destination);
    const auto fail = [&](const QString& why) {
        *error =
            QStringLiteral("%1 could not be opened for writing: %2").arg(QDir::toNativeSeparators(destination), why);
        return QString();
    };
    if (dest.isDir())
        return fail(QStringLiteral("Filename refers to a directory"));
    if (dest.exists() && !dest.isWritable())
        return fail(QStringLiteral("Existing file %1 is not writable").arg(destination));
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name =
            QDir::cleanPath(dest.absolutePath() + QLatin1Char('/') + dest.fileName() + QStringLiteral(".export-") +
                            QString::number(QRandomGenerator::global()->generate(), 36));
        QFile f(name);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!f.exists())
            return fail(f.errorString());
    }
    return fail(QStringLiteral("no unused name for a temporary file"));
}

// Working files older than this are left over from an export that was
// stopped part way (see removeStaleWorkingFiles).
constexpr qint64 kStaleWorkingFileSeconds = qint64(10) * 60;

// Removes what an export to `destination` stopped part way (the program
// killed, the machine off) left beside it: its working file
// "<name>.export-<number>" (createWorkingFile), and the file a save of that
// working file puts in place by a rename, "<name>.export-<number>.<6
// letters>", which stays when the program dies between the save's link and
// its rename. Only plain files of exactly these names in the
// destination's folder are removed, never a link, a folder or a file of
// another name. And only files unchanged for ten minutes: another copy of
// the program exporting to the same target right now fills its working file
// within seconds and every save gives the file a new time, so no file still
// in use is taken. Were a clock set wrong to make one look old, removing it
// would at worst make that export fail with its message; its target stays
// as it was.
void removeStaleWorkingFiles(const QString& destination)
{
    const QFileInfo dest(destination);
    const QRegularExpression ours(QLatin1Char('^') + QRegularExpression::escape(dest.fileName()) +
                                  QStringLiteral("\\.export-[0-9a-z]{1,7}(\\.[A-Za-z]{6})?$"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList entries =
        QDir(dest.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& f : entries) {
        if (!f.fileName().startsWith(dest.fileName()) || !ours.match(f.fileName()).hasMatch())
            continue;
        if (f.isSymLink() || !f.isFile() || f.lastModified().toUTC().secsTo(now) < kStaleWorkingFileSeconds)
            continue;
        QFile::remove(f.absoluteFilePath());
    }
}

// Moves the complete working file over `destination` in one step (a rename
// within the folder), keeping the permissions of the file it replaces.
bool moveOver(const QString& working, const QString& destination, QString* error)
{
    if (QFileInfo::exists(destination))
        QFile::setPermissions(working, QFile::permissions(destination));
    std::error_code ec;
    std::filesystem::rename(QFile(working).filesystemFileName(), QFile(destination).filesystemFileName(), ec);
    if (!ec)
        return true;
    *error = QStringLiteral("%1 could not be put in place of the old file: %2")
                 .arg(QDir::toNativeSeparators(destination), QString::fromStdString(ec.message()));
    return false;
}

}  // namespace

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
    const QString chosen = asker() ? asker()(parent, filter) : askSaveFileName(parent, exportSaveDialogTitle(), filter);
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
    const QString file = QFileInfo(templatePath).fileName();
    showMessage(
        textOfLanguage(QStringLiteral("The export template %1 is missing from the program directory, so %2 cannot be "
                                      "exported. Please contact Corvane."),
                       QStringLiteral("程式目錄中沒有匯出範本 %1，因此無法匯出%2。請與 Corvane 聯絡。"),
                       QStringLiteral("程序目录中没有导出模板 %1，因此无法导出%2。请与 Corvane 联系。"),
                       QStringLiteral("В каталоге программы нет шаблона экспорта %1, поэтому %2 нельзя экспортировать. "
                                      "Обратитесь в Corvane."))
            .arg(file, what),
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

WorkbookExport::WorkbookExport(TAdvExcel& excel, const QString& templatePath, const QString& target)
    : m_excel(excel), m_template(templatePath), m_target(target)
{}

WorkbookExport::~WorkbookExport()
{
    abandon();
}

void WorkbookExport::abandon()
{
    if (m_working.isEmpty())
        return;
    try {
        if (m_excel.Connected())
            closeOpenWorkbook(m_excel, m_working);
        m_excel.Disconnect();
    } catch (...) {
    }
    QFile::remove(m_working);
    m_working.clear();
}

bool WorkbookExport::begin(const QString& copyFailedHint)
{
    if (isExportTemplate(m_target, m_template)) {
        showMessage(textOfLanguage(QStringLiteral("The file %1 is an export template of the program and is not "
                                                  "overwritten. Please choose another file name."),
                                   QStringLiteral("檔案 %1 是程式的匯出範本，不會被覆寫。請選擇其他檔名。"),
                                   QStringLiteral("文件 %1 是程序的导出模板，不会被覆盖。请选择其他文件名。"),
                                   QStringLiteral("Файл %1 — шаблон экспорта программы, он не перезаписывается. "
                                                  "Выберите другое имя файла."))
                        .arg(QDir::toNativeSeparators(m_target)),
                    MsgKind::Error);
        return false;
    }
    // A damaged template is found before anything is written.
    QString why;
    if (!ExcelWorkbook::load(m_template, &why)) {
        showMessage(textOfLanguage(QStringLiteral("The export template %1 in the program directory is damaged and "
                                                  "cannot be read (%2), so nothing was exported. Please contact "
                                                  "Corvane."),
                                   QStringLiteral("程式目錄中的匯出範本 %1 已損壞，無法讀取（%2），因此未匯出任何資料。"
                                                  "請與 Corvane 聯絡。"),
                                   QStringLiteral("程序目录中的导出模板 %1 已损坏，无法读取（%2），因此未导出任何数据。"
                                                  "请与 Corvane 联系。"),
                                   QStringLiteral("Шаблон экспорта %1 в каталоге программы повреждён и не читается "
                                                  "(%2), поэтому ничего не экспортировано. Обратитесь в Corvane."))
                        .arg(QFileInfo(m_template).fileName(), why),
                    MsgKind::Error);
        return false;
    }
    m_excel.Connect();
    // A workbook of the target open in the link is closed first, without
    // saving.
    closeOpenWorkbook(m_excel, m_target);
    m_destination = writtenFile(m_target);
    removeStaleWorkingFiles(m_destination);
    QString copyError;
    m_working = createWorkingFile(m_destination, &copyError);
    if (m_working.isEmpty() || !copyTemplate(m_template, m_working, &copyError)) {
        // The user knows the target, not the working file.
        if (!m_working.isEmpty())
            copyError.replace(QDir::toNativeSeparators(m_working), QDir::toNativeSeparators(m_target));
        showMessage(textOfLanguage(QStringLiteral("The export template cannot be copied to %1."),
                                   QStringLiteral("匯出範本無法複製到 %1。"), QStringLiteral("导出模板无法复制到 %1。"),
                                   QStringLiteral("Шаблон экспорта не удаётся скопировать в %1."))
                            .arg(m_target) +
                        copyFailedHint + (copyError.isEmpty() ? QString() : QStringLiteral("\n\n") + copyError),
                    MsgKind::Error);
        abandon();
        m_excel.Disconnect();
        return false;
    }
    // The link works on the file itself: the copy is complete here and the
    // opening needs no time to settle.
    m_excel.Exec(QStringLiteral("[OPEN(") + TExcel::QuoteText(m_working) + QStringLiteral(")]"));
    m_excel.BeginUpdate();
    return true;
}

void WorkbookExport::finish()
{
    m_excel.EndUpdate();
    m_excel.Select(1, 1);
    try {
        m_excel.Exec(QStringLiteral("[SAVE]"));
    } catch (const ExcelError& e) {
        throw ExcelError(
            e.message(),
            QString(e.detail()).replace(QDir::toNativeSeparators(m_working), QDir::toNativeSeparators(m_target)));
    }
    m_excel.Restore();
    // The file is about to move: the link keeps no workbook of it.
    closeOpenWorkbook(m_excel, m_working);
    m_excel.Disconnect();
    QString error;
    if (!moveOver(m_working, m_destination, &error))
        throw ExcelError(ExcelText::NotAccepted.arg(QStringLiteral("[SAVE]")), error);
    m_working.clear();
}

void showExcelExportError(const ExcelError& e)
{
    // The link's own message, in the words of the link, follows what failed
    // in the user's language.
    showMessage(textOfLanguage(QString(), QStringLiteral("匯出失敗："), QStringLiteral("导出失败："),
                               QStringLiteral("Экспорт не выполнен: ")) +
                    e.message() + (e.detail().isEmpty() ? QString() : QStringLiteral("\n\n") + e.detail()),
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
