#pragma once
// Data sets over the tables database: TSafeTable (a cursor over one table)
// and TQuery (a cursor over the result of one SQL statement).
//
// Both keep the rows of their scope in memory and walk them with the usual
// navigation: First / Next / Prior / Last / MoveBy, Eof / Bof, RecordCount,
// RecNo. The typical walk:
//
//     tb.First();
//     while (!tb.Eof()) { ... tb.FieldByName("TE").AsFloat() ...; tb.Next(); }
//
// Eof() becomes true when Next() is called on the last row (or the scope is
// empty); Bof() when Prior() is called on the first row (and right after
// First() / Open()).
//
// Fields: FieldByName (case-insensitive name) and Fields(i) (position) give a
// TField of the current row. An empty field (NULL) reads as "" and 0 and is
// detectable with IsNull(); with no current row (empty scope) every field is
// empty. A float field reads as text in the shortest general form
// (FloatToStr), an integer field in decimal.
//
// Errors the database layer raises (a table or field that does not exist, a
// filter that does not parse, a statement SQLite cannot run, a value that
// does not convert into its field, writing outside edit mode) are thrown as
// DatabaseError. Navigation and reading never throw on an open data set,
// except for unknown field names.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/data/schema.h"

class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class TDataSet;

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A value of the current row that cannot be read as the number it stands for
// (no number, not finite, beyond the range of its type), or that a
// calculation finds unusable as the row's own figure: the damage of that one
// row, not of the table (TField's number readings throw it). Callers that
// walk rows one by one can pass over such a row; everything else takes it as
// the DatabaseError it is.
class RowValueError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The text as a quoted literal for a filter: wrapped in single quotes with
// every quote doubled, so the text is matched as it stands:
//     tbData.SetFilter("Serial_Type=" + IntToStr(t) + " and Refri=" + QuotedStr(name));
QString QuotedStr(const QString& text);

// The text of an error of the tables database. When the database stayed
// locked past the wait for it (another writer held it), the text says that
// another copy of the program may be using the tables.
QString SqlErrorText(const QSqlError& error);

// What a refused write of a row was: an edit (a post) or a delete.
enum class RowWrite { Edit, Delete };
// Why a write of a row was refused: another copy of the program changed
// (or removed) the row after it was read here.
QString RowChangedElsewhereText(const QString& table, bool removed, RowWrite write = RowWrite::Edit);

// The count of writes to the tables: advanced by every write the data sets
// make (Post, Delete, a statement that is not a select), by
// TSafeTable::NotifyTableChanged (the notice after a write through another
// channel: data-maintenance grids, imports) and when the tables database is
// opened or closed. What is worked out from the tables' contents (the rows of
// recent scopes, fitted polynomials) is kept only while it stays the same.
quint64 TablesGeneration();
void AdvanceTablesGeneration();

// Drops the prepared statements and kept rows of every data set on that
// connection (before the connection is closed and removed).
void ReleaseDataSetStatements(const QString& connectionName);

enum class DataSetState { Inactive, Browse, Edit, Insert };

// One field of the current row of a data set (a light handle: it reads the
// row current at the time of the call).
class TField {
public:
    TField() = default;
    TField(TDataSet* dataSet, int index) : m_ds(dataSet), m_index(index) {}

    QString FieldName() const;
    FieldType DataType() const;
    int Size() const;  // width of a String field, 0 otherwise
    int Index() const { return m_index; }

    bool IsNull() const;
    QVariant Value() const;  // null QVariant when empty
    QString AsString() const;
    // An empty field reads as 0. A value that is no number, or no whole
    // number within the range of int, throws RowValueError naming the value
    // and the field (fieldOfRow); so does a number that is not finite (NaN,
    // an infinity).
    int AsInteger() const;  // floats rounded half to even
    double AsFloat() const;
    bool AsBoolean() const;

    // Writing: only while the data set is in Edit or Insert state.
    // SetAsString converts the text by the field's type ('.' decimal point,
    // the whole text a number; an empty or blank text empties the field) and
    // throws DatabaseError when it does not convert, when a text is wider
    // than its field or a smallint is out of range. An autoincrement field
    // cannot be written.
    void SetValue(const QVariant& value) const;
    void SetAsString(const QString& text) const;
    void SetAsInteger(long long value) const;
    void SetAsFloat(double value) const;
    void Clear() const;

    // Whose row the current row is, as a message about one of its values
    // says it (empty where the table does not name its rows; the field's own
    // value is left out):
    //     " of the model 'VD5-140', ModelNo 7"
    //     " of the rating point of REFRI 'R134a', Serial_Type 0, at TE -20,
    //     TC 25, RPM 2950"
    //     " of the application-range vertex of Ref_No 301, Sequence 2 in
    //     Ref_Range"
    //     " of the application-range vertex of Ref_No 338, ModelName
    //     'KJM-100', Sequence 2 in KJ_Range_100"
    QString OfRow() const;
    // The error that the field's value cannot be used: `why` followed by the
    // field and whose row it is, as AsInteger and AsFloat name a value that
    // is no number:
    //     "'0' is outside the accepted range 1 to 32767 (field 'Volt' of a
    //     'Power' row of the model 'VD5-100', ModelNo 1001)"
    RowValueError ValueError(const QString& why) const;

private:
    // The field and whose row it is: "field 'Q_Times'" + OfRow().
    QString fieldOfRow() const;
    // OfRow() of a rating point; empty for a row of another kind.
    QString ratingPointOfRow() const;
    // OfRow() of a vertex of an application-range table; empty for a row of
    // another kind.
    QString rangeVertexOfRow() const;
    // "NAME value, ..." of those of the fields the row holds a value in
    // (not the field itself).
    QString valuesOfRow(std::initializer_list<QLatin1StringView> names) const;
    // The error that a number read from the field is not finite.
    RowValueError notFinite(double value) const;

    TDataSet* m_ds = nullptr;
    int m_index = -1;
};

// What TSafeTable and TQuery share: the row cache and its navigation.
class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject* parent = nullptr);
    ~TDataSet() override;

    // The database connection (QSqlDatabase connection name) the data set
    // works on.
    void SetConnectionName(const QString& name);
    QString ConnectionName() const { return m_connection; }

    virtual void Open() = 0;
    virtual void Close();
    bool Active() const { return m_state != DataSetState::Inactive; }
    DataSetState State() const { return m_state; }

    void First();
    void Last();
    void Next();
    void Prior();
    // Moves by `distance` rows (negative: backwards), stopping at either end
    // (which sets Eof or Bof); returns the number of rows actually moved.
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // 1-based position of the current row; 0 when there is none.
    int RecNo() const;

    int FieldCount() const;
    QStringList FieldNames() const;
    TField Fields(int index);
    TField FieldByName(const QString& name);  // throws when there is no such field
    // -1 when there is no such field.
    int FieldIndex(const QString& name) const;

    // Moves to the first row of the scope whose fields (names separated by
    // ';') equal the values (one value, or a QVariantList with one value per
    // field): exact and case-sensitive for texts, numeric for numbers (a text
    // value is converted to the field's type; one that does not convert
    // matches nothing). True when found; on a miss the cursor stays where it
    // was.
    bool Locate(const QString& keyFields, const QVariant& keyValues);

    // Controls bound to the data set are not told of changes between these
    // two calls (nested); EnableControls announces one change at the end.
    // Master/detail links keep working meanwhile.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

signals:
    // The current row moved (navigation, Locate, FindKey, FindNearest, Open).
    void afterScroll();
    // The rows or their values may have changed (scope, filter, post, delete,
    // re-scoping by the master); views re-read the data set.
    void dataChanged();
    void afterOpen();
    void afterClose();
    void afterPost();
    void afterDelete();

public:
    // One row of the scope: its rowid (tables) and its values.
    struct Row {
        qint64 rowid = 0;
        QVariantList values;
    };

protected:
    friend class TField;

    // Rows of the scope, loaded on demand (subclasses fill them).
    virtual void ensureLoaded() const = 0;
    // (Every field read comes here: rows up to date since the last change of
    // any data set are used as they are.)
    const QVariantList* currentValues() const
    {
        if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
            return &m_buffer;
        if (m_upToDateAt != s_touches)
            ensureLoaded();
        if (m_cur < 0 || m_cur >= static_cast<int>(m_rows.size()))
            return nullptr;
        return &m_rows[m_cur].values;
    }
    // The value of field `index` in the current row, read in place; nullptr
    // when there is no current row.
    const QVariant* currentField(int index) const
    {
        checkActive();
        const QVariantList* row = currentValues();
        if (!row || index < 0 || index >= row->size())
            return nullptr;
        return &row->at(index);
    }
    QVariant fieldValue(int index) const;
    virtual void setFieldValue(int index, const QVariant& value);
    // The table whose rows the data set holds, as a message names it; empty
    // when they are not the rows of one table.
    virtual QString rowsTable() const = 0;
    void setFields(const QList<FieldDef>& fields);
    const QList<FieldDef>& fields() const { return m_fields; }
    void checkActive() const
    {
        if (m_state == DataSetState::Inactive)
            failInactive();
    }
    [[noreturn]] void failInactive() const;
    void scrolled();  // emits afterScroll unless controls are disabled
    void changed();   // emits dataChanged unless controls are disabled
    // Hook before a move: TSafeTable posts pending edits.
    virtual void beforeMove() {}
    // Called after the current row changed by navigation.
    virtual void currentRowChanged() {}
    // First loaded row whose columns `cols` hold `keys` (converted keys, as
    // keyForField gives them), -1 when none.
    int findRow(const int* cols, const QVariant* keys, qsizetype count) const;
    // Makes row r current (neither Eof nor Bof), tells the details when the
    // row changed, and the views.
    void moveToRow(int r);

    // What the data set shows (its rows, its current row, its state or the
    // row being edited) may have changed: called by every step that changes
    // any of them. Each call gives the data set a version that no earlier
    // call of any data set gave.
    void touched() const
    {
        // A data set's own change leaves its scope as it was: rows found
        // up to date just before are so still.
        const bool upToDate = m_upToDateAt == s_touches;
        m_shownVersion = ++s_touches;
        if (upToDate)
            m_upToDateAt = s_touches;
    }
    quint64 shownVersion() const { return m_shownVersion; }
    // The number of such changes of all data sets so far.
    static quint64 touchesSoFar() { return s_touches; }
    // touchesSoFar() when the rows were last found to be those of the scope
    // (see TSafeTable::ensureLoaded); 0 when not yet or when they are to be
    // read again.
    mutable quint64 m_upToDateAt = 0;

    QString m_connection;
    DataSetState m_state = DataSetState::Inactive;
    QList<FieldDef> m_fields;
    mutable std::vector<Row> m_rows;
    mutable int m_cur = -1;  // index into m_rows, -1 when empty
    mutable bool m_eof = true;
    mutable bool m_bof = true;
    QVariantList m_buffer;  // row being edited or inserted
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;

private:
    // Field names written as literals, by the address of their text, and
    // the field each named (see FieldIndex).
    struct NamedField {
        const QChar* text = nullptr;
        int index = -1;
    };
    mutable std::array<NamedField, 64> m_namedFields{};
    mutable quint64 m_shownVersion = 0;
    static inline quint64 s_touches = 1;
};

// A batch of table opens on one connection. While one is alive, a TSafeTable
// opened on its connection takes its fields and the database's spelling of
// its name from one read of the schema of every table, made at the first
// such open, instead of two statements of its own. The read serves only
// while the tables stay unchanged (TablesGeneration) and only while the batch
// is alive; a table it does not hold (a missing one, which then fails as
// ever), or a read that fails, opens as it does without a batch.
//
//     { TSchemaBatch batch(connection); for (...) t->Open(); }
class TSchemaBatch {
public:
    explicit TSchemaBatch(const QString& connectionName);
    ~TSchemaBatch();
    TSchemaBatch(const TSchemaBatch&) = delete;
    TSchemaBatch& operator=(const TSchemaBatch&) = delete;

    struct Table {
        QString name;  // as the database spells it
        QList<FieldDef> fields;
    };
    // The table of that name (case-insensitive for ASCII letters, as SQLite
    // matches names) in the batch alive on that connection; nullptr when no
    // batch is alive there, the read failed or is out of date, or the table
    // is not in it.
    static const Table* find(const QString& connectionName, const QString& tableName);

private:
    const Table* lookUp(const QString& tableName);
    bool read();

    QString m_connection;
    TSchemaBatch* m_outer = nullptr;
    enum class State { Unread, Read, Failed } m_state = State::Unread;
    quint64 m_generation = 0;
    // By the name with its ASCII letters in lower case.
    QHash<QString, Table> m_tables;
};

// A cursor over one table of the database: an ordered scope (the index
// fields, then insertion order), an optional master link and an optional
// filter; edits go to the database at once.
class TSafeTable : public TDataSet {
    Q_OBJECT
public:
    explicit TSafeTable(QObject* parent = nullptr);
    ~TSafeTable() override;

    // Table name as the program knows it; an extension such as ".DB" is
    // dropped ("Model.DB" -> "Model"). Only while closed.
    void SetTableName(const QString& name);
    QString TableName() const { return m_tableName; }

    // Index fields separated by ';' (case-insensitive names), e.g.
    // "REFNO;ModelSerial": rows come ordered by them, then by insertion order.
    // Empty: insertion order only. Re-sorts an open table (the cursor stays on
    // its row).
    void SetIndexFieldNames(const QString& fields);
    QString IndexFieldNames() const { return m_indexFieldNames; }

    // Master/detail: this table shows only the rows whose first index fields
    // equal the master's `masterFields` (separated by ';') of the master's
    // current row; nothing while the master is closed or empty. When the
    // master moves to a row with other key values this table goes to its
    // first row of the new scope. Append fills the link fields from the
    // master. nullptr removes the link.
    void SetMaster(TSafeTable* master, const QString& masterFields);
    TSafeTable* Master() const { return m_master; }

    // Filter text of the forms the program uses: comparisons "Field op value"
    // joined by "and" / "or" (either case), with parentheses; op is one of
    // = <> < > <= >=; value a number or a quoted text ('it''s' for a quote,
    // see QuotedStr). Field names are case-insensitive. The filter is turned
    // into a parameterised WHERE clause: values are bound, never pasted into
    // the SQL. Takes effect while Filtered is set; setting either re-scopes an
    // open table and goes to its first row. A text that does not parse, or
    // names a field the table lacks, throws DatabaseError when it takes
    // effect (Filtered is then switched off and the table shows its rows
    // without a filter).
    void SetFilter(const QString& filter);
    QString Filter() const { return m_filter; }
    void SetFiltered(bool filtered);
    bool Filtered() const { return m_filtered; }
    // SetFiltered(false), SetFilter(filter), SetFiltered(true) in one step
    // (the views are told once): the rows the filter selects. When that
    // filter is on already the scope stays as it is (the rows are those very
    // rows).
    void FilterTo(const QString& filter);

    // Opens the table on its connection (throws DatabaseError when the
    // connection is not open or the table does not exist) and goes to the
    // first row.
    void Open() override;
    // Opens the table as Open does, but reads its rows only when they are
    // first used (a move, a field, the count, an edit): a table the program
    // does not reach reads nothing. Rows that cannot be read (a damaged
    // table) throw DatabaseError at that first use, not here.
    void OpenRowsWhenUsed();
    void Close() override;
    // Re-reads the rows from the database, staying on the current row when it
    // is still in scope.
    void Refresh();

    // Searches the active index (throws DatabaseError without one). FindKey:
    // the first row whose leading index fields equal `values` (exact); on a
    // miss the cursor stays. FindNearest: the first row whose leading index
    // fields are at or after `values`, or the last row when all are before
    // it; nothing happens on an empty scope.
    bool FindKey(const QVariantList& values);
    void FindNearest(const QVariantList& values);

    // Editing. Edit: the current row (throws on an empty scope). Append: a new
    // row with the master link fields filled in. Post writes the row to the
    // database at once (committed before Post returns; other connections see
    // it) and stays on it; Cancel drops the changes. An edit writes only the
    // fields that changed, and only while the row in the database still holds
    // what was read: when another copy of the program changed or removed it
    // meanwhile, Post stores nothing, reads the rows again and throws
    // DatabaseError saying so. Delete removes the current row at once and
    // goes to the row after it (or the new last row), likewise only while
    // the row still holds what was read: otherwise nothing is deleted, the
    // rows are read again and DatabaseError says so. Moving while editing
    // posts first. Autoincrement fields left empty get the next number of
    // the table.
    void Edit();
    void Append();
    void Insert() { Append(); }
    void Post();
    void Cancel();
    void Delete();

    // The current scope as an SQL condition with its values written as
    // literals by the driver (safe to hand to QSqlTableModel::setFilter);
    // "1" when the scope is the whole table, "0" when it is empty because of
    // the master.
    QString ScopeSqlCondition() const;

    // Marks every open table of that connection and name to re-read its rows
    // (staying on their rows) the next time it is used; call after writing
    // through another channel (e.g. a QSqlTableModel on the same database).
    static void NotifyTableChanged(const QString& connectionName, const QString& tableName);

protected:
    void ensureLoaded() const override;
    QString rowsTable() const override { return m_tableName; }
    void beforeMove() override;
    void currentRowChanged() override;

private:
    friend void ReleaseDataSetStatements(const QString& connectionName);
    void open(bool readRows);
    void reload(qint64 keepRowid, int keepIndex) const;
    // After a write (or a refused one): the rows read again, staying on
    // keepRowid or else at keepIndex, and the other cursors of the table told.
    void rereadAfterWrite(qint64 keepRowid, int keepIndex);
    std::optional<QVariantList> storedRow(qint64 rowid) const;
    // Whether the row `rowid` still holds `read` in the database; false, with
    // *removed telling whether it is gone, when another copy of the program
    // changed or removed it.
    bool storedAsRead(qint64 rowid, const QVariantList& read, bool* removed) const;
    // A write refused because the row changed elsewhere: the edit dropped,
    // the rows read again (staying on rowid, else at keepIndex), and
    // DatabaseError thrown with the reason.
    [[noreturn]] void refuseChangedRow(qint64 rowid, int keepIndex, bool removed, RowWrite write);
    // The rows of the scope of that master key under the active filter,
    // read before when no write came since; nullptr otherwise.
    const std::vector<Row>* keptScope(const QVariantList& masterKey) const;
    void keepScope(const QVariantList& masterKey, const std::vector<Row>& rows) const;
    // The rows are to be read again when next used (and the details told
    // by the change of version).
    void markStale() const;
    bool masterKeyChanged(const QVariantList& key) const;
    // masterKeyChanged(masterKey()) without building the key.
    bool masterMoved() const;
    void resolveMasterCols() const;
    void resolveIndex();
    QString buildWhere(QVariantList& binds, bool* empty) const;
    void applyScopeChange();
    QVariantList masterKey() const;
    // The search values of FindKey / FindNearest converted for the index
    // fields; a value that does not convert gives nothing, or, with
    // textWhenNotNumber, stays as its text.
    std::optional<QVariantList> indexKeys(const char* op, const QVariantList& values, bool textWhenNotNumber) const;

    QString m_tableName;
    QString m_indexFieldNames;
    QList<int> m_indexCols;
    TSafeTable* m_master = nullptr;
    QString m_masterFieldNames;
    mutable QList<int> m_masterCols;  // master's columns of the link, resolved on first use
    QList<TSafeTable*> m_details;
    QString m_filter;
    bool m_filtered = false;
    QString m_activeFilterSql;  // parsed filter, "" when none
    QVariantList m_activeFilterBinds;
    // The parsed filter in effect by its number (see ParsedFilter), 0 when
    // none.
    quint64 m_activeFilterId = 0;
    quint64 m_lastFilterId = 0;
    mutable bool m_stale = true;
    mutable bool m_toFirst = true;
    // The master's version when its key was last found unmoved.
    mutable quint64 m_masterVersionSeen = 0;
    mutable QVariantList m_loadedMasterKey;
    mutable bool m_loadedWithMaster = false;
    // The master's current row and the loaded key the last time the key was
    // found unmoved (see masterMoved).
    mutable QVariantList m_unmovedMasterRow;
    mutable QVariantList m_unmovedLoadedKey;
    // Rows of the scopes read last (most recent first) and the statements
    // that read them, one per SQL shape: going back to a scope read before
    // (a filter switched back, the master back on an earlier row) reads no
    // rows again while the tables are unchanged (TablesGeneration). A scope
    // is told by its filter's number and the master's key (the link and the
    // index stay the same while scopes are kept).
    struct KeptScope {
        quint64 filterId = 0;
        QVariantList masterKey;
        quint64 generation = 0;
        std::vector<Row> rows;
    };
    mutable std::vector<KeptScope> m_kept;
    // The select of the scope before and after its WHERE condition, and the
    // quoted field names (made on first use after Open or an index change).
    mutable QString m_selectHead, m_selectTail;
    mutable QStringList m_quotedFields;
    // Filters parsed before on this table (most recent first): the WHERE
    // condition and its values, and a number no other filter parsed on the
    // table had (0 for a filter that selects every row).
    struct ParsedFilter {
        QString filter;
        QString sql;
        QVariantList binds;
        quint64 id = 0;
    };
    ParsedFilter parsedFilter(const QString& filter, QString sql, QVariantList binds);
    std::vector<ParsedFilter> m_parsedFilters;
    mutable std::vector<std::pair<QString, std::unique_ptr<QSqlQuery>>> m_selects;
};

// A cursor over the result of one SQL statement, run with bound values.
//
//     q.Close();
//     q.SQL().clear();
//     q.SQL() << "select TE,TC from Data where Serial_Type = ? and REFRI = ?";
//     q.SetParams({serialType, refName});
//     q.Open();
//
// or in one call: q.Open("select ... where Serial_Type = ?", {serialType}).
// Placeholders are '?' (in order) or ':name' (bound in the order they first
// appear). The result is read like a table: Fields(i).AsFloat() ...
// An aggregate over no rows gives one row of empty fields (read as 0).
// A "select distinct" without "order by" returns its rows in ascending order.
// Fields are read-only.
class TQuery : public TDataSet {
    Q_OBJECT
public:
    explicit TQuery(QObject* parent = nullptr);
    ~TQuery() override;

    QStringList& SQL() { return m_sql; }
    const QStringList& SQL() const { return m_sql; }
    QString SQLText() const { return m_sql.join(QLatin1Char('\n')); }
    void SetParams(const QVariantList& params) { m_params = params; }
    const QVariantList& Params() const { return m_params; }

    // Runs the statement (throws DatabaseError when SQLite cannot run it) and
    // goes to the first row.
    void Open() override;
    void Open(const QString& sql, const QVariantList& params = {});
    // Runs a statement without result rows (delete, update, insert); returns
    // the number of rows affected. Other open tables of the connection are
    // told to re-read.
    int ExecSQL();
    int ExecSQL(const QString& sql, const QVariantList& params = {});

protected:
    void ensureLoaded() const override {}
    void setFieldValue(int index, const QVariant& value) override;
    // The table a plain select reads ("select ... from Ref_Range where
    // ..."); empty for a statement over several tables or a sub-select.
    QString rowsTable() const override;

private:
    friend void ReleaseDataSetStatements(const QString& connectionName);
    void run(bool select, int* affected);

    QStringList m_sql;
    QVariantList m_params;
    // Statements prepared before, by their text (most recent first), kept
    // across Close so that a statement run again is not prepared again.
    std::vector<std::pair<QString, std::unique_ptr<QSqlQuery>>> m_prepared;
};
