#include "shell/imports.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/data/datamodule.h"
#include "engine/data/schema.h"
#include "engine/fitting/fitpoints.h"
#include "engine/fitting/polyfit.h"
#include "shell/dataimports.h"
#include "shell/programfiles.h"
#include "shell/workbook/excel.h"
#include "shell/workbook/excelworkbook.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace {

const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");
const QChar Quote = QLatin1Char('"');

// Highest row the link can address.
constexpr int kLastAddressableRow = 65535;
// Most points the power-factor fit takes, and the highest degree the ten
// coefficient fields hold.
constexpr int kMaxFitPoints = 100;
constexpr int kMaxDegree = 9;
constexpr int kDefaultDegree = 6;

// Why an import stops, in the user's language (textOfLanguage: English,
// traditional or simplified Chinese, Russian), told once.
struct ImportFailure {
    QString text;
};

QString failureMessage(const ImportFailure& f)
{
    return f.text + QStringLiteral("\n\n") + ImportText::unchanged();
}

// A text that came from a cell or a table as the messages of the user's
// language quote it (quotedText, quotedTextZh); `marks` false: without
// quotation marks in English and Russian.
QString quoted(const QString& text, bool marks = true)
{
    const auto withTail = [](const QString& q, const QString& from, const QString& to) {
        return q.endsWith(from) ? q.chopped(from.size()) + to : q;
    };
    const QString latin = quotedText(text, marks ? QLatin1Char('"') : QChar());
    return textOfLanguage(latin, quotedTextZh(text),
                          withTail(quotedTextZh(text), QStringLiteral("個字元）"), QStringLiteral("个字符）")),
                          withTail(latin, QStringLiteral(" characters)"), QStringLiteral(" симв.)")));
}

void showFailure(const ImportFailure& f)
{
    showMessage(failureMessage(f), MsgKind::Error);
}

QString excelErrorText(const ExcelError& e)
{
    return e.detail().isEmpty() ? e.message() : e.message() + QStringLiteral(" (") + e.detail() + QLatin1Char(')');
}

// Lets the window paint now and then during a long read. User input waits
// until the import ends: a click could otherwise close the window or start
// another import halfway through.
void letMessagesRun()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// One import at a time: the window stays responsive while an import runs,
// so its menu could start another one.
bool g_importRunning = false;

class RunningGuard {
public:
    RunningGuard() : m_owner(!g_importRunning) { g_importRunning = true; }
    ~RunningGuard()
    {
        if (m_owner)
            g_importRunning = false;
    }
    bool owner() const { return m_owner; }

private:
    bool m_owner;
};

// The window's message panel, shown for the lifetime of the object.
class MessagePanel {
public:
    MessagePanel(DataInputImportPort* window, const QString& text) : m_window(window)
    {
        if (m_window) {
            m_window->setMessageText(text);
            m_window->setMessagePanelVisible(true);
        }
    }
    ~MessagePanel()
    {
        if (m_window)
            m_window->setMessagePanelVisible(false);
    }
    void progressText(ImportProgress which, const QString& text)
    {
        if (m_window)
            m_window->setProgressText(which, text);
    }
    void progressRange(ImportProgress which, int maximum)
    {
        if (m_window) {
            m_window->setProgressMaximum(which, maximum);
            m_window->setProgressPosition(which, 0);
        }
    }
    void step(ImportProgress which)
    {
        if (m_window)
            m_window->stepProgress(which);
    }

private:
    DataInputImportPort* m_window;
};

// ---- The spreadsheet link ---------------------------------------------------

// A cell as text: the reply without its last two characters (its CR LF).
QString readCell(TAdvExcel& xl, int row, int col)
{
    QString reply = xl.GetCell(static_cast<quint16>(row), static_cast<quint16>(col));
    reply.chop(2);
    return reply;
}

// Name of the active sheet, from the selection "[path]sheet!R1C1" (quoted
// when names hold blanks); "" when it cannot be told.
QString activeSheetName(TAdvExcel& xl)
{
    QString sel;
    try {
        sel = xl.GetSelection();
    } catch (const ExcelError&) {
        return {};
    }
    const int bang = sel.lastIndexOf(QLatin1Char('!'));
    if (bang < 0)
        return {};
    QString sheet = sel.left(bang);
    sheet = sheet.mid(sheet.lastIndexOf(QLatin1Char(']')) + 1);
    if (sel.startsWith(QLatin1Char('\'')) && sheet.endsWith(QLatin1Char('\''))) {
        sheet.chop(1);
        sheet.replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    return sheet;
}

// Opens a workbook of the program directory; a copy already open is closed
// first without saving, so the file on disk is read.
void openWorkbook(TAdvExcel& xl, const QString& fileName, const QString& path)
{
    // Errors of these three steps are of no concern: the workbook is
    // usually not open.
    try {
        xl.Exec(QStringLiteral("[Activate(") + Quote + fileName + Quote + QStringLiteral(")]"));
    } catch (const ExcelError&) {
    }
    try {
        if (xl.GetSelection().contains(fileName, Qt::CaseInsensitive))
            xl.Exec(QStringLiteral("[Close(false)]"));
    } catch (const ExcelError&) {
    }
    xl.Exec(QStringLiteral("[OPEN(") + Quote + path + Quote + QStringLiteral(")]"));
}

void closeWorkbook(TAdvExcel& xl, bool restore)
{
    if (restore) {
        try {
            xl.Restore();
        } catch (const ExcelError&) {
        }
    }
    try {
        xl.Exec(QStringLiteral("[Close(false)]"));
    } catch (const ExcelError&) {
    }
}

void disconnectQuietly(TAdvExcel& xl)
{
    try {
        xl.Disconnect();
    } catch (const ExcelError&) {
    }
}

ImportFailure cannotOpen(const QString& fileName, const ExcelError& e)
{
    // The refused command says nothing to the user; the reason does.
    const QString why = e.detail().isEmpty() ? excelErrorText(e) : e.detail();
    return {textOfLanguage(QStringLiteral("The workbook %1 cannot be opened: %2"),
                           QStringLiteral("無法開啟活頁簿 %1：%2"), QStringLiteral("无法打开工作簿 %1：%2"),
                           QStringLiteral("Книгу %1 не удаётся открыть: %2"))
                .arg(fileName, why)};
}

ImportFailure linkFailed(const QString& fileName, const ExcelError& e)
{
    return {textOfLanguage(
                QStringLiteral("Reading the workbook %1 failed: %2"), QStringLiteral("讀取活頁簿 %1 時發生錯誤：%2"),
                QStringLiteral("读取工作簿 %1 时发生错误：%2"), QStringLiteral("Ошибка при чтении книги %1: %2"))
                .arg(fileName, excelErrorText(e))};
}

ImportFailure noConnection(const ExcelError& e)
{
    return {textOfLanguage(QStringLiteral("The spreadsheet link cannot be opened: %1"),
                           QStringLiteral("無法連接試算表程式：%1"), QStringLiteral("无法连接电子表格程序：%1"),
                           QStringLiteral("Связь с табличным процессором не открывается: %1"))
                .arg(excelErrorText(e))};
}

// ---- Cells --------------------------------------------------------------------

// Where a cell lies, for the messages.
struct CellPlace {
    QString file;
    QString sheet;
    int row = 0;
    int col = 0;
    QString what;  // field name or role of the cell

    // The place in the user's language; the sheet's name (a workbook's or
    // a table's text) quoted short.
    QString text() const
    {
        return textOfLanguage(text(QStringLiteral(", sheet %1"), QStringLiteral(", cell %1 (row %2, column %3"),
                                   QStringLiteral(", "), QStringLiteral(")")),
                              text(QStringLiteral("，工作表%1"), QStringLiteral("，儲存格 %1（第 %2 列第 %3 欄"),
                                   QStringLiteral("，"), QStringLiteral("）")),
                              text(QStringLiteral("，工作表%1"), QStringLiteral("，单元格 %1（第 %2 行第 %3 列"),
                                   QStringLiteral("，"), QStringLiteral("）")),
                              text(QStringLiteral(", лист %1"), QStringLiteral(", ячейка %1 (строка %2, столбец %3"),
                                   QStringLiteral(", "), QStringLiteral(")")));
    }

private:
    // The file, the sheet (when named), the cell and what it holds, in one
    // language's words.
    QString text(const QString& sheetWords, const QString& cellWords, const QString& whatSeparator,
                 const QString& close) const
    {
        QString s = file;
        if (!sheet.isEmpty())
            s += sheetWords.arg(quoted(sheet));
        s += cellWords.arg(excelCellName(row, col)).arg(row).arg(col);
        if (!what.isEmpty())
            s += whatSeparator + what;
        return s + close;
    }
};

ImportFailure emptyCell(const CellPlace& at)
{
    return {at.text() + textOfLanguage(QStringLiteral(" is empty."), QStringLiteral("是空的。"),
                                       QStringLiteral("是空的。"), QStringLiteral(" пуста."))};
}

ImportFailure notANumber(const CellPlace& at, const QString& text)
{
    return {at.text() + textOfLanguage(QStringLiteral(": %1 is not a number."), QStringLiteral("的內容%1不是數值。"),
                                       QStringLiteral("的内容%1不是数值。"), QStringLiteral(": %1 — не число."))
                            .arg(quoted(text))};
}

// The cell's text (trimmed) as a value of the field, checked as the database
// would convert it; a failure names the cell.
QVariant cellValue(const FieldDef& field, const QString& text, bool required, const CellPlace& at)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        if (required)
            throw emptyCell(at);
        return {};
    }
    switch (field.type) {
    case FieldType::String:
        if (field.size > 0 && t.size() > field.size)
            throw ImportFailure{at.text() +
                                textOfLanguage(QStringLiteral(": %1 is longer than the %2 characters the field holds."),
                                               QStringLiteral("的內容%1超過欄位長度（最多 %2 個字元）。"),
                                               QStringLiteral("的内容%1超过字段长度（最多 %2 个字符）。"),
                                               QStringLiteral(": %1 длиннее %2 символов, которые вмещает поле."))
                                    .arg(quoted(t), QString::number(field.size))};
        break;
    case FieldType::Float: {
        const auto v = StrToFloat(t);
        if (!v || !std::isfinite(*v))
            throw notANumber(at, t);
        break;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const auto v = StrToInt(t);
        if (!v)
            throw ImportFailure{at.text() + textOfLanguage(QStringLiteral(": %1 is not a whole number."),
                                                           QStringLiteral("的內容%1不是整數。"),
                                                           QStringLiteral("的内容%1不是整数。"),
                                                           QStringLiteral(": %1 — не целое число."))
                                                .arg(quoted(t))};
        break;
    }
    }
    QVariant out;
    QString error;
    if (!convertFieldValue(field, t, &out, &error))
        throw ImportFailure{at.text() + textOfLanguage(QStringLiteral(": %1 is out of the range of the field."),
                                                       QStringLiteral("的內容%1超出欄位範圍。"),
                                                       QStringLiteral("的内容%1超出字段范围。"),
                                                       QStringLiteral(": %1 — вне диапазона поля."))
                                            .arg(quoted(t))};
    return out;
}

// ---- Writing ------------------------------------------------------------------

QSqlDatabase tablesDatabase()
{
    QSqlDatabase db = QSqlDatabase::database(TDMAllData::ConnectionName(), false);
    if (!db.isValid() || !db.isOpen() || !DMAllData().IsOpen())
        throw ImportFailure{textOfLanguage(QStringLiteral("The tables are not open."), QStringLiteral("資料表未開啟。"),
                                           QStringLiteral("数据表未打开。"), QStringLiteral("Таблицы не открыты."))};
    return db;
}

ImportFailure writeFailed(const QString& why)
{
    return {textOfLanguage(QStringLiteral("Writing the tables failed: %1"), QStringLiteral("寫入資料表失敗：%1"),
                           QStringLiteral("写入数据表失败：%1"), QStringLiteral("Запись в таблицы не удалась: %1"))
                .arg(why)};
}

QString quoteId(const QString& id)
{
    return Quote + QString(id).replace(Quote, QStringLiteral("\"\"")) + Quote;
}

// Runs `write` in one transaction of the tables' database: either all of it
// is stored or, on any error, nothing. The tables re-read afterwards.
void inTransaction(const QStringList& tables, const std::function<void(QSqlDatabase&)>& write)
{
    QSqlDatabase db = tablesDatabase();
    if (!db.transaction())
        throw writeFailed(db.lastError().text());
    auto notify = [&] {
        for (const QString& t : tables)
            TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), t);
    };
    try {
        write(db);
        if (!db.commit())
            throw DatabaseError(db.lastError().text());
    } catch (const DatabaseError& e) {
        db.rollback();
        notify();
        throw writeFailed(e.message());
    } catch (...) {
        db.rollback();
        notify();
        throw;
    }
    notify();
}

// ---- Rating points and polynomial sets --------------------------------------

struct ColumnRule {
    FieldDef field;
    bool required = false;
    std::optional<FieldRange> range;  // the field's physical range
};

// A number cell's value inside its column's range, else a failure naming
// the cell, the field and the range.
void checkRange(const ColumnRule& rule, const QVariant& value, const QString& text, const CellPlace& at)
{
    if (!rule.range || value.isNull())
        return;
    const double v = value.toDouble();
    if (v >= rule.range->low && v <= rule.range->high)
        return;
    const QString low = FloatToStr(rule.range->low), high = FloatToStr(rule.range->high);
    throw ImportFailure{at.text() + textOfLanguage(QStringLiteral(": %1 is outside the accepted range %2 to %3."),
                                                   QStringLiteral("的內容%1超出可接受的範圍（%2 到 %3）。"),
                                                   QStringLiteral("的内容%1超出可接受的范围（%2 到 %3）。"),
                                                   QStringLiteral(": %1 — вне допустимого диапазона от %2 до %3."))
                                        .arg(quoted(text.trimmed(), false), low, high)};
}

struct TableImport {
    QString fileName;
    QString table;  // "Data" or "DataNEW"
    TSafeTable* dataSet = nullptr;
    QList<ColumnRule> columns;  // workbook column i + 1 -> field
    QString fixedField;         // a field every row gets (Serial_Type), or ""
    QVariant fixedValue;
    // A field whose value follows from the row (the rating points' Flag),
    // or "": the row's values and its place among the rows read.
    QString derivedField;
    std::function<QVariant(const QVariantList& values, qsizetype index)> derivedValue;
    QString deleteSql;
    QVariantList deleteParams;
    // Further check of a read row (values by column); throws ImportFailure.
    std::function<void(const QVariantList& values, int row, const QString& sheet)> checkRow;
    // Runs once all rows are read and checked, before anything is written
    // (the rows come from row 2 on, one after the other); may throw
    // ImportFailure.
    std::function<void(const QList<QVariantList>& rows, const QString& sheet)> checkRows;
};

QList<QVariantList> readTableRows(TAdvExcel& xl, const TableImport& imp)
{
    const QString sheet = activeSheetName(xl);
    QList<QVariantList> rows;
    for (int row = 2;; ++row) {
        if (row > kLastAddressableRow)
            throw ImportFailure{
                textOfLanguage(
                    QStringLiteral("%1 holds data beyond row %2 without an empty cell in column 1 to end it."),
                    QStringLiteral("%1 的資料超過第 %2 列，沒有以第 1 欄空白的列結束。"),
                    QStringLiteral("%1 的数据超过第 %2 行，没有以第 1 列为空的行结束。"),
                    QStringLiteral("В %1 есть данные после строки %2, и пустая ячейка в столбце 1 их не "
                                   "завершает."))
                    .arg(imp.fileName)
                    .arg(kLastAddressableRow)};
        // The data end at the first empty cell of column 1; a cell of
        // blanks is not empty.
        const QString first = readCell(xl, row, 1);
        if (first.isEmpty())
            break;
        QVariantList values;
        for (int c = 0; c < imp.columns.size(); ++c) {
            const ColumnRule& rule = imp.columns.at(c);
            const QString text = c == 0 ? first : readCell(xl, row, c + 1);
            const CellPlace at{imp.fileName, sheet, row, c + 1, rule.field.name};
            values << cellValue(rule.field, text, rule.required, at);
            checkRange(rule, values.last(), text, at);
        }
        if (imp.checkRow)
            imp.checkRow(values, row, sheet);
        rows << values;
        if (row % 250 == 0)
            letMessagesRun();
    }
    // A workbook without rows would remove every stored row and put none
    // in their place: a sheet that is empty (or read as empty from a
    // damaged file) is refused.
    if (rows.isEmpty()) {
        const CellPlace at{imp.fileName, sheet, 2, 1, imp.columns.value(0).field.name};
        throw ImportFailure{at.text() +
                            textOfLanguage(QStringLiteral(" is empty: the workbook holds no rows to import."),
                                           QStringLiteral("是空的：活頁簿中沒有可載入的資料列。"),
                                           QStringLiteral("是空的：工作簿中没有可载入的数据行。"),
                                           QStringLiteral(" пуста: в книге нет строк для загрузки."))};
    }
    if (imp.checkRows)
        imp.checkRows(rows, sheet);
    return rows;
}

void writeTableRows(const TableImport& imp, const QList<QVariantList>& rows)
{
    inTransaction({imp.table}, [&](QSqlDatabase& db) {
        TQuery& q = DMAllData().Query1;
        q.Close();
        q.ExecSQL(imp.deleteSql, imp.deleteParams);
        QStringList cols, marks;
        if (!imp.fixedField.isEmpty()) {
            cols << quoteId(imp.fixedField);
            marks << QStringLiteral("?");
        }
        if (!imp.derivedField.isEmpty()) {
            cols << quoteId(imp.derivedField);
            marks << QStringLiteral("?");
        }
        for (const ColumnRule& c : imp.columns) {
            cols << quoteId(c.field.name);
            marks << QStringLiteral("?");
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quoteId(imp.table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        QSqlQuery ins(db);
        if (!ins.prepare(sql))
            throw DatabaseError(ins.lastError().text());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QVariantList& values = rows.at(r);
            int i = 0;
            if (!imp.fixedField.isEmpty())
                ins.bindValue(i++, imp.fixedValue);
            if (!imp.derivedField.isEmpty())
                ins.bindValue(i++, imp.derivedValue(values, r));
            for (const QVariant& v : values)
                ins.bindValue(i++, v);
            if (!ins.exec())
                throw DatabaseError(ins.lastError().text());
        }
    });
}

ImportOutcome runTableImport(const QString& appDir, TAdvExcel& xl, DataInputImportPort* window, TableImport imp)
{
    RunningGuard running;
    if (!running.owner())
        return ImportOutcome::NotConfirmed;
    // A warning with Yes, No and Cancel: anything but Yes ends the import.
    if (askYesNoCancel(ImportText::confirmPerformance()) != MsgAnswer::Yes)
        return ImportOutcome::NotConfirmed;
    const QString path = imp.fileName.isEmpty() ? QString() : programFile(appDir + imp.fileName);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        showMessage(ImportText::missingFile(appDir, imp.fileName), MsgKind::Warning);
        return ImportOutcome::FileMissing;
    }
    // The file as it is named on disk (the lookup ignores letter case).
    const QString actualName = QFileInfo(path).fileName();

    MessagePanel panel(window, ImportText::panelPerformance());
    // The grid of the table re-reads once at the end, not after every row.
    const bool controlsOff = imp.dataSet && imp.dataSet->Active();
    if (controlsOff)
        imp.dataSet->DisableControls();
    auto finish = [&] {
        if (!controlsOff)
            return;
        try {
            imp.dataSet->First();
        } catch (const DatabaseError&) {
        }
        imp.dataSet->EnableControls();
    };

    try {
        // Everything is read and checked first; the old rows go only when
        // the whole workbook is good.
        QList<QVariantList> rows;
        try {
            xl.Connect();
        } catch (const ExcelError& e) {
            throw noConnection(e);
        }
        try {
            openWorkbook(xl, actualName, path);
        } catch (const ExcelError& e) {
            disconnectQuietly(xl);
            throw cannotOpen(actualName, e);
        }
        try {
            rows = readTableRows(xl, imp);
        } catch (const ExcelError& e) {
            closeWorkbook(xl, false);
            disconnectQuietly(xl);
            throw linkFailed(actualName, e);
        } catch (...) {
            closeWorkbook(xl, false);
            disconnectQuietly(xl);
            throw;
        }
        closeWorkbook(xl, true);
        disconnectQuietly(xl);

        writeTableRows(imp, rows);
    } catch (const ImportFailure& f) {
        finish();
        showFailure(f);
        return ImportOutcome::Failed;
    } catch (const DatabaseError& e) {
        finish();
        showFailure(writeFailed(e.message()));
        return ImportOutcome::Failed;
    }
    finish();
    return ImportOutcome::Done;
}

QList<ColumnRule> columnsOf(const QString& table, int from, int to, const QSet<QString>& required)
{
    const TableDef* def = findTableDef(table);
    QList<ColumnRule> cols;
    for (int i = from; i <= to; ++i) {
        const FieldDef& f = def->fields.at(i);
        cols << ColumnRule{f, required.contains(f.name), physicalFieldRange(table, f.name)};
    }
    return cols;
}

// ---- Rating points ----------------------------------------------------------

// The point sets ("G", "0") the records of a refrigerant read.
struct PointSets {
    bool g = false;
    bool zero = false;
};

// Refrigerant names of the series of a group (table Ref_Kind) and the sets
// their records read.
QHash<QString, PointSets> refrigerantsOfGroup(int seriesGroup)
{
    QHash<QString, PointSets> known;
    TQuery& q = DMAllData().Query2;
    q.Open(QStringLiteral("select SerialNo, Ref_Kind, Ref_No from Ref_Kind"));
    for (q.First(); !q.Eof(); q.Next()) {
        if (serialTypeOf(q.Fields(0).AsInteger()) != seriesGroup)
            continue;
        PointSets& sets = known[q.Fields(1).AsString()];
        (RatingPointFlag(q.Fields(2).AsString()) == QLatin1String("G") ? sets.g : sets.zero) = true;
    }
    q.Close();
    return known;
}

// A read rating point (REFRI, TE, TC, RPM, CAPACITY, POWER) that no
// measurement can give is refused, naming its cell: a refrigerant the group
// does not know, a condensing temperature not above the evaporating one, no
// capacity or no power.
void checkRatingPoint(const QVariantList& values, CellPlace at, const QHash<QString, PointSets>& known, int seriesGroup)
{
    const QString refrigerant = values.at(0).toString();
    if (!known.contains(refrigerant)) {
        at.col = 1;
        at.what = QStringLiteral("REFRI");
        throw ImportFailure{
            at.text() + textOfLanguage(QStringLiteral(": the refrigerant %1 is not one of series group %2 (it is not "
                                                      "in the refrigerant table for the group's series)."),
                                       QStringLiteral("的冷媒%1不是系列群組 %2 的冷媒（冷媒種類資料表中沒有）。"),
                                       QStringLiteral("的冷媒%1不是系列组 %2 的冷媒（冷媒种类数据表中没有）。"),
                                       QStringLiteral(": хладагент %1 не относится к группе серий %2 (его нет в "
                                                      "таблице хладагентов для серий группы)."))
                            .arg(quoted(refrigerant), QString::number(seriesGroup))};
    }
    const double te = values.at(1).toDouble(), tc = values.at(2).toDouble();
    if (!(tc > te)) {
        at.col = 3;
        at.what = QStringLiteral("TC");
        throw ImportFailure{
            at.text() +
            textOfLanguage(
                QStringLiteral(": the condensing temperature %1 is not above the evaporating temperature %2."),
                QStringLiteral("的冷凝溫度 %1 不高於蒸發溫度 %2。"),
                QStringLiteral("的冷凝温度 %1 不高于蒸发温度 %2。"),
                QStringLiteral(": температура конденсации %1 не выше температуры кипения %2."))
                .arg(FloatToStr(tc), FloatToStr(te))};
    }
    for (const int col : {5, 6}) {
        if (values.at(col - 1).toDouble() != 0.0)
            continue;
        at.col = col;
        at.what = col == 5 ? QStringLiteral("CAPACITY") : QStringLiteral("POWER");
        throw ImportFailure{
            at.text() +
            (col == 5 ? textOfLanguage(QStringLiteral(" is 0: a rating point's capacity cannot be 0."),
                                       QStringLiteral("是 0：資料點的能力不能為 0。"),
                                       QStringLiteral("是 0：数据点的能力不能为 0。"),
                                       QStringLiteral(" равна 0: производительность точки не может быть равна 0."))
                      : textOfLanguage(QStringLiteral(" is 0: a rating point's power cannot be 0."),
                                       QStringLiteral("是 0：資料點的入力不能為 0。"),
                                       QStringLiteral("是 0：数据点的输入功率不能为 0。"),
                                       QStringLiteral(" равна 0: мощность точки не может быть равна 0.")))};
    }
}

// The Flag of each new point of a group. A refrigerant whose records read
// one set gets it. For one whose records read both, a new point takes the
// set of the stored point of the group it replaces: the same refrigerant,
// TE, TC and RPM, the first new point of a kind the first stored one, and so
// on; a point that replaces none gets "0" and its row goes to *unmatched.
QStringList ratingPointFlags(const QList<QVariantList>& rows, const QHash<QString, PointSets>& known, int seriesGroup,
                             QList<int>* unmatched)
{
    auto key = [](const QVariant& refrigerant, const QVariant& te, const QVariant& tc, const QVariant& rpm) {
        return QStringList{refrigerant.toString(), FloatToStr(te.toDouble()), FloatToStr(tc.toDouble()),
                           FloatToStr(rpm.toDouble())}
            .join(QChar(0x1F));
    };
    // The stored points of the refrigerants with both sets, by key, in
    // table order.
    QHash<QString, QStringList> replaced;
    bool replacedRead = false;
    QStringList flags;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QVariantList& v = rows.at(r);
        const PointSets sets = known.value(v.at(0).toString());
        if (!(sets.g && sets.zero)) {
            flags << (sets.g ? QStringLiteral("G") : QStringLiteral("0"));
            continue;
        }
        if (!replacedRead) {
            TQuery& q = DMAllData().Query2;
            q.Open(QStringLiteral("select REFRI, TE, TC, RPM, Flag from Data where Serial_Type = ? order by rowid"),
                   {seriesGroup});
            for (q.First(); !q.Eof(); q.Next())
                replaced[key(q.Fields(0).Value(), q.Fields(1).Value(), q.Fields(2).Value(), q.Fields(3).Value())]
                    << q.Fields(4).AsString().trimmed();
            q.Close();
            replacedRead = true;
        }
        QStringList& stored = replaced[key(v.at(0), v.at(1), v.at(2), v.at(3))];
        if (!stored.isEmpty()) {
            flags << stored.takeFirst();
        } else {
            flags << QStringLiteral("0");
            if (unmatched)
                *unmatched << int(r) + 2;
        }
    }
    return flags;
}

// Most cells a message lists.
constexpr int kMaxListedCells = 10;

// The rows whose points got "0" for want of a replaced point, by the cells
// of their refrigerant names.
QString unmatchedPointsMessage(const QString& fileName, const QString& sheet, const QList<int>& rows)
{
    QStringList cells;
    for (qsizetype i = 0; i < rows.size() && i < kMaxListedCells; ++i)
        cells << excelCellName(rows.at(i), 1);
    if (rows.size() > kMaxListedCells)
        cells << QStringLiteral("... (%1)").arg(rows.size());
    const QString where = sheet.isEmpty() ? fileName : QStringLiteral("%1 %2").arg(fileName, quoted(sheet));
    const QString list = where + QStringLiteral(": ") + cells.join(QStringLiteral(", "));
    return textOfLanguage(QStringLiteral("The refrigerants of these points have records that read both point sets "
                                         "(\"G\" and \"0\"), and no replaced point (same refrigerant, TE, TC and "
                                         "RPM) tells their set: they were given the set \"0\":\n%1\n\nThe points "
                                         "were imported."),
                          QStringLiteral("下列資料點的冷媒同時有「G」與「0」兩組資料點，但沒有被取代的同一點"
                                         "（冷媒、TE、TC、RPM 相同）可以對應，已歸入「0」組：\n%1\n\n"
                                         "這些資料點已載入。"),
                          QStringLiteral("下列数据点的冷媒同时有「G」与「0」两组数据点，但没有被取代的同一点"
                                         "（冷媒、TE、TC、RPM 相同）可以对应，已归入「0」组：\n%1\n\n"
                                         "这些数据点已载入。"),
                          QStringLiteral("Для хладагентов этих точек есть записи с обоими наборами точек (\"G\" и "
                                         "\"0\"), и ни одна заменённая точка (тот же хладагент, TE, TC и RPM) не "
                                         "указывает их набор: им присвоен набор \"0\":\n%1\n\nТочки загружены."))
        .arg(list);
}

// ---- Power factors -----------------------------------------------------------

struct FitResult {
    int modelNo = 0;
    std::array<double, 10> coeffs{};  // PF_X0 .. PF_X9; 0 above the degree
};

struct PointRow {
    int row = 0;
    QString x, y;
};

// The model's block of rows: from the row after `row` while column 1 holds
// the model's name. An empty cell ends the block (and is passed over); any
// other name ends it before that row, which the next model reads again.
QList<PointRow> readModelBlock(TAdvExcel& xl, int& row, const QString& modelName, int& degree, const CellPlace& place)
{
    QList<PointRow> points;
    for (;;) {
        ++row;
        if (row > kLastAddressableRow) {
            throw ImportFailure{textOfLanguage(QStringLiteral("%1, sheet %2 holds data beyond row %3."),
                                               QStringLiteral("%1，工作表%2的資料超過第 %3 列。"),
                                               QStringLiteral("%1，工作表%2的数据超过第 %3 行。"),
                                               QStringLiteral("%1, лист %2: данные после строки %3."))
                                    .arg(place.file, quoted(place.sheet), QString::number(kLastAddressableRow))};
        }
        const QString name = readCell(xl, row, 1);
        if (name.isEmpty())
            break;
        if (name != modelName) {
            --row;
            break;
        }
        PointRow p{row, readCell(xl, row, 2), readCell(xl, row, 3)};
        const QString d = readCell(xl, row, 4);
        if (!d.isEmpty()) {
            CellPlace at = place;
            at.row = row;
            at.col = 4;
            // A degree is a whole number: "2.5" or a word is refused rather
            // than fitted with some other degree.
            const auto v = StrToInt(d.trimmed());
            if (!v)
                throw ImportFailure{
                    at.text() +
                    textOfLanguage(QStringLiteral(": the polynomial degree %1 is not a whole number from 0 to %2."),
                                   QStringLiteral("的多項式次數%1不是整數（0 到 %2）。"),
                                   QStringLiteral("的多项式次数%1不是整数（0 到 %2）。"),
                                   QStringLiteral(": степень полинома %1 — не целое число от 0 до %2."))
                        .arg(quoted(d), QString::number(kMaxDegree))};
            if (*v < 0 || *v > kMaxDegree)
                throw ImportFailure{at.text() +
                                    textOfLanguage(QStringLiteral(": the polynomial degree %1 is outside 0 to %2."),
                                                   QStringLiteral("的多項式次數 %1 超出範圍（0 到 %2）。"),
                                                   QStringLiteral("的多项式次数 %1 超出范围（0 到 %2）。"),
                                                   QStringLiteral(": степень полинома %1 вне диапазона от 0 до %2."))
                                        .arg(*v)
                                        .arg(kMaxDegree)};
            degree = static_cast<int>(*v);
        }
        points << p;
    }
    return points;
}

// Fits one model's points; the coefficients of degree 0..degree, 0 above.
FitResult fitModel(const QList<PointRow>& points, int degree, int modelNo, const CellPlace& place,
                   DataInputImportPort* window)
{
    const QString& model = place.what;
    const int first = points.first().row, last = points.last().row;
    if (points.size() > kMaxFitPoints)
        throw ImportFailure{
            textOfLanguage(
                QStringLiteral("%1, sheet %2: model %3 has %4 points (rows %5 to %6); the fit takes at most %7."),
                QStringLiteral("%1，工作表%2：機型 %3 有 %4 個點（第 %5 至 %6 列），超過擬合可用的 %7 個點。"),
                QStringLiteral("%1，工作表%2：机型 %3 有 %4 个点（第 %5 至 %6 行），超过拟合可用的 %7 个点。"),
                QStringLiteral("%1, лист %2: у модели %3 %4 точек (строки с %5 по %6); аппроксимация берёт не "
                               "более %7."))
                .arg(place.file, quoted(place.sheet), model, QString::number(points.size()), QString::number(first),
                     QString::number(last), QString::number(kMaxFitPoints))};

    // The points as the hidden grid holds them: row 0 is no point.
    QList<QStringList> grid{QStringList{QString(), QString()}};
    for (const PointRow& p : points) {
        for (int col : {2, 3}) {
            const QString& text = col == 2 ? p.x : p.y;
            const CellPlace at{place.file, place.sheet, p.row, col,
                               model + (col == 2 ? QStringLiteral(" x") : QStringLiteral(" y"))};
            if (text.trimmed().isEmpty())
                throw emptyCell(at);
            const auto v = StrToFloat(text);
            if (!v || !std::isfinite(*v))
                throw notANumber(at, text);
        }
        grid << QStringList{p.x, p.y};
    }
    if (window) {
        if (QTableWidget* g = window->grdInputData()) {
            g->setRowCount(grid.size());
            for (int r = 1; r < grid.size(); ++r)
                for (int c = 0; c < 2; ++c)
                    g->setItem(r, c, new QTableWidgetItem(grid.at(r).at(c)));
        }
    }
    const TarrXYs xy = GridToXY(grid, 0, 1);
    if (!PolyFit(0, degree, xy)) {
        QSet<double> xs;
        for (const TXY& p : xy)
            xs.insert(p.x);
        if (xs.size() <= degree)
            throw ImportFailure{
                textOfLanguage(
                    QStringLiteral("%1, sheet %2: the %4 points of model %3 (rows %5 to %6) have only %7 distinct "
                                   "x values; a polynomial of degree %8 needs at least %9."),
                    QStringLiteral("%1，工作表%2：機型 %3 的 %4 個點（第 %5 至 %6 列）只有 %7 個不同的 x 值，"
                                   "不足以擬合 %8 次多項式（至少需要 %9 個）。"),
                    QStringLiteral("%1，工作表%2：机型 %3 的 %4 个点（第 %5 至 %6 行）只有 %7 个不同的 x 值，"
                                   "不足以拟合 %8 次多项式（至少需要 %9 个）。"),
                    QStringLiteral("%1, лист %2: у %4 точек модели %3 (строки с %5 по %6) только %7 различных "
                                   "значений x; полиному степени %8 нужно не менее %9."))
                    .arg(place.file, quoted(place.sheet), model, QString::number(points.size()), QString::number(first),
                         QString::number(last), QString::number(xs.size()), QString::number(degree),
                         QString::number(degree + 1))};
        throw ImportFailure{
            textOfLanguage(QStringLiteral("%1, sheet %2: no polynomial of degree %6 can be fitted to the points of "
                                          "model %3 (rows %4 to %5)."),
                           QStringLiteral("%1，工作表%2：機型 %3 的點（第 %4 至 %5 列）無法擬合 %6 次多項式。"),
                           QStringLiteral("%1，工作表%2：机型 %3 的点（第 %4 至 %5 行）无法拟合 %6 次多项式。"),
                           QStringLiteral("%1, лист %2: по точкам модели %3 (строки с %4 по %5) нельзя построить "
                                          "полином степени %6."))
                .arg(place.file, quoted(place.sheet), model, QString::number(first), QString::number(last),
                     QString::number(degree))};
    }
    FitResult fit;
    fit.modelNo = modelNo;
    for (int i = 0; i <= degree; ++i)
        fit.coeffs[static_cast<size_t>(i)] = PolyCoeffs()[0][static_cast<size_t>(i)];
    return fit;
}

// Switches a table's filter off for the walk and back on afterwards.
class FilterOff {
public:
    explicit FilterOff(TSafeTable& t) : m_table(t), m_was(t.Filtered())
    {
        if (m_was)
            m_table.SetFiltered(false);
    }
    ~FilterOff()
    {
        if (m_was) {
            try {
                m_table.SetFiltered(true);
            } catch (const DatabaseError&) {
            }
        }
    }

private:
    TSafeTable& m_table;
    bool m_was;
};

class ControlsOff {
public:
    explicit ControlsOff(TSafeTable& t) : m_table(t) { m_table.DisableControls(); }
    ~ControlsOff() { m_table.EnableControls(); }

private:
    TSafeTable& m_table;
};

ImportOutcome runPowerFactors(const QString& appDir, TAdvExcel& xl, DataInputImportPort* window)
{
    TDMAllData& dm = DMAllData();
    MessagePanel panel(window, ImportText::panelPowerFactor());
    QString missing;
    QStringList leftovers;
    QList<FitResult> fits;
    // However the import ends, the three tables end on their first rows.
    auto toFirstRows = [&] {
        try {
            dm.tbSerials.First();
            dm.tbRef_Kind.First();
            dm.tbModel.First();
        } catch (const DatabaseError&) {
        }
    };
    auto fail = [&](const ImportFailure& f) {
        disconnectQuietly(xl);
        toFirstRows();
        showFailure(f);
        return ImportOutcome::Failed;
    };

    try {
        tablesDatabase();
        try {
            xl.Connect();
        } catch (const ExcelError&) {
            try {
                xl.Connect();
            } catch (const ExcelError& e) {
                throw noConnection(e);
            }
        }

        // Every series, refrigerant and model is walked, whatever filter the
        // rest of the program left on the tables.
        FilterOff serialsAll(dm.tbSerials), refsAll(dm.tbRef_Kind), modelsAll(dm.tbModel);
        ControlsOff c1(dm.tbSerials), c2(dm.tbRef_Kind), c3(dm.tbModel);

        const int serialCount = dm.tbSerials.RecordCount();
        panel.progressRange(ImportProgress::Serial, serialCount);
        dm.tbSerials.First();
        for (int s = 0; s < serialCount; ++s) {
            const QString serialName = dm.tbSerials.FieldByName(QStringLiteral("SerialName")).AsString();
            panel.progressText(ImportProgress::Serial, QStringLiteral("正在載入壓縮機系列 ** ") +
                                                           quotedText(serialName, QChar()) + QStringLiteral(" ** "));
            const QString fileName = powerFactorWorkbookName(serialName);
            const QString path = programFile(appDir + fileName);
            if (!QFileInfo(path).isFile()) {
                missing += QLatin1Char(' ') + quotedText(fileName, QChar()) + QStringLiteral(" ;");
                dm.tbSerials.Next();
                continue;
            }
            const QString actualName = QFileInfo(path).fileName();
            try {
                openWorkbook(xl, actualName, path);
            } catch (const ExcelError& e) {
                throw cannotOpen(actualName, e);
            }
            try {
                const int refCount = dm.tbRef_Kind.RecordCount();
                panel.progressRange(ImportProgress::Ref_Kind, refCount - 1);
                dm.tbRef_Kind.First();
                for (int r = 0; r < refCount; ++r) {
                    const QString refName = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();
                    if (refName.contains(QLatin1String("507"))) {
                        dm.tbRef_Kind.Next();
                        continue;
                    }
                    panel.progressText(
                        ImportProgress::Ref_Kind,
                        QStringLiteral("正在載入冷媒種類 ** ") + quotedText(refName, QChar()) + QStringLiteral(" ** "));
                    try {
                        xl.Exec(QStringLiteral("[WORKBOOK.SELECT(") + Quote + refName + Quote + QStringLiteral(")]"));
                    } catch (const ExcelError&) {
                        throw ImportFailure{textOfLanguage(QStringLiteral("%1 has no sheet %2 for this refrigerant."),
                                                           QStringLiteral("%1 中沒有這個冷媒的工作表%2。"),
                                                           QStringLiteral("%1 中没有这个冷媒的工作表%2。"),
                                                           QStringLiteral("В %1 нет листа %2 для этого хладагента."))
                                                .arg(actualName, quoted(refName))};
                    }
                    int row = 1;
                    const int modelCount = dm.tbModel.RecordCount();
                    panel.progressRange(ImportProgress::Model, modelCount);
                    dm.tbModel.First();
                    for (int m = 0; m < modelCount; ++m) {
                        const QString modelName = dm.tbModel.FieldByName(QStringLiteral("ModelName")).AsString();
                        const int modelNo = dm.tbModel.FieldByName(QStringLiteral("ModelNo")).AsInteger();
                        // The names of the tables, quoted short in the
                        // panel and in the messages.
                        const QString shownModel = quotedText(modelName, QChar());
                        panel.progressText(ImportProgress::Model,
                                           QStringLiteral("正在載入機型 ** ") + shownModel + QStringLiteral(" ** "));
                        int degree = kDefaultDegree;
                        const CellPlace place{actualName, refName, 0, 0, shownModel};
                        const QList<PointRow> points = readModelBlock(xl, row, modelName, degree, place);
                        if (!points.isEmpty())
                            fits << fitModel(points, degree, modelNo, place, window);
                        dm.tbModel.Next();
                        panel.step(ImportProgress::Model);
                        letMessagesRun();
                    }
                    // Rows that no model took: a name out of the table's order,
                    // a model the table does not have, a misspelt name.
                    const QString next = readCell(xl, row + 1, 1);
                    if (!next.isEmpty())
                        leftovers << textOfLanguage(QStringLiteral("%1 %2 %3 (%4)"), QStringLiteral("%1%2%3（%4）"),
                                                    QStringLiteral("%1%2%3（%4）"), QStringLiteral("%1 %2 %3 (%4)"))
                                         .arg(actualName, quoted(refName), excelCellName(row + 1, 1),
                                              quotedText(next, QChar()));
                    dm.tbRef_Kind.Next();
                    panel.step(ImportProgress::Ref_Kind);
                }
            } catch (const ExcelError& e) {
                closeWorkbook(xl, false);
                throw linkFailed(actualName, e);
            } catch (...) {
                closeWorkbook(xl, false);
                throw;
            }
            dm.tbSerials.Next();
            closeWorkbook(xl, false);
            panel.step(ImportProgress::Serial);
        }
    } catch (const ImportFailure& f) {
        return fail(f);
    } catch (const DatabaseError& e) {
        return fail(writeFailed(e.message()));
    }

    try {
        inTransaction({QStringLiteral("Model")}, [&](QSqlDatabase& db) {
            QStringList sets;
            for (int i = 0; i < 10; ++i)
                sets << QStringLiteral("\"PF_X%1\" = ?").arg(i);
            QSqlQuery upd(db);
            if (!upd.prepare(
                    QStringLiteral("UPDATE \"Model\" SET %1 WHERE \"ModelNo\" = ?").arg(sets.join(QLatin1Char(',')))))
                throw DatabaseError(upd.lastError().text());
            for (const FitResult& f : fits) {
                for (int i = 0; i < 10; ++i)
                    upd.bindValue(i, f.coeffs[static_cast<size_t>(i)]);
                upd.bindValue(10, f.modelNo);
                if (!upd.exec())
                    throw DatabaseError(upd.lastError().text());
            }
        });
    } catch (const ImportFailure& f) {
        return fail(f);
    }

    toFirstRows();
    if (!missing.isEmpty())
        showMessage(ImportText::missingFiles(appDir, missing), MsgKind::Warning);
    if (!leftovers.isEmpty())
        showMessage(
            textOfLanguage(
                QStringLiteral("The rows of these sheets from the cell shown on were not imported: the model names are "
                               "not in the model table, or not in the table's order.\n%1\n\nThe other models were "
                               "imported."),
                QStringLiteral("下列工作表從所列的儲存格起的資料列沒有載入：這些機型名稱不在機型資料表中，"
                               "或未依機型資料表的順序排列。\n%1\n\n其他機型已載入。"),
                QStringLiteral("下列工作表从所列的单元格起的数据行没有载入：这些机型名称不在机型数据表中，"
                               "或未依机型数据表的顺序排列。\n%1\n\n其他机型已载入。"),
                QStringLiteral("Строки этих листов начиная с указанной ячейки не загружены: названий моделей нет в "
                               "таблице моделей, или они идут не в порядке таблицы.\n%1\n\nОстальные модели "
                               "загружены."))
                .arg(leftovers.join(QLatin1Char('\n'))),
            MsgKind::Warning);
    disconnectQuietly(xl);
    return ImportOutcome::Done;
}

}  // namespace

// ---- Public ----------------------------------------------------------------------

QString ratingPointWorkbookName(int seriesGroup)
{
    switch (seriesGroup) {
    case 0: return QStringLiteral("Data_CST.xls");
    case 1: return QStringLiteral("Data_VFD.xls");
    case 2: return QStringLiteral("Data_JZ.xls");
    case 3:
    case 34:
    case 35: return QStringLiteral("Data_KJ.xls");
    case 4: return QStringLiteral("Data_5AV.xls");
    case 5: return QStringLiteral("Data_5AVI.xls");
    case 8: return QStringLiteral("Data_WY.xls");
    case 9: return QStringLiteral("Data_ZF.xls");
    case 33: return QStringLiteral("Data_KJHP.xls");
    default: return QString();
    }
}

QString polySetWorkbookName()
{
    return QStringLiteral("Data_KJHP.xls");
}

QString powerFactorWorkbookName(const QString& serialName)
{
    return QStringLiteral("PF-") + serialName + QStringLiteral(".xls");
}

ImportOutcome LoadPerformanceData(const QString& appDir, int seriesGroup, TAdvExcel& excel, DataInputImportPort* window)
{
    TableImport imp;
    imp.fileName = ratingPointWorkbookName(seriesGroup);
    imp.table = QStringLiteral("Data");
    imp.dataSet = &DMAllData().tbData;
    // Every field of a rating point is needed: a REFRI of blanks (not the
    // end of the data) is refused as empty.
    imp.columns = columnsOf(imp.table, 1, 6,
                            {QStringLiteral("REFRI"), QStringLiteral("TE"), QStringLiteral("TC"), QStringLiteral("RPM"),
                             QStringLiteral("CAPACITY"), QStringLiteral("POWER")});
    imp.fixedField = QStringLiteral("Serial_Type");
    imp.fixedValue = seriesGroup;
    imp.deleteSql = QStringLiteral("Delete from Data where Serial_Type=?");
    imp.deleteParams = {seriesGroup};
    // The refrigerants of the group's series, and the point sets their
    // records read.
    const QHash<QString, PointSets> known = refrigerantsOfGroup(seriesGroup);
    imp.checkRow = [&](const QVariantList& values, int row, const QString& sheet) {
        checkRatingPoint(values, CellPlace{imp.fileName, sheet, row, 0, {}}, known, seriesGroup);
    };
    // The workbook has no Flag column, but the fixed-speed fit reads only the
    // points of its refrigerant record's set ("G" or "0"): a point without a
    // Flag would leave the series with no points to rate. A refrigerant whose
    // records in the group's series all read one set gets that set. One
    // whose records read both keeps the set of the point each new point
    // replaces; a point that replaces none gets "0" and is reported.
    QStringList flags;
    QList<int> unmatched;
    QString sheetRead;
    imp.checkRows = [&](const QList<QVariantList>& rows, const QString& sheet) {
        flags = ratingPointFlags(rows, known, seriesGroup, &unmatched);
        sheetRead = sheet;
    };
    imp.derivedField = QStringLiteral("Flag");
    imp.derivedValue = [&](const QVariantList&, qsizetype index) -> QVariant { return flags.at(index); };
    const ImportOutcome outcome = runTableImport(appDir, excel, window, imp);
    if (outcome == ImportOutcome::Done && !unmatched.isEmpty())
        showMessage(unmatchedPointsMessage(imp.fileName, sheetRead, unmatched), MsgKind::Warning);
    return outcome;
}

ImportOutcome LoadPolySets(const QString& appDir, TAdvExcel& excel, DataInputImportPort* window)
{
    TableImport imp;
    imp.fileName = polySetWorkbookName();
    imp.table = QStringLiteral("DataNEW");
    imp.dataSet = &DMAllData().tbDataNEW;
    // Ref_No, ModelNo, Performance, RPMIGV, C0 .. C14.
    imp.columns = columnsOf(imp.table, 0, 18, {QStringLiteral("Ref_No")});
    imp.deleteSql = QStringLiteral("Delete from DataNEW where SerialNo=?");
    imp.deleteParams = {kPolySetSerialNo};
    // The refrigerants of the heat-pump series: rows of any other would stay
    // behind when the series is imported again.
    QSet<qlonglong> refs;
    bool refsRead = false;
    imp.checkRow = [&](const QVariantList& values, int row, const QString& sheet) {
        if (!refsRead) {
            TQuery& q = DMAllData().Query2;
            q.Open(QStringLiteral("select Ref_No from Ref_Kind where SerialNo = ?"), {kPolySetSerialNo});
            for (q.First(); !q.Eof(); q.Next())
                refs.insert(q.Fields(0).AsInteger());
            q.Close();
            refsRead = true;
        }
        const qlonglong ref = values.at(0).toLongLong();
        if (!refs.contains(ref)) {
            const CellPlace at{imp.fileName, sheet, row, 1, QStringLiteral("Ref_No")};
            throw ImportFailure{at.text() +
                                textOfLanguage(QStringLiteral(": the refrigerant number %1 is not one of series %2."),
                                               QStringLiteral("的冷媒編號 %1 不屬於系列 %2。"),
                                               QStringLiteral("的冷媒编号 %1 不属于系列 %2。"),
                                               QStringLiteral(": номер хладагента %1 не относится к серии %2."))
                                    .arg(ref)
                                    .arg(kPolySetSerialNo)};
        }
    };
    return runTableImport(appDir, excel, window, imp);
}

ImportOutcome LoadPowerFactors(const QString& appDir, TAdvExcel& excel, DataInputImportPort* window)
{
    RunningGuard running;
    if (!running.owner())
        return ImportOutcome::NotConfirmed;
    if (appState().Serial_Type != 0) {
        showMessage(textOfLanguage(QStringLiteral("Power-factor curves are imported only when the data maintenance was "
                                                  "opened from a series of group 0. Nothing was changed."),
                                   QStringLiteral("功因資料只能在由定頻系列進入資料維護視窗時載入，未作任何變更。"),
                                   QStringLiteral("功率因数数据只能在由定频系列进入数据维护窗口时载入，未作任何变更。"),
                                   QStringLiteral("Кривые коэффициента мощности загружаются, только когда обслуживание "
                                                  "данных открыто из серии группы 0. Ничего не изменено.")),
                    MsgKind::Warning);
        return ImportOutcome::NotAvailable;
    }
    if (askYesNoCancel(ImportText::confirmPowerFactor()) != MsgAnswer::Yes)
        return ImportOutcome::NotConfirmed;
    return runPowerFactors(appDir, excel, window);
}

void installDataImports()
{
    DataInputImports imports;
    imports.loadPerformanceData = [](DataInputImportPort& w, int group) {
        LoadPerformanceData(appState().AppDir, group, w.AdvExcel1(), &w);
    };
    imports.loadPolySets = [](DataInputImportPort& w) { LoadPolySets(appState().AppDir, w.AdvExcel1(), &w); };
    imports.loadPowerFactors = [](DataInputImportPort& w) { LoadPowerFactors(appState().AppDir, w.AdvExcel1(), &w); };
    setDataInputImports(std::move(imports));
}

namespace ImportText {

QString confirmPerformance()
{
    return QStringLiteral("執行載入動作會清除舊有性能資料，") + CRLF + QStringLiteral("你確定要執行嗎？");
}

QString confirmPowerFactor()
{
    return QStringLiteral("執行載入動作會清除舊有功因資料，") + CRLF + QStringLiteral("你確定要執行嗎？");
}

QString missingFile(const QString& appDir, const QString& fileName)
{
    return QStringLiteral("在") + appDir + QStringLiteral("的目錄下找不到") + fileName + QStringLiteral("這個檔案，") +
           CR + CR + QStringLiteral("請確認此檔案確實存在後再執行一次載入！");
}

QString missingFiles(const QString& appDir, const QString& missing)
{
    return QStringLiteral("在") + appDir + QStringLiteral("的目錄下找不到") + missing + QStringLiteral("這些檔案，") +
           CR + CR + QStringLiteral("請確認這些檔案確實存在後再執行一次載入！");
}

QString panelPerformance()
{
    return QStringLiteral("載入性能資料中....，約需數分鐘之時間");
}

QString panelPowerFactor()
{
    return QStringLiteral("載入功因資料中....，約需數分鐘之時間");
}

QString unchanged()
{
    return textOfLanguage(QStringLiteral("Nothing was imported; the stored data are unchanged."),
                          QStringLiteral("載入已取消，原有資料未作任何變更。"),
                          QStringLiteral("载入已取消，原有数据未作任何变更。"),
                          QStringLiteral("Ничего не загружено; сохранённые данные не изменены."));
}

}  // namespace ImportText
