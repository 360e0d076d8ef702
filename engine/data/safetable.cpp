#include "engine/data/safetable.h"
#include "engine/data/safetable_support.h"
#include "engine/data/savepoint.h"

#include "engine/base/messages.h"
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

QString SqlErrorText(const QSqlError& error)
{
    // The database's words may quote the file (a name of its damaged
    // schema): quoted short.
    QString text = quotedDetail(error.text());
    // SQLITE_BUSY and SQLITE_LOCKED: another connection kept the tables
    // past the wait.
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("5") || code == QLatin1String("6") ||
        text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive))
        text += QStringLiteral(" (another copy of the program may be using the tables)");
    return text;
}

QString RowChangedElsewhereText(const QString& table, bool removed, RowWrite write)
{
    const QString what =
        (removed ? QStringLiteral("Another copy of the program removed this row of the table %1 after it was read here")
                 : QStringLiteral("Another copy of the program changed this row of the table %1 after it was read "
                                  "here"))
            .arg(table);
    if (write == RowWrite::Delete)
        return what + (removed ? QStringLiteral("; nothing was deleted here. The table was read again.")
                               : QStringLiteral("; the row was not deleted. The table was read again: delete the row "
                                                "again if it is still wanted."));
    return what + QStringLiteral(
                      "; the change made here was not stored. The table was read again: make the change again if "
                      "it is still wanted.");
}

namespace {

// The savepoint around the check of a row and the write that depends on
// it; a savepoint that cannot be opened or released is a DatabaseError.
class RowSavepoint : public SqlSavepoint {
public:
    RowSavepoint(const QSqlDatabase& db, const QString& table)
        : SqlSavepoint(db, QStringLiteral("tsafetable_write")), m_table(table)
    {
        if (!isOpen())
            throw DatabaseError(QStringLiteral("Table %1: %2").arg(m_table, SqlErrorText(error())));
    }
    void release()
    {
        if (!SqlSavepoint::release())
            throw DatabaseError(QStringLiteral("Table %1: %2").arg(m_table, SqlErrorText(error())));
    }

private:
    QString m_table;
};

}  // namespace

// ---------------------------------------------------------------------------
// TSafeTable

TSafeTable::TSafeTable(QObject* parent) : TDataSet(parent)
{
    allTables().append(this);
}

TSafeTable::~TSafeTable()
{
    m_selects.clear();
    allTables().removeAll(this);
    if (m_master)
        m_master->m_details.removeAll(this);
    for (TSafeTable* d : std::as_const(m_details))
        d->m_master = nullptr;
}

void TSafeTable::SetTableName(const QString& name)
{
    if (Active())
        throw DatabaseError(QStringLiteral("Cannot change the table name of an open table (%1)").arg(objectName()));
    QString n = name.trimmed();
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        n = n.left(dot);
    if (const TableDef* def = findTableDef(n))
        n = def->name;
    m_tableName = n;
}

void TSafeTable::SetIndexFieldNames(const QString& fields)
{
    m_indexFieldNames = fields;
    m_selectHead.clear();
    m_quotedFields.clear();
    m_kept.clear();
    if (Active()) {
        resolveIndex();
        markStale();
        m_toFirst = false;
        changed();
    }
}

void TSafeTable::resolveIndex()
{
    m_indexCols.clear();
    for (const QString& f : splitFieldList(m_indexFieldNames)) {
        const int c = FieldIndex(f);
        if (c < 0)
            throw DatabaseError(QStringLiteral("Index field '%1' not found in table %2").arg(f, m_tableName));
        m_indexCols << c;
    }
}

void TSafeTable::SetMaster(TSafeTable* master, const QString& masterFields)
{
    if (m_master)
        m_master->m_details.removeAll(this);
    m_master = master;
    m_masterFieldNames = masterFields;
    m_masterCols.clear();
    if (m_master)
        m_master->m_details.append(this);
    // Scopes read before were those of the earlier link.
    m_kept.clear();
    m_masterVersionSeen = 0;
    markStale();
    m_toFirst = true;
}

void TSafeTable::SetFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (m_filtered)
        applyScopeChange();
}

void TSafeTable::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    applyScopeChange();
}

void TSafeTable::FilterTo(const QString& filter)
{
    if (m_filtered && Active() && filter == m_filter)
        return;
    // The scope changes once, straight to the rows of the new filter.
    m_filter = filter;
    m_filtered = true;
    applyScopeChange();
}

// The filter or its switch changed: parse it (when open) and re-scope.
void TSafeTable::applyScopeChange()
{
    if (!Active())
        return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        Post();
    m_activeFilterSql.clear();
    m_activeFilterBinds.clear();
    m_activeFilterId = 0;
    if (m_filtered) {
        // A filter parsed before is not parsed again.
        auto parsed = std::find_if(m_parsedFilters.begin(), m_parsedFilters.end(),
                                   [&](const ParsedFilter& p) { return p.filter == m_filter; });
        if (parsed == m_parsedFilters.end()) {
            QVariantList binds;
            QString sql;
            try {
                sql = parseFilter(m_filter, m_fields, binds);
            } catch (const DatabaseError&) {
                m_filtered = false;
                markStale();
                m_toFirst = true;
                changed();
                throw;
            }
            if (m_parsedFilters.size() >= kKeptScopes * 2)
                m_parsedFilters.pop_back();
            parsed = m_parsedFilters.insert(m_parsedFilters.begin(), parsedFilter(m_filter, sql, binds));
        }
        m_activeFilterSql = parsed->sql;
        m_activeFilterBinds = parsed->binds;
        m_activeFilterId = parsed->id;
    }
    // The rows are read when next used (switching a filter off and on again
    // reads the table once).
    markStale();
    m_toFirst = true;
    m_cur = 0;
    currentRowChanged();
    changed();
    scrolled();
}

TSafeTable::ParsedFilter TSafeTable::parsedFilter(const QString& filter, QString sql, QVariantList binds)
{
    const quint64 id = sql.isEmpty() ? 0 : ++m_lastFilterId;
    return ParsedFilter{filter, std::move(sql), std::move(binds), id};
}

void TSafeTable::Open()
{
    open(true);
}

void TSafeTable::OpenRowsWhenUsed()
{
    open(false);
}

namespace {

// The name as SQLite matches names: ASCII letters in lower case, every
// other character as it is.
QString asciiFolded(const QString& name)
{
    QString key = name;
    for (QChar& c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

// The fields of one table and the database's spelling of its name, read by
// themselves; throws DatabaseError when the table does not exist.
TSchemaBatch::Table readTableSchema(const QSqlDatabase& db, const QString& tableName)
{
    TSchemaBatch::Table table{tableName, {}};
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteId(tableName))))
        throw DatabaseError(q.lastError().text());
    while (q.next())
        table.fields << fieldDefFromSql(q.value(1).toString(), q.value(2).toString());
    if (table.fields.isEmpty())
        throw DatabaseError(QStringLiteral("Table \"%1\" does not exist").arg(tableName));
    QSqlQuery nq(db);
    nq.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE"));
    nq.addBindValue(tableName);
    if (nq.exec() && nq.next())
        table.name = nq.value(0).toString();
    return table;
}

// The innermost batch alive on this thread (each thread has its own
// connections).
thread_local TSchemaBatch* g_schemaBatch = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// TSchemaBatch

TSchemaBatch::TSchemaBatch(const QString& connectionName) : m_connection(connectionName), m_outer(g_schemaBatch)
{
    g_schemaBatch = this;
}

TSchemaBatch::~TSchemaBatch()
{
    g_schemaBatch = m_outer;
}

const TSchemaBatch::Table* TSchemaBatch::find(const QString& connectionName, const QString& tableName)
{
    for (TSchemaBatch* b = g_schemaBatch; b; b = b->m_outer)
        if (b->m_connection == connectionName)
            return b->lookUp(tableName);
    return nullptr;
}

const TSchemaBatch::Table* TSchemaBatch::lookUp(const QString& tableName)
{
    if (m_state == State::Read && m_generation != TablesGeneration())
        m_state = State::Unread;  // written since: read again
    if (m_state == State::Unread)
        m_state = read() ? State::Read : State::Failed;
    if (m_state != State::Read)
        return nullptr;
    const auto it = m_tables.constFind(asciiFolded(tableName));
    return it == m_tables.cend() ? nullptr : &*it;
}

bool TSchemaBatch::read()
{
    m_tables.clear();
    m_generation = TablesGeneration();
    if (!QSqlDatabase::contains(m_connection))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return false;
    // pragma_table_info resolves each name as PRAGMA table_info does. It
    // takes its argument from the table name, so each table's fields come
    // together, in their order; no sort is needed.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT m.name, p.name, p.type FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                               "WHERE m.type IN ('table','view')"))) {
        return false;
    }
    Table* table = nullptr;
    QString key;
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (!table || name != table->name) {
            key = asciiFolded(name);
            table = &m_tables[key];
            table->name = name;
        }
        table->fields << fieldDefFromSql(q.value(1).toString(), q.value(2).toString());
    }
    // A step that failed part way (a view that no longer resolves, damage)
    // leaves nothing half read.
    if (q.lastError().isValid()) {
        m_tables.clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// TSafeTable (open)

void TSafeTable::open(bool readRows)
{
    if (Active())
        return;
    if (m_tableName.isEmpty())
        throw DatabaseError(QStringLiteral("No table name (%1)").arg(objectName()));
    const QSqlDatabase db = openDatabase(m_connection);
    TSchemaBatch::Table schema;
    if (const TSchemaBatch::Table* known = TSchemaBatch::find(m_connection, m_tableName))
        schema = *known;
    else
        schema = readTableSchema(db, m_tableName);
    m_tableName = schema.name;
    const QList<FieldDef>& fields = schema.fields;
    setFields(fields);
    m_selectHead.clear();
    m_quotedFields.clear();
    m_parsedFilters.clear();
    m_kept.clear();
    resolveIndex();
    for (TSafeTable* d : std::as_const(m_details))
        d->m_masterCols.clear();
    QString sql;
    QVariantList binds;
    if (m_filtered) {
        try {
            sql = parseFilter(m_filter, m_fields, binds);
        } catch (const DatabaseError&) {
            m_filtered = false;
            throw;
        }
    }
    m_activeFilterSql = sql;
    m_activeFilterBinds = binds;
    m_activeFilterId = m_filtered ? parsedFilter(m_filter, sql, binds).id : 0;
    m_state = DataSetState::Browse;
    m_rows.clear();
    m_cur = -1;
    markStale();
    m_toFirst = true;
    m_loadedMasterKey.clear();
    m_loadedWithMaster = false;
    try {
        if (readRows)
            ensureLoaded();
    } catch (const DatabaseError&) {
        m_state = DataSetState::Inactive;
        m_rows.clear();
        touched();
        throw;
    }
    emit afterOpen();
    currentRowChanged();
    changed();
    scrolled();
}

void TSafeTable::Close()
{
    if (!Active())
        return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        try {
            Post();
        } catch (const DatabaseError&) {
            Cancel();
            TDataSet::Close();
            m_selects.clear();
            m_kept.clear();
            currentRowChanged();
            throw;
        }
    }
    TDataSet::Close();
    m_selects.clear();
    m_kept.clear();
    currentRowChanged();
}

void TSafeTable::Refresh()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        Post();
    m_kept.clear();
    markStale();
    m_toFirst = false;
    ensureLoaded();
    currentRowChanged();
    changed();
}

QVariantList TSafeTable::masterKey() const
{
    QVariantList key;
    if (!m_master)
        return key;
    if (!m_master->Active())
        return key;
    const QVariantList* row = m_master->currentValues();
    if (!row)
        return key;
    resolveMasterCols();
    for (int c : m_masterCols)
        key << row->at(c);
    return key;
}

void TSafeTable::resolveMasterCols() const
{
    if (!m_masterCols.isEmpty())
        return;
    for (const QString& f : splitFieldList(m_masterFieldNames)) {
        const int c = m_master->FieldIndex(f);
        if (c < 0)
            throw DatabaseError(
                QStringLiteral("Master field '%1' not found in table %2").arg(f, m_master->m_tableName));
        m_masterCols << c;
    }
}

bool TSafeTable::masterMoved() const
{
    if (!m_master)
        return false;
    const QVariantList* row = m_master->Active() ? m_master->currentValues() : nullptr;
    // Every field read asks this. The master's row and the loaded key are
    // kept (shared) from the last time they were found to match: a list
    // that is shared is copied before it is changed and cannot be freed, so
    // the very same two lists again hold the very same values.
    if (row && !m_unmovedMasterRow.isEmpty() && row->constData() == m_unmovedMasterRow.constData() &&
        m_loadedMasterKey.constData() == m_unmovedLoadedKey.constData())
        return false;
    if (row)
        resolveMasterCols();
    if (!row || m_masterCols.isEmpty())
        return m_loadedWithMaster || !m_loadedMasterKey.isEmpty();
    if (!m_loadedWithMaster || m_masterCols.size() != m_loadedMasterKey.size())
        return true;
    for (int i = 0; i < m_masterCols.size(); ++i)
        if (!sameValue(row->at(m_masterCols.at(i)), m_loadedMasterKey.at(i)))
            return true;
    m_unmovedMasterRow = *row;
    m_unmovedLoadedKey = m_loadedMasterKey;
    return false;
}

QString TSafeTable::buildWhere(QVariantList& binds, bool* empty) const
{
    QStringList conds;
    *empty = false;
    if (m_master) {
        const QVariantList key = masterKey();
        if (key.isEmpty()) {
            *empty = true;
            return QStringLiteral("0");
        }
        if (key.size() > m_indexCols.size())
            throw DatabaseError(QStringLiteral("Table %1: more master fields than index fields").arg(m_tableName));
        if (m_quotedFields.isEmpty())
            for (const FieldDef& f : m_fields)
                m_quotedFields << quoteId(f.name);
        for (int i = 0; i < key.size(); ++i) {
            const QString& col = m_quotedFields.at(m_indexCols.at(i));
            const QVariant& v = key.at(i);
            if (!v.isValid() || v.isNull()) {
                conds << col + QStringLiteral(" IS NULL");
            } else {
                conds << col + QStringLiteral(" = ?");
                binds << v;
            }
        }
    }
    if (!m_activeFilterSql.isEmpty()) {
        conds << QLatin1Char('(') + m_activeFilterSql + QLatin1Char(')');
        binds << m_activeFilterBinds;
    }
    return conds.isEmpty() ? QStringLiteral("1") : conds.join(QStringLiteral(" AND "));
}

bool TSafeTable::masterKeyChanged(const QVariantList& key) const
{
    if (!m_master)
        return false;
    const bool withMaster = !key.isEmpty();
    if (withMaster != m_loadedWithMaster || key.size() != m_loadedMasterKey.size())
        return true;
    for (int i = 0; i < key.size(); ++i)
        if (!sameValue(key.at(i), m_loadedMasterKey.at(i)))
            return true;
    return false;
}

void TSafeTable::markStale() const
{
    m_stale = true;
    touched();
    m_upToDateAt = 0;
}

void TSafeTable::ensureLoaded() const
{
    // Every field read asks this. While no data set has changed what it
    // shows since the rows were last found to be those of the scope, they
    // still are.
    if (!m_stale && m_upToDateAt == touchesSoFar())
        return;
    if (!Active())
        return;
    // Follow the master: re-scope when its key moved. While the master (up
    // to date itself first) shows what it showed at the last check, its key
    // has not moved.
    if (!m_stale && m_master) {
        m_master->ensureLoaded();
        if (m_master->shownVersion() != m_masterVersionSeen) {
            if (masterMoved()) {
                m_stale = true;
                m_toFirst = true;
            } else {
                m_masterVersionSeen = m_master->shownVersion();
            }
        }
    }
    if (m_stale) {
        const bool have = m_cur >= 0 && m_cur < static_cast<int>(m_rows.size());
        reload(have ? m_rows[m_cur].rowid : -1, m_cur);
    }
    m_upToDateAt = touchesSoFar();
}

// Reads the rows of the scope. Unless the scope moved to another master key
// (or m_toFirst asks for it), the cursor stays on the row `keepRowid`, or at
// position `keepIndex` when that row is gone.
void TSafeTable::reload(qint64 keepRowid, int keepIndex) const
{
    bool toFirst = m_toFirst;
    m_stale = false;
    m_toFirst = false;
    touched();

    const QVariantList key = masterKey();
    if (masterKeyChanged(key))
        toFirst = true;
    m_loadedMasterKey = key;
    m_loadedWithMaster = !key.isEmpty();
    // (masterKey brought the master up to date: the key is that of what it
    // shows now.)
    m_masterVersionSeen = m_master ? m_master->shownVersion() : 0;

    std::vector<Row> rows;
    bool reuse = false;
    // A detail of a closed or empty master shows no rows.
    if (!m_master || !key.isEmpty()) {
        if (const std::vector<Row>* kept = keptScope(key)) {
            // The rows shown may be those very rows (a filter switched off
            // and on again): then nothing is copied.
            if (sameRows(m_rows, *kept))
                reuse = true;
            else
                rows = *kept;
        } else {
            if (m_selectHead.isEmpty()) {
                QStringList cols{QStringLiteral("rowid")};
                for (const FieldDef& f : m_fields)
                    cols << quoteId(f.name);
                QStringList order;
                for (int c : m_indexCols)
                    order << quoteId(m_fields.at(c).name);
                order << QStringLiteral("rowid");
                m_selectHead =
                    QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(cols.join(QLatin1Char(',')), quoteId(m_tableName));
                m_selectTail = QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
            }
            // The rest of the select is the same for every scope of the open
            // table: only the condition and its values differ.
            QVariantList binds;
            bool empty = false;
            const QString where = buildWhere(binds, &empty);
            const QString sql = m_selectHead + where + m_selectTail;
            // One prepared statement per shape (the values change, the
            // text does not).
            QSqlQuery& q = preparedStatement(m_selects, m_connection, sql);
            for (int i = 0; i < binds.size(); ++i)
                q.bindValue(i, binds.at(i));
            if (!q.exec()) {
                const QString why = SqlErrorText(q.lastError());
                dropStatement(m_selects, m_connection, sql);
                throw DatabaseError(sql + QStringLiteral(": ") + why);
            }
            const int n = m_fields.size();
            while (q.next()) {
                Row r;
                r.rowid = q.value(0).toLongLong();
                r.values.reserve(n);
                for (int i = 0; i < n; ++i)
                    r.values << normalise(q.value(i + 1), m_fields.at(i).type);
                rows.push_back(std::move(r));
            }
            // A step that failed part way (a damaged page) ends the rows
            // too: it is an error, not the end of the table.
            if (q.lastError().isValid()) {
                const QString why = SqlErrorText(q.lastError());
                dropStatement(m_selects, m_connection, sql);
                throw DatabaseError(sql + QStringLiteral(": ") + why);
            }
            q.finish();
            keepScope(key, rows);
        }
    }
    if (!reuse)
        m_rows = std::move(rows);
    const int count = static_cast<int>(m_rows.size());
    if (count == 0) {
        m_cur = -1;
        m_eof = m_bof = true;
        return;
    }
    if (toFirst || keepIndex < 0) {
        m_cur = 0;
        m_bof = true;
        m_eof = false;
        return;
    }
    int found = -1;
    for (int i = 0; i < count && keepRowid >= 0; ++i)
        if (m_rows[i].rowid == keepRowid) {
            found = i;
            break;
        }
    m_cur = found >= 0 ? found : std::min(keepIndex, count - 1);
    m_eof = m_bof = false;
}

const std::vector<TDataSet::Row>* TSafeTable::keptScope(const QVariantList& masterKey) const
{
    const quint64 generation = TablesGeneration();
    for (size_t i = 0; i < m_kept.size(); ++i) {
        const KeptScope& k = m_kept[i];
        if (k.generation != generation || k.filterId != m_activeFilterId || !sameBinds(k.masterKey, masterKey))
            continue;
        if (i != 0)
            std::rotate(m_kept.begin(), m_kept.begin() + static_cast<long>(i),
                        m_kept.begin() + static_cast<long>(i) + 1);
        return &m_kept.front().rows;
    }
    return nullptr;
}

void TSafeTable::keepScope(const QVariantList& masterKey, const std::vector<Row>& rows) const
{
    const quint64 generation = TablesGeneration();
    // Scopes read before the last write are of no further use.
    m_kept.erase(
        std::remove_if(m_kept.begin(), m_kept.end(), [&](const KeptScope& k) { return k.generation != generation; }),
        m_kept.end());
    if (m_kept.size() >= kKeptScopes)
        m_kept.pop_back();
    m_kept.insert(m_kept.begin(), KeptScope{m_activeFilterId, masterKey, generation, rows});
}

void TSafeTable::beforeMove()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        Post();
}

void TSafeTable::currentRowChanged()
{
    // Details re-scope lazily (on their next use); tell their views now.
    for (TSafeTable* d : std::as_const(m_details)) {
        if (!d->Active())
            continue;
        d->changed();
        d->currentRowChanged();
    }
}

std::optional<QVariantList> TSafeTable::indexKeys(const char* op, const QVariantList& values,
                                                  bool textWhenNotNumber) const
{
    checkActive();
    if (m_indexCols.isEmpty())
        throw DatabaseError(QStringLiteral("Table %1 has no active index").arg(m_tableName));
    if (values.isEmpty() || values.size() > m_indexCols.size())
        throw DatabaseError(QStringLiteral("%1 on %2: %3 values for %4 index fields")
                                .arg(QLatin1String(op))
                                .arg(m_tableName)
                                .arg(values.size())
                                .arg(m_indexCols.size()));
    QVariantList keys;
    for (int i = 0; i < values.size(); ++i) {
        QVariant k;
        if (!keyForField(m_fields.at(m_indexCols.at(i)), values.at(i), &k)) {
            if (!textWhenNotNumber)
                return std::nullopt;
            k = values.at(i).toString();  // a text that is no number sorts after every number
        }
        keys << k;
    }
    return keys;
}

bool TSafeTable::FindKey(const QVariantList& values)
{
    const auto keys = indexKeys("FindKey", values, false);
    if (!keys)
        return false;
    beforeMove();
    ensureLoaded();
    const int r = findRow(m_indexCols.constData(), keys->constData(), keys->size());
    if (r < 0)
        return false;
    moveToRow(r);
    return true;
}

void TSafeTable::FindNearest(const QVariantList& values)
{
    const auto found = indexKeys("FindNearest", values, true);
    const QVariantList& keys = *found;
    beforeMove();
    ensureLoaded();
    const int n = static_cast<int>(m_rows.size());
    if (n == 0)
        return;
    int target = n - 1;
    for (int r = 0; r < n; ++r) {
        int cmp = 0;
        for (int i = 0; i < keys.size() && cmp == 0; ++i)
            cmp = compareValues(m_rows[r].values.at(m_indexCols.at(i)), keys.at(i));
        if (cmp >= 0) {
            target = r;
            break;
        }
    }
    moveToRow(target);
}

void TSafeTable::Edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    ensureLoaded();
    if (m_cur < 0) {
        // Editing an empty table starts a new row.
        Append();
        return;
    }
    m_buffer = m_rows[m_cur].values;
    m_state = DataSetState::Edit;
    touched();
}

void TSafeTable::Append()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        Post();
    ensureLoaded();
    m_buffer = QVariantList();
    for (int i = 0; i < m_fields.size(); ++i)
        m_buffer << QVariant();
    if (m_master) {
        const QVariantList key = masterKey();
        for (int i = 0; i < key.size() && i < m_indexCols.size(); ++i) {
            QVariant v;
            QString err;
            if (convertFieldValue(m_fields.at(m_indexCols.at(i)), key.at(i), &v, &err))
                m_buffer[m_indexCols.at(i)] = v;
        }
    }
    m_state = DataSetState::Insert;
    touched();
}

void TSafeTable::Cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    m_buffer.clear();
    m_state = DataSetState::Browse;
    touched();
}

// The row being edited as it stands in the database now: nothing when it is
// gone. Values are read as the scope reads them, so that they compare with
// the values read when editing began.
std::optional<QVariantList> TSafeTable::storedRow(qint64 rowid) const
{
    QStringList cols;
    for (const FieldDef& f : m_fields)
        cols << quoteId(f.name);
    QSqlQuery q(openDatabase(m_connection));
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(cols.join(QLatin1Char(',')), quoteId(m_tableName));
    if (!q.prepare(sql))
        throw DatabaseError(sql + QStringLiteral(": ") + SqlErrorText(q.lastError()));
    q.addBindValue(rowid);
    if (!q.exec())
        throw DatabaseError(QStringLiteral("Table %1: %2").arg(m_tableName, SqlErrorText(q.lastError())));
    if (!q.next())
        return std::nullopt;
    QVariantList values;
    for (int i = 0; i < m_fields.size(); ++i)
        values << normalise(q.value(i), m_fields.at(i).type);
    return values;
}

bool TSafeTable::storedAsRead(qint64 rowid, const QVariantList& read, bool* removed) const
{
    const std::optional<QVariantList> stored = storedRow(rowid);
    *removed = !stored;
    if (!stored)
        return false;
    for (int i = 0; i < m_fields.size(); ++i)
        if (!sameValue(stored->at(i), read.at(i)))
            return false;
    return true;
}

void TSafeTable::refuseChangedRow(qint64 rowid, int keepIndex, bool removed, RowWrite write)
{
    // What was asked is dropped and the rows read again, so that what is
    // shown is what is stored.
    m_state = DataSetState::Browse;
    m_buffer.clear();
    touched();
    // Rows kept from before are no longer what is stored.
    AdvanceTablesGeneration();
    m_kept.clear();
    rereadAfterWrite(rowid, keepIndex);
    currentRowChanged();
    changed();
    throw DatabaseError(RowChangedElsewhereText(m_tableName, removed, write));
}

void TSafeTable::Post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    QSqlDatabase db = openDatabase(m_connection);
    QSqlQuery q(db);
    QStringList cols;
    QVariantList binds;
    qint64 rowid = -1;
    QString sql;
    // An edit writes only the fields that changed, and only while the row
    // still holds what was read when editing began: another copy of the
    // program may have changed or removed it since. The check and the write
    // are one transaction.
    std::optional<RowSavepoint> savepoint;
    if (m_state == DataSetState::Insert) {
        QStringList marks;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields.at(i).type == FieldType::AutoInc && m_buffer.at(i).isNull())
                continue;
            cols << quoteId(m_fields.at(i).name);
            marks << QStringLiteral("?");
            binds << m_buffer.at(i);
        }
        sql = cols.isEmpty()
                  ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteId(m_tableName))
                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(quoteId(m_tableName), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    } else {
        rowid = m_rows[m_cur].rowid;
        const QVariantList& read = m_rows[m_cur].values;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields.at(i).type == FieldType::AutoInc || sameValue(m_buffer.at(i), read.at(i)))
                continue;
            cols << quoteId(m_fields.at(i).name) + QStringLiteral(" = ?");
            binds << m_buffer.at(i);
        }
        if (cols.isEmpty()) {
            // Nothing changed: nothing to write.
            m_state = DataSetState::Browse;
            m_buffer.clear();
            touched();
            emit afterPost();
            return;
        }
        savepoint.emplace(db, m_tableName);
        bool removed = false;
        if (!storedAsRead(rowid, read, &removed)) {
            savepoint.reset();
            refuseChangedRow(rowid, m_cur, removed, RowWrite::Edit);
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoteId(m_tableName), cols.join(QLatin1Char(',')));
        binds << rowid;
    }
    if (!q.prepare(sql))
        throw DatabaseError(sql + QStringLiteral(": ") + SqlErrorText(q.lastError()));
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec())
        throw DatabaseError(QStringLiteral("Table %1: %2").arg(m_tableName, SqlErrorText(q.lastError())));
    if (rowid < 0)
        rowid = q.lastInsertId().toLongLong();
    q.finish();
    if (savepoint)
        savepoint->release();
    AdvanceTablesGeneration();
    m_state = DataSetState::Browse;
    m_buffer.clear();
    touched();
    // Stay on the written row (the index may have moved it).
    rereadAfterWrite(rowid, m_cur < 0 ? 0 : m_cur);
    emit afterPost();
    currentRowChanged();
    changed();
}

void TSafeTable::rereadAfterWrite(qint64 keepRowid, int keepIndex)
{
    m_toFirst = false;
    reload(keepRowid, keepIndex);
    NotifyTableChanged(m_connection, m_tableName);
    m_stale = false;
}

void TSafeTable::Delete()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        Cancel();
    ensureLoaded();
    if (m_cur < 0)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset (%1)").arg(m_tableName));
    const qint64 rowid = m_rows[m_cur].rowid;
    const QVariantList read = m_rows[m_cur].values;
    const int index = m_cur;
    QSqlDatabase db = openDatabase(m_connection);
    // The row is removed only while it still holds what was read: another
    // copy of the program may have changed it, or removed it and added
    // another row that took its rowid (most tables declare no key). The
    // check and the delete are one transaction.
    RowSavepoint savepoint(db, m_tableName);
    bool removed = false;
    if (!storedAsRead(rowid, read, &removed)) {
        savepoint.rollBack();
        refuseChangedRow(rowid, index, removed, RowWrite::Delete);
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteId(m_tableName)));
    q.addBindValue(rowid);
    if (!q.exec())
        throw DatabaseError(QStringLiteral("Table %1: %2").arg(m_tableName, SqlErrorText(q.lastError())));
    q.finish();
    savepoint.release();
    AdvanceTablesGeneration();
    // Stay at the same position: the row after the deleted one.
    rereadAfterWrite(-1, index);
    emit afterDelete();
    currentRowChanged();
    changed();
}

QString TSafeTable::ScopeSqlCondition() const
{
    checkActive();
    QVariantList binds;
    bool empty = false;
    QString where = buildWhere(binds, &empty);
    if (empty)
        return QStringLiteral("0");
    QSqlDatabase db = openDatabase(m_connection);
    QSqlDriver* driver = db.driver();
    QString out;
    int b = 0;
    // Replace each '?' (outside quoted names) with its literal.
    bool inId = false;
    for (const QChar c : where) {
        if (c == QLatin1Char('"'))
            inId = !inId;
        if (c == QLatin1Char('?') && !inId && b < binds.size()) {
            const QVariant& v = binds.at(b++);
            QSqlField f(QStringLiteral("v"), v.metaType());
            f.setValue(v);
            out += driver->formatValue(f);
        } else {
            out += c;
        }
    }
    return out;
}

void TSafeTable::NotifyTableChanged(const QString& connectionName, const QString& tableName)
{
    AdvanceTablesGeneration();
    for (TSafeTable* t : allTables()) {
        if (!t->Active() || t->m_connection != connectionName ||
            t->m_tableName.compare(tableName, Qt::CaseInsensitive) != 0)
            continue;
        if (t->m_state == DataSetState::Edit || t->m_state == DataSetState::Insert)
            continue;
        t->markStale();
        t->changed();
    }
}
