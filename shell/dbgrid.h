#pragma once
// Data-aware grids: a table view over the rows of one TSafeTable's current
// scope, edited in place, with a navigator of insert, delete, edit, post and
// cancel.
//
// The rows come from a QSqlTableModel on the data module's connection,
// selected with the table's scope (ScopeSqlCondition: filter and master
// link) in the table's order (index fields, then insertion order), so grid
// row r is record r + 1 of the table. Grid and table follow each other:
//  - choosing a row in the grid moves the table there (its details re-scope,
//    and their grids follow);
//  - the table moved or changed by code (a master that moved, a filter, a
//    post from elsewhere) makes the grid re-read and show the table's row.
//
// Editing works row by row: the changed cells of a row stay pending until
// the row is posted, by the navigator's post, by moving to another row, or
// by post() (the window posts when it closes); cancel drops them. A new row
// nothing was typed into is dropped without a word when it is left, as a
// cancelled insert; a row that cannot be stored is said once and stays as
// typed, the cursor on it, until it is mended or cancelled. A post
// writes the row at once (rows are addressed by their rowid, so equal rows
// stay distinct) and tells every table cursor of that table to re-read. A
// new row gets the master's link fields; a delete is asked for and written at
// once. Texts convert by the field's type as everywhere in the program ('.'
// decimal point, whole text a number). A text a cell refuses (one that does
// not convert, or leaves a field without a value it must hold) is never
// stored: whatever way the cell is left (Tab, Return, a click on another
// cell, the navigator, the window's close), the refusal is said once the
// editor has closed, and the grid stays on the cell with the text back in
// its editor, to be mended or dropped (Escape, Cancel).
#include "engine/data/schema.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSqlTableModel>
#include <QStringList>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class TSafeTable;
enum class RowWrite;
class QToolButton;

struct DBGridColumn {
    DBGridColumn(QString f, QString t = {}, QString m = {})
        : field(std::move(f)), title(std::move(t)), mask(std::move(m))
    {}
    QString field;
    QString title;  // empty: the field name
    QString mask;   // FormatFloat mask of a float column; empty: shortest form
};

// The rows of a table's scope.
class TDBTableModel : public QSqlTableModel {
    Q_OBJECT
public:
    TDBTableModel(TSafeTable* table, QObject* parent = nullptr);

    TSafeTable* table() const { return m_table; }
    const TableDef* tableDef() const { return m_def; }
    const FieldDef* fieldDef(int column) const;

    // Display mask of a float field ("0.0000000000000", ...).
    void setDisplayMask(const QString& field, const QString& mask);
    // Column title of a field.
    void setColumnTitle(const QString& field, const QString& title);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Re-reads the rows with the table's current scope (pending changes are
    // dropped: post them first).
    bool refresh();

    // rowid of a model row; -1 for a row not yet posted.
    qint64 rowIdAt(int row) const;
    // Model row of a rowid; -1 when it is not in the scope.
    int rowOfRowId(qint64 rowid) const;
    // rowid of the last row this model inserted.
    qint64 lastInsertRowId() const { return m_lastInsertRowId; }
    // The last submit was refused because another copy of the program had
    // changed or removed a row since it was read (an edit or a delete is
    // written only while the row holds what the grid read).
    bool rowChangedElsewhere() const { return m_rowChangedElsewhere; }
    // Why a text typed into a cell cannot be taken (it does not convert by
    // the field's type, or leaves a field that must hold a value in range
    // without one); nothing when it can, or when it changes nothing.
    std::optional<QString> cellTextRefusal(const QModelIndex& index, const QString& text) const;
    // Why the last write failed, as a message says it: a reason of the
    // program's own (a row another copy of the program changed, a value the
    // table cannot hold) whole, the database engine's words quoted short
    // (SqlErrorText).
    QString lastErrorText() const;

    QString selectStatement() const override;
    bool select() override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    bool updateRowInTable(int row, const QSqlRecord& values) override;
    bool insertRowIntoTable(const QSqlRecord& values) override;
    bool deleteRowFromTable(int row) override;

private:
    QString scopeCondition() const;
    // Whether `text` typed into the cell changes nothing.
    bool leavesCellAsItIs(const QModelIndex& index, const QString& text) const;
    // Whether model row `row` (rowid `rowid`) is stored as the grid read it;
    // false, with *removed telling whether it is gone, when another copy of
    // the program changed or removed it; nothing (lastError set) when it
    // cannot be read.
    std::optional<bool> rowAsRead(int row, qint64 rowid, bool* removed);
    void refuseChangedRow(bool removed, RowWrite write);
    // Refuses a write for a reason of the program's own: lastError() holds
    // it, and lastErrorText() gives it whole.
    void refuseWrite(const QString& why);
    // Whether the row a write of `values` leaves (model row `row`, -1 for a
    // new one) holds a value the program could not use: an empty or
    // out-of-range field that must hold a value in range (lastError then
    // says which, and nothing is written).
    bool refuseUnusableRow(int row, const QSqlRecord& values);
    // Runs `statement` (a write of model row `row`, rowid `rowid`) only while
    // the row is stored as the grid read it, in one savepoint; false, with
    // lastError set, when it was refused or failed.
    bool writeRowAsRead(int row, qint64 rowid, RowWrite write, const std::function<bool()>& statement);
    QString orderBy() const;
    bool execWrite(const QString& sql, const QVariantList& binds, qint64* insertId);

    TSafeTable* m_table;
    const TableDef* m_def = nullptr;
    std::vector<qint64> m_rowids;
    QHash<int, QString> m_masks;   // by column
    QHash<int, QString> m_titles;  // by column
    qint64 m_lastInsertRowId = -1;
    bool m_rowChangedElsewhere = false;
    QString m_ownError;  // the reason refuseWrite() gave last
};

// A grid bound to one table (TDBGrid).
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;
    using QTableView::edit;  // edit(index), beside the override below

    // Binds the grid to `table`, showing `columns` in that order. For a
    // detail table, `masterFields` are the master's fields whose values a new
    // row takes into the table's first index fields (in order). Binding to
    // another table drops the pending changes of the previous one (post
    // first). nullptr unbinds.
    void setDataSet(TSafeTable* table, const QList<DBGridColumn>& columns, const QStringList& masterFields = {});
    TSafeTable* dataSet() const { return m_table; }
    TDBTableModel* tableModel() const { return m_model; }
    // Each column is as wide as its title and its texts; with `stretch`
    // (small grids) the columns also share what is left of the grid's width.
    void setStretchColumns(bool stretch);
    // Model column of a field (-1 when there is none).
    int columnOf(const QString& field) const;
    // Cell text as shown.
    QString cellText(int row, const QString& field) const;

    // Navigator actions. False when nothing could be done (no table, a
    // refused text, a database error: the message has been shown).
    bool insertRecord();
    bool deleteRecord();
    bool editRecord();
    // The navigator's post: also a new row nothing was typed into is posted
    // (and refused for the fields it lacks).
    bool postRecord();
    void cancel();
    // Posts what is pending as leaving the row does (moving to another row,
    // another grid's write, closing the window): a new row nothing was typed
    // into is dropped without a word. False when something stays pending: a
    // text the open cell refuses (said once its editor has closed, then put
    // back in it), or a row that cannot be stored (said; it stays as typed).
    bool post();
    // Whether the grid holds changes that are not posted yet.
    bool isModified() const;

    // Posts what is pending (a row that cannot be posted is cancelled, after
    // its message), re-reads the rows and shows the table's current row.
    void refresh();

signals:
    void dataSetChanged();
    // The grid wrote to its table (post or delete).
    void written();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* e) override;
    // A cell's editor commits: a text the cell refuses does not reach the
    // model, and the editor's closing leaves the grid on its cell.
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Notes the cell whose editor opens (an editor commits also when the
    // grid has already moved on, as a move chosen by code commits it).
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void onTableScrolled();
    void onTableChanged();
    void reread();
    void showTableRow();
    void moveTableTo(int row);
    void setCurrentRowQuietly(int row, int column);
    void applyColumns();
    // Widths from the titles and the texts shown, until the user sets one.
    void fitColumns();
    int contentWidth(int column) const;
    bool postNow(bool leaving);
    // Before the grid shows other rows: posts what is pending as post()
    // does; a row that cannot be stored is dropped after its message.
    void postOrDrop();
    bool postPending(bool leaving);
    // Whether the pending change is a new row nothing was typed into.
    bool isUntouchedNewRow() const;
    // Commits the open cell editor and closes it; false when its text was
    // refused.
    bool commitOpenEditor();
    void discardOpenEditor();
    // Says why `text`, committed by `editor` on `cell`, is refused once the
    // editor has closed, then puts it back (putBackRefusedText).
    void refuseEditorText(QWidget* editor, const QModelIndex& cell, const QString& text, const QString& why);
    // Opens the refused cell's editor again with the text it refused, when
    // its row is still shown and the table still on it; false when the text
    // goes with its row (true too when the cell's editor was opened again
    // meanwhile).
    bool putBackRefusedText();
    // Shows `cell` current and chosen again after a move away from it was
    // refused.
    void keepCell(const QModelIndex& cell);
    void fetchAll();
    void announceWrite();
    int firstColumn() const;

    QPointer<TDBTableModel> m_model;
    TSafeTable* m_table = nullptr;
    QList<DBGridColumn> m_columns;
    QStringList m_masterFields;
    QList<QMetaObject::Connection> m_connections;
    // Which fields a new row held when it was inserted (the master's link
    // fields and the like), by column.
    QList<bool> m_newRowFields;
    // A text a cell's editor held that the cell refused, until it is put
    // back into the cell's editor (or dropped with its row).
    struct RefusedText {
        QPersistentModelIndex cell;
        qint64 rowid;  // its row, found again when the rows are read again
        int column;
        QString text;
        QPointer<QWidget> editor;
    };
    std::optional<RefusedText> m_refused;
    QPersistentModelIndex m_editedCell;  // the cell whose editor opened last
    // The editor a refused text was put back into, and that text.
    struct PutBack {
        QPointer<QWidget> editor;
        QString text;
    };
    std::optional<PutBack> m_putBack;
    bool m_rereading = false;  // posting before the rows are read again
    bool m_syncing = false;
    bool m_writing = false;
    bool m_posting = false;
    bool m_stretch = false;
    bool m_sized = false;
    bool m_fitting = false;
    bool m_userSized = false;
};

// The navigator (TDBNavigator): buttons insert, delete, edit, post, cancel
// (objectNames "Insert", "Delete", "Edit", "Post", "Cancel") acting on one
// grid.
class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    void setGrid(TDBGrid* grid);
    TDBGrid* grid() const { return m_grid; }
    QToolButton* button(const QString& name) const;

private:
    QPointer<TDBGrid> m_grid;
};
