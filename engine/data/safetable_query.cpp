/*
 * TQuery runs one SQL statement on a named connection and holds its result rows, which cannot be
 * edited. Open and ExecSQL both go through run. A plain select that matches a result kept for the
 * current tables generation is served from keptResults without touching the database. Otherwise
 * the statement comes from the query's own cache of prepared statements, is bound by position and
 * is executed. Row values are normalised to integer, double or text, and each column's type is
 * inferred from its first non-empty value. Any statement that returns no rows advances the tables
 * generation and notifies the active tables on the same connection.
 */
#include "engine/data/safetable.h"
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

using namespace safetable_support;

// ---------------------------------------------------------------------------
// TQuery

TQuery::TQuery(QObject* parent) : TDataSet(parent)
{
    // Registered so that ReleaseDataSetStatements can clear this query's prepared statements when
    // its connection is released.
    allQueries().append(this);
}

TQuery::~TQuery()
{
    m_prepared.clear();
    // Unregistered on destruction, so the registry never holds a pointer to a destroyed query.
    allQueries().removeAll(this);
}

void TQuery::Open()
{
    // An active query is not run again. The overloads that take SQL call Close first, so that new
    // text and values take effect.
    if (Active())
        return;
    run(true, nullptr);
}

void TQuery::Open(const QString& sql, const QVariantList& params)
{
    Close();
    m_sql = QStringList{sql};
    m_params = params;
    Open();
}

int TQuery::ExecSQL()
{
    int affected = 0;
    run(false, &affected);
    return affected;
}

int TQuery::ExecSQL(const QString& sql, const QVariantList& params)
{
    Close();
    m_sql = QStringList{sql};
    m_params = params;
    return ExecSQL();
}

void TQuery::setFieldValue(int, const QVariant&)
{
    // Query results are read-only, so every attempt to write a field throws.
    throw DatabaseError(QStringLiteral("The fields of a query cannot be modified (%1)").arg(objectName()));
}

QString TQuery::rowsTable() const
{
    // One table named after "from" (quoted or not) and nothing but the
    // clauses of one table after it: no join, no second table, no
    // sub-select.
    static const QRegularExpression oneTable(
        QStringLiteral(
            "^\\s*select\\b.*?\\bfrom\\s+(\"?)([A-Za-z_][A-Za-z0-9_]*)\\1\\s*(?:$|;|where\\b|order\\b|group\\b|"
            "limit\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = oneTable.match(SQLText());
    // captured(0) runs from the start of the text up to the first clause keyword, so any bracket
    // in it rejects the match. For example, select count(*) from Model gives an empty name, while
    // select * from "Model" where RefNo = 1 gives Model.
    if (!m.hasMatch() || m.captured(0).contains(QLatin1Char('(')))
        return QString();
    return m.captured(2);
}

void TQuery::run(bool select, int* affected)
{
    const QString sql = SQLText().trimmed();
    if (sql.isEmpty())
        throw DatabaseError(QStringLiteral("No SQL statement (%1)").arg(objectName()));
    // A select run before with the same values on unchanged tables.
    const bool repeatable = select && repeatableSelect(sql);
    if (repeatable) {
        std::vector<KeptResult>& kept = keptResults();
        const quint64 generation = TablesGeneration();
        for (size_t i = 0; i < kept.size(); ++i) {
            const KeptResult& k = kept[i];
            // A hit needs the same generation, connection and exact text, and binds that are equal
            // in type as well as value. Binding 1 as int and binding it as qlonglong therefore
            // make two different entries.
            if (k.generation != generation || k.connection != m_connection || k.sql != sql ||
                !sameBinds(k.params, m_params))
                continue;
            setFields(k.fields);
            m_rows = k.rows;
            m_state = DataSetState::Browse;
            m_cur = m_rows.empty() ? -1 : 0;
            m_bof = true;
            m_eof = m_rows.empty();
            touched();
            // The hit moves to the front, which keeps keptResults in most-recent-first order, so
            // the pop_back on insertion drops the least recently used entry.
            if (i != 0)
                std::rotate(kept.begin(), kept.begin() + static_cast<long>(i), kept.begin() + static_cast<long>(i) + 1);
            emit afterOpen();
            changed();
            scrolled();
            return;
        }
    }
    // A statement run before is not prepared again; one that was run with
    // more values than given now is (no value of the earlier run may stand
    // in for a missing one).
    QSqlQuery* kept = &preparedStatement(m_prepared, m_connection, sql);
    if (kept->boundValues().size() > m_params.size()) {
        dropStatement(m_prepared, m_connection, sql);
        kept = &preparedStatement(m_prepared, m_connection, sql);
    }
    QSqlQuery& q = *kept;
    // Values are bound by position from 0 to n-1, replacing whatever the statement held at those
    // positions from the earlier run.
    for (int i = 0; i < m_params.size(); ++i)
        q.bindValue(i, m_params.at(i));
    if (!q.exec()) {
        const QString why = SqlErrorText(q.lastError());
        // A failed statement is dropped from the cache, so the next run prepares it afresh.
        dropStatement(m_prepared, m_connection, sql);
        throw DatabaseError(sql + QStringLiteral(": ") + why);
    }
    // Reached by ExecSQL and by an Open whose statement returns no rows. In the second case the
    // statement has already run and the generation has advanced before the error is thrown.
    if (!select || !q.isSelect()) {
        if (affected)
            *affected = q.numRowsAffected();
        q.finish();
        // Raising the generation makes every kept result stale, because each one is matched
        // against TablesGeneration.
        AdvanceTablesGeneration();
        // Tables of this connection re-read what the statement changed.
        for (TSafeTable* t : allTables())
            if (t->ConnectionName() == m_connection && t->Active())
                TSafeTable::NotifyTableChanged(m_connection, t->TableName());
        if (select)
            throw DatabaseError(QStringLiteral("The statement returns no rows: %1").arg(sql));
        return;
    }
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    std::vector<Row> rows;
    while (q.next()) {
        Row r;
        r.values.reserve(n);
        for (int i = 0; i < n; ++i) {
            QVariant v = q.value(i);
            // NULL and invalid values become an empty QVariant. Integers of any width become
            // qlonglong, Float and Double become double, and every other type becomes its string
            // form; these are the kinds that compareValues and the field typing below expect.
            if (!v.isValid() || v.isNull()) {
                v = QVariant();
            } else {
                switch (v.metaType().id()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong: v = QVariant::fromValue<qlonglong>(v.toLongLong()); break;
                case QMetaType::Double:
                case QMetaType::Float: v = QVariant(v.toDouble()); break;
                default: v = QVariant(v.toString()); break;
                }
            }
            r.values << v;
        }
        rows.push_back(std::move(r));
    }
    q.finish();
    // Field types from the values (SQLite types values, not columns).
    QList<FieldDef> fields;
    for (int i = 0; i < n; ++i) {
        // Each column starts as Float and takes the type of its first non-empty value. Text makes
        // it String and a qlonglong makes it Integer; a double, or a column that is empty in every
        // row, leaves it Float.
        FieldDef f{rec.fieldName(i), FieldType::Float, 0};
        for (const Row& r : rows) {
            const QVariant& v = r.values.at(i);
            if (v.isNull())
                continue;
            if (v.metaType().id() == QMetaType::QString)
                f.type = FieldType::String;
            else if (v.metaType().id() == QMetaType::LongLong)
                f.type = FieldType::Integer;
            break;
        }
        fields << f;
    }
    // A "select distinct" without an order comes back in ascending order.
    static const QRegularExpression distinctRe(QStringLiteral("^\\s*select\\s+distinct\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression orderRe(QStringLiteral("\\border\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Applies only when the text begins with select distinct and contains no order by anywhere.
    // Rows are then compared column by column with compareValues, putting empty before numbers
    // before texts, and stable_sort keeps equal rows in read order.
    if (distinctRe.match(sql).hasMatch() && !orderRe.match(sql).hasMatch())
        std::stable_sort(rows.begin(), rows.end(), [n](const Row& a, const Row& b) {
            for (int i = 0; i < n; ++i) {
                const int c = compareValues(a.values.at(i), b.values.at(i));
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    if (repeatable) {
        std::vector<KeptResult>& results = keptResults();
        const quint64 generation = TablesGeneration();
        // Entries of older generations are purged first. If kKeptResults (32) entries still
        // remain, the last one, the least recently used, is dropped before the new result goes in
        // front.
        results.erase(std::remove_if(results.begin(), results.end(),
                                     [&](const KeptResult& k) { return k.generation != generation; }),
                      results.end());
        if (results.size() >= kKeptResults)
            results.pop_back();
        results.insert(results.begin(), KeptResult{m_connection, sql, m_params, generation, fields, rows});
    }
    // Leaves the same state as a cached hit: the cursor is on the first row, or -1 when there are
    // no rows, bof is set, and eof is set only when there are no rows.
    setFields(fields);
    m_rows = std::move(rows);
    m_state = DataSetState::Browse;
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    touched();
    emit afterOpen();
    changed();
    scrolled();
}
