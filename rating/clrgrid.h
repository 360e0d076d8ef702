#pragma once
// TColorStringGrid: a string grid whose owner chooses the brush and the font
// of each cell before it is drawn (OnGetCellColor, row before column).
//
// Cells are addressed as (column, row), like the grids of the forms:
// Cells(col, row) reads a text ("" where nothing was written), setCells
// writes one. The first FixedCols columns and FixedRows rows are drawn in
// FixedColor and cannot be edited; the grid is read-only for the user.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTableWidget>

#include <functional>
#include <initializer_list>
#include <vector>

// What the drawing knows of a cell.
struct TGridDrawState {
    bool selected = false;
    bool focused = false;
    bool fixed = false;
};

class TColorStringGrid : public QTableWidget {
    Q_OBJECT
public:
    // (sender, row, column, state, brush, font): the handler may change the
    // brush and the font the cell is then drawn with.
    using TColorEvent = std::function<void(QObject* sender, int ARow, int ACol, const TGridDrawState& AState,
                                           QBrush& ABrush, QFont& AFont)>;

    explicit TColorStringGrid(QWidget* parent = nullptr);

    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);
    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount(); }
    void setColCount(int n) { setColumnCount(n); }
    void setRowCount(int n) { QTableWidget::setRowCount(n); }
    void setDefaultColWidth(int w);
    void setDefaultRowHeight(int h);

    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    void setFixedCols(int n)
    {
        m_fixedCols = n;
        viewport()->update();
    }
    void setFixedRows(int n)
    {
        m_fixedRows = n;
        viewport()->update();
    }
    QColor FixedColor() const { return m_fixedColor; }
    void setFixedColor(const QColor& c)
    {
        m_fixedColor = c;
        viewport()->update();
    }

    TColorEvent OnGetCellColor;

    // The brush and font cell (col, row) is drawn with: the defaults, then
    // whatever OnGetCellColor makes of them (the drawing calls this).
    void cellLook(int col, int row, const TGridDrawState& state, QBrush& brush, QFont& font);

private:
    int m_fixedCols = 0;
    int m_fixedRows = 0;
    QColor m_fixedColor;
};

// Grids whose cells are written without being drawn for the life of the
// object: each is drawn once, afterwards (a grid whose drawing was off
// already stays so).
class GridUpdatesOff {
public:
    GridUpdatesOff(std::initializer_list<QWidget*> grids)
    {
        for (QWidget* g : grids)
            if (g && g->updatesEnabled()) {
                g->setUpdatesEnabled(false);
                m_grids.push_back(g);
            }
    }
    ~GridUpdatesOff()
    {
        for (QWidget* g : m_grids)
            g->setUpdatesEnabled(true);
    }
    GridUpdatesOff(const GridUpdatesOff&) = delete;
    GridUpdatesOff& operator=(const GridUpdatesOff&) = delete;

private:
    std::vector<QWidget*> m_grids;
};

// The grid colour given as a Windows colour number (0x00BBGGRR).
QColor colorFromBgr(quint32 bgr);
