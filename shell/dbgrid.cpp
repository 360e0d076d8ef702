#include "shell/dbgrid.h"

#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/data/safetable.h"
#include "engine/data/savepoint.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaProperty>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QToolButton>

namespace {

QSqlDatabase connectionOf(const TSafeTable* table)
{
    return QSqlDatabase::database(table ? table->ConnectionName() : QString(), false);
}

bool isNumeric(const FieldDef* f)
{
    return f && f->type != FieldType::String;
}

// Why the converted value of a field of `table` cannot be stored: none at
// all in a field that must hold one (an empty field reads as 0, a value
// nobody entered), or a number no such field can physically hold, as the
// imports refuse it. Nothing when it can.
std::optional<QString> unusableValue(const QString& table, const FieldDef& f, const QVariant& converted,
                                     const QString& text)
{
    if (!physicalFieldRange(table, f.name))
        return std::nullopt;
    if (!converted.isValid() || converted.isNull())
        return QStringLiteral("Field '%1' cannot be empty").arg(f.name);
    return checkPhysicalRange(table, f.name, converted, text);
}

}  // namespace

// ---------------------------------------------------------------------------
// TDBTableModel

TDBTableModel::TDBTableModel(TSafeTable* table, QObject* parent)
    : QSqlTableModel(parent, connectionOf(table)), m_table(table)
{
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    if (m_table) {
        setTable(m_table->TableName());
        m_def = findTableDef(m_table->TableName());
    }
}

const FieldDef* TDBTableModel::fieldDef(int column) const
{
    if (!m_def || column < 0 || column >= record().count())
        return nullptr;
    return m_def->field(record().fieldName(column));
}

void TDBTableModel::setDisplayMask(const QString& field, const QString& mask)
{
    const int col = fieldIndex(field);
    if (col >= 0)
        m_masks.insert(col, mask);
}

void TDBTableModel::setColumnTitle(const QString& field, const QString& title)
{
    const int col = fieldIndex(field);
    if (col >= 0)
        m_titles.insert(col, title);
}

QVariant TDBTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const auto it = m_titles.constFind(section);
        if (it != m_titles.constEnd())
            return *it;
    }
    return QSqlTableModel::headerData(section, orientation, role);
}

QString TDBTableModel::scopeCondition() const
{
    if (!m_table || !m_table->Active())
        return QStringLiteral("0");
    try {
        return m_table->ScopeSqlCondition();
    } catch (const DatabaseError&) {
        return QStringLiteral("0");
    }
}

QString TDBTableModel::orderBy() const
{
    QSqlDriver* driver = database().driver();
    QStringList order;
    if (m_table) {
        for (const QString& name : m_table->IndexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const FieldDef* f = m_def ? m_def->field(name.trimmed()) : nullptr;
            order << driver->escapeIdentifier(f ? f->name : name.trimmed(), QSqlDriver::FieldName);
        }
    }
    order << QStringLiteral("rowid");
    return order.join(QLatin1Char(','));
}

QString TDBTableModel::selectStatement() const
{
    if (tableName().isEmpty())
        return QString();
    QSqlDriver* driver = database().driver();
    const QSqlRecord rec = record();
    if (rec.isEmpty())
        return QString();
    QStringList cols;
    for (int i = 0; i < rec.count(); ++i)
        cols << driver->escapeIdentifier(rec.fieldName(i), QSqlDriver::FieldName);
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
        .arg(cols.join(QLatin1Char(',')), driver->escapeIdentifier(tableName(), QSqlDriver::TableName),
             scopeCondition(), orderBy());
}

bool TDBTableModel::select()
{
    const bool ok = QSqlTableModel::select();
    m_rowids.clear();
    if (!ok)
        return false;
    // All rows at once: the statement is finished before anything writes, and
    // grid rows match the table's records one to one.
    while (canFetchMore())
        fetchMore();
    QSqlQuery q(database());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3")
                            .arg(database().driver()->escapeIdentifier(tableName(), QSqlDriver::TableName),
                                 scopeCondition(), orderBy());
    if (!q.exec(sql)) {
        setLastError(q.lastError());
        return false;
    }
    while (q.next())
        m_rowids.push_back(q.value(0).toLongLong());
    q.finish();
    return true;
}

bool TDBTableModel::refresh()
{
    return select();
}

qint64 TDBTableModel::rowIdAt(int row) const
{
    // New rows are always appended after the selected ones.
    if (row < 0 || row >= static_cast<int>(m_rowids.size()))
        return -1;
    return m_rowids[static_cast<size_t>(row)];
}

int TDBTableModel::rowOfRowId(qint64 rowid) const
{
    if (rowid < 0)
        return -1;
    for (size_t i = 0; i < m_rowids.size(); ++i)
        if (m_rowids[i] == rowid)
            return static_cast<int>(i);
    return -1;
}

QVariant TDBTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const FieldDef* f = fieldDef(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment((isNumeric(f) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QSqlTableModel::data(index, role);
    // A field that a change not yet posted leaves as it is shows what is
    // stored (the change's copy of the row reads an empty number field as
    // zero).
    const QVariant v = isDirty(index)
                           ? QSqlTableModel::data(index, Qt::EditRole)
                           : QSqlQueryModel::data(index, Qt::EditRole);  // NOLINT(bugprone-parent-virtual-call)
    if (!v.isValid() || v.isNull())
        return QString();
    if (!f)
        return v.toString();
    switch (f->type) {
    case FieldType::Float: {
        const double d = v.toDouble();
        if (role == Qt::DisplayRole) {
            const auto mask = m_masks.constFind(index.column());
            if (mask != m_masks.constEnd())
                return FormatFloat(*mask, d);
        }
        return FloatToStr(d);
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: return IntToStr(v.toLongLong());
    case FieldType::String: break;
    }
    return v.toString();
}

bool TDBTableModel::leavesCellAsItIs(const QModelIndex& index, const QString& text) const
{
    // Confirming the text as it stands changes nothing (a float keeps every
    // digit it has); nor does leaving an empty cell of a new row empty (an
    // editor opened on it and closed with nothing or blanks typed): the row's
    // post says once what it lacks.
    const QString shown = data(index, Qt::EditRole).toString();
    const bool stored = rowIdAt(index.row()) >= 0;
    return (stored && text == shown) || (!stored && shown.isEmpty() && text.trimmed().isEmpty());
}

std::optional<QString> TDBTableModel::cellTextRefusal(const QModelIndex& index, const QString& text) const
{
    const FieldDef* f = fieldDef(index.column());
    if (!f || leavesCellAsItIs(index, text))
        return std::nullopt;
    QVariant converted;
    QString why;
    if (!convertFieldValue(*f, text, &converted, &why))
        return why;
    return unusableValue(tableName(), *f, converted, text);
}

bool TDBTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return QSqlTableModel::setData(index, value, role);
    const QString text = value.toString();
    if (leavesCellAsItIs(index, text))
        return true;
    // A refused text is never stored (the grid says why, and keeps it in the
    // cell's editor to be mended).
    if (cellTextRefusal(index, text))
        return false;
    QVariant converted = value;
    QString unused;
    if (const FieldDef* f = fieldDef(index.column()))
        convertFieldValue(*f, text, &converted, &unused);
    return QSqlTableModel::setData(index, converted, role);
}

Qt::ItemFlags TDBTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = QSqlTableModel::flags(index);
    const FieldDef* f = fieldDef(index.column());
    if (f && f->type == FieldType::AutoInc)
        fl &= ~Qt::ItemIsEditable;
    return fl;
}

bool TDBTableModel::execWrite(const QString& sql, const QVariantList& binds, qint64* insertId)
{
    QSqlQuery q(database());
    if (!q.prepare(sql)) {
        setLastError(q.lastError());
        return false;
    }
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        setLastError(q.lastError());
        return false;
    }
    if (insertId)
        *insertId = q.lastInsertId().toLongLong();
    return true;
}

std::optional<bool> TDBTableModel::rowAsRead(int row, qint64 rowid, bool* removed)
{
    QSqlDriver* driver = database().driver();
    const QSqlRecord rec = record();
    QStringList cols;
    for (int i = 0; i < rec.count(); ++i)
        cols << driver->escapeIdentifier(rec.fieldName(i), QSqlDriver::FieldName);
    QSqlQuery stored(database());
    stored.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                       .arg(cols.join(QLatin1Char(',')), driver->escapeIdentifier(tableName(), QSqlDriver::TableName)));
    stored.addBindValue(rowid);
    if (!stored.exec()) {
        setLastError(stored.lastError());
        return std::nullopt;
    }
    bool same = stored.next();
    *removed = !same;
    for (int i = 0; same && i < rec.count(); ++i) {
        // What the grid read: the selected row, not its edits (the base
        // class's value, deliberately).
        // NOLINTNEXTLINE(bugprone-parent-virtual-call)
        const QVariant read = QSqlQueryModel::data(index(row, i), Qt::EditRole);
        const QVariant now = stored.value(i);
        same = (read.isNull() && now.isNull()) || (!read.isNull() && !now.isNull() && read == now);
    }
    stored.finish();
    return same;
}

bool TDBTableModel::writeRowAsRead(int row, qint64 rowid, RowWrite write, const std::function<bool()>& statement)
{
    // Another copy of the program may have changed the row since the grid
    // read it, or removed it and added a row that took its rowid: the write
    // goes on only while the row holds what was read, the check and the
    // write in one savepoint.
    SqlSavepoint savepoint(database(), QStringLiteral("tdbgrid_write"));
    if (!savepoint.isOpen()) {
        setLastError(savepoint.error());
        return false;
    }
    bool removed = false;
    const std::optional<bool> same = rowAsRead(row, rowid, &removed);
    if (!same)
        return false;
    if (!*same) {
        refuseChangedRow(removed, write);
        return false;
    }
    if (!statement())
        return false;
    if (!savepoint.release()) {
        setLastError(savepoint.error());
        return false;
    }
    return true;
}

void TDBTableModel::refuseChangedRow(bool removed, RowWrite write)
{
    m_rowChangedElsewhere = true;
    refuseWrite(RowChangedElsewhereText(tableName(), removed, write));
}

void TDBTableModel::refuseWrite(const QString& why)
{
    m_ownError = why;
    setLastError(QSqlError(why, QString(), QSqlError::StatementError));
}

QString TDBTableModel::lastErrorText() const
{
    const QSqlError error = lastError();
    // The program's own words are shown whole; an error the database engine
    // (or Qt's driver) set since then quotes text it may have read from the
    // file, and is quoted short.
    if (!m_ownError.isEmpty() && error.databaseText().isEmpty() && error.driverText() == m_ownError &&
        error.nativeErrorCode().isEmpty())
        return m_ownError;
    return SqlErrorText(error);
}

bool TDBTableModel::refuseUnusableRow(int row, const QSqlRecord& values)
{
    // The row as it would be stored: the values written, and for an edit
    // the stored values of the fields it leaves as they are (a row stored
    // damaged by some other means is mended before anything else of it is
    // written).
    for (int i = 0; i < values.count(); ++i) {
        const FieldDef* f = m_def ? m_def->field(values.fieldName(i)) : nullptr;
        if (!f || !physicalFieldRange(tableName(), f->name))
            continue;
        QVariant v = values.value(i);
        // What the grid read, for a field the edit does not write (the base
        // class's value, deliberately).
        if (row >= 0 && !values.isGenerated(i))
            v = QSqlQueryModel::data(index(row, i), Qt::EditRole);  // NOLINT(bugprone-parent-virtual-call)
        QVariant converted;
        QString notConverted;
        if (!convertFieldValue(*f, v, &converted, &notConverted)) {
            refuseWrite(notConverted);
            return true;
        }
        const QString shown =
            converted.metaType().id() == QMetaType::Double ? FloatToStr(converted.toDouble()) : converted.toString();
        if (const auto why = unusableValue(tableName(), *f, converted, shown)) {
            refuseWrite(*why);
            return true;
        }
    }
    return false;
}

bool TDBTableModel::updateRowInTable(int row, const QSqlRecord& values)
{
    m_rowChangedElsewhere = false;
    if (refuseUnusableRow(row, values))
        return false;
    const qint64 rowid = rowIdAt(row);
    if (rowid < 0) {
        refuseWrite(QStringLiteral("The row to change is no longer in the table."));
        return false;
    }
    QSqlDriver* driver = database().driver();
    QStringList sets;
    QVariantList binds;
    for (int i = 0; i < values.count(); ++i) {
        if (!values.isGenerated(i))
            continue;
        sets << driver->escapeIdentifier(values.fieldName(i), QSqlDriver::FieldName) + QStringLiteral("=?");
        binds << values.value(i);
    }
    if (sets.isEmpty())
        return true;
    binds << rowid;
    const QString table = driver->escapeIdentifier(tableName(), QSqlDriver::TableName);
    return writeRowAsRead(row, rowid, RowWrite::Edit, [&] {
        return execWrite(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(table, sets.join(QLatin1Char(','))),
                         binds, nullptr);
    });
}

bool TDBTableModel::insertRowIntoTable(const QSqlRecord& values)
{
    if (refuseUnusableRow(-1, values))
        return false;
    QSqlDriver* driver = database().driver();
    QStringList cols, marks;
    QVariantList binds;
    for (int i = 0; i < values.count(); ++i) {
        if (!values.isGenerated(i) || values.isNull(i))
            continue;
        cols << driver->escapeIdentifier(values.fieldName(i), QSqlDriver::FieldName);
        marks << QStringLiteral("?");
        binds << values.value(i);
    }
    const QString table = driver->escapeIdentifier(tableName(), QSqlDriver::TableName);
    const QString sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                       : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    return execWrite(sql, binds, &m_lastInsertRowId);
}

bool TDBTableModel::deleteRowFromTable(int row)
{
    m_rowChangedElsewhere = false;
    const qint64 rowid = rowIdAt(row);
    if (rowid < 0)
        return true;  // never written
    emit beforeDelete(row);
    return writeRowAsRead(row, rowid, RowWrite::Delete, [&] {
        return execWrite(QStringLiteral("DELETE FROM %1 WHERE rowid=?")
                             .arg(database().driver()->escapeIdentifier(tableName(), QSqlDriver::TableName)),
                         {rowid}, nullptr);
    });
}

// ---------------------------------------------------------------------------
// TDBGrid

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setMinimumWidth(16);
    horizontalHeader()->setHighlightSections(false);
    // A width the user drags stays (fitColumns leaves the columns alone).
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            m_userSized = true;
    });
}

TDBGrid::~TDBGrid()
{
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
}

void TDBGrid::setDataSet(TSafeTable* table, const QList<DBGridColumn>& columns, const QStringList& masterFields)
{
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    discardOpenEditor();
    m_refused.reset();

    QPointer<TDBTableModel> old = m_model;
    m_table = table;
    m_columns = columns;
    m_masterFields = masterFields;
    m_model = nullptr;
    m_sized = false;
    if (table) {
        m_model = new TDBTableModel(table, this);
        for (const DBGridColumn& c : columns) {
            m_model->setColumnTitle(c.field, c.title.isEmpty() ? c.field : c.title);
            if (!c.mask.isEmpty())
                m_model->setDisplayMask(c.field, c.mask);
        }
        connect(m_model, &QSqlTableModel::primeInsert, this, [this](int, QSqlRecord& record) {
            TSafeTable* master = m_table ? m_table->Master() : nullptr;
            if (!master)
                return;
            const QStringList links = m_table->IndexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (int i = 0; i < m_masterFields.size() && i < links.size(); ++i) {
                const int col = record.indexOf(links.at(i).trimmed());
                if (col < 0)
                    continue;
                record.setValue(col, master->FieldByName(m_masterFields.at(i)).Value());
                record.setGenerated(col, true);
            }
        });
        connect(m_model, &QAbstractItemModel::modelReset, this, &TDBGrid::applyColumns);
        m_connections << connect(table, &TDataSet::afterScroll, this, &TDBGrid::onTableScrolled);
        m_connections << connect(table, &TDataSet::dataChanged, this, &TDBGrid::onTableChanged);
        m_connections << connect(table, &TDataSet::afterOpen, this, &TDBGrid::onTableChanged);
        m_connections << connect(table, &TDataSet::afterClose, this, &TDBGrid::onTableChanged);
    }
    {
        const QScopedValueRollback syncing(m_syncing, true);
        setModel(m_model);
    }
    delete old;
    reread();
    emit dataSetChanged();
}

int TDBGrid::columnOf(const QString& field) const
{
    return m_model ? m_model->fieldIndex(field) : -1;
}

QString TDBGrid::cellText(int row, const QString& field) const
{
    const int col = columnOf(field);
    if (!m_model || col < 0)
        return QString();
    return m_model->data(m_model->index(row, col), Qt::DisplayRole).toString();
}

int TDBGrid::firstColumn() const
{
    for (const DBGridColumn& c : m_columns) {
        const int col = columnOf(c.field);
        if (col >= 0)
            return col;
    }
    return 0;
}

void TDBGrid::applyColumns()
{
    if (!m_model)
        return;
    QHeaderView* h = horizontalHeader();
    QSet<int> shown;
    int visual = 0;
    for (const DBGridColumn& c : m_columns) {
        const int col = columnOf(c.field);
        if (col < 0 || shown.contains(col))
            continue;
        shown.insert(col);
        setColumnHidden(col, false);
        const int from = h->visualIndex(col);
        if (from != visual)
            h->moveSection(from, visual);
        ++visual;
    }
    for (int col = 0; col < m_model->columnCount(); ++col)
        if (!shown.contains(col))
            setColumnHidden(col, true);
    if (!m_sized) {
        m_sized = true;
        m_userSized = false;
        h->setSectionResizeMode(QHeaderView::Interactive);
    }
    fitColumns();
}

int TDBGrid::contentWidth(int col) const
{
    // The title, and the texts of the rows read so far (the first rows of a
    // long table are enough to know its texts' width).
    const QString title = m_model->headerData(col, Qt::Horizontal).toString();
    int width = horizontalHeader()->fontMetrics().horizontalAdvance(title) + 18;
    const QFontMetrics fm(font());
    const int rows = std::min(m_model->rowCount(), 500);
    for (int row = 0; row < rows; ++row)
        width = std::max(width, fm.horizontalAdvance(m_model->data(m_model->index(row, col)).toString()) + 14);
    return std::max(width, 40);
}

void TDBGrid::fitColumns()
{
    // Once the user has set a width, the widths are the user's until the
    // grid is bound again.
    if (!m_model || m_userSized)
        return;
    QHeaderView* h = horizontalHeader();
    QList<int> cols;
    for (int visual = 0; visual < h->count(); ++visual) {
        const int col = h->logicalIndex(visual);
        if (!isColumnHidden(col))
            cols << col;
    }
    QList<int> widths;
    int total = 0;
    for (int col : cols) {
        widths << contentWidth(col);
        total += widths.back();
    }
    // Columns that leave part of a small grid empty share that part.
    const int room = viewport()->width();
    if (m_stretch && total > 0 && total < room) {
        int given = 0;
        for (int i = 0; i < widths.size(); ++i) {
            const int extra = i + 1 == widths.size() ? room - total - given : (room - total) * widths[i] / total;
            widths[i] += extra;
            given += extra;
        }
    }
    m_fitting = true;
    for (int i = 0; i < cols.size(); ++i)
        h->resizeSection(cols[i], widths[i]);
    m_fitting = false;
}

void TDBGrid::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    if (m_stretch)
        fitColumns();
}

void TDBGrid::setStretchColumns(bool stretch)
{
    m_stretch = stretch;
    m_sized = false;
    applyColumns();
}

void TDBGrid::fetchAll()
{
    if (!m_model)
        return;
    while (m_model->canFetchMore())
        m_model->fetchMore();
}

void TDBGrid::refresh()
{
    if (!m_model)
        return;
    postOrDrop();
    reread();
}

void TDBGrid::postOrDrop()
{
    const QScopedValueRollback rereading(m_rereading, true);
    // A text the open cell refuses is said and the rest of its row posted
    // (the text goes back into the cell when its row is still shown).
    commitOpenEditor();
    if (isModified() && !post())
        cancel();
}

void TDBGrid::reread()
{
    if (!m_model)
        return;
    {
        const QScopedValueRollback syncing(m_syncing, true);
        m_model->refresh();
        applyColumns();
    }
    showTableRow();
}

void TDBGrid::showTableRow()
{
    if (!m_model || !m_table || !m_table->Active()) {
        setCurrentRowQuietly(-1, 0);
        return;
    }
    const int column = currentIndex().isValid() ? currentIndex().column() : firstColumn();
    setCurrentRowQuietly(m_table->RecNo() - 1, column);
}

void TDBGrid::setCurrentRowQuietly(int row, int column)
{
    if (!m_model)
        return;
    const QScopedValueRollback syncing(m_syncing, true);
    if (row < 0 || row >= m_model->rowCount()) {
        if (selectionModel())
            selectionModel()->clearCurrentIndex();
    } else {
        if (column < 0 || column >= m_model->columnCount() || isColumnHidden(column))
            column = firstColumn();
        const QModelIndex idx = m_model->index(row, column);
        setCurrentIndex(idx);
        scrollTo(idx);
    }
}

void TDBGrid::moveTableTo(int row)
{
    if (!m_model || !m_table || !m_table->Active() || m_model->rowIdAt(row) < 0)
        return;
    const QScopedValueRollback syncing(m_syncing, true);
    try {
        const int cur = m_table->RecNo() - 1;
        if (cur < 0) {
            m_table->First();
            m_table->MoveBy(row);
        } else if (cur != row) {
            m_table->MoveBy(row - cur);
        }
    } catch (const DatabaseError& e) {
        showMessage(e.message(), MsgKind::Error);
    }
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // (The view commits and closes an open cell editor here.)
    QTableView::currentChanged(current, previous);
    if (m_syncing || !m_model || !current.isValid())
        return;
    if (m_refused) {
        // A text the cell left refused (its one message is on its way):
        // the grid stays on that cell, where the text goes back.
        keepCell(previous);
        return;
    }
    if (previous.isValid() && previous.row() == current.row())
        return;
    if (m_model->isDirty()) {
        // Leaving a changed row posts it first; a row that cannot be stored
        // keeps the grid on it (its message is the one).
        const qint64 target = m_model->rowIdAt(current.row());
        const int column = current.column();
        if (!post()) {
            keepCell(previous);
            return;
        }
        const int row = m_model->rowOfRowId(target);
        if (row >= 0) {
            setCurrentRowQuietly(row, column);
            moveTableTo(row);
        }
        return;
    }
    moveTableTo(current.row());
}

void TDBGrid::keepCell(const QModelIndex& cell)
{
    if (!cell.isValid())
        return;
    setCurrentRowQuietly(cell.row(), cell.column());
    // A click selects the cell it pressed once this has returned: the cell
    // kept is shown chosen again after it.
    QTimer::singleShot(0, this, [this] {
        if (selectionModel() && currentIndex().isValid())
            selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
    });
}

void TDBGrid::commitData(QWidget* editor)
{
    // The text as the delegate would give it to the model (the editor's
    // user property), checked first.
    const QModelIndex cell =
        m_editedCell.isValid() && m_editedCell.model() == m_model ? QModelIndex(m_editedCell) : currentIndex();
    const QMetaProperty user = editor ? editor->metaObject()->userProperty() : QMetaProperty();
    if (m_model && user.isValid() && cell.isValid() && indexWidget(cell) == editor) {
        const QString text = user.read(editor).toString();
        if (const std::optional<QString> why = m_model->cellTextRefusal(cell, text)) {
            refuseEditorText(editor, cell, text, *why);
            return;
        }
    }
    QTableView::commitData(editor);
}

bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool editing = QTableView::edit(index, trigger, event);
    if (editing && indexWidget(index))
        m_editedCell = index;
    return editing;
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // An editor whose text was refused closes where it is: no Tab or
    // Shift+Tab to the next cell, no submit.
    if (m_refused && editor && m_refused->editor == editor)
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
}

void TDBGrid::refuseEditorText(QWidget* editor, const QModelIndex& cell, const QString& text, const QString& why)
{
    // The same editor committing once more as it closes is the same attempt.
    if (m_refused && m_refused->editor == editor)
        return;
    m_refused = RefusedText{cell, m_model->rowIdAt(cell.row()), cell.column(), text, editor};
    // The text put back after its refusal, untouched, committed by no move
    // of the user's (the rows read again under it, the window left for
    // another) is carried back in without a word, unless it cannot be.
    const bool saidAlready =
        m_putBack && m_putBack->editor == editor && m_putBack->text == text && (m_rereading || !isActiveWindow());
    // Said once the cell's editor has closed: a modal message while the
    // editor commits (its Return, or its focus lost) runs an event loop in
    // which the message box takes the focus, the editor commits and closes
    // again and is freed, under the commit that is still using it. The
    // message is said even when the grid goes meanwhile.
    QTimer::singleShot(0, QCoreApplication::instance(), [grid = QPointer<TDBGrid>(this), why, saidAlready] {
        if (saidAlready && grid && grid->putBackRefusedText())
            return;
        showMessage(why, MsgKind::Error);
        if (grid && !saidAlready)
            grid->putBackRefusedText();
    });
}

bool TDBGrid::putBackRefusedText()
{
    if (!m_refused)
        return false;
    const RefusedText refused = *m_refused;
    m_refused.reset();
    if (!m_model)
        return false;
    // The cell as it stands, or its row found again after the rows were
    // read again (the table still on it); a row gone, or left for another,
    // takes the text with it.
    int row = -1;
    if (refused.cell.isValid() && refused.cell.model() == m_model)
        row = refused.cell.row();
    else if (refused.rowid >= 0 && m_table && m_table->Active() &&
             m_model->rowOfRowId(refused.rowid) == m_table->RecNo() - 1)
        row = m_model->rowOfRowId(refused.rowid);
    if (row < 0 || refused.column >= m_model->columnCount() || isColumnHidden(refused.column))
        return false;
    const QModelIndex cell = m_model->index(row, refused.column);
    // The cell's editor opened again meanwhile is the user's to type into.
    if (state() == QAbstractItemView::EditingState)
        return currentIndex() == cell;
    setCurrentRowQuietly(row, refused.column);
    if (selectionModel())
        selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
    edit(cell);
    QWidget* editor = indexWidget(cell);
    if (!editor)
        return false;
    editor->metaObject()->userProperty().write(editor, refused.text);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    m_putBack = PutBack{editor, refused.text};
    return true;
}

void TDBGrid::onTableScrolled()
{
    if (m_syncing || m_writing || m_posting || !m_model)
        return;
    postOrDrop();
    showTableRow();
}

void TDBGrid::onTableChanged()
{
    if (m_syncing || m_writing || m_posting || !m_model)
        return;
    refresh();
}

bool TDBGrid::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState || !m_model)
        return true;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    commitData(editor);
    const bool refused = m_refused && m_refused->editor == editor;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return !refused;
}

bool TDBGrid::isUntouchedNewRow() const
{
    // New rows stand after the stored ones; the grid holds one at a time.
    const int row = m_model ? m_model->rowCount() - 1 : -1;
    if (row < 0 || m_model->rowIdAt(row) >= 0)
        return false;
    const QSqlRecord now = m_model->record(row);
    for (int i = 0; i < now.count(); ++i)
        if (now.isGenerated(i) && !m_newRowFields.value(i, false))
            return false;
    return true;
}

void TDBGrid::discardOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool TDBGrid::isModified() const
{
    return m_model && (m_model->isDirty() || state() == QAbstractItemView::EditingState);
}

void TDBGrid::announceWrite()
{
    if (!m_table)
        return;
    m_writing = true;
    TSafeTable::NotifyTableChanged(m_table->ConnectionName(), m_table->TableName());
    m_writing = false;
    emit written();
}

bool TDBGrid::post()
{
    return postPending(true);
}

bool TDBGrid::postRecord()
{
    return postPending(false);
}

bool TDBGrid::postPending(bool leaving)
{
    if (!m_model)
        return true;  // nothing to post
    if (m_posting)
        return false;
    m_posting = true;
    const bool ok = postNow(leaving);
    m_posting = false;
    return ok;
}

bool TDBGrid::postNow(bool leaving)
{
    // A text the open cell refuses stays unposted with the rest of its row
    // (the refusal is said once the editor has closed).
    if (!commitOpenEditor())
        return false;
    if (!m_model->isDirty())
        return true;
    if (leaving && isUntouchedNewRow()) {
        // A new row nobody typed into is left as a cancelled insert.
        cancel();
        return true;
    }
    const QModelIndex cur = currentIndex();
    const int column = cur.isValid() ? cur.column() : firstColumn();
    qint64 keep = cur.isValid() ? m_model->rowIdAt(cur.row()) : -1;
    const bool inserting = cur.isValid() && keep < 0;
    fetchAll();
    m_syncing = true;
    const bool ok = m_model->submitAll();
    m_syncing = false;
    if (!ok) {
        showMessage(m_model->lastErrorText(), MsgKind::Error);
        // A row another copy of the program changed: the edit is dropped
        // and the grid shows what is stored now.
        if (m_model->rowChangedElsewhere()) {
            m_syncing = true;
            m_model->revertAll();
            m_syncing = false;
            announceWrite();
            reread();
        }
        return false;
    }
    if (inserting)
        keep = m_model->lastInsertRowId();
    announceWrite();
    const int row = m_model->rowOfRowId(keep);
    if (row >= 0) {
        setCurrentRowQuietly(row, column);
        moveTableTo(row);
    } else {
        showTableRow();
    }
    return true;
}

void TDBGrid::cancel()
{
    discardOpenEditor();
    m_refused.reset();
    if (!m_model)
        return;
    m_syncing = true;
    m_model->revertAll();
    m_syncing = false;
    showTableRow();
}

bool TDBGrid::insertRecord()
{
    if (!m_model || !m_table || !m_table->Active())
        return false;
    if (!post())
        return false;
    if (TSafeTable* master = m_table->Master()) {
        if (!master->Active() || master->RecNo() <= 0) {
            showMessage(QStringLiteral("上層資料表沒有資料列，無法新增。"), MsgKind::Warning);
            return false;
        }
    }
    fetchAll();
    const int row = m_model->rowCount();
    m_syncing = true;
    const bool ok = m_model->insertRow(row);
    m_syncing = false;
    if (!ok)
        return false;
    const QSqlRecord primed = m_model->record(row);
    m_newRowFields.clear();
    for (int i = 0; i < primed.count(); ++i)
        m_newRowFields.append(primed.isGenerated(i));
    setCurrentRowQuietly(row, firstColumn());
    return true;
}

bool TDBGrid::deleteRecord()
{
    if (!m_model || !m_table)
        return false;
    QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return false;
    if (m_model->rowIdAt(cur.row()) < 0) {
        // A new row that was never posted: deleting it cancels it.
        cancel();
        return true;
    }
    if (isModified()) {
        if (!post())
            return false;
        cur = currentIndex();
        if (!cur.isValid())
            return false;
    }
    if (!askYesNo(QStringLiteral("Delete record?")))
        return false;
    fetchAll();
    m_syncing = true;
    bool ok = m_model->removeRow(cur.row()) && m_model->submitAll();
    if (!ok) {
        const QString why = m_model->lastErrorText();
        m_model->revertAll();
        m_syncing = false;
        showMessage(why, MsgKind::Error);
        // A row another copy of the program changed or removed: nothing was
        // deleted, and the grid shows what is stored now.
        if (m_model->rowChangedElsewhere()) {
            announceWrite();
            reread();
        }
        return false;
    }
    m_syncing = false;
    announceWrite();
    showTableRow();
    return true;
}

bool TDBGrid::editRecord()
{
    const QModelIndex cur = currentIndex();
    if (!m_model || !cur.isValid())
        return false;
    if (state() != QAbstractItemView::EditingState)
        QAbstractItemView::edit(cur);
    return true;
}

// ---------------------------------------------------------------------------
// TDBNavigator

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    struct Def {
        const char* name;
        const char* glyph;
        const char* hint;
        bool (*act)(TDBGrid*);
    };
    static const Def defs[] = {
        {"Insert", "+", "Insert record", [](TDBGrid* g) { return g->insertRecord(); }},
        {"Delete", "\xe2\x88\x92", "Delete record", [](TDBGrid* g) { return g->deleteRecord(); }},
        {"Edit", "\xe2\x96\xb2", "Edit record", [](TDBGrid* g) { return g->editRecord(); }},
        {"Post", "\xe2\x9c\x93", "Post edit", [](TDBGrid* g) { return g->postRecord(); }},
        {"Cancel", "\xe2\x9c\x97", "Cancel edit",
         [](TDBGrid* g) {
             g->cancel();
             return true;
         }},
    };
    for (const Def& d : defs) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setText(QString::fromUtf8(d.glyph));
        b->setToolTip(QString::fromLatin1(d.hint));
        b->setFixedSize(25, 25);
        b->setFocusPolicy(Qt::NoFocus);
        const auto act = d.act;
        connect(b, &QToolButton::clicked, this, [this, act] {
            if (m_grid)
                act(m_grid);
        });
        layout->addWidget(b);
    }
    layout->addStretch(1);
}

void TDBNavigator::setGrid(TDBGrid* grid)
{
    m_grid = grid;
}

QToolButton* TDBNavigator::button(const QString& name) const
{
    return findChild<QToolButton*>(name);
}
