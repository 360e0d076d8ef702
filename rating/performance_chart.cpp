// The rating form's application-envelope chart: the envelope polygon of the
// current series, refrigerant, model and speed or load with the entered
// operating point, and for the guide-vane (KJ) family the envelope worked
// out from the maximum pressure ratio, with the verdict on the point (chart
// title, its colour and the Calculate button).
#include "rating/envelopejudge.h"
#include "rating/performance.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/base/units.h"
#include "engine/checks/limitchecks.h"
#include "engine/data/datamodule.h"
#include "engine/point/rangetest.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "rating/updown.h"
#include "shell/formwidgets.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPen>
#include <QPushButton>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

double toFahrenheit(double c)
{
    return CelsiusToFahrenheit(c);
}

QValueAxis* axisOf(QChart* chart, Qt::Orientation o)
{
    const auto axes = chart->axes(o);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
}

// The titles are captions of the form's labels (from the language file),
// shown as written (chartText).
void setAxisTitles(QChart* chart, const QString& bottom, const QString& left)
{
    if (QValueAxis* ax = axisOf(chart, Qt::Horizontal))
        ax->setTitleText(chartText(bottom));
    if (QValueAxis* ay = axisOf(chart, Qt::Vertical))
        ay->setTitleText(chartText(left));
}

// The chart's title and its colour (the chart is laid out again only when
// one of them changes).
void setChartTitle(QChart* chart, const QString& title, const QColor& colour)
{
    if (const QString shown = chartText(title); chart->title() != shown)
        chart->setTitle(shown);
    if (chart->titleBrush() != QBrush(colour))
        chart->setTitleBrush(colour);
}

// Empties both series for a new drawing; their points are joined in the
// order in which they are added.
void clearSeries(QLineSeries* envelope, QScatterSeries* point)
{
    envelope->clear();
    point->clear();
    envelope->setPen(QPen(QColor(Qt::black), 3));
    point->setColor(QColor(Qt::red));
    point->setBorderColor(QColor(Qt::red));
    point->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    point->setMarkerSize(9);
}

// Where an axis's fit ends: the range set, then rounded outwards to round
// steps as the axis itself rounds it (from the tick count it had). The same
// request as the last one of the axis ends as that one did.
template <typename Fit, typename Step>
void fitAxis(Fit& fit, Step& last, double lo, double hi)
{
    // (Equal to the bit: a zero's sign is kept.)
    const auto eq = [](double a, double b) { return a == b && std::signbit(a) == std::signbit(b); };
    const auto same = [&](const Fit& a, const Fit& b) {
        return eq(a.min, b.min) && eq(a.max, b.max) && a.ticks == b.ticks;
    };
    if (last.done && same(last.from, fit) && eq(last.lo, lo) && eq(last.hi, hi)) {
        fit = last.to;
        return;
    }
    last.from = fit;
    last.lo = lo;
    last.hi = hi;
    QValueAxis axis;
    axis.setTickCount(fit.ticks);
    axis.setRange(fit.min, fit.max);
    axis.setRange(lo, hi);
    axis.applyNiceNumbers();
    fit = {axis.min(), axis.max(), axis.tickCount()};
    last.to = fit;
    last.done = true;
}

// The chart's axis takes over a fit that differs from what it shows.
template <typename Fit>
void showAxis(QValueAxis* axis, const Fit& fit)
{
    if (!axis)
        return;
    if (axis->min() != fit.min || axis->max() != fit.max)
        axis->setRange(fit.min, fit.max);
    if (axis->tickCount() != fit.ticks)
        axis->setTickCount(fit.ticks);
}

}  // namespace

// Both axes cover the envelope and the point with a margin, on round steps.
void TfrmPerformance::fitAxes()
{
    const QLineSeries* envelope = Series1;
    const QScatterSeries* point = Series2;
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    auto take = [&](const QList<QPointF>& pts) {
        for (const QPointF& p : pts) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                continue;
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
    };
    take(envelope->points());
    take(point->points());
    if (x0 > x1)
        return;  // nothing drawn: the axes stay as they were
    auto pad = [](double& lo, double& hi) {
        const double m = std::max((hi - lo) * 0.08, 2.0);
        lo -= m;
        hi += m;
    };
    pad(x0, x1);
    pad(y0, y1);
    fitAxis(m_fitX, m_lastFitX, x0, x1);
    fitAxis(m_fitY, m_lastFitY, y0, y1);
}

namespace {

bool oneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// Dew pressure at TE and the dew temperature at a pressure, from the open
// property tables.
double dewPressureAt(double te)
{
    CalcSaturationByT(te);
    return propertyResults().SatByT.ABSPRESS2;
}

double dewTemperatureAt(double p)
{
    CalcSaturationByP(p);
    return propertyResults().SatByP.STC2;
}

double clampLimit(double t, double upperBound, double lowerBound)
{
    if (t > upperBound)
        t = upperBound;
    if (t < lowerBound)
        t = lowerBound;
    return t;
}

}  // namespace

// ---- Envelope chart -------------------------------------------------------------------------

void TfrmPerformance::PlotApplication(QObject* sender)
{
    Q_UNUSED(sender);
    AppState& app = appState();
    RatingState& s = ratingState();
    TDMAllData& dm = DMAllData();
    PerformanceFormState& ps = performanceState();
    const bool imperial = isImperial();

    const QString deg = imperial ? QStringLiteral("Deg.F") : QStringLiteral("Deg.C");
    if (!m_pointOnly)
        drawAxisTitles(deg, deg);

    try {
        dm.tbRef_Kind.Locate(QStringLiteral("Ref_Kind"), ComboRefrigerant->currentText());
        dm.tbModel.Locate(QStringLiteral("ModelName"), ComboCompType->currentText());
        auto readModelNo = [&] {
            if (const auto no = StrToInt(dm.tbModel.FieldByName(QStringLiteral("ModelNo")).AsString()))
                s.CurModelNoInt = static_cast<int>(*no);
        };
        readModelNo();

        // Envelope key of the entered speed or load; a later rule overrides
        // an earlier one, an entry outside every band keeps the key.
        auto band = [](long long v, std::initializer_list<std::tuple<int, int, int>> bands) -> std::optional<int> {
            for (const auto& [lo, hi, k] : bands)
                if (v >= lo && v <= hi)
                    return k;
            return std::nullopt;
        };
        const auto rpm = StrToInt(EditRPM->text());
        if (app.SerialNo == 95 && rpm)
            if (const auto k = band(*rpm, {{20, 29, 2}, {30, 39, 3}, {40, 49, 4}, {50, 60, 1}}))
                app.VD5V_Type = *k;
        if ((s.CurModelNoInt == 2244 || s.CurModelNoInt == 2250) && rpm)
            if (const auto k = band(*rpm, {{0, 49, 2}, {50, 100, 1}}))
                app.VD5V_Type = *k;
        s.CurRefNo = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString();
        const long long refNo = StrToInt(s.CurRefNo).value_or(0);
        if (refNo == 139 || refNo == 140 || refNo == 141)
            if (const auto load = StrToInt(EditPartLoad->text()))
                if (const auto k = band(*load, {{0, 50, 2}, {51, 100, 1}}))
                    app.VD5V_Type = *k;
        if (s.CurModelNoInt == 2262)
            app.VD5V_Type = 2;

        TSafeTable* table = &applicationRangeTable(app.VD5V_Type);

        // Economizer and model overrides.
        const bool eco = chkIsEconomiser->isChecked();
        const int serial = app.SerialNo;
        if (app.Serial_Type == 9 && eco && serial != 93 && serial != 94 && serial != 96)
            table = &dm.tbRef_Range_2;
        if (serial == 9 && eco)
            table = &dm.tbRef_Range_2;
        if ((serial == 131 || serial == 132) && eco)
            table = &dm.tbRef_Range_2;
        if (app.Serial_Type == 15)
            table = ComboCompType->currentText().contains(QLatin1Char('M')) ? &dm.tbRef_Range_2 : &dm.tbRef_Range;
        readModelNo();
        const int m = s.CurModelNoInt;
        if (m == 2065 || m == 2066)
            table = &dm.tbRef_Range_2;
        for (const auto& [lo, hi] : {std::pair{2431, 2439}, std::pair{2451, 2459}, std::pair{2471, 2479},
                                     std::pair{2491, 2499}, std::pair{2883, 2891}, std::pair{2903, 2911}})
            if (m >= lo && m <= hi)
                table = &dm.tbRef_Range_2;
        ps.ActiveRangeTable = table;
        if (m_pointOnly) {
            // A table point: the envelope table is chosen; its drawing waits.
            table->First();
            EditTEExit(nullptr);
            return;
        }

        // The polygon in its stored order, closed on its first point. A
        // refrigerant or model without an envelope draws nothing.
        clearSeries(Series1, Series2);
        Series1->replace(envelopePolygon(*table, imperial));
    } catch (const DatabaseError& e) {
        showChart();
        showTableError(e);
        return;
    }

    drawEnteredPoint();
    EditTEExit(nullptr);
}

void TfrmPerformance::drawEnteredPoint()
{
    const auto te = StrToFloat(EditTE->text());
    const auto tc = StrToFloat(EditTC->text());
    if (te && tc)
        Series2->append(*te, *tc);
    fitAxes();
    showChart();
}

// The TE/TC rows of a range table (deg C) in their stored order; the table
// is left on its last row, as a reading through it leaves it. Through a
// table build (in its chart batch) the rows read for a range table and
// refrigerant are kept (nothing writes the tables while a build runs);
// anywhere else they are read each time.
QList<QPointF> TfrmPerformance::rangeTableRows(TSafeTable& table)
{
    TDMAllData& dm = DMAllData();
    // The range tables that follow the refrigerant only.
    const bool byRefrigerant = &table == &dm.tbRef_Range || &table == &dm.tbRef_Range_2 ||
                               &table == &dm.tbRef_Range_3 || &table == &dm.tbRef_Range_7 ||
                               &table == &dm.tbRef_Range_8;
    const bool keep = byRefrigerant && ratingState().TableRunActive == 1 && m_chartBatch > 0;
    if (!keep)
        m_rangeRowsKept.clear();
    const QString refNo = keep ? dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString() : QString();
    if (keep)
        for (const RangeRows& kept : m_rangeRowsKept)
            if (kept.table == &table && kept.refNo == refNo) {
                table.First();
                if (!kept.rows.isEmpty())
                    table.Last();
                return kept.rows;
            }
    QList<QPointF> rows;
    table.First();
    if (const int count = table.RecordCount(); count > 0) {
        // (A field reads the row current when it is read.)
        const TField te = table.FieldByName(QStringLiteral("TE"));
        const TField tc = table.FieldByName(QStringLiteral("TC"));
        for (int i = 0; i < count; ++i) {
            rows.append(QPointF(te.AsFloat(), tc.AsFloat()));
            table.Next();
        }
    }
    if (keep)
        m_rangeRowsKept.push_back({&table, refNo, rows});
    return rows;
}

// The polygon of the range table in its stored order, closed on its first
// point, in the unit shown; the table is left on its first row.
QList<QPointF> TfrmPerformance::envelopePolygon(TSafeTable& table, bool imperial)
{
    QList<QPointF> pts = rangeTableRows(table);
    if (imperial)
        for (QPointF& p : pts)
            p = QPointF(toFahrenheit(p.x()), toFahrenheit(p.y()));
    if (!pts.isEmpty())
        pts.append(pts.first());
    table.First();
    return pts;
}

// ---- Showing the drawing ----------------------------------------------------------------------

namespace {

// Points and looks of the drawing onto the chart's series, where they differ.
void showSeries(const QLineSeries* from, QLineSeries* to)
{
    if (to->points() != from->points())
        to->replace(from->points());
    if (to->pen() != from->pen())
        to->setPen(from->pen());
}

void showSeries(const QScatterSeries* from, QScatterSeries* to)
{
    if (to->points() != from->points())
        to->replace(from->points());
    if (to->color() != from->color())
        to->setColor(from->color());
    if (to->borderColor() != from->borderColor())
        to->setBorderColor(from->borderColor());
    if (to->markerShape() != from->markerShape())
        to->setMarkerShape(from->markerShape());
    if (to->markerSize() != from->markerSize())
        to->setMarkerSize(from->markerSize());
}

}  // namespace

void TfrmPerformance::showChart()
{
    if (m_chartBatch > 0) {
        m_chartPending = true;
        return;
    }
    m_chartPending = false;
    showSeries(Series1, m_chartSeries1);
    showSeries(Series2, m_chartSeries2);
    QChart* chart = Chart_Application->chart();
    showAxis(axisOf(chart, Qt::Horizontal), m_fitX);
    showAxis(axisOf(chart, Qt::Vertical), m_fitY);
    if (m_drawnTitles.axes) {
        setAxisTitles(chart, m_drawnTitles.bottom, m_drawnTitles.left);
        m_drawnTitles.axes = false;
    }
    if (m_drawnTitles.chart) {
        setChartTitle(chart, m_drawnTitles.title, m_drawnTitles.colour);
        m_drawnTitles.chart = false;
    }
}

void TfrmPerformance::drawAxisTitles(const QString& bottom, const QString& left)
{
    m_drawnTitles.axes = true;
    m_drawnTitles.bottom = bottom;
    m_drawnTitles.left = left;
    showChart();
}

void TfrmPerformance::drawChartTitle(const QString& title, const QColor& colour)
{
    m_drawnTitles.chart = true;
    m_drawnTitles.title = title;
    m_drawnTitles.colour = colour;
    showChart();
}

void TfrmPerformance::beginChartBatch()
{
    // (Range rows kept from an earlier build are read again.)
    if (m_chartBatch++ == 0)
        m_rangeRowsKept.clear();
}

void TfrmPerformance::endChartBatch()
{
    if (m_chartBatch == 0 || --m_chartBatch > 0)
        return;
    m_rangeRowsKept.clear();
    showHeldResults();
    if (m_chartPending)
        showChart();
}

// ---- Envelope judgement of the KJ family --------------------------------------------------------

QString TfrmPerformance::labelText(const char* name) const
{
    const auto* l = component<QLabel>(QString::fromLatin1(name));
    return l ? l->text() : QString();
}

void TfrmPerformance::judgementStart()
{
    ratingState().OnRangeBorder = 0;
    bnCalculate->setEnabled(true);
    if (!m_pointOnly)
        drawChartTitle(labelText("lbl_Chart_Application_1"), palette().color(QPalette::WindowText));
}

bool TfrmPerformance::speedOutsideItsRange()
{
    if (!RatingSpeedEntryRefusal(*this))
        return false;
    if (!m_pointOnly) {
        clearSeries(Series1, Series2);
        drawEnteredPoint();
    }
    return true;
}

void TfrmPerformance::Judge_KJ()
{
    RatingState& s = ratingState();
    const AppState& app = appState();
    const bool imperial = isImperial();
    const bool heatPump = app.SerialNo == 331;
    const bool draw = !m_pointOnly;
    judgementStart();
    // No coefficients of a model to judge by: "Calculate" says why.
    if (!m_modelProblem.isEmpty() || speedOutsideItsRange())
        return;

    const auto x = StrToFloat(EditRPM->text());
    if (!x)
        return;
    double ratio = 0;
    for (int i = 0; i <= 4; ++i)
        ratio += s.PF_X[static_cast<size_t>(i)] * std::pow(*x, i);
    s.MaxPressureRatio = ratio;

    constexpr int n = 140;
    QList<EnvelopeGridRow> grid;
    grid.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        EnvelopeGridRow r;
        r.TE = 0.2 * i - 8;
        r.UpperTC = dewTemperatureAt(ratio * dewPressureAt(r.TE));
        r.LowerTC = heatPump ? r.UpperTC - 25 : r.TE + 10;
        const double top = heatPump ? 60 : 50;
        r.UpperTC = clampLimit(r.UpperTC, top, 20);
        r.LowerTC = clampLimit(r.LowerTC, top, 20);
        if (imperial) {
            r.TE = toFahrenheit(r.TE);
            r.UpperTC = toFahrenheit(r.UpperTC);
            r.LowerTC = toFahrenheit(r.LowerTC);
        }
        grid.append(r);
    }

    if (draw) {
        if (imperial)
            drawAxisTitles(QStringLiteral("Te(deg.F)"), QStringLiteral("Tc (deg.F)"));
        else
            drawAxisTitles(QStringLiteral("Te(deg.C)"), QStringLiteral("Tc (deg.C)"));

        clearSeries(Series1, Series2);
        QList<QPointF> pts;
        for (int i = 0; i <= n; ++i)
            pts.append(QPointF(grid[i].TE, grid[i].UpperTC));
        for (int i = n; i >= 0; --i)
            pts.append(QPointF(grid[i].TE, grid[i].LowerTC));
        pts.append(QPointF(grid[0].TE, grid[0].UpperTC));
        Series1->replace(pts);
    }

    const auto te = StrToFloat(EditTE->text());
    const auto tc = StrToFloat(EditTC->text());
    if (draw) {
        if (te && tc)
            Series2->append(*te, *tc);
        fitAxes();
        showChart();
    }
    if (!te || !tc)
        return;

    const double origin = imperial ? 17.6 : -8;
    const double step = imperial ? 0.36 : 0.2;
    const EnvelopeVerdict v = JudgeEnvelopePoint(grid, origin, step, *te, *tc);
    if (v.OnLine)
        s.OnRangeBorder = 1;
    if (v.Outside) {
        if (draw)
            drawChartTitle(labelText("lbl_Chart_Application_2"), QColor(Qt::red));
        bnCalculate->setEnabled(false);
    }
}

void TfrmPerformance::Judge_KJ_VFD()
{
    RatingState& s = ratingState();
    const AppState& app = appState();
    const int group = app.Serial_Type;
    const bool imperial = isImperial();
    const QString name = performanceState().CurModelName;
    auto outside = [&] {
        if (!m_pointOnly)
            drawChartTitle(labelText("lbl_Chart_Application_2"), QColor(Qt::red));
        bnCalculate->setEnabled(false);
    };
    const bool draw = !m_pointOnly;
    judgementStart();
    // No coefficients of a model to judge by: "Calculate" says why.
    if (!m_modelProblem.isEmpty())
        return;

    // Grid of evaporating temperatures S .. E.
    constexpr int n = 50;
    double S = -8, E = 20;
    if (group == 35) {
        if (name == QLatin1String("KJM-051")) {
            S = -8;
            E = 14;
        } else {
            S = 2;
            E = s.CurRefNo == QLatin1String("111") ? 22 : 21;
        }
    }

    // A frequency entry of "100" on the variable-frequency series is the
    // full speed of 50 Hz.
    const bool fullSpeed = group == 34 && EditRPM->text() == QLatin1String("100");
    if (fullSpeed)
        EditRPM->setText(QStringLiteral("50"));
    if (speedOutsideItsRange())
        return;
    const auto load = StrToFloat(EditRPM2->text());
    const auto speed = StrToFloat(EditRPM->text());
    if (!load || !speed)
        return;
    double f = fullSpeed ? 50 : *speed;
    if (group == 34 && s.SupplyHz == 60)
        f /= 1.2;
    const double x = *load / 10;
    const double y = group == 34 ? f / 10 : f / 100;

    // Maximum pressure ratio by the model's form of the curve. A form that
    // cannot be evaluated here (a zero divisor, such as a load of 0 in the
    // general form) gives no envelope: the point is then not inside one.
    const auto& c = s.PF_X;
    double num = 0, den = 1;
    if (oneOf(name, {"KJM-050", "KJM-070", "KJM-140", "KJM-050B", "KJM-070B", "KJM-140B", "KJM-050A", "KJM-070A",
                     "KJM-140A"})) {
        num = c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x + c[4] * y + c[5] * y * y;
        den = 1 + c[6] * x + c[7] * x * x + c[8] * x * x * x + c[9] * y;
    } else if (oneOf(name, {"KJM-051", "KJM-051B", "KJM-051A"})) {
        num = c[0] + c[1] * x + c[2] * x * x + c[3] * y + c[4] * y * y + c[5] * y * y * y;
        den = 1 + c[6] * x + c[7] * x * x + c[8] * y;
    } else if (x != 0) {
        num = c[0] + c[1] / x + c[2] * y + c[3] / (x * x) + c[4] * y * y + c[5] * y / x + c[6] / (x * x * x) +
              c[7] * y * y * y + c[8] * y * y / x + c[9] * y / (x * x);
    } else {
        den = 0;
    }
    if (den == 0 || !std::isfinite(num / den)) {
        if (draw) {
            clearSeries(Series1, Series2);
            showChart();
        }
        outside();
        return;
    }
    const double ratio = num / den;
    s.MaxPressureRatio = ratio;

    double top = 50, bottom = 20;
    if (group == 35) {
        if (name == QLatin1String("KJM-051")) {
            top = 60;
            bottom = 15;
        } else if (s.CurRefNo == QLatin1String("105")) {
            top = 55;
            bottom = 15;
        } else {
            top = 58;
            bottom = 21;
        }
    }

    QList<EnvelopeGridRow> grid;
    grid.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        EnvelopeGridRow r;
        r.TE = S + (E - S) * i / n;
        const double pd = dewPressureAt(r.TE);
        r.UpperTC = dewTemperatureAt(ratio * pd);
        r.LowerTC = group == 35 ? dewTemperatureAt(1.2 * pd) : r.TE + 10;
        r.UpperTC = clampLimit(r.UpperTC, top, bottom);
        r.LowerTC = clampLimit(r.LowerTC, top, bottom);
        if (imperial) {
            r.TE = toFahrenheit(r.TE);
            r.UpperTC = toFahrenheit(r.UpperTC);
            r.LowerTC = toFahrenheit(r.LowerTC);
        }
        grid.append(r);
    }

    if (draw) {
        if (imperial)
            drawAxisTitles(QStringLiteral("Te(deg.F)"), QStringLiteral("Tc (deg.F)"));
        else
            drawAxisTitles(QStringLiteral("Te(deg.C)"), QStringLiteral("Tc (deg.C)"));

        // Rows whose two limits were clamped together are not drawn.
        clearSeries(Series1, Series2);
        QList<QPointF> pts;
        for (int i = 0; i <= n; ++i)
            if (grid[i].UpperTC != grid[i].LowerTC)
                pts.append(QPointF(grid[i].TE, grid[i].UpperTC));
        for (int i = n; i >= 0; --i)
            if (grid[i].UpperTC != grid[i].LowerTC)
                pts.append(QPointF(grid[i].TE, grid[i].LowerTC));
        for (int i = 0; i <= n; ++i)
            if (grid[i].UpperTC != grid[i].LowerTC) {
                pts.append(QPointF(grid[i].TE, grid[i].UpperTC));
                break;
            }
        Series1->replace(pts);
    }

    const auto te = StrToFloat(EditTE->text());
    const auto tc = StrToFloat(EditTC->text());
    if (draw) {
        if (te && tc)
            Series2->append(*te, *tc);
        fitAxes();
        showChart();
    }
    if (!te || !tc)
        return;

    const double origin = imperial ? toFahrenheit(S) : S;
    const double step = (E - S) / n * (imperial ? kFahrenheitPerKelvin : 1.0);
    const EnvelopeVerdict v = JudgeEnvelopePoint(grid, origin, step, *te, *tc);
    if (v.OnLine)
        s.OnRangeBorder = 1;
    if (v.Outside)
        outside();
}

// ---- Series variants of the KJ family ----------------------------------------------------------

namespace {

// Makes a series current as the start menu does: its row of the series
// table and its refrigerants. False (nothing changed) when the program's
// tables do not hold it.
bool makeSeriesCurrent(int serialNo)
{
    TDMAllData& dm = DMAllData();
    if (!dm.tbSerials.Locate(QStringLiteral("SerialNo"), IntToStr(serialNo))) {
        showMessage(QStringLiteral("The series ") + IntToStr(serialNo) +
                        QStringLiteral(" is not in the program's tables; the series stays as it was."),
                    MsgKind::Warning);
        return false;
    }
    dm.tbRef_Kind.Close();
    dm.tbRef_Kind.SetFiltered(false);
    dm.tbRef_Kind.SetFilter(QStringLiteral("SerialNo = ") + IntToStr(serialNo));
    dm.tbRef_Kind.SetFiltered(true);
    dm.tbRef_Kind.Open();
    return true;
}

}  // namespace

void TfrmPerformance::chkIsHeatPumpClick(QObject* sender)
{
    AppState& app = appState();
    const bool checked = chkIsHeatPump->isChecked();
    const int serial = checked ? 331 : 31;
    bnTable->setEnabled(false);
    try {
        if (!makeSeriesCurrent(serial))
            return;
    } catch (const DatabaseError& e) {
        showTableError(e);
        return;
    }
    app.Serial_Type = checked ? 33 : 3;
    app.SerialNo = serial;
    FormCreate();
    FormShow();
    app.VD5V_Type = checked ? 20 : 1;
    UpDownRPM->setMin(checked ? 0 : 10);
    PlotApplication(sender);
}

void TfrmPerformance::ComboKJ_optionChange(QObject* sender)
{
    Q_UNUSED(sender);
    AppState& app = appState();
    RatingState& s = ratingState();
    const int index = ComboKJ_option->currentIndex();
    const QString optionText = ComboKJ_option->currentText();

    struct Variant {
        int group;
        int serial;
        bool secondVane;     // lbl_IGV2_note, lbl_IGV2, EditRPM2 and lbl_IGV1 shown
        int secondUpDown;    // UpDownRPM2: 0 hidden, 1 shown, -1 unchanged
        bool movedSpeedRow;  // speed caption and range text moved down and widened
    };
    static const Variant variants[] = {
        {3, 31, false, 0, false}, {3, 33, true, 1, true},   {3, 32, false, 0, false},
        {33, 331, true, 1, true}, {3, 34, true, -1, false},
    };
    if (index >= 0 && index < 5) {
        const Variant& v = variants[index];
        try {
            if (!makeSeriesCurrent(v.serial))
                return;
        } catch (const DatabaseError& e) {
            showTableError(e);
            return;
        }
        app.Serial_Type = v.group;
        app.SerialNo = v.serial;
        for (const char* name : {"lbl_IGV2_note", "lbl_IGV2", "EditRPM2", "lbl_IGV1"})
            setControlVisible(QString::fromLatin1(name), v.secondVane);
        if (v.secondUpDown >= 0)
            setControlVisible(QStringLiteral("UpDownRPM2"), v.secondUpDown == 1);
        for (auto [label, saved] :
             {std::pair{lbl_Rotation, m_savedRotation}, std::pair{lblRpm_Range, m_savedRpmRange}}) {
            if (v.movedSpeedRow)
                label->setGeometry(label->x(), saved.top() + 10, 100, label->height());
            else if (saved.isValid())
                label->setGeometry(label->x(), saved.top(), saved.width(), label->height());
        }
        if (auto* igv2 = component<QLabel>(QStringLiteral("lbl_IGV2")))
            igv2->setText(QStringLiteral("IGV2"));
        if (index == 4) {
            lbl_Rotation->setText(component<QLabel>(QStringLiteral("lbl_Frequency"))->text());
            lblRpm_Unit->setText(QStringLiteral("Hz"));
        }
    }

    ClearPerformanceResults();
    FormCreate();
    FormShow();
    setComboIndex(ComboKJ_option, index);

    auto rangeText = [this] {
        lblRpm_Range->setText(QStringLiteral("( ") + FormatFloat(QStringLiteral("0"), UpDownRPM->Min()) +
                              QStringLiteral(" ~ ") + FormatFloat(QStringLiteral("0"), UpDownRPM->Max()) +
                              QStringLiteral(" % )"));
    };
    if (optionText == QLatin1String("Dual IGV")) {
        UpDownRPM->setMin(6);
        lblRpm_Range->setText(QStringLiteral("( 6 ~ 100 % )"));
    } else if (app.Serial_Type == 34) {
        // A typed supply the rating cannot read is refused as on leaving
        // its entry; the range follows the supply set back in its place.
        refuseUnratableSupply();
        sayRefusedSupply();
        if (const auto hz = supplyHzOf(ComboPower->currentText())) {
            s.SupplyHz = *hz;
            UpDownRPM->setMin(s.SupplyHz == 50 ? 30 : 36);
            UpDownRPM->setMax(s.SupplyHz == 50 ? 50 : 60);
            rangeText();
        }
    } else if (app.Serial_Type == 35) {
        rangeText();
    } else {
        UpDownRPM->setMin(10);
        lblRpm_Range->setText(QStringLiteral("( 10 ~ 100 % )"));
    }
    EditRPMChange(nullptr);
}
