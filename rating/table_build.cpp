// Building the performance table and the table polynomials: every grid
// point and every rating point of the series is written into the rating
// form's EditTE / EditTC and rated by the engine in table mode.
#include "rating/table.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/base/units.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/fitting/polyfit.h"
#include "engine/point/rangetest.h"
#include "engine/point/ratinginputs.h"
#include "engine/run/calculate.h"
#include "rating/clrgrid.h"
#include "rating/performance.h"
#include "rating/ratingentries.h"
#include "rating/tableprint.h"
#include "rating/tablereport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>
#include <vector>

namespace {

// A Group-2 point whose power comes out above this (W) moves by +1 in TE and
// -1 in TC until it does not, at most this many times.
constexpr double PowerGuardLimit = 1000000.0;
constexpr int PowerGuardMoves = 50;

// Columns and rows of the full-range table.
constexpr int FullRangeMax = 10;

// Values from `lo` to `hi` in steps of 5, the last step ending at `hi`
// (at most FullRangeMax values; none for an empty range).
std::vector<double> rangeSteps(double lo, double hi)
{
    std::vector<double> out;
    if (lo > hi || lo >= 9999 || hi <= -9999)
        return out;
    // (A span of the range beyond the table's size needs no count of its
    // own: the loop stops at FullRangeMax values.)
    const double steps = std::trunc((hi - lo) / 5) + 1;
    const int n = steps < FullRangeMax ? int(steps) : FullRangeMax;
    for (int i = 1; i <= n && int(out.size()) < FullRangeMax; ++i) {
        const double x = lo + 5 * (i - 1);
        if (x <= hi)
            out.push_back(x);
        else if (lo + 5 * (i - 2) < hi)
            out.push_back(hi);
        else
            break;
    }
    return out;
}

// Moves a progress bar on through one build. QProgressBar::setValue paints
// the bar there and then; a build over before the user could see the bar
// move (a tenth of a second) paints it only with the next round of the event
// loop. A longer build shows the page of the bar and paints the bar at once
// at every twentieth of its range, no sooner than a tenth of a second after
// it was last painted so, and at its end.
class ProgressSteps {
public:
    ProgressSteps(QProgressBar* bar, QTabWidget* pages) : m_bar(bar), m_pages(pages) { m_sincePainted.start(); }

    void advance(int value)
    {
        const int step = qMax(1, (m_bar->maximum() - m_bar->minimum()) / 20);
        const bool due = m_sincePainted.elapsed() >= 100;
        if ((value % step == 0 && due) || (value >= m_bar->maximum() && m_painted)) {
            if (!m_painted)
                showPageOfBar();
            m_bar->setValue(value);
            m_sincePainted.start();
            m_painted = true;
            return;
        }
        m_bar->setUpdatesEnabled(false);
        m_bar->setValue(value);
        m_bar->setUpdatesEnabled(true);
    }

private:
    void showPageOfBar()
    {
        for (QWidget* w = m_bar; w; w = w->parentWidget())
            if (const int page = m_pages->indexOf(w); page >= 0) {
                m_pages->setCurrentIndex(page);
                return;
            }
    }

    QProgressBar* m_bar;
    QTabWidget* m_pages;
    QElapsedTimer m_sincePainted;
    bool m_painted = false;
};

// The value cells of the table (columns 2 on) as a build leaves them, all
// empty to begin with, written into the grid when the build ends: a cell
// emptied and filled again then changes once, or not at all when the build
// gives it the text it had.
class ValueCells {
public:
    ValueCells(TColorStringGrid* grid, int maxCols)
        : m_grid(grid),
          m_cols(qMax(grid->ColCount(), maxCols)),
          m_rows(grid->RowCount()),
          m_texts(size_t(m_cols) * size_t(m_rows))
    {}
    ~ValueCells()
    {
        for (int r = 0; r < m_rows; ++r)
            for (int c = 2; c < m_cols; ++c)
                m_grid->setCells(c, r, m_texts[size_t(r) * size_t(m_cols) + size_t(c)]);
    }
    ValueCells(const ValueCells&) = delete;
    ValueCells& operator=(const ValueCells&) = delete;

    void set(int col, int row, const QString& text)
    {
        if (col >= 2 && col < m_cols && row >= 0 && row < m_rows)
            m_texts[size_t(row) * size_t(m_cols) + size_t(col)] = text;
    }

private:
    TColorStringGrid* m_grid;
    int m_cols;
    int m_rows;
    std::vector<QString> m_texts;
};

}  // namespace

bool TfrmTable::economiserWithFixedLiquid() const
{
    TfrmPerformance* f = rating();
    if (!f)
        return false;
    return f->isTicked(RatingTick::Economiser) && ratingText(RatingEdit::LiquidTemp) != QLatin1String("Auto") &&
           appState().Serial_Type != 10;
}

void TfrmTable::emptyTable()
{
    {
        const GridUpdatesOff cellsOnce{grdTable, grdTitle};
        const ValueCells values(grdTable, FullRangeMax + 2);
    }
    m_polys = TablePolynomials{};
    for (int row = 1; row <= 4; ++row)
        for (int k = 1; k <= 10; ++k)
            grdCoefficients->setCells(k, row, QString());
    ProgressBar_Table->setValue(0);
    ProgressBar_Poly->setValue(0);
    bnPrint->setEnabled(false);
    bnExport->setEnabled(false);
    bnExport2->setEnabled(false);
}

void TfrmTable::fireRatingRun(QObject* sender)
{
    TfrmPerformance* f = rating();
    if (!f)
        return;
    if (f->isTicked(RatingTick::Economiser)) {
        f->chkIsEconomiserClick(sender);
    } else {
        f->bnCalculateClick(sender);
    }
}

bool TfrmTable::ratePoint()
{
    RatingState& s = ratingState();
    for (QString& t : s.TableCellResults)
        t.clear();
    if (!m_tableError.isEmpty())
        return false;
    try {
        const CalculateResult r = Calculate();
        if (r.tableError)
            m_tableError = r.message;
        return r.completed;
    } catch (const std::exception& e) {
        // A refused point comes back as a status (its cell stays empty); a
        // fault the calculation did not turn into one is no refusal of this
        // point: it stops the build with its text, shown once at the end.
        m_tableError = QStringLiteral("The table cannot be built: ") + QString::fromLocal8Bit(e.what());
        return false;
    }
}

void TfrmTable::BuildPerformanceTable(QObject* sender)
{
    const AppState& app = appState();
    RatingState& s = ratingState();
    TfrmPerformance* f = rating();
    if (!f)
        return;
    // Entries the rating cannot read rate no point; nor is any point marked
    // outside the envelope, whose test would read the speed of an earlier
    // run. A table build shows no message boxes: the table stays empty.
    const bool inputsRead = static_cast<bool>(ReadPerformanceInputs());
    // The cells are drawn once, when the table is built.
    const GridUpdatesOff cellsOnce{grdTable, grdTitle};

    // Every value cell is emptied and the points' figures written, into the
    // grid once, as the build ends (or stops).
    ValueCells values(grdTable, FullRangeMax + 2);

    int rows = 3;
    int cols = 7;
    if (app.InformRec.FullRangeTableOption == 1) {
        // The envelope's box in steps of 5 (the edits in the display unit).
        const std::vector<double> te = rangeSteps(s.RangeTEMin, s.RangeTEMax);
        const std::vector<double> tc = rangeSteps(s.RangeTCMin, s.RangeTCMax);
        auto shown = [](double c) {
            return FloatToStr(isImperial() ? TfrmPerformance::RoundF(1, CelsiusToFahrenheit(c)) : c);
        };
        grdTable->setColCount(FullRangeMax + 2);
        grdTitle->setColCount(FullRangeMax + 2);
        for (int c = 9; c < FullRangeMax + 2; ++c) {
            grdTable->setColumnHidden(c, true);
            grdTitle->setColumnHidden(c, true);
        }
        for (int c = 2; c < FullRangeMax + 2; ++c)
            grdTitle->setCells(c, 0, QString());
        for (int j = 0; j < FullRangeMax; ++j)
            grdTable->setCells(0, 10 * j, QString());
        cols = int(te.size());
        rows = int(tc.size());
        for (int i = 1; i <= cols; ++i) {
            grdTitle->setCells(i + 1, 0, shown(te[i - 1]));
            TableTEEdits[i]->setText(shown(te[i - 1]));
        }
        for (int j = 1; j <= rows; ++j) {
            grdTable->setCells(0, 10 * (j - 1), shown(tc[j - 1]));
            TableTCEdits[j]->setText(shown(tc[j - 1]));
        }
    } else {
        for (int i = 1; i <= 7; ++i)
            grdTitle->setCells(i + 1, 0, TableTEEdits[i]->text());
        for (int j = 1; j <= 3; ++j)
            grdTable->setCells(0, 10 * (j - 1), TableTCEdits[j]->text());
    }

    if (economiserWithFixedLiquid() || !inputsRead)
        return;

    f->setGrdShowRowCount(22);
    fireRatingRun(sender);
    // The run may set the conditions the points are rated at (the
    // economizer's handler of the stored-polynomial screws writes them into
    // the entries): the page and its summary state those.
    showRatedConditions();

    ProgressBar_Table->setMaximum(qMax(1, rows * cols));
    ProgressSteps progress(ProgressBar_Table, pgeTable);
    const int group = app.Serial_Type;
    for (int r = 0; r < rows && m_tableError.isEmpty(); ++r) {
        for (int c = 1; c <= cols && m_tableError.isEmpty(); ++c) {
            progress.advance(cols * r + c);
            const auto te = StrToFloat(TableTEEdits[c]->text().trimmed());
            const auto tc = StrToFloat(TableTCEdits[r + 1]->text().trimmed());
            if (!te || !tc)
                break;  // the rest of the row
            s.WorkTE = *te;
            s.WorkTC = *tc;
            f->changeEntryText(RatingEdit::TE, FormatFloat(QStringLiteral("0.0"), *te));
            f->changeEntryText(RatingEdit::TC, FormatFloat(QStringLiteral("0.0"), *tc));

            double teC = *te, tcC = *tc;
            if (isImperial()) {
                teC = FahrenheitToCelsiusFiveNinths(teC);
                tcC = FahrenheitToCelsiusFiveNinths(tcC);
            }
            bool inside = false;
            try {
                inside = isKJGroup(group) ? IsInsideDataEnvelope(s.CurRPM, teC, tcC) : InApplicationRange(1, teC, tcC);
            } catch (const DatabaseError& e) {
                m_tableError = TableErrorMessage(e);
                inside = false;
            }
            if (!inside) {
                values.set(c + 1, 10 * r, QStringLiteral("- -"));
                continue;
            }
            // A refused point stays empty rather than showing the figures
            // of the point before it.
            if (!ratePoint())
                continue;
            for (int k = 1; k <= 10; ++k)
                values.set(c + 1, 10 * r + k - 1, s.TableCellResults[k]);
        }
    }
}

void TfrmTable::BuildPolynomial(QObject* sender)
{
    const AppState& app = appState();
    TfrmPerformance* f = rating();
    m_polys = TablePolynomials{};
    if (!f)
        return;
    fireRatingRun(sender);

    // The rating points, read whole before the ratings move the cursors.
    const int group = app.Serial_Type;
    std::vector<double> pte, ptc;
    TDMAllData& dm = DMAllData();
    const QString refKind = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();
    try {
        if (inAny(group, {0, 1, 2, 8, 9})) {
            TSafeTable& points = dm.tbData;
            for (points.First(); !points.Eof(); points.Next()) {
                pte.push_back(points.FieldByName(QStringLiteral("TE")).AsFloat());
                ptc.push_back(points.FieldByName(QStringLiteral("TC")).AsFloat());
            }
        } else if (inAny(group, {10, 4, 5, 3, 33, 34, 35})) {
            TQuery& q = dm.Query1;
            q.Close();
            if (group == 10)
                q.Open(QStringLiteral("select TE,TC from Data where Serial_Type = 10 and TC<90 and REFRI=?"),
                       {refKind});
            else if (isFrequencyScrewGroup(group))
                q.Open(QStringLiteral("select TE,TC from Data where Serial_Type = ? and REFRI=? and rpm=50"),
                       {group, refKind});
            else
                q.Open(QStringLiteral("select TE,TC,CAPACITY,POWER from Data where Serial_Type = ? and REFRI=? "
                                      "and rpm=?"),
                       {group, refKind, ratingState().CurRPM});
            for (q.First(); !q.Eof(); q.Next()) {
                pte.push_back(q.Fields(0).AsFloat());
                ptc.push_back(q.Fields(1).AsFloat());
            }
        }
    } catch (const DatabaseError& e) {
        showMessage(QStringLiteral("The rating points cannot be read from the tables: ") + e.message(), MsgKind::Error);
        pte.clear();
        ptc.clear();
    }
    if (isImperial())
        for (size_t i = 0; i < pte.size(); ++i) {
            pte[i] = CelsiusToFahrenheit(pte[i]);
            ptc[i] = CelsiusToFahrenheit(ptc[i]);
        }

    const int n = int(pte.size());
    ProgressBar_Poly->setMaximum(qMax(1, n));
    ProgressSteps progress(ProgressBar_Poly, pgeTable);
    if (inAny(group, {0, 1, 2, 8, 9, 10}))
        f->setGrdShowRowCount(n + 1);

    // Point arrays with index 0 unused; a refused point is left out of the
    // fits instead of entering them as zeros.
    TPointArray X{0}, Y{0}, capacity{0}, power{0}, current{0}, massFlow{0};
    const bool kj = isKJGroup(group);
    for (int i = 0; i < n && m_tableError.isEmpty(); ++i) {
        progress.advance(i + 1);
        double te = pte[i], tc = ptc[i];
        f->changeEntryText(RatingEdit::TE, FloatToStr(te));
        f->changeEntryText(RatingEdit::TC, FloatToStr(tc));
        bool ok = ratePoint();
        if (group == 2) {
            for (int move = 0; ok && app.PointPower > PowerGuardLimit && move < PowerGuardMoves; ++move) {
                te += 1;
                tc -= 1;
                f->changeEntryText(RatingEdit::TE, FloatToStr(te));
                f->changeEntryText(RatingEdit::TC, FloatToStr(tc));
                ok = ratePoint();
            }
            if (app.PointPower > PowerGuardLimit)
                ok = false;
        }
        if (!ok)
            continue;
        const double pf = kj ? app.StdPF : app.PointPF;
        (void)pf;  // collected by the rating, not fitted
        X.push_back(te);
        Y.push_back(tc);
        current.push_back(app.PointCurrent);
        massFlow.push_back(app.PointMassFlow * (isImperial() ? 2.20462 : 1.0));
        power.push_back(app.PointPower);
        capacity.push_back(app.PointCapacity * (isImperial() ? kKWToKBtu : 1.0));
    }
    // Polynomials through only the points before a table error would pass
    // for those of the whole series: none are shown then.
    const int used = m_tableError.isEmpty() ? int(X.size()) - 1 : 0;
    m_polys.Points = used;
    m_polys.Power = FitPoly10(used, X, Y, power);
    m_polys.Capacity = FitPoly10(used, X, Y, capacity);
    m_polys.Current = FitPoly10(used, X, Y, current);
    m_polys.MassFlow = FitPoly10(used, X, Y, massFlow);

    const bool empty = economiserWithFixedLiquid();
    const std::optional<std::array<double, 11>>* rowsOf[] = {nullptr, &m_polys.Capacity, &m_polys.Power,
                                                             &m_polys.MassFlow, &m_polys.Current};
    for (int row = 1; row <= 4; ++row)
        for (int k = 1; k <= 10; ++k) {
            const auto& c = *rowsOf[row];
            grdCoefficients->setCells(k, row,
                                      !empty && c ? FormatFloat(QStringLiteral("0.0000000"), (*c)[k]) : QString());
        }
    // Columns wide enough for the seven decimals (the design width at least).
    for (int k = 1; k <= 10; ++k) {
        grdCoefficients->resizeColumnToContents(k);
        if (grdCoefficients->columnWidth(k) < 55)
            grdCoefficients->setColumnWidth(k, 55);
    }
}

void TfrmTable::FillInputGrid()
{
    const AppState& app = appState();
    TfrmPerformance* f = rating();
    if (!f)
        return;
    setCoeffCaption();
    const int group = app.Serial_Type;
    const bool eco = f->isTicked(RatingTick::Economiser);
    fillConditionRows();

    if (inAny(group, {0, 1, 8, 9, 2})) {
        grdInput->setCells(0, 7, ratingText(RatingCaption::PartLoad));
        grdInput->setCells(1, 7, ratingText(RatingEdit::PartLoad) + QStringLiteral(" %"));
    } else if (group == 3) {
        grdInput->setCells(0, 7, ratingText(RatingCaption::KJ1));
        grdInput->setCells(1, 7, ratingText(RatingEdit::RPM) + QStringLiteral(" %"));
    } else if (isFrequencyScrewGroup(group)) {
        grdInput->setCells(0, 7, ratingText(RatingCaption::Frequency));
        grdInput->setCells(1, 7, ratingText(RatingEdit::RPM) + QStringLiteral(" Hz"));
        ratingState().CurRPM = StrToIntDef(ratingText(RatingEdit::RPM), ratingState().CurRPM);
    }

    grdInput->setCells(1, 0, ratingText(RatingList::CompType));
    grdInput->setCells(1, 1, ratingText(RatingList::Refrigerant));
    QString operate = f->lbl_Cal_OperateCaption(eco ? 1 : 2);
    if (group == 3)
        operate = f->lbl_Cal_OperateCaption(3);
    grdInput->setCells(1, 2, operate);
    if (isVariableSpeedKJGroup(group)) {
        ratingState().ResultTexts[10] = f->lbl_Cal_OperateCaption(f->listIndex(RatingList::EcoMode) != 0 ? 4 : 3);
    }
    grdInput->setCells(1, 3, ratingText(RatingList::Power));
}

void TfrmTable::fillConditionRows()
{
    TfrmPerformance* f = rating();
    if (!f)
        return;
    const int group = appState().Serial_Type;
    const bool imp = isImperial();
    const QString liquid = ratingText(RatingEdit::LiquidTemp);
    const QString suction = ratingText(RatingEdit::SuctionSH);
    const QString useful = ratingText(RatingEdit::UsefulSH);
    // The words after each caption say at which condition the table holds.
    const QString only = imp ? QStringLiteral("(Only 9 deg. F)") : QStringLiteral("(Only 5 deg. C)");
    QString liquidOnly = f->isTicked(RatingTick::Economiser) ? QStringLiteral("(Only Auto)") : only;
    QString suctionOnly = only;
    QString usefulOnly = only;
    if (group == 3) {
        liquidOnly = imp ? QStringLiteral("(Only 5.4 deg. F)") : QStringLiteral("(Only 3 deg. C)");
        suctionOnly = usefulOnly = imp ? QStringLiteral("(Only 0.18 deg. F)") : QStringLiteral("(Only 0.1 deg. C)");
    } else if (group == 10 && f->isTicked(RatingTick::Economiser)) {
        // The economizer's handler of these screws writes the subcooling
        // and superheats their points are rated at into the entries (the
        // refrigerant's rating subcooling, 10 for both superheats), whatever
        // was typed: the words state those.
        const QString unit = imp ? QStringLiteral(" deg. F)") : QStringLiteral(" deg. C)");
        liquidOnly = QStringLiteral("(Only ") + liquid + unit;
        suctionOnly = QStringLiteral("(Only ") + suction + unit;
        usefulOnly = QStringLiteral("(Only ") + useful + unit;
    }
    grdInput->setCells(0, 4, ratingText(RatingList::TLiquid) + liquidOnly);
    grdInput->setCells(0, 5, ratingText(RatingList::TGas) + suctionOnly);
    grdInput->setCells(0, 6, ratingText(RatingCaption::UsefulSuperheat) + usefulOnly);
    grdInput->setCells(1, 4, liquid);
    grdInput->setCells(1, 5, suction);
    grdInput->setCells(1, 6, useful);
}

void TfrmTable::showRatedConditions()
{
    TfrmPerformance* f = rating();
    if (!f)
        return;
    m_rated = RatedConditions{f->listIndex(RatingList::TLiquid), f->listIndex(RatingList::TGas),
                              ratingText(RatingEdit::LiquidTemp), ratingText(RatingEdit::SuctionSH),
                              ratingText(RatingEdit::UsefulSH)};
    ComboTLiquid->setCurrentIndex(m_rated->tLiquid);
    ComboTGas->setCurrentIndex(m_rated->tGas);
    EditLiquidTemp->setText(m_rated->liquid);
    EditSuctionSH->setText(m_rated->suction);
    EditUsefulSH2->setText(m_rated->useful);
    fillConditionRows();
}

void TfrmTable::RatedConditions::keepIn(RatingFormEntries& entries) const
{
    entries.listIndex[RatingList::TLiquid] = tLiquid;
    entries.listIndex[RatingList::TGas] = tGas;
    for (auto& [entry, text] : entries.edits) {
        if (entry == RatingEdit::LiquidTemp)
            text = liquid;
        else if (entry == RatingEdit::SuctionSH)
            text = suction;
        else if (entry == RatingEdit::UsefulSH)
            text = useful;
    }
}

// ---- Print and export --------------------------------------------------------------

void TfrmTable::bnPrintClick()
{
    PrintPerformanceTable(*this);
    // The window becomes active again as the preview closes.
    FormActivate();
}

void TfrmTable::bnExportClick()
{
    ExportPerformanceTable(this, false);
}

void TfrmTable::bnExport2Click()
{
    ExportPerformanceTable(this, true);
}
