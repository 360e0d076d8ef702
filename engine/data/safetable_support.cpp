#include "engine/data/safetable_support.h"

#include "engine/base/numbers.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// ---------------------------------------------------------------------------
// Helpers

DatabaseError::DatabaseError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

QString QuotedStr(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

namespace safetable_support {

QString quoteId(const QString& id)
{
    QString q = id;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool isNumericType(FieldType t)
{
    return t != FieldType::String;
}

QSqlDatabase openDatabase(const QString& connection)
{
    if (!QSqlDatabase::contains(connection))
        throw DatabaseError(QStringLiteral("No database connection \"%1\"").arg(connection));
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("The database of connection \"%1\" is not open").arg(connection));
    return db;
}

// Normalises a value read from SQLite for a field of type `t`.
QVariant normalise(const QVariant& v, FieldType t)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (t) {
    case FieldType::String: return v.toString();
    case FieldType::Float: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? QVariant(d) : QVariant(v.toString());
    }
    default: {
        const int id = v.metaType().id();
        if (id == QMetaType::Double) {
            // A value beyond the range of integers stays as it is stored;
            // AsInteger refuses it.
            const double d = v.toDouble();
            if (const auto i = RoundChecked(d))
                return QVariant::fromValue<qlonglong>(*i);
            return QVariant(d);
        }
        bool ok = false;
        const qlonglong i = v.toLongLong(&ok);
        return ok ? QVariant::fromValue<qlonglong>(i) : QVariant(v.toString());
    }
    }
}

// Order of values as SQLite sorts them: empty first, then numbers, then
// texts (binary).
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const bool as = a.metaType().id() == QMetaType::QString, bs = b.metaType().id() == QMetaType::QString;
    if (as != bs)
        return as ? 1 : -1;
    if (as)
        return a.toString().compare(b.toString(), Qt::CaseSensitive) < 0   ? -1
               : a.toString().compare(b.toString(), Qt::CaseSensitive) > 0 ? 1
                                                                           : 0;
    const int ai = a.metaType().id(), bi = b.metaType().id();
    if (ai != QMetaType::Double && bi != QMetaType::Double) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// A key value converted to the type of field `f` for comparison; false when
// it cannot match any value of the field.
bool keyForField(const FieldDef& f, const QVariant& key, QVariant* out)
{
    if (!key.isValid() || key.isNull()) {
        *out = QVariant();
        return true;
    }
    if (f.type == FieldType::String) {
        const int id = key.metaType().id();
        if (id == QMetaType::Double || id == QMetaType::Float)
            *out = FloatToStr(key.toDouble());
        else
            *out = key.toString();
        return true;
    }
    double d = 0;
    if (key.metaType().id() == QMetaType::QString) {
        const auto v = StrToFloat(key.toString());
        if (!v)
            return false;
        d = *v;
    } else {
        bool ok = false;
        d = key.toDouble(&ok);
        if (!ok)
            return false;
    }
    // A whole number keys a field of another type than Float as an integer.
    if (f.type != FieldType::Float && d == std::floor(d) && std::fabs(d) < 9e18)
        *out = QVariant::fromValue<qlonglong>(static_cast<qlonglong>(d));
    else
        *out = d;
    return true;
}

bool sameValue(const QVariant& rowValue, const QVariant& key)
{
    const bool rn = !rowValue.isValid() || rowValue.isNull();
    const bool kn = !key.isValid() || key.isNull();
    if (rn || kn)
        return rn && kn;
    // Values of one type compare directly.
    const int id = rowValue.metaType().id();
    if (id == key.metaType().id()) {
        switch (id) {
        case QMetaType::QString:
            return *static_cast<const QString*>(rowValue.constData()) == *static_cast<const QString*>(key.constData());
        case QMetaType::LongLong: return rowValue.toLongLong() == key.toLongLong();
        case QMetaType::Double: {
            // A value equals itself, NaN too (a field read as NaN and not
            // changed is the same field).
            const double x = rowValue.toDouble(), y = key.toDouble();
            return x == y || (std::isnan(x) && std::isnan(y));
        }
        default: break;
        }
    }
    return compareValues(rowValue, key) == 0;
}

bool isSingleFieldName(const QString& fields)
{
    return !fields.isEmpty() && !fields.front().isSpace() && !fields.back().isSpace() &&
           !fields.contains(QLatin1Char(';'));
}

QStringList splitFieldList(const QString& fields)
{
    // One name with nothing to trim is kept as it is (a literal stays one).
    if (isSingleFieldName(fields))
        return QStringList{fields};
    QStringList out;
    for (const QString& f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = f.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool isValueList(const QVariant& v)
{
    const int id = v.typeId();
    return id == QMetaType::QVariantList || id == QMetaType::QStringList;
}

QVariantList asList(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QVariantList)
        return v.toList();
    if (v.metaType().id() == QMetaType::QStringList) {
        QVariantList l;
        for (const QString& s : v.toStringList())
            l << s;
        return l;
    }
    return {v};
}

// Every TSafeTable alive (never destroyed: tables may be destroyed at exit
// after other statics).
QList<TSafeTable*>& allTables()
{
    static auto* list = new QList<TSafeTable*>;
    return *list;
}

// Every TQuery alive (never destroyed, as allTables).
QList<TQuery*>& allQueries()
{
    static auto* list = new QList<TQuery*>;
    return *list;
}

namespace {

quint64 g_tablesGeneration = 1;

}  // namespace

// Exactly the same bound values (type and value).
bool sameBinds(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).metaType() != b.at(i).metaType() || a.at(i) != b.at(i))
            return false;
    return true;
}

// The statement of that text among `kept` (moved to the front), prepared and
// added at the front when missing (the oldest dropped beyond the limit).
QSqlQuery& preparedStatement(std::vector<std::pair<QString, std::unique_ptr<QSqlQuery>>>& kept,
                             const QString& connection, const QString& sql)
{
    const QString key = connection + QLatin1Char('\n') + sql;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].first != key)
            continue;
        if (i != 0)
            std::rotate(kept.begin(), kept.begin() + static_cast<long>(i), kept.begin() + static_cast<long>(i) + 1);
        return *kept.front().second;
    }
    QSqlDatabase db = openDatabase(connection);
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        throw DatabaseError(sql + QStringLiteral(": ") + q->lastError().text());
    if (kept.size() >= kKeptStatements)
        kept.pop_back();
    kept.insert(kept.begin(), {key, std::move(q)});
    return *kept.front().second;
}

std::vector<KeptResult>& keptResults()
{
    static auto* kept = new std::vector<KeptResult>;  // never destroyed, as allTables
    return *kept;
}

// A plain select: its rows depend on the tables and the values only.
bool repeatableSelect(const QString& sql)
{
    static const QRegularExpression selectRe(QStringLiteral("^\\s*select\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression volatileRe(
        QStringLiteral("\\b(random|randomblob|changes|total_changes|last_insert_rowid|date|time|datetime|julianday|"
                       "unixepoch|strftime|current_date|current_time|current_timestamp)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return selectRe.match(sql).hasMatch() && !volatileRe.match(sql).hasMatch();
}

// The same rows read once: the same rowids, each with the very same values
// (shared, not copies).
bool sameRows(const std::vector<TDataSet::Row>& a, const std::vector<TDataSet::Row>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].rowid != b[i].rowid || a[i].values.size() != b[i].values.size() ||
            a[i].values.constData() != b[i].values.constData())
            return false;
    return true;
}

// Forgets the statement of that text (after it failed).
void dropStatement(std::vector<std::pair<QString, std::unique_ptr<QSqlQuery>>>& kept, const QString& connection,
                   const QString& sql)
{
    const QString key = connection + QLatin1Char('\n') + sql;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const auto& k) { return k.first == key; }), kept.end());
}

}  // namespace safetable_support

using namespace safetable_support;

quint64 TablesGeneration()
{
    return g_tablesGeneration;
}

void AdvanceTablesGeneration()
{
    ++g_tablesGeneration;
}

void ReleaseDataSetStatements(const QString& connectionName)
{
    AdvanceTablesGeneration();
    keptResults().clear();
    for (TSafeTable* t : allTables())
        if (t->m_connection == connectionName) {
            t->m_selects.clear();
            t->m_kept.clear();
        }
    for (TQuery* q : allQueries())
        if (q->m_connection == connectionName)
            q->m_prepared.clear();
}
