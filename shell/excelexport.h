#pragma once

// Shared steps of the workbook exports: a copy of the language's template is
// filled through the link and saved beside the target, and replaces the
// target only when it is complete.
//
//   const QString target = chooseExportTarget(form, templatePath, "the rating", givenTarget);
//   if (target.isEmpty()) return false;           // no template (told), or cancelled
//   TAdvExcel excel;
//   WorkbookExport file(excel, templatePath, target);
//   try {
//       if (!file.begin(...)) return false;
//       ... PutArrayAt ...
//       file.finish();
//   } catch (const ExcelError& e) { showExcelExportError(e); return false; }
//   reportExportWritten(target);
//
// The templates keep their ".xls" names but are .xlsx workbooks, and so is
// every workbook an export writes: the save dialog offers ".xlsx".

#include <QString>

#include <functional>

class QWidget;
class TAdvExcel;
class ExcelError;

// The save dialog of the exports. It offers "Excel workbook (*.xlsx)" first
// (and "(*.xls)" names, which hold the same content); the chosen name gets
// ".xlsx" when it ends in neither. Empty when the user cancels; otherwise
// the absolute path.
QString askExportTarget(QWidget* parent);
// The save dialog's title and its filter ("Excel workbook (*.xlsx);;..."),
// in the user's language (textOfLanguage).
QString exportSaveDialogTitle();
QString exportSaveDialogFilter();
// The dialog behind askExportTarget: (parent, filter) -> the chosen name, ""
// when cancelled. Tests install their own; an empty function restores the
// file dialog. Returns the previous one.
using ExportTargetAsker = std::function<QString(QWidget* parent, const QString& filter)>;
ExportTargetAsker setExportTargetAsker(ExportTargetAsker asker);
// `name` with ".xlsx" appended unless it ends in ".xlsx" or ".xls" (any case).
QString exportTargetWithSuffix(const QString& name);

// True when the template exists; otherwise tells the user "The export template
// <file> is missing from the program directory, so <what> cannot be exported.
// Please contact Corvane." (in the user's language, textOfLanguage) and
// returns false. `what` names the export in the same language, e.g. "the
// rating".
bool templateExportAvailable(const QString& templatePath, const QString& what);

// The target of an export, the same way for every export: the template is
// checked first (templateExportAvailable; without it the user is not asked
// for a file name in vain), then `givenTarget` is taken as an absolute path,
// or, when it is empty, the save dialog asks (askExportTarget). Empty when the
// template is missing (told) or the user cancels.
QString chooseExportTarget(QWidget* parent, const QString& templatePath, const QString& what,
                           const QString& givenTarget);

// True when `target` is the template `templatePath` itself or an export
// template of the program directory (a "source..." workbook of AppDir, any
// letter case): a target the export must not overwrite.
bool isExportTemplate(const QString& target, const QString& templatePath);

// One export's workbook. The template is copied to a working file in the
// target's folder, the link opens, fills and saves that file, and only then
// is it moved over the target in one step: until then the target (an earlier
// export the user keeps there) stays byte for byte as it was. Whatever ends
// the export early (a refusal, a failed copy or save, an exception while
// filling), the working file is closed in the link and removed when the
// object goes, and the link is released.
class WorkbookExport {
public:
    WorkbookExport(TAdvExcel& excel, const QString& templatePath, const QString& target);
    ~WorkbookExport();
    WorkbookExport(const WorkbookExport&) = delete;
    WorkbookExport& operator=(const WorkbookExport&) = delete;

    // Refuses a target that is an export template (isExportTemplate; told to
    // the user), then a template that cannot be read as a workbook (damaged,
    // or no workbook at all: "The export template <file> in the program
    // directory is damaged and cannot be read (<why>), so nothing was
    // exported. Please contact Corvane."). Then connects the link, closes a
    // workbook of the target's full path already open in it (without
    // saving), copies the template to the working file and opens it with
    // updates held (BeginUpdate). When the copy fails, shows "The export
    // template cannot be copied to <target>." + copyFailedHint (a further
    // sentence in the same language, with the blank before it where the
    // language puts one) + the reason, disconnects and returns false. The
    // messages are in the user's language (textOfLanguage). Link failures
    // propagate as ExcelError.
    bool begin(const QString& copyFailedHint = QString());
    // Ends the updates, selects A1, saves the working file, restores the
    // link's window, closes the working file in the link and disconnects,
    // then moves the file over the target. A failed save or move raises
    // ExcelError (""[SAVE]" not accepted by Excel", the reason naming the
    // target) and leaves the target as it was.
    void finish();

    // The working file while the export runs; empty before begin() and once
    // the export has ended.
    QString workingPath() const { return m_working; }

private:
    void abandon();

    TAdvExcel& m_excel;
    QString m_template;
    QString m_target;
    QString m_destination;  // the target, or the file it links to
    QString m_working;
};

// The error box of a failed export: the link's message, then its detail;
// in a language other than English they follow "The export failed:" in that
// language.
void showExcelExportError(const ExcelError& e);

// Tells the user where the exported workbook went: exportWrittenText.
void reportExportWritten(const QString& target);
// "The workbook was saved as <path>." (the path with the system's
// separators) in the user's language (textOfLanguage).
QString exportWrittenText(const QString& target);
