#pragma once
// The maker's tables: their names, fields, types and keys, and the one way to
// write a database of them (used by the program-directory builder and by the
// test fixtures, so both produce the same file).
//
// Storage in SQLite:
//  - one SQLite table per maker's table, under the table's own name
//    ("Serial", "Ref_Kind", "Model", "Power", "Data", "Param", "Ref_Range",
//    "Ref_Range_2", "Ref_Range_3", "Ref_Range_7", "Ref_Range_8",
//    "KJ_Range_00", "KJ_Range_10" .. "KJ_Range_100", "DataNEW", "KJ_motor");
//  - columns in the order the program addresses them by position, with
//    declared types that carry the field type: "VARCHAR(n)" (text of at most
//    n characters), "SMALLINT", "INTEGER", "AUTOINC" (integer numbered by the
//    database when left empty; values written explicitly, e.g. by an import,
//    are kept), "DOUBLE";
//  - the hidden rowid is the insertion order, which orders rows of equal
//    index keys (and all rows of a table without index);
//  - the hidden table "cs_autoinc" keeps the last number handed out per
//    autoincrement field, so numbers are never reused after a delete.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QSqlDatabase;

// File name of the database in the program directory.
inline constexpr const char* kTablesFileName = "Tables.sqlite";

enum class FieldType { String, SmallInt, Integer, AutoInc, Float };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Float;
    int size = 0;  // characters, String only
};

struct TableDef {
    QString name;  // SQLite table name, e.g. "Model"
    QList<FieldDef> fields;
    QStringList indexFields;  // fields of the table's index ("" = no index)

    const FieldDef* field(const QString& fieldName) const;  // case-insensitive
};

// Every table of the database, in creation order.
const QList<TableDef>& tableSchema();
// The table of that name; case-insensitive, an extension such as ".DB" or
// ".db" is ignored ("Model.DB" -> "Model"). nullptr when there is none.
const TableDef* findTableDef(const QString& name);

// Declared SQLite type of a field ("VARCHAR(20)", "SMALLINT", ...) and back.
QString sqlTypeOf(const FieldDef& field);
FieldDef fieldDefFromSql(const QString& name, const QString& declaredType);

// Converts a value for a field as the database layer does: a string by the
// field's type (strict: '.' decimal point, the whole text a number; an empty
// text, or for number fields a blank one, is an empty field), a number as it
// is (rounded half to even into an integer field). False, with the reason in
// `error`, when the text does not convert, a text is wider than its field, an
// integer is out of its range or a number is not finite. An empty field
// comes out as a null QVariant, numbers as qlonglong or double.
bool convertFieldValue(const FieldDef& field, const QVariant& in, QVariant* out, QString* error);

// The values a number field can physically hold, where the field has such
// a limit: the rating points' temperatures (deg C), speed (rpm, Hz or
// guide-vane degrees) and capacity and power input (kW, not negative), the
// speed of the stored polynomial sets, and a supply's voltage (V, positive)
// and frequency (Hz, two digits: the supply lists write "380V-3-50Hz" and
// the ratings read the frequency back from the two characters before "Hz").
// Such a field holds a value or is damaged: imports, copies and the
// data-maintenance grids refuse an empty one or one outside the range.
struct FieldRange {
    double low;
    double high;
};
std::optional<FieldRange> physicalFieldRange(const QString& table, const QString& field);
// "'<text>' is outside the accepted range <low> to <high>" when the value
// lies outside the field's range; nothing otherwise (also for an empty
// value, which the caller tells apart).
std::optional<QString> outsidePhysicalRange(const QString& table, const QString& field, const QVariant& value,
                                            const QString& text);
// The same followed by " of field '<field>'".
std::optional<QString> checkPhysicalRange(const QString& table, const QString& field, const QVariant& value,
                                          const QString& text);

// Rows of one table as they come from a source: field names (any subset of
// the table's fields, in any order) and values per row. A value may be a
// string (converted strictly by the field's type: '.' decimal point, the
// whole text a number; an empty or blank text is an empty field) or a number;
// a null QVariant is an empty field.
struct TableRows {
    QString table;
    QStringList fields;
    QList<QVariantList> rows;
};

// Writes a new database file at `path` with every table of the schema (empty
// where `data` has no rows for it) and the given rows, in the given order.
// Refuses (false, `error` says why, nothing left at `path`) an unknown table
// or field, a value that does not convert, a text wider than its field, a
// smallint out of range or a duplicate autoincrement value. The file is
// written beside `path` under a temporary name and renamed over `path` at the
// end, so an existing database is replaced only by a complete one. The same
// input always gives the same file.
bool writeTablesDatabase(const QString& path, const QList<TableRows>& data, QString* error);

// Parses the CSV source of one table (UTF-8 text; RFC 4180: ',' separated,
// '"' quoting with "" for a quote inside quotes, CR LF or LF line ends; first
// line = field names, each further non-empty line one row of texts; a row
// shorter than the header leaves the remaining fields empty). False with a
// reason (naming the line) when a quote is unterminated or a row is wider
// than the header.
bool parseTablesCsv(const QString& text, const QString& table, TableRows* out, QString* error);

// Creates every table (and the autoincrement bookkeeping) on an open, empty
// database. Used by writeTablesDatabase.
bool createSchema(QSqlDatabase& db, QString* error);
