/*
 * Draws a read-only QTableWidget whose owner picks each cell's brush and font. The constructor
 * hides both headers, turns off editing, selection and the horizontal scroll bar, and installs
 * ColorDelegate. For each painted cell the delegate builds a TGridDrawState and starts from
 * FixedColor (fixed cells) or the palette's Base colour. It passes brush and font through cellLook
 * to OnGetCellColor, fills the cell, then lets Qt draw the text. Cells(col, row) and setCells map
 * the form's column-first order onto Qt's row-first item().
 */
#include "rating/clrgrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Asks the grid for each cell's brush and font, then draws the cell with
// them.
class ColorDelegate : public QStyledItemDelegate {
public:
    explicit ColorDelegate(TColorStringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TGridDrawState state;
        state.selected = option.state.testFlag(QStyle::State_Selected);
        state.focused = option.state.testFlag(QStyle::State_HasFocus);
        // With FixedCols 1 and FixedRows 1, every cell of column 0 and of row 0 counts as fixed.
        state.fixed = index.column() < m_grid->FixedCols() || index.row() < m_grid->FixedRows();
        QBrush brush(state.fixed ? m_grid->FixedColor() : m_grid->palette().color(QPalette::Base));
        QFont font = option.font;
        m_grid->cellLook(index.column(), index.row(), state, brush, font);

        painter->fillRect(option.rect, brush);
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.font = font;
        // The background, selection and focus looks are removed so the base painting cannot cover
        // the brush the handler chose; the handler already saw those flags in the state.
        opt.backgroundBrush = Qt::NoBrush;
        opt.state &= ~QStyle::State_Selected;
        opt.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    TColorStringGrid* m_grid;
};

}  // namespace

QColor colorFromBgr(quint32 bgr)
{
    // The low byte is red and the third byte blue: 0x00FF0000 gives red 0, green 0, blue 255.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

TColorStringGrid::TColorStringGrid(QWidget* parent) : QTableWidget(parent), m_fixedColor(colorFromBgr(0x00B8E4E3))
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setItemDelegate(new ColorDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QString TColorStringGrid::Cells(int col, int row) const
{
    // A cell never written has no item and reads as an empty string.
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void TColorStringGrid::setCells(int col, int row, const QString& text)
{
    // Writes outside the current size are dropped.
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount())
        return;
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        // An empty text for a cell without an item creates no item.
        if (text.isEmpty())
            return;
        it = new QTableWidgetItem;
        setItem(row, col, it);
    }
    it->setText(text);
}

void TColorStringGrid::setDefaultColWidth(int w)
{
    horizontalHeader()->setDefaultSectionSize(w);
    // The default size only applies to columns added later, so existing columns are resized here.
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, w);
}

void TColorStringGrid::setDefaultRowHeight(int h)
{
    verticalHeader()->setDefaultSectionSize(h);
    // The minimum is lowered to h when h is smaller, so rows can be set shorter than Qt's minimum.
    verticalHeader()->setMinimumSectionSize(qMin(h, verticalHeader()->minimumSectionSize()));
}

void TColorStringGrid::cellLook(int col, int row, const TGridDrawState& state, QBrush& brush, QFont& font)
{
    // Without a handler the defaults from the delegate stay as they are.
    if (OnGetCellColor)
        OnGetCellColor(this, row, col, state, brush, font);
}
