#pragma once
// What the data-set units share (safetable.cpp, safetable_dataset.cpp,
// safetable_query.cpp, safetable_filter.cpp): value conversions, the
// registries of live data sets and the kept statements and results. Not for
// callers outside engine/data: they include safetable.h.

#include "engine/data/safetable.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>
#include <utility>
#include <vector>

namespace safetable_support {

QString quoteId(const QString& id);
bool isNumericType(FieldType t);
QSqlDatabase openDatabase(const QString& connection);
QVariant normalise(const QVariant& v, FieldType t);
int compareValues(const QVariant& a, const QVariant& b);
bool keyForField(const FieldDef& f, const QVariant& key, QVariant* out);
// Whether two values read alike (normalise, keyForField) are equal: empty
// equals only empty, texts compare exactly, numbers by value, and a number
// equals itself, NaN included.
bool sameValue(const QVariant& rowValue, const QVariant& key);
QStringList splitFieldList(const QString& fields);
// A list of one name with nothing to trim (splitFieldList gives it as it is).
bool isSingleFieldName(const QString& fields);
QVariantList asList(const QVariant& v);
// A value that asList takes apart (a list of values).
bool isValueList(const QVariant& v);

// The SQL condition of a filter expression over `fields`, its values
// appended to `binds`; throws DatabaseError when it does not parse.
QString parseFilter(const QString& text, const QList<FieldDef>& fields, QVariantList& binds);

QList<TSafeTable*>& allTables();
QList<TQuery*>& allQueries();

// Statements and scopes a data set keeps.
constexpr size_t kKeptStatements = 8;
constexpr size_t kKeptScopes = 8;

bool sameBinds(const QVariantList& a, const QVariantList& b);
QSqlQuery& preparedStatement(std::vector<std::pair<QString, std::unique_ptr<QSqlQuery>>>& kept,
                             const QString& connection, const QString& sql);

// Results of recent read-only statements (TQuery), most recent first: a
// select run again with the same values while the tables are unchanged
// (TablesGeneration) gives the rows it gave.
struct KeptResult {
    QString connection;
    QString sql;
    QVariantList params;
    quint64 generation = 0;
    QList<FieldDef> fields;
    std::vector<TDataSet::Row> rows;
};
constexpr size_t kKeptResults = 32;

std::vector<KeptResult>& keptResults();
bool repeatableSelect(const QString& sql);
bool sameRows(const std::vector<TDataSet::Row>& a, const std::vector<TDataSet::Row>& b);
void dropStatement(std::vector<std::pair<QString, std::unique_ptr<QSqlQuery>>>& kept, const QString& connection,
                   const QString& sql);

}  // namespace safetable_support
