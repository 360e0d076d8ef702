/*
 * Defines the fixed schema of the data tables and the rules for putting values into them, then
 * uses both to build a whole SQLite database from table rows. tableSchema builds the TableDef list
 * once, and findTableDef, fieldDefFromSql and sqlTypeOf map between table names, declared SQL
 * types and FieldDef. convertFieldValue and the physical-range checks test a single value against
 * its field. parseTablesCsv turns CSV text into TableRows. writeTablesDatabase checks every row of
 * every table with convertFieldValue, creates the schema in a fresh temporary file, inserts all
 * rows in one transaction and renames the file over the target.
 */
#include "engine/data/schema.h"

#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/data/sqlitefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVector>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// Short builders for schema entries. A String field without a given width takes 20 characters, and
// the other types carry size 0.
FieldDef S(const char* name, int size = 20)
{
    return {QString::fromLatin1(name), FieldType::String, size};
}
FieldDef SI(const char* name)
{
    return {QString::fromLatin1(name), FieldType::SmallInt, 0};
}
FieldDef I(const char* name)
{
    return {QString::fromLatin1(name), FieldType::Integer, 0};
}
FieldDef A(const char* name)
{
    return {QString::fromLatin1(name), FieldType::AutoInc, 0};
}
FieldDef F(const char* name)
{
    return {QString::fromLatin1(name), FieldType::Float, 0};
}

// Appends Float fields named stem plus number, including both ends: ("C", 0, 14) gives the fifteen
// fields C0 to C14.
void addFloats(QList<FieldDef>& fields, const char* stem, int from, int to)
{
    for (int i = from; i <= to; ++i)
        fields.append({QString::fromLatin1(stem) + QString::number(i), FieldType::Float, 0});
}

// Each entry holds a table name, its fields in column order, and the fields of its _index index.
// An empty list means createSchema makes no such index.
QList<TableDef> buildSchema()
{
    QList<TableDef> t;
    t.append({QStringLiteral("Param"),
              {S("Version"), S("BuildDate"), S("PassWord"), I("Set_Unit"), I("int_Lang"), S("Version2")},
              {}});
    t.append({QStringLiteral("Serial"),
              {S("SerialName"), SI("SerialNo"), S("region", 1), S("MainSerialName"), S("TE", 10), S("TC", 10)},
              {}});
    t.append({QStringLiteral("Ref_Kind"),
              {SI("SerialNo"), S("Ref_Kind", 10), A("Ref_No"), F("K_Value"), F("TE_Hi"), F("TE_Lo"), F("TC_Hi"),
               F("TC_Lo"), F("SH"), F("SC")},
              {QStringLiteral("SerialNo")}});
    {
        QList<FieldDef> m{I("RefNo"),           S("ModelName"),    SI("ModelSerial"),    A("ModelNo"),
                          F("V_Ratio"),         F("M_Ratio"),      F("Q_Times"),         F("P_Times"),
                          F("Amp_Limit"),       F("Part_Q_RATIO"), F("Part_P_RATIO"),    SI("Part_Limit"),
                          SI("Part_Limit_Eco"), S("ModelSymbol"),  F("Std_50Hz_Volume"), I("RPM_Limit_Lo"),
                          I("RPM_Limit_Hi")};
        addFloats(m, "PF_X", 0, 9);
        m << F("KJ_Pr1") << F("Pm_A") << F("Pm_B") << F("Pm_C") << F("JZ_Vi_Lo") << F("JZ_Vi_Hi") << F("ECOPower_A")
          << F("ECOPower_B") << F("ECOPower_C") << F("PF_m") << F("PF_s");
        t.append({QStringLiteral("Model"), m, {QStringLiteral("RefNo"), QStringLiteral("ModelSerial")}});
    }
    t.append({QStringLiteral("Power"), {SI("ModelNo"), SI("Hz"), SI("Volt")}, {QStringLiteral("ModelNo")}});
    t.append({QStringLiteral("Data"),
              {SI("Serial_Type"), S("REFRI", 10), F("TE"), F("TC"), F("RPM"), F("CAPACITY"), F("POWER"), S("Flag", 2)},
              {}});
    {
        // Column order = the order the program addresses the fields by
        // position (an import writes Ref_No, ModelNo, Performance, RPMIGV,
        // C0..C14 as fields 0..18). Performance holds codes of up to three
        // characters ("Pte", "Qte"). SerialNo (the series of the row's
        // refrigerant, filled in from Ref_Kind when left empty) lets the
        // rows of one series be replaced as a whole.
        QList<FieldDef> d{I("Ref_No"), I("ModelNo"), S("Performance", 10), I("RPMIGV")};
        addFloats(d, "C", 0, 14);
        d << F("Tem") << F("Tes") << F("Tcm") << F("Tcs");
        addFloats(d, "C", 15, 19);
        d << F("amp");
        addFloats(d, "pr", 0, 6);
        addFloats(d, "C", 20, 34);
        addFloats(d, "pr", 7, 9);
        d << I("partload") << I("ECO") << I("SerialNo");
        t.append({QStringLiteral("DataNEW"), d, {}});
    }
    // Five tables with identical layout that differ only in name.
    for (const char* name : {"Ref_Range", "Ref_Range_2", "Ref_Range_3", "Ref_Range_7", "Ref_Range_8"})
        t.append({QString::fromLatin1(name),
                  {F("TE"), F("TC"), SI("Sequence"), SI("Ref_No")},
                  {QStringLiteral("Ref_No"), QStringLiteral("Sequence")}});
    // Eleven tables for steps 0 to 100 in tens, with the number padded to at least two digits:
    // KJ_Range_00, KJ_Range_10 up to KJ_Range_90, then KJ_Range_100.
    for (int step = 0; step <= 100; step += 10)
        t.append({QStringLiteral("KJ_Range_%1").arg(step, 2, 10, QLatin1Char('0')),
                  {I("Ref_No"), S("ModelName"), SI("Sequence"), F("TE"), F("TC")},
                  {QStringLiteral("Ref_No"), QStringLiteral("ModelName"), QStringLiteral("Sequence")}});
    t.append({QStringLiteral("KJ_motor"), {I("ModelNo"), SI("Hz"), SI("Volt"), F("Current1")}, {}});
    return t;
}

// Quotes an SQL identifier and doubles any double quote inside it, so the name a"b becomes "a""b".
QString quoteId(const QString& id)
{
    QString q = id;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// On failure the message is the statement text followed by the driver error, so a caller can tell
// which step of a multi-statement build failed.
bool exec(QSqlQuery& q, const QString& sql, QString* error)
{
    if (q.exec(sql))
        return true;
    if (error)
        *error = sql + QStringLiteral(": ") + q.lastError().text();
    return false;
}

}  // namespace

const FieldDef* TableDef::field(const QString& fieldName) const
{
    // Field names match without regard to case and the first match wins. The pointer refers into
    // the definition the method was called on.
    for (const FieldDef& f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const QList<TableDef>& tableSchema()
{
    // Built on the first call only. The static list lives for the whole program, so pointers
    // returned by findTableDef and field stay valid.
    static const QList<TableDef> schema = buildSchema();
    return schema;
}

const TableDef* findTableDef(const QString& name)
{
    QString n = name.trimmed();
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    // Text from the last dot on is dropped when that dot is not the first character. So "
    // Model.csv" finds Model, while ".x" is looked up whole.
    if (dot > 0)
        n = n.left(dot);
    for (const TableDef& t : tableSchema())
        if (t.name.compare(n, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString sqlTypeOf(const FieldDef& field)
{
    switch (field.type) {
    case FieldType::String: return QStringLiteral("VARCHAR(%1)").arg(field.size);
    case FieldType::SmallInt: return QStringLiteral("SMALLINT");
    case FieldType::Integer: return QStringLiteral("INTEGER");
    // AUTOINC is written as the declared type, so fieldDefFromSql reads the column back as
    // AutoInc.
    case FieldType::AutoInc: return QStringLiteral("AUTOINC");
    case FieldType::Float: return QStringLiteral("DOUBLE");
    }
    // Reached only for a FieldType value outside the cases above.
    return QStringLiteral("DOUBLE");
}

namespace {

// White space as the declared-type pattern takes it: ASCII only.
bool isTypeSpace(QChar c)
{
    // Matches blank, tab, line feed, vertical tab, form feed and carriage return.
    return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The width of a declared type "CHAR(n)" or "VARCHAR(n)" (upper case, blanks
// allowed around the brackets' contents and before the opening one): the
// digits of n, nothing when the type is of another form.
std::optional<QStringView> charWidthDigits(QStringView t)
{
    // For "VARCHAR ( 20 )" the result is the view "20". "CHAR(20) NOT NULL", "CHAR()" and
    // "NCHAR(5)" all give nothing.
    if (t.startsWith(QLatin1String("VAR")))
        t = t.sliced(3);
    if (!t.startsWith(QLatin1String("CHAR")))
        return std::nullopt;
    qsizetype i = 4;
    const qsizetype n = t.size();
    auto skipSpace = [&] {
        while (i < n && isTypeSpace(t.at(i)))
            ++i;
    };
    skipSpace();
    if (i == n || t.at(i) != QLatin1Char('('))
        return std::nullopt;
    ++i;
    skipSpace();
    const qsizetype from = i;
    while (i < n && isAsciiDigit(t.at(i)))
        ++i;
    if (i == from)
        return std::nullopt;
    const QStringView digits = t.sliced(from, i - from);
    skipSpace();
    // The closing bracket must be the last character, so nothing may follow the type.
    if (i + 1 != n || t.at(i) != QLatin1Char(')'))
        return std::nullopt;
    return digits;
}

// A declared type that trimming and upper case leave as it is: ASCII
// without small letters, with no blank at either end (as the schema writes
// its types).
bool isTrimmedUpperAscii(const QString& type)
{
    // Lets fieldDefFromSql use the text as given, without making a trimmed upper-case copy, when
    // the declared type is already in the schema's own form.
    if (!type.isEmpty() && (isTypeSpace(type.front()) || isTypeSpace(type.back())))
        return false;
    for (const QChar c : type)
        if (c.unicode() >= 0x80 || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return false;
    return true;
}

}  // namespace

FieldDef fieldDefFromSql(const QString& name, const QString& declaredType)
{
    FieldDef f{name, FieldType::Float, 0};
    // For example, " varchar(10) " becomes VARCHAR(10) and yields a String field of width 10.
    const QString t = isTrimmedUpperAscii(declaredType) ? declaredType : declaredType.trimmed().toUpper();
    if (t == QLatin1String("DOUBLE"))  // most fields, matched before the searches below
        return f;
    // The tests run in order: the CHAR(n) form comes before the substring searches, and SMALLINT
    // comes before the INT search, which would also match it. BIGINT or INTEGER give Integer, and
    // NVARCHAR or TEXT give a String with no width limit. Anything else, such as REAL or an empty
    // type, stays Float.
    if (const auto digits = charWidthDigits(t)) {
        f.type = FieldType::String;
        f.size = digits->toInt();  // 0 when beyond an int
    } else if (t == QLatin1String("SMALLINT")) {
        f.type = FieldType::SmallInt;
    } else if (t == QLatin1String("AUTOINC")) {
        f.type = FieldType::AutoInc;
    } else if (t.contains(QLatin1String("INT"))) {
        f.type = FieldType::Integer;
    } else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
               t.contains(QLatin1String("CLOB"))) {
        f.type = FieldType::String;
        f.size = 0;  // no width limit
    }
    return f;
}

std::optional<FieldRange> physicalFieldRange(const QString& table, const QString& field)
{
    constexpr FieldRange temperature{-100.0, 200.0};
    constexpr FieldRange speed{0.0, 100000.0};
    constexpr FieldRange kilowatt{0.0, 1.0e7};
    constexpr FieldRange volt{1.0, 32767.0};
    constexpr FieldRange hertz{10.0, 99.0};
    // Table names here use the schema's own spelling. The caller's table is resolved through
    // findTableDef first, so DATA or Data.csv reach the Data entries. Field names compare without
    // regard to case.
    static const QList<std::pair<QString, std::pair<QString, FieldRange>>> ranges{
        {QStringLiteral("Data"), {QStringLiteral("TE"), temperature}},
        {QStringLiteral("Data"), {QStringLiteral("TC"), temperature}},
        {QStringLiteral("Data"), {QStringLiteral("RPM"), speed}},
        {QStringLiteral("Data"), {QStringLiteral("CAPACITY"), kilowatt}},
        {QStringLiteral("Data"), {QStringLiteral("POWER"), kilowatt}},
        {QStringLiteral("DataNEW"), {QStringLiteral("RPMIGV"), speed}},
        {QStringLiteral("Power"), {QStringLiteral("Volt"), volt}},
        {QStringLiteral("Power"), {QStringLiteral("Hz"), hertz}},
    };
    const TableDef* def = findTableDef(table);
    if (!def)
        return std::nullopt;
    for (const auto& r : ranges)
        if (r.first == def->name && r.second.first.compare(field, Qt::CaseInsensitive) == 0)
            return r.second.second;
    return std::nullopt;
}

std::optional<QString> outsidePhysicalRange(const QString& table, const QString& field, const QVariant& value,
                                            const QString& text)
{
    const auto range = physicalFieldRange(table, field);
    if (!range || !value.isValid() || value.isNull())
        return std::nullopt;
    const double v = value.toDouble();
    if (v >= range->low && v <= range->high)
        return std::nullopt;
    return QStringLiteral("%1 is outside the accepted range %2 to %3")
        .arg(quotedText(text.trimmed()), FloatToStr(range->low), FloatToStr(range->high));
}

std::optional<QString> checkPhysicalRange(const QString& table, const QString& field, const QVariant& value,
                                          const QString& text)
{
    // Returns the same message with the field named, for callers that report it without other
    // context.
    auto outside = outsidePhysicalRange(table, field, value, text);
    if (outside)
        *outside += QStringLiteral(" of field '%1'").arg(field);
    return outside;
}

bool convertFieldValue(const FieldDef& field, const QVariant& in, QVariant* out, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    *out = QVariant();
    // The output was reset to empty just above. So an empty input, blank text for a numeric field,
    // or empty text for a String field all succeed with a NULL value.
    if (!in.isValid() || in.isNull())
        return true;
    const int typeId = in.metaType().id();
    const bool isText = typeId == QMetaType::QString || typeId == QMetaType::QByteArray || typeId == QMetaType::QChar;
    const bool isBool = typeId == QMetaType::Bool;
    const bool isFloat = typeId == QMetaType::Double || typeId == QMetaType::Float;
    // Only SmallInt, Integer and AutoInc fields reach this, because String and Float return
    // earlier. SmallInt takes -32768 to 32767 and the others the 32-bit signed range, so 40000
    // fails for a SmallInt but is stored as qlonglong 40000 for an Integer.
    auto intRange = [&](long long v) -> bool {
        const long long lo = field.type == FieldType::SmallInt ? -32768 : -2147483648LL;
        const long long hi = field.type == FieldType::SmallInt ? 32767 : 2147483647LL;
        if (v < lo || v > hi)
            return fail(QStringLiteral("%1 is out of the range of field '%2'").arg(v).arg(field.name));
        *out = QVariant::fromValue<qlonglong>(v);
        return true;
    };
    // Any input becomes text for a String field: doubles go through FloatToStr, booleans become 1
    // or 0, and anything else goes through its integer value.
    if (field.type == FieldType::String) {
        QString text;
        if (isText)
            text = in.toString();
        else if (isFloat)
            text = FloatToStr(in.toDouble());
        else if (isBool)
            text = in.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        else
            text = IntToStr(in.toLongLong());
        if (text.isEmpty())
            return true;
        // The width counts UTF-16 units, and a size of 0 means no limit. ABCDEFGHIJK fails for a
        // field of width 10.
        if (field.size > 0 && text.size() > field.size)
            return fail(QStringLiteral("%1 is wider than field '%2' (%3 characters)")
                            .arg(quotedText(text), field.name)
                            .arg(field.size));
        *out = text;
        return true;
    }
    if (isText) {
        const QString text = in.toString();
        // Text made only of white space gives NULL for any numeric field.
        if (text.trimmed().isEmpty())
            return true;
        if (field.type == FieldType::Float) {
            const auto v = StrToFloat(text);
            // Text that does not parse is refused, and so is a parsed value that is infinite or
            // NaN.
            if (!v || !std::isfinite(*v))
                return fail(QStringLiteral("%1 is not a valid floating point value for field '%2'")
                                .arg(quotedText(text), field.name));
            *out = *v;
            return true;
        }
        const auto v = StrToInt(text);
        if (!v)
            return fail(
                QStringLiteral("%1 is not a valid integer value for field '%2'").arg(quotedText(text), field.name));
        return intRange(*v);
    }
    if (field.type == FieldType::Float) {
        const double v = isBool ? (in.toBool() ? 1.0 : 0.0) : in.toDouble();
        if (!std::isfinite(v))
            return fail(QStringLiteral("a value that is not finite for field '%1'").arg(field.name));
        *out = v;
        return true;
    }
    if (isFloat) {
        const double v = in.toDouble();
        // The bounds sit just inside the 64-bit integer range (about 9.22e18), so Round never
        // receives a value it cannot convert. The result is then checked against the field's own
        // range, so 2.5e9 passes this test but fails in intRange for an Integer.
        if (!std::isfinite(v) || v > 9.2e18 || v < -9.2e18)
            return fail(QStringLiteral("%1 is out of the range of field '%2'").arg(FloatToStr(v), field.name));
        return intRange(Round(v));
    }
    if (isBool)
        return intRange(in.toBool() ? 1 : 0);
    bool ok = false;
    // Any other type is accepted only when toLongLong can read it.
    const long long v = in.toLongLong(&ok);
    if (!ok)
        return fail(
            QStringLiteral("a value of type %1 for field '%2'").arg(QString::fromLatin1(in.typeName()), field.name));
    return intRange(v);
}

// Runs one statement after another and stops at the first failure, leaving the statements already
// run in place; writeTablesDatabase calls it inside a transaction that it rolls back on failure.
// The cs_autoinc table is created first because the AutoInc triggers update it. The final DataNEW
// trigger fires only for rows inserted without a SerialNo, and leaves SerialNo empty when Ref_Kind
// has no row with that Ref_No.
bool createSchema(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    if (!exec(q,
              QStringLiteral("CREATE TABLE cs_autoinc (tbl TEXT NOT NULL, fld TEXT NOT NULL, "
                             "last INTEGER NOT NULL, PRIMARY KEY (tbl, fld))"),
              error))
        return false;
    for (const TableDef& t : tableSchema()) {
        QStringList cols;
        for (const FieldDef& f : t.fields)
            cols << quoteId(f.name) + QLatin1Char(' ') + sqlTypeOf(f);
        // Columns are created in TableDef order, which keeps positional field access in line with
        // the schema.
        if (!exec(q, QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteId(t.name), cols.join(QStringLiteral(", "))),
                  error))
            return false;
        if (!t.indexFields.isEmpty()) {
            QStringList idx;
            for (const QString& f : t.indexFields)
                idx << quoteId(f);
            if (!exec(q,
                      QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                          .arg(quoteId(t.name + QStringLiteral("_index")), quoteId(t.name),
                               idx.join(QStringLiteral(", "))),
                      error))
                return false;
        }
        // Look-up indexes of the large tables (equal keys keep insertion
        // order, so plain selects still return rows in table order).
        QString lookup;
        if (t.name == QLatin1String("Data"))
            lookup = QStringLiteral("\"Serial_Type\", \"REFRI\"");
        else if (t.name == QLatin1String("DataNEW"))
            lookup = QStringLiteral("\"Ref_No\", \"ModelNo\"");
        if (!lookup.isEmpty() && !exec(q,
                                       QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                           .arg(quoteId(t.name + QStringLiteral("_lookup")), quoteId(t.name), lookup),
                                       error))
            return false;
        for (const FieldDef& f : t.fields) {
            if (f.type != FieldType::AutoInc)
                continue;
            const QString T = quoteId(t.name), C = quoteId(f.name);
            // Selects the cs_autoinc row of this table and field. The names come from the fixed
            // schema and are placed between single quotes as they are.
            const QString where = QStringLiteral("tbl = '%1' AND fld = '%2'").arg(t.name, f.name);
            // Trace on an empty table: inserting 5 explicitly makes last 5 through the keep
            // trigger. A following insert without a number sets last to max(5, 5) + 1 = 6 and
            // writes 6 into the new row. That update also fires the update trigger, which leaves
            // last at 6. The unique index then refuses a second row given 6 explicitly.
            const QStringList stmts{
                QStringLiteral("INSERT INTO cs_autoinc VALUES ('%1', '%2', 0)").arg(t.name, f.name),
                QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                    .arg(quoteId(t.name + QLatin1Char('_') + f.name + QStringLiteral("_key")), T, C),
                // A number written explicitly (import, edit) is kept and moves
                // the counter past it.
                QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN NEW.%3 IS NOT NULL BEGIN "
                               "UPDATE cs_autoinc SET last = max(last, NEW.%3) WHERE %4; END")
                    .arg(quoteId(t.name + QLatin1Char('_') + f.name + QStringLiteral("_keep")), T, C, where),
                QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %3 ON %2 WHEN NEW.%3 IS NOT NULL BEGIN "
                               "UPDATE cs_autoinc SET last = max(last, NEW.%3) WHERE %4; END")
                    .arg(quoteId(t.name + QLatin1Char('_') + f.name + QStringLiteral("_keep2")), T, C, where),
                // A row added without a number gets the next one.
                QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN NEW.%3 IS NULL BEGIN "
                               "UPDATE cs_autoinc SET last = max(last, (SELECT ifnull(max(%3), 0) FROM %2)) + 1 "
                               "WHERE %4; "
                               "UPDATE %2 SET %3 = (SELECT last FROM cs_autoinc WHERE %4) "
                               "WHERE rowid = NEW.rowid; END")
                    .arg(quoteId(t.name + QLatin1Char('_') + f.name + QStringLiteral("_number")), T, C, where),
            };
            for (const QString& s : stmts)
                if (!exec(q, s, error))
                    return false;
        }
    }
    // DataNEW rows know the series of their refrigerant.
    return exec(q,
                QStringLiteral("CREATE TRIGGER \"DataNEW_SerialNo\" AFTER INSERT ON \"DataNEW\" "
                               "WHEN NEW.\"SerialNo\" IS NULL BEGIN "
                               "UPDATE \"DataNEW\" SET \"SerialNo\" = (SELECT \"SerialNo\" FROM \"Ref_Kind\" "
                               "WHERE \"Ref_No\" = NEW.\"Ref_No\") WHERE rowid = NEW.rowid; END"),
                error);
}

// Reads CSV one character at a time. A cell may be enclosed in double quotes; inside them a
// doubled quote stands for one quote, and commas and line breaks are kept. Outside quotes a comma
// ends the cell, a line feed ends the record and a carriage return is dropped. The first record
// gives the trimmed field names, and every later record becomes a row of untrimmed text cells,
// which may be fewer than the fields but never more.
bool parseTablesCsv(const QString& text, const QString& table, TableRows* out, QString* error)
{
    out->table = table;
    out->fields.clear();
    out->rows.clear();
    QList<QStringList> records;
    QStringList rec;
    QString cell;
    bool inQuotes = false, cellQuoted = false, any = false;
    // line counts every line feed, including those inside quotes. recLine keeps the line where the
    // current record began, so errors point at the record's first line.
    int line = 1, recLine = 1;
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1.csv line %2: %3").arg(table).arg(recLine).arg(why);
        return false;
    };
    auto endCell = [&] {
        rec << cell;
        cell.clear();
        cellQuoted = false;
    };
    // A line that is truly empty is skipped, but a line holding only a comma or a pair of quotes
    // sets any and is kept as empty cells.
    auto endRecord = [&] {
        endCell();
        // A line with nothing on it is skipped.
        if (!(rec.size() == 1 && rec.first().isEmpty() && !any))
            records << rec;
        rec.clear();
        any = false;
    };
    const int n = text.size();
    // A leading byte order mark is skipped.
    int i = (n > 0 && text.at(0) == QChar(0xFEFF)) ? 1 : 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    cell += QLatin1Char('"');
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                cell += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            // A quote may only open a cell, so a quote after other text in the same cell, as in
            // ab"c, is refused.
            if (!cell.isEmpty() || cellQuoted)
                return fail(QStringLiteral("a quote inside an unquoted value"));
            inQuotes = true;
            cellQuoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            endCell();
            any = true;
        } else if (c == QLatin1Char('\r')) {
            // part of CR LF
        } else if (c == QLatin1Char('\n')) {
            endRecord();
            ++line;
            recLine = line;
        } else {
            // After a closing quote only a comma or a line break may follow, so "a" b is refused.
            if (cellQuoted)
                return fail(QStringLiteral("text after a closing quote"));
            cell += c;
            any = true;
        }
    }
    if (inQuotes)
        return fail(QStringLiteral("unterminated quote"));
    // Flushes a last record that has no line feed after it.
    if (any || !cell.isEmpty())
        endRecord();
    // Empty text, or text made only of empty lines, has no header and fails.
    if (records.isEmpty()) {
        if (error)
            *error = table + QStringLiteral(".csv: no header line");
        return false;
    }
    for (const QString& f : records.first())
        out->fields << f.trimmed();
    for (int r = 1; r < records.size(); ++r) {
        const QStringList& cells = records.at(r);
        // r counts data rows from 1, with the header as record 0.
        if (cells.size() > out->fields.size()) {
            if (error)
                *error = QStringLiteral("%1.csv: row %2 has %3 values for %4 fields")
                             .arg(table)
                             .arg(r)
                             .arg(cells.size())
                             .arg(out->fields.size());
            return false;
        }
        QVariantList row;
        for (const QString& c : cells)
            row << c;
        out->rows << row;
    }
    return true;
}

bool writeTablesDatabase(const QString& path, const QList<TableRows>& data, QString* error)
{
    QString err;
    // Check every row before anything is written.
    struct Prepared {
        const TableDef* def;
        QList<const FieldDef*> fields;
        QList<QVariantList> rows;
    };
    QList<Prepared> prepared;
    for (const TableRows& tr : data) {
        const TableDef* def = findTableDef(tr.table);
        if (!def) {
            if (error)
                *error = QStringLiteral("unknown table \"%1\"").arg(tr.table);
            return false;
        }
        Prepared p{def, {}, {}};
        for (const QString& fn : tr.fields) {
            const FieldDef* f = def->field(fn);
            if (!f) {
                if (error)
                    *error = QStringLiteral("table %1 has no field \"%2\"").arg(def->name, fn);
                return false;
            }
            // Fields are compared as pointers into the schema, so Ref_No and ref_no given together
            // count as the same field twice.
            if (p.fields.contains(f)) {
                if (error)
                    *error = QStringLiteral("table %1: field \"%2\" given twice").arg(def->name, fn);
                return false;
            }
            p.fields << f;
        }
        int rowNo = 0;
        for (const QVariantList& row : tr.rows) {
            ++rowNo;
            // A row may be shorter than the field list. Missing trailing values are converted from
            // an empty value and so stored as NULL, which lets the AutoInc and SerialNo triggers
            // fill them in.
            if (row.size() > p.fields.size()) {
                if (error)
                    *error = QStringLiteral("table %1 row %2: %3 values for %4 fields")
                                 .arg(def->name)
                                 .arg(rowNo)
                                 .arg(row.size())
                                 .arg(p.fields.size());
                return false;
            }
            QVariantList out;
            for (int i = 0; i < p.fields.size(); ++i) {
                QVariant v;
                if (!convertFieldValue(*p.fields.at(i), i < row.size() ? row.at(i) : QVariant(), &v, &err)) {
                    if (error)
                        *error = QStringLiteral("table %1 row %2: %3").arg(def->name).arg(rowNo).arg(err);
                    return false;
                }
                out << v;
            }
            p.rows << out;
        }
        prepared << p;
    }

    const QString tmp = path + QStringLiteral(".tmp");
    // A temporary file left from an earlier run is removed, so the schema is created in a new,
    // empty database.
    QFile::remove(tmp);
    // Gives this write a connection name of its own, so it never reuses or disturbs a connection
    // opened elsewhere.
    const QString conn = QStringLiteral("cs_write_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    // Outlives the connection (removed below): a long path is opened through
    // its folder.
    SqliteFileName fileName;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        QString why;
        if (!fileName.nameFile(db, QFileInfo(tmp).absoluteFilePath(), QString(), &why)) {
            err = QStringLiteral("cannot create %1: %2").arg(tmp, why);
        } else if (!db.open()) {
            err = QStringLiteral("cannot create %1: %2").arg(tmp, db.lastError().text());
        } else {
            QSqlQuery q(db);
            // Sets the DELETE journal mode before the transaction begins. Its result starts the
            // chain of ok checks, where each step runs only if every step before it succeeded.
            ok = exec(q, QStringLiteral("PRAGMA journal_mode = DELETE"), &err);
            q.finish();
            ok = ok && db.transaction() && createSchema(db, &err);
            for (const Prepared& p : prepared) {
                if (!ok)
                    break;
                QStringList cols, marks;
                for (const FieldDef* f : p.fields) {
                    cols << quoteId(f->name);
                    marks << QStringLiteral("?");
                }
                // A table given no fields gets one row of DEFAULT VALUES per entry, and each such
                // row has no values to bind.
                const QString sql =
                    cols.isEmpty()
                        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteId(p.def->name))
                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(quoteId(p.def->name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
                QSqlQuery ins(db);
                if (!ins.prepare(sql)) {
                    err = sql + QStringLiteral(": ") + ins.lastError().text();
                    ok = false;
                    break;
                }
                int rowNo = 0;
                for (const QVariantList& row : p.rows) {
                    ++rowNo;
                    // Every converted row holds exactly one value per field, in the order of the
                    // placeholders.
                    for (int i = 0; i < row.size(); ++i)
                        ins.bindValue(i, row.at(i));
                    if (!ins.exec()) {
                        err = QStringLiteral("table %1 row %2: %3")
                                  .arg(p.def->name)
                                  .arg(rowNo)
                                  .arg(ins.lastError().text());
                        ok = false;
                        break;
                    }
                }
            }
            if (ok && !db.commit()) {
                err = db.lastError().text();
                ok = false;
            }
            // On any failure the transaction is rolled back, and the connection is closed before
            // the file is removed below.
            if (!ok)
                db.rollback();
            db.close();
        }
    }
    // Called after the block above has ended, so no QSqlDatabase handle to this connection is
    // still alive.
    QSqlDatabase::removeDatabase(conn);
    if (ok) {
        std::error_code ec;
        // std::filesystem::rename replaces an existing file at path. The names go through
        // QFile::encodeName to get the local 8-bit file-name encoding.
        std::filesystem::rename(QFile::encodeName(tmp).toStdString(), QFile::encodeName(path).toStdString(), ec);
        if (ec) {
            err = QStringLiteral("cannot replace %1: %2").arg(path, QString::fromStdString(ec.message()));
            ok = false;
        }
    }
    if (!ok) {
        QFile::remove(tmp);
        if (error)
            *error = err;
    }
    return ok;
}
