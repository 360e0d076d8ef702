// The shared steps of the template exports: the save dialog's names, the
// missing-template message, a target that is a template, a stale copy of the
// target open in the link, a copy that cannot be made, and an export that
// fails after its copy and keeps the earlier export.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "fixtures/filesizelimit.h"
#include "fixtures/xlsx.h"
#include "shell/excelexport.h"
#include "shell/workbook/excel.h"
#include "shell/workbook/excelapplication.h"
#include "shell/workbook/excelworkbook.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace {

class TemplateExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetExcelApplication();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { resetExcelApplication(); }

    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList files() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static QByteArray bytesOf(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool writeBook(const QString& file, const QString& a1)
    {
        XlsxFixtureSheet sheet;
        sheet.name = QStringLiteral("Sheet1");
        sheet.cells.append({1, 1, a1, XlsxPlain});
        return writeXlsxFixture(file, {sheet});
    }
    static QString activeA1()
    {
        const ExcelWorkbook* wb = excelApplication().activeWorkbook();
        return wb ? wb->cellText(wb->activeSheet(), 1, 1) : QStringLiteral("<no workbook>");
    }

    QTemporaryDir dir;
    MessageCapture messages;
};

}  // namespace

// A missing template yields one error message that names only the file's name, not its folder, and
// inserts the given description verbatim as what cannot be exported.
TEST_F(TemplateExport, MissingTemplateNamesWhatCannotBeExported)
{
    EXPECT_FALSE(
        templateExportAvailable(path(QStringLiteral("sourceTable_eng.xls")), QStringLiteral("the performance table")));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last(), QStringLiteral("The export template sourceTable_eng.xls is missing from the program "
                                              "directory, so the performance table cannot be exported. Please "
                                              "contact Corvane."));
    EXPECT_EQ(messages.entries().last().kind, MsgKind::Error);

    // Once the template exists, the same check passes without a new message, so the count stays at
    // one.
    ASSERT_TRUE(writeBook(path(QStringLiteral("sourceTable_eng.xls")), QStringLiteral("template")));
    EXPECT_TRUE(templateExportAvailable(path(QStringLiteral("sourceTable_eng.xls")), QStringLiteral("x")));
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(TemplateExport, StaleOpenTargetIsClosedUnsavedAndReplacedByTheTemplate)
{
    const QString templ = path(QStringLiteral("source.xls"));
    const QString target = path(QStringLiteral("out.xls"));
    ASSERT_TRUE(writeBook(templ, QStringLiteral("template")));
    ASSERT_TRUE(writeBook(target, QStringLiteral("old")));

    // The target is open in the link with an unsaved edit.
    TAdvExcel stale;
    stale.Connect();
    stale.Exec(QStringLiteral("[OPEN(") + TExcel::QuoteText(target) + QStringLiteral(")]"));
    stale.PutTextAt(1, 1, QStringLiteral("edited"));
    // The selection names the workbook by its full path: what the close step matches.
    EXPECT_TRUE(stale.GetSelection().contains(QLatin1Char('[') + target + QLatin1Char(']')))
        << stale.GetSelection().toStdString();
    // After this link disconnects, the second link below starts the export while the edited target
    // is still open; begin has to get rid of it without saving and open the fresh copy of the
    // template in its place.
    stale.Disconnect();

    TAdvExcel excel;
    WorkbookExport file(excel, templ, target);
    ASSERT_TRUE(file.begin());
    // No message is shown, so the unsaved edit is dropped without asking the user.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    // Exactly one workbook is open after begin, so the stale one was closed rather than kept
    // beside the copy, and A1 reading "template" shows the copy's content replaced "old" and
    // "edited".
    EXPECT_EQ(excelApplication().openWorkbookPaths().size(), 1);
    EXPECT_EQ(activeA1(), QStringLiteral("template"));
    file.finish();
    // finish releases the link, and the saved target then holds the template's A1 rather than
    // either earlier text.
    EXPECT_EQ(excelApplication().connectionCount(), 0);
    const auto written = ExcelWorkbook::load(target);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->cellText(written->activeSheet(), 1, 1), QStringLiteral("template"));
}

TEST_F(TemplateExport, CopyFailureIsReportedAndTheLinkReleased)
{
    const QString templ = path(QStringLiteral("source.xls"));
    ASSERT_TRUE(writeBook(templ, QStringLiteral("template")));
    // The target's folder does not exist, so the template cannot be copied there.
    const QString target = path(QStringLiteral("no-such-folder/out.xls"));

    TAdvExcel excel;
    WorkbookExport file(excel, templ, target);
    // The argument to begin is placed right after the sentence naming the target: " Is the file
    // open?" gives "...to <target>. Is the file open?" followed by a blank line and the system's
    // reason. The target appears as given, not in native form.
    EXPECT_FALSE(file.begin(QStringLiteral(" Is the file open?")));
    ASSERT_EQ(messages.count(), 1);
    // The message says what failed.
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("The export template cannot be copied to ") + target +
                                           QStringLiteral(". Is the file open?\n\n")))
        << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("could not be opened for writing")))
        << messages.last().toStdString();
    // A begin that fails at the copy leaves no connection and no open workbook behind.
    EXPECT_EQ(excelApplication().connectionCount(), 0);
    EXPECT_TRUE(excelApplication().openWorkbookPaths().isEmpty());
}

// Every message of the shared export steps is in the user's language; the
// link's own message and the system's reason follow as they are.
TEST_F(TemplateExport, MessagesAreInTheUsersLanguage)
{
    const QString templ = path(QStringLiteral("sourceTable_eng.xls"));
    const QString damaged = path(QStringLiteral("damaged.xls"));
    const QString unreachable = path(QStringLiteral("no-such-folder/out.xls"));
    ASSERT_TRUE(writeBook(templ, QStringLiteral("template")));
    {
        QFile d(damaged);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        // Plain text instead of a workbook, used as the damaged template for every language.
        d.write("random text\n");
    }
    // A name that is never written, for the missing-template message.
    const QString missing = path(QStringLiteral("sourceSelection_eng.xls"));
    // Only the message about a target that is a template shows the path in native form; the copy
    // failure message below uses the unreachable path as given.
    const QString nativeTempl = QDir::toNativeSeparators(templ);
    // Each row holds, for one language suffix, the full text or the expected start of the five
    // messages checked in turn below.
    const struct {
        const char* suffix;
        QString missingTemplate, templateTarget, damagedTemplate, copyFailed, linkFailed;
    } cases[] = {
        {"_eng",
         "The export template sourceSelection_eng.xls is missing from the program directory, so what cannot be "
         "exported. Please contact Corvane.",
         "The file " + nativeTempl + " is an export template of the program and is not overwritten.",
         "The export template damaged.xls in the program directory is damaged and cannot be read (",
         "The export template cannot be copied to " + unreachable + ". Hint\n\n",
         "\"[SAVE]\" not accepted by Excel\n\nwhy"},
        {"_TR",
         QString::fromUtf8("程式目錄中沒有匯出範本 sourceSelection_eng.xls，因此無法匯出what。請與 Corvane 聯絡。"),
         QString::fromUtf8("檔案 ") + nativeTempl + QString::fromUtf8(" 是程式的匯出範本，不會被覆寫。"),
         QString::fromUtf8("程式目錄中的匯出範本 damaged.xls 已損壞，無法讀取（"),
         QString::fromUtf8("匯出範本無法複製到 ") + unreachable + QString::fromUtf8("。Hint\n\n"),
         QString::fromUtf8("匯出失敗：\"[SAVE]\" not accepted by Excel\n\nwhy")},
        {"_GB",
         QString::fromUtf8("程序目录中没有导出模板 sourceSelection_eng.xls，因此无法导出what。请与 Corvane 联系。"),
         QString::fromUtf8("文件 ") + nativeTempl + QString::fromUtf8(" 是程序的导出模板，不会被覆盖。"),
         QString::fromUtf8("程序目录中的导出模板 damaged.xls 已损坏，无法读取（"),
         QString::fromUtf8("导出模板无法复制到 ") + unreachable + QString::fromUtf8("。Hint\n\n"),
         QString::fromUtf8("导出失败：\"[SAVE]\" not accepted by Excel\n\nwhy")},
        {"_RUS",
         QString::fromUtf8("В каталоге программы нет шаблона экспорта sourceSelection_eng.xls, поэтому what нельзя "
                           "экспортировать. Обратитесь в Corvane."),
         QString::fromUtf8("Файл ") + nativeTempl + QString::fromUtf8(" — шаблон экспорта программы"),
         QString::fromUtf8("Шаблон экспорта damaged.xls в каталоге программы повреждён и не читается ("),
         QString::fromUtf8("Шаблон экспорта не удаётся скопировать в ") + unreachable + QStringLiteral(". Hint\n\n"),
         QString::fromUtf8("Экспорт не выполнен: \"[SAVE]\" not accepted by Excel\n\nwhy")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        appState().LangSuffix = QString::fromLatin1(c.suffix);
        // The hint is appended directly after the localized sentence. The _TR and _GB sentences
        // end with a full-width stop, so the hint gets no leading space; the others end with ". ".
        // Example: _eng gives "...out.xls. Hint\n\n" and _GB gives "...out.xls。Hint\n\n".
        const QString hint =
            appState().LangSuffix == QLatin1String("_TR") || appState().LangSuffix == QLatin1String("_GB")
                ? QStringLiteral("Hint")
                : QStringLiteral(" Hint");
        // Cleared per language, so the count of five below covers only this language's messages.
        messages.clear();
        EXPECT_FALSE(templateExportAvailable(missing, QStringLiteral("what")));
        EXPECT_EQ(messages.last(), c.missingTemplate);
        TAdvExcel excel;
        {
            // A target equal to the template is refused. Only the start of the message is
            // compared.
            WorkbookExport file(excel, templ, templ);
            EXPECT_FALSE(file.begin());
            EXPECT_TRUE(messages.last().startsWith(c.templateTarget)) << messages.last().toStdString();
        }
        {
            // A text file as template is refused as damaged. The expected start stops at the
            // opening parenthesis, so the reader's own reason is not compared.
            WorkbookExport file(excel, damaged, path(QStringLiteral("out.xls")));
            EXPECT_FALSE(file.begin());
            EXPECT_TRUE(messages.last().startsWith(c.damagedTemplate)) << messages.last().toStdString();
        }
        {
            // An unreachable target gives the copy failure, with the hint between the localized
            // sentence and the system's reason.
            WorkbookExport file(excel, templ, unreachable);
            EXPECT_FALSE(file.begin(hint));
            EXPECT_TRUE(messages.last().startsWith(c.copyFailed)) << messages.last().toStdString();
        }
        // The link's message and its detail follow unchanged, separated by a blank line. English
        // adds no prefix; the other languages put a localized "export failed" in front.
        showExcelExportError(ExcelError(QStringLiteral("\"[SAVE]\" not accepted by Excel"), QStringLiteral("why")));
        EXPECT_EQ(messages.last(), c.linkFailed);
        // Missing template, template target, damaged template, copy failure and link failure make
        // five messages, all of kind Error.
        EXPECT_EQ(messages.count(), 5);
        for (const auto& e : messages.entries())
            EXPECT_EQ(e.kind, MsgKind::Error);
    }
    // English is set back so later tests compare English texts.
    appState().LangSuffix = QStringLiteral("_eng");
}

TEST(ExportTarget, NamesGetTheWorkbookSuffixUnlessTheyHaveOne)
{
    // ".xlsx" is appended unless the name already ends in .xlsx or .xls in any letter case. A dot
    // elsewhere does not count: "my.table" becomes "my.table.xlsx", and the dot in the folder
    // "v1.2" is ignored.
    const std::pair<const char*, const char*> cases[] = {
        {"/out/book", "/out/book.xlsx"},         {"/out/book.xlsx", "/out/book.xlsx"},
        {"/out/book.XLSX", "/out/book.XLSX"},    {"/out/book.xls", "/out/book.xls"},
        {"/out/my.table", "/out/my.table.xlsx"}, {"/out/v1.2/book", "/out/v1.2/book.xlsx"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(exportTargetWithSuffix(QString::fromLatin1(name)), QString::fromLatin1(expected)) << name;
}

TEST(ExportTarget, TheDialogOffersXlsxAndTheAnswerGetsItsSuffix)
{
    QTemporaryDir dir;
    QString offered;
    QString answer = dir.filePath(QStringLiteral("report"));
    // The dialog is replaced by a lambda that records the filter it was offered and returns
    // `answer`. The previous asker is returned here and restored at the end so other tests see the
    // usual dialog.
    const ExportTargetAsker previous = setExportTargetAsker([&](QWidget*, const QString& filter) {
        offered = filter;
        return answer;
    });
    // The answer "report" gets the suffix and comes back as "report.xlsx".
    EXPECT_EQ(askExportTarget(nullptr), dir.filePath(QStringLiteral("report.xlsx")));
    EXPECT_TRUE(offered.startsWith(QStringLiteral("Excel workbook (*.xlsx)"))) << offered.toStdString();
    answer.clear();  // cancelled
    // An empty answer stays empty rather than becoming ".xlsx".
    EXPECT_EQ(askExportTarget(nullptr), QString());
    setExportTargetAsker(previous);
}

// The save dialog's title and filter and the message of a written
// workbook in the user's language; the filter keeps its patterns.
TEST(ExportTarget, DialogAndMessageInEveryLanguage)
{
    // The current language is saved here and restored at the end of the test.
    const QString before = appState().LangSuffix;
    const QString path = QDir::toNativeSeparators(QStringLiteral("/out/book.xlsx"));
    appState().LangSuffix = QStringLiteral("_eng");
    // The English title and filter are the baseline that every other language must differ from.
    const QString title = exportSaveDialogTitle(), filter = exportSaveDialogFilter();
    // The English confirmation names the path in native form.
    EXPECT_EQ(exportWrittenText(QStringLiteral("/out/book.xlsx")), "The workbook was saved as " + path + ".");
    QStringList seen{title};
    for (const char* suffix : {"_TR", "_GB", "_RUS"}) {
        SCOPED_TRACE(suffix);
        appState().LangSuffix = QString::fromLatin1(suffix);
        const QString t = exportSaveDialogTitle(), f = exportSaveDialogFilter();
        const QString written = exportWrittenText(QStringLiteral("/out/book.xlsx"));
        // `seen` collects each title so far, so each language's title must differ from English and
        // from every language already checked.
        EXPECT_FALSE(seen.contains(t)) << t.toStdString();
        seen << t;
        // The filter is translated but keeps both patterns, .xlsx first and .xls last, joined by
        // the ";;" separator.
        EXPECT_NE(f, filter);
        EXPECT_TRUE(f.contains(QStringLiteral("(*.xlsx);;")) && f.endsWith(QStringLiteral("(*.xls)")))
            << f.toStdString();
        // The localized confirmation still holds the native path and none of the English sentence.
        EXPECT_TRUE(written.contains(path)) << written.toStdString();
        EXPECT_FALSE(written.contains(QStringLiteral("The workbook was saved"))) << written.toStdString();
    }
    appState().LangSuffix = before;
}

// Every export chooses its target the same way: no template, no question
// (told once); with it, a given name is taken as it stands (absolute), else the
// dialog asks and a cancel gives nothing.
TEST_F(TemplateExport, TheTargetIsChosenOnlyWhenTheTemplateIsThere)
{
    const QString templ = path(QStringLiteral("sourceSelection_eng.xls"));
    int asked = 0;
    QString answer;
    // This asker counts its calls so each case can check whether the dialog was shown at all.
    const ExportTargetAsker previous = setExportTargetAsker([&](QWidget*, const QString&) {
        ++asked;
        return answer;
    });
    struct Case {
        bool templateThere;
        QString given, answer, expected;
        int asked, messages;
    };
    const QString given = path(QStringLiteral("given.xls"));
    // The columns are: template present, given name, dialog answer, expected target, dialog calls,
    // messages. With no template the result is empty after one message and no question, even when
    // a name is given. With the template present, a given name is returned unchanged without
    // asking. Otherwise the answer "a" comes back as "a.xlsx", and an empty answer comes back
    // empty.
    const Case cases[] = {
        {false, QString(), path(QStringLiteral("a")), QString(), 0, 1},
        {false, given, QString(), QString(), 0, 1},
        {true, given, QString(), given, 0, 0},
        {true, QString(), path(QStringLiteral("a")), path(QStringLiteral("a.xlsx")), 1, 0},
        {true, QString(), QString(), QString(), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString() + " / " + c.answer.toStdString());
        // The template is removed first, so its presence depends only on the case.
        QFile::remove(templ);
        if (c.templateThere) {
            ASSERT_TRUE(writeBook(templ, QStringLiteral("template")));
        }
        asked = 0;
        answer = c.answer;
        messages.clear();
        EXPECT_EQ(chooseExportTarget(nullptr, templ, QStringLiteral("the selection"), c.given), c.expected);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(messages.count(), c.messages);
    }
    setExportTargetAsker(previous);
}

// An export never writes over a template of the program directory, whatever
// the letter case of the name; a workbook of a template's name elsewhere is
// an ordinary target.
TEST_F(TemplateExport, TargetThatIsATemplateIsRefusedAndLeftAlone)
{
    // Making the temporary directory the program directory puts its templates under the refusal
    // rule. resetAppState at the end undoes this.
    appState().AppDir = dir.path() + QLatin1Char('/');
    const QString templ = path(QStringLiteral("sourceTable_eng.xls"));
    ASSERT_TRUE(writeBook(templ, QStringLiteral("template")));
    ASSERT_TRUE(writeBook(path(QStringLiteral("sourcePerformance_GB.xls")), QStringLiteral("other template")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("mine")));
    struct Case {
        const char* target;
        bool refused;
    };
    // Refused names include one with no file present, "sourceSelection_RUS.xls", and an upper-case
    // name matching no file. So the refusal goes by the name inside the program directory, not by
    // an existing file.
    const Case cases[] = {
        {"sourceTable_eng.xls", true},        // the template in use
        {"sourcePerformance_GB.xls", true},   // another one
        {"SOURCETABLE1_ENG_EMP.XLS", true},   // found whatever its case
        {"sourceSelection_RUS.xls", true},    // a template name not there yet
        {"mine/sourceTable_eng.xls", false},  // the same name elsewhere
        {"my table.xlsx", false},
    };
    for (const Case& c : cases) {
        const QString target = path(QString::fromLatin1(c.target));
        messages.clear();
        TAdvExcel excel;
        WorkbookExport file(excel, templ, target);
        // begin succeeds exactly for the targets that are not refused.
        EXPECT_EQ(file.begin(), !c.refused) << c.target;
        if (c.refused) {
            ASSERT_EQ(messages.count(), 1) << c.target;
            // The single refusal message names the target in native form, and no connection
            // remains.
            EXPECT_TRUE(messages.last().contains(QDir::toNativeSeparators(target))) << messages.last().toStdString();
            EXPECT_EQ(excelApplication().connectionCount(), 0) << c.target;
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << c.target;
            // Allowed targets are finished, so the link is released before the next case.
            file.finish();
        }
    }
    // The templates kept their own content.
    for (const char* name : {"sourceTable_eng.xls", "sourcePerformance_GB.xls"}) {
        const auto wb = ExcelWorkbook::load(path(QString::fromLatin1(name)));
        ASSERT_TRUE(wb.has_value());
        EXPECT_TRUE(wb->cellText(wb->activeSheet(), 1, 1).contains(QStringLiteral("template"))) << name;
    }
    resetAppState();
}

TEST_F(TemplateExport, ADamagedTemplateIsToldAndTheTargetKept)
{
    const QString templ = path(QStringLiteral("sourceTable_eng.xls"));
    const QString target = path(QStringLiteral("out.xlsx"));
    // The earlier export's bytes are read before any template is tried, so each refusal can be
    // shown to leave the target untouched.
    ASSERT_TRUE(writeBook(target, QStringLiteral("earlier export")));
    QFile good(target);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray targetBytes = good.readAll();
    good.close();
    // An .xlsx template with one part's text replaced.
    auto templateWith = [](const QString& part, const QByteArray& from, const QByteArray& to) {
        XlsxFixtureSheet sheet;
        sheet.name = QStringLiteral("Sheet1");
        sheet.cells.append({1, 1, QStringLiteral("caption"), XlsxPlain});
        auto parts = xlsxFixtureParts({sheet});
        for (auto& [name, data] : parts)
            if (name == part)
                data.replace(from, to);
        return zipFixture(parts);
    };
    // A document type declaring one entity with a 4000-character value, placed before a part's
    // root element.
    const QByteArray documentType = "<!DOCTYPE x [<!ENTITY a \"" + QByteArray(4000, 'A') + "\">]>";
    QByteArray attributes;
    // 300 empty attributes, a0 to a299, added to the A1 cell, more than the 256 that the expected
    // reason names.
    for (int i = 0; i < 300; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    const struct {
        const char* what;
        QByteArray bytes;
        // The reason defaults to empty, and every text contains the empty string, so the first
        // four cases check only the common start of the message.
        const char* reason = "";
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("random text\n")},
        {"truncated zip", QByteArray("PK\x03\x04", 4) + QByteArray(60, '\x01')},
        {"damaged .xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\xFF')},
        // Parts that a filled template's save reads as well as those its
        // opening reads are refused before anything is written.
        {"a document type in its sheet",
         templateWith(QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet ", documentType + "<worksheet "),
         "the workbook is damaged (sheet Sheet1: a document type declaration (DTD), which no workbook part has)"},
        {"a document type in its style sheet",
         templateWith(QStringLiteral("xl/styles.xml"), "<styleSheet ", documentType + "<styleSheet "),
         "the workbook is damaged (xl/styles.xml: a document type declaration (DTD), which no workbook part has)"},
        {"a document type in its content types",
         templateWith(QStringLiteral("[Content_Types].xml"), "<Types ", documentType + "<Types "),
         "the workbook is damaged ([Content_Types].xml: a document type declaration (DTD), which no workbook part "
         "has)"},
        {"a cell of 300 attributes",
         templateWith(QStringLiteral("xl/worksheets/sheet1.xml"), "<c r=\"A1\"", "<c r=\"A1\"" + attributes),
         "the workbook is damaged (sheet Sheet1: a tag with more than 256 attributes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        QFile t(templ);
        // Truncate makes each case's bytes replace the whole previous template.
        ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
        t.write(c.bytes);
        t.close();
        TAdvExcel excel;
        WorkbookExport file(excel, templ, target);
        EXPECT_FALSE(file.begin());
        ASSERT_EQ(messages.count(), 1);
        // The message names the template and ends its fixed part with "cannot be read (", and the
        // reader's reason follows inside the parentheses.
        EXPECT_TRUE(
            messages.last().startsWith(QStringLiteral("The export template sourceTable_eng.xls in the "
                                                      "program directory is damaged and cannot be read (")))
            << messages.last().toStdString();
        EXPECT_TRUE(messages.last().contains(QLatin1String(c.reason))) << messages.last().toStdString();
        EXPECT_EQ(messages.entries().last().kind, MsgKind::Error);
        QFile after(target);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        // After every refused template the target still has exactly its earlier bytes, with no
        // connection and no workbook left open.
        EXPECT_EQ(after.readAll(), targetBytes);
        EXPECT_EQ(excelApplication().connectionCount(), 0);
        EXPECT_TRUE(excelApplication().openWorkbookPaths().isEmpty());
    }
}

// Whatever stops an export over an earlier export (the disk fills during the
// copy or the save, a write the link refuses), the earlier export stays byte
// for byte, no other file is left in its folder and the link holds nothing;
// only a complete export replaces it.
TEST_F(TemplateExport, AFailedExportKeepsTheEarlierExportAndLeavesNoFile)
{
    const QString templ = path(QStringLiteral("source.xls"));
    const QString target = path(QStringLiteral("out.xlsx"));
    ASSERT_TRUE(writeBook(templ, QStringLiteral("template")));
    ASSERT_TRUE(writeBook(target, QStringLiteral("earlier export")));
    // Permissions of its own, which the new export keeps.
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(target, own));
    // The comparison uses the permissions the file system reports after setting them, not `own`
    // itself.
    const QFileDevice::Permissions permissions = QFile::permissions(target);
    const QByteArray earlier = bytesOf(target);
    // The bytes and the folder listing taken before the first run are compared after every run.
    const QStringList before = files();
    const QString nativeTarget = QDir::toNativeSeparators(target);

    enum class Failure { Copy, Fill, Save, None };
    for (const Failure failure : {Failure::Copy, Failure::Fill, Failure::Save, Failure::None}) {
        SCOPED_TRACE(int(failure));
        messages.clear();
        QString error;
        {
            // The inner scope ends the link and the export before the checks, so they see the
            // state left once both are gone, even after a throw.
            TAdvExcel excel;
            WorkbookExport file(excel, templ, target);
            // The size limit is held only while `full` holds a value. For Copy it covers begin
            // only, and for Save it is taken just before finish.
            std::optional<FileSizeLimit> full;
            if (failure == Failure::Copy)
                full.emplace(64);
            const bool begun = file.begin();
            // Dropping the limit right after begin keeps it from affecting the Fill and None runs
            // or the later steps.
            full.reset();
            EXPECT_EQ(begun, failure != Failure::Copy);
            if (begun) {
                // After begin a working file exists while the target still has its earlier bytes,
                // so the copy is written beside the target, not over it.
                EXPECT_TRUE(QFile::exists(file.workingPath()));
                EXPECT_EQ(bytesOf(target), earlier);
                try {
                    excel.PutTextAt(2, 1, QStringLiteral("new export"));
                    if (failure == Failure::Fill)
                        excel.PutTextAt(3, 1, QString(ExcelMaxTextLength + 1, u'x'));
                    if (failure == Failure::Save)
                        full.emplace(64);
                    file.finish();
                } catch (const ExcelError& e) {
                    // Message and detail are joined by '|' so the checks below can match across
                    // both.
                    error = e.message() + u'|' + e.detail();
                }
            }
        }
        // Only the run without a failure replaces the target: A1 comes from the template, A2 from
        // this export, and the permissions are kept.
        if (failure == Failure::None) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            const auto written = ExcelWorkbook::load(target);
            ASSERT_TRUE(written.has_value());
            EXPECT_EQ(written->cellText(written->activeSheet(), 1, 1), QStringLiteral("template"));
            EXPECT_EQ(written->cellText(written->activeSheet(), 2, 1), QStringLiteral("new export"));
            EXPECT_EQ(QFile::permissions(target), permissions);
        } else {
            EXPECT_EQ(bytesOf(target), earlier);
        }
        // The listing matches the one taken before in every run, so no working file remains after
        // a failure or after a success.
        EXPECT_EQ(files().join(u'|'), before.join(u'|'));
        EXPECT_EQ(excelApplication().connectionCount(), 0);
        EXPECT_TRUE(excelApplication().openWorkbookPaths().isEmpty());
        // The reasons name the target, never the working file.
        const QString diskFull = nativeTarget + QStringLiteral(" could not be written completely: ");
        if (failure == Failure::Copy) {
            ASSERT_EQ(messages.count(), 1);
            // begin got no hint here, so the copy message goes straight from "to <target>." to the
            // blank line and then the reason.
            EXPECT_TRUE(messages.last().startsWith(QStringLiteral("The export template cannot be copied to ") + target +
                                                   QStringLiteral(".\n\n") + diskFull))
                << messages.last().toStdString();
        } else if (failure == Failure::Save) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("\"[SAVE]\" not accepted by Excel|") + diskFull))
                << error.toStdString();
        } else if (failure == Failure::Fill) {
            EXPECT_TRUE(error.contains(QStringLiteral("not a cell value"))) << error.toStdString();
        }
        // Working files carry ".export-" in their names, as the last test shows, so no error may
        // mention one.
        EXPECT_FALSE(error.contains(QStringLiteral(".export-"))) << error.toStdString();
    }
}

// A complete workbook that cannot take the target's place (here the target
// became a folder meanwhile) is a failed save: told, and removed.
TEST_F(TemplateExport, AWorkbookThatCannotTakeTheTargetsPlaceIsAFailedSave)
{
    const QString templ = path(QStringLiteral("source.xls"));
    const QString target = path(QStringLiteral("out.xlsx"));
    ASSERT_TRUE(writeBook(templ, QStringLiteral("template")));
    {
        TAdvExcel excel;
        WorkbookExport file(excel, templ, target);
        ASSERT_TRUE(file.begin());
        // Once begin has succeeded, a folder with a file inside appears at the target's path, so
        // the finished workbook cannot be renamed over it.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out.xlsx/inside")));
        try {
            file.finish();
            // Reaching this line means finish did not throw, which counts as a failure.
            ADD_FAILURE() << "the export reported success";
        } catch (const ExcelError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("\"[SAVE]\" not accepted by Excel"));
            EXPECT_TRUE(e.detail().startsWith(QDir::toNativeSeparators(target) +
                                              QStringLiteral(" could not be put in place of the old file: ")))
                << e.detail().toStdString();
        }
    }
    // The folder stays, and the listing holds only it and the template, so the completed workbook
    // was removed.
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(files().join(u'|'), QStringLiteral("out.xlsx|source.xls"));
}

// An export stopped part way (the program killed) leaves its working file,
// or the file its save was about to rename, beside the target. The next
// export to that target removes them once they are old, and nothing else:
// not a file another export may still be writing, not a file of another
// name, a link or a folder.
TEST_F(TemplateExport, WorkingFilesLeftByAStoppedExportAreRemovedByTheNext)
{
    const QString templ = path(QStringLiteral("source.xls"));
    const QString target = path(QStringLiteral("out.xlsx"));
    ASSERT_TRUE(writeBook(templ, QStringLiteral("template")));
    ASSERT_TRUE(writeBook(target, QStringLiteral("earlier")));
    // Two hours back counts as old; files left at the current time count as possibly still being
    // written.
    const QDateTime hoursAgo = QDateTime::currentDateTime().addSecs(-2 * 3600);
    auto put = [&](const QString& name, bool old) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write("left over");
        // The data is flushed before the time is set, since a write reaching the file afterwards
        // could move the time forward again.
        ASSERT_TRUE(f.flush());
        if (old) {
            ASSERT_TRUE(f.setFileTime(hoursAgo, QFileDevice::FileModificationTime));
        }
    };
    // Only old entries are removed, and only with the exact target name (so "Out.xlsx" stays),
    // then ".export-", one to seven lower-case letters or digits, and optionally a dot and six
    // letters. "1z141z3" (seven) goes, "12345678" (eight) stays, "ABC" stays for its capitals, and
    // ".AbCdE1" stays for its digit.
    const struct {
        const char* name;
        bool old;
        bool removed;
    } cases[] = {
        {"out.xlsx.export-1a2b3c", true, true},          // a working file
        {"out.xlsx.export-zz.AbCdEf", true, true},       // a save's file before its rename
        {"out.xlsx.export-1z141z3.qwerty", true, true},  // the longest working name
        {"out.xlsx.export-9", false, false},             // another export's, in use
        {"out.xlsx.export-9.QwErTy", false, false},
        {"out.xlsx.backup", true, false},  // the user's files
        {"out.xlsx.AbCdEf", true, false},
        {"other.xlsx.export-1a2b3c", true, false},
        {"xout.xlsx.export-1a2b3c", true, false},
        {"Out.xlsx.export-1a2b3c", true, false},
        {"out.xlsx.export-1a2b3c.txt", true, false},
        {"out.xlsx.export-1a2b3c.AbCdE1", true, false},
        {"out.xlsx.export-ABC", true, false},
        {"out.xlsx.export-12345678", true, false},
        {"out.xlsx.export-", true, false},
        {"out.xlsx.exportx1", true, false},
    };
    // The target, the template and every case not to be removed make up the expected listing.
    QStringList kept{QStringLiteral("out.xlsx"), QStringLiteral("source.xls")};
    for (const auto& c : cases) {
        put(QString::fromLatin1(c.name), c.old);
        if (!c.removed)
            kept << QString::fromLatin1(c.name);
    }
    // A link and a folder of a working file's name, the link's file old.
    put(QStringLiteral("linked"), true);
    // A link named like a working file, pointing to an old file, and a folder with such a name;
    // both stay, and so does the linked file.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("linked")), path(QStringLiteral("out.xlsx.export-2"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out.xlsx.export-3")));
    kept << QStringLiteral("linked") << QStringLiteral("out.xlsx.export-2") << QStringLiteral("out.xlsx.export-3");
    kept.sort();

    {
        TAdvExcel excel;
        WorkbookExport file(excel, templ, target);
        ASSERT_TRUE(file.begin());
        // The next export to the same target runs to the end; its begin and finish are what clear
        // the stale entries.
        file.finish();
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    QStringList now = files();
    now.sort();
    // Both sorted listings are compared as joined strings so a failure prints every name.
    EXPECT_EQ(now.join(u'|').toStdString(), kept.join(u'|').toStdString());
    const auto written = ExcelWorkbook::load(target);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->cellText(written->activeSheet(), 1, 1), QStringLiteral("template"));
}
