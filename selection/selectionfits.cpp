#include "selection/selectionfits.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/seriesgroup.h"
#include "engine/base/units.h"
#include "engine/calculation/calccommon.h"
#include "engine/data/datamodule.h"
#include "engine/fitting/fitpoints.h"
#include "engine/fitting/ratingfits.h"
#include "engine/point/rangetest.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "selection/modelrow.h"
#include "selection/selectionport.h"
#include "selection/selectionrange.h"
#include "selection/selectionstate.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <map>

namespace {

enum class FitKind { FromDataTable, AtSpeed, AtRpm };

struct FitContext {
    int serialType = 0;
    QString refKind;
    QString modelName;
    double pTimes = 0;
    double qTimes = 0;
};

QString whose(const FitContext& ctx)
{
    QString text = QStringLiteral("refrigerant ") + quotedText(ctx.refKind, QChar()) +
                   QStringLiteral(" (series group ") + IntToStr(ctx.serialType) + QLatin1Char(')');
    if (!ctx.modelName.isEmpty())
        text = QStringLiteral("model ") + quotedText(ctx.modelName, QChar()) + QStringLiteral(", ") + text;
    return text;
}

struct UnitFit {
    QString key;
    FitPoints points;
    RatingCoeffs power{};
    RatingCoeffs capacity{};
};

struct ReuseScope {
    int depth = 0;
    std::optional<UnitFit> last;
    // The prologue's inputs and outcome of the fit before: the same for
    // every model of a search, so its lookups and scans run once.
    QString prologueKey;
    FitContext prologueContext;
    SelectionState prologueState;  // the state as the prologue left it
    SelectionLimits prologueLimits;
};

// The state the prologue writes, from `from` into `to` (the per-model
// ratings in between change some of it: the rating superheat and
// subcooling, the condensing pressure).
void copyPrologueState(const SelectionState& from, SelectionState& to)
{
    to.SelSupplyVolt = from.SelSupplyVolt;
    to.SelSupplyHz = from.SelSupplyHz;
    to.SelSuctionEntry = from.SelSuctionEntry;
    to.SelLiquidEntry = from.SelLiquidEntry;
    to.SelLiquidAuto = from.SelLiquidAuto;
    to.SelDischEntry = from.SelDischEntry;
    to.SelSuperheat = from.SelSuperheat;
    to.SelCondPressure = from.SelCondPressure;
    to.SelBubbleTemp = from.SelBubbleTemp;
    to.SelSubcooling = from.SelSubcooling;
    to.SelRefTableNo = from.SelRefTableNo;
    to.SelK_Value = from.SelK_Value;
    to.SelRatingSH = from.SelRatingSH;
    to.SelRatingSC = from.SelRatingSC;
}

ReuseScope& reuseScope()
{
    static ReuseScope scope;
    return scope;
}

// ---- Common prologue ---------------------------------------------------------

FitContext entriesAndRefrigerant(const SelectionFormPort& form, FitKind kind);

// What the prologue reads: the entries and the chosen refrigerant.
QString prologueKey(const SelectionFormPort& form, FitKind kind)
{
    const SelectionState& s = selectionState();
    const AppState& app = appState();
    return QStringList{QString::number(int(kind)),
                       form.ComboPowerText(),
                       form.EditSuctionSHText(),
                       form.EditLiquidTempText(),
                       form.EditDischTempText(),
                       form.ComboRefrigerantText(),
                       QString::number(s.SelTE, 'g', 17),
                       QString::number(s.SelTC, 'g', 17),
                       QString::number(s.SelSuctionIsSuperheat),
                       QString::number(s.SelLiquidIsSubcooling),
                       QString::number(app.UnitSystem),
                       QString::number(app.Serial_Type)}
        .join(QLatin1Char('|'));
}

// The common prologue, then the model's name and multipliers from the
// current row of tbModel. Within a SelFitReuse scope the prologue runs once
// for the entries of a search: the models after the first take its outcome.
FitContext prologue(const SelectionFormPort& form, FitKind kind)
{
    ReuseScope& scope = reuseScope();
    FitContext ctx;
    if (scope.depth > 0 && !scope.prologueKey.isEmpty() && scope.prologueKey == prologueKey(form, kind)) {
        ctx = scope.prologueContext;
        copyPrologueState(scope.prologueState, selectionState());
        selectionLimits() = scope.prologueLimits;
    } else {
        ctx = entriesAndRefrigerant(form, kind);
        if (scope.depth > 0) {
            scope.prologueKey = prologueKey(form, kind);
            scope.prologueContext = ctx;
            copyPrologueState(selectionState(), scope.prologueState);
            scope.prologueLimits = selectionLimits();
        }
    }
    TSafeTable& model = DMAllData().tbModel;
    ReadModelRow([&] {
        ctx.modelName = model.FieldByName(QStringLiteral("ModelName")).AsString();
        ctx.pTimes = model.FieldByName(QStringLiteral("P_Times")).AsFloat();
        ctx.qTimes = model.FieldByName(QStringLiteral("Q_Times")).AsFloat();
    });
    return ctx;
}

FitContext entriesAndRefrigerant(const SelectionFormPort& form, FitKind kind)
{
    TDMAllData& dm = DMAllData();
    if (!dm.IsOpen())
        failFit(QStringLiteral("The tables are not open."));
    SelectionState& s = selectionState();
    const AppState& app = appState();
    const bool imperial = isImperial();

    // Supply.
    const QString power = form.ComboPowerText();
    if (const auto volt = supplyVoltOf(power))
        s.SelSupplyVolt = *volt;
    SelReadSupplyHz(power);

    // 2..4. Suction, liquid and discharge entries; a text that does not
    //       convert keeps the value (already in °C and K).
    const auto suction = StrToFloat(form.EditSuctionSHText());
    if (suction)
        s.SelSuctionEntry = *suction;
    const QString liquidText = form.EditLiquidTempText();
    std::optional<double> liquid;
    if (liquidText == QLatin1String("Auto")) {
        s.SelLiquidAuto = true;
        liquid = 5.0;
    } else if ((liquid = StrToFloat(liquidText))) {
        s.SelLiquidAuto = false;
    }
    if (liquid)
        s.SelLiquidEntry = *liquid;
    const auto disch = StrToFloat(form.EditDischTempText());
    if (disch)
        s.SelDischEntry = *disch;

    // Imperial entries: differences / 1.8, temperatures (x - 32) / 1.8;
    //    the suction and liquid entries to 0.001 as the search takes them.
    if (imperial) {
        if (suction)
            s.SelSuctionEntry = s.SelSuctionIsSuperheat ? FahrenheitToKelvinDifference(s.SelSuctionEntry)
                                                        : FahrenheitToCelsius(s.SelSuctionEntry);
        if (liquid)
            s.SelLiquidEntry = s.SelLiquidIsSubcooling ? FahrenheitToKelvinDifference(s.SelLiquidEntry)
                                                       : FahrenheitToCelsius(s.SelLiquidEntry);
        if (disch)
            s.SelDischEntry = FahrenheitToCelsius(s.SelDischEntry);
    }
    s.SelSuctionEntry = SelRoundedEntry(s.SelSuctionEntry);
    s.SelLiquidEntry = SelRoundedEntry(s.SelLiquidEntry);

    // The chosen refrigerant and its property tables (before the
    //    saturation lookups below, so that they read this refrigerant).
    const QString chosen = form.ComboRefrigerantText();
    if (!dm.tbRef_Kind.Locate(QStringLiteral("Ref_Kind"), chosen))
        failFit(QStringLiteral("The refrigerant ") + quotedText(chosen, QLatin1Char('"')) +
                QStringLiteral(" is not a refrigerant of this series."));
    FitContext ctx;
    ctx.serialType = app.Serial_Type;
    ctx.refKind = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();
    if (const RunStatus st = OpenSelectionPropertyTables(ctx.refKind); !st)
        failFit(st.message);

    // 6..8. Superheat, condensing state, subcooling.
    s.SelSuperheat = SelRoundedEntry(s.SelSuctionIsSuperheat ? s.SelSuctionEntry : s.SelSuctionEntry - s.SelTE);
    CalcGuard g;
    s.SelCondPressure = g.satByT(s.SelTC).ABSPRESS2;
    s.SelBubbleTemp = g.satByP(s.SelCondPressure).STC;
    if (!g)
        failFit(QStringLiteral("The property tables of refrigerant ") + quotedText(ctx.refKind, QChar()) +
                QStringLiteral(" give no condensing state at ") + FloatToStr(s.SelTC) + QStringLiteral(" °C."));
    s.SelSubcooling = s.SelLiquidIsSubcooling ? s.SelLiquidEntry : s.SelBubbleTemp - s.SelLiquidEntry;

    // Refrigerant constants and the rating conditions of the data.
    s.SelK_Value = dm.tbRef_Kind.FieldByName(QStringLiteral("K_Value")).AsFloat();
    if (kind == FitKind::AtRpm) {
        s.SelRatingSH = app.ST_Superheat_Suction;
        s.SelRatingSC = app.CT_SubCooling;
    } else {
        s.SelRatingSH = dm.tbRef_Kind.FieldByName(QStringLiteral("SH")).AsFloat();
        s.SelRatingSC = dm.tbRef_Kind.FieldByName(QStringLiteral("SC")).AsFloat();
    }

    // SST and SCT limits from the refrigerant's envelope.
    ScanSelectionEnvelope(dm.tbRef_Range);
    return ctx;
}

// ---- Points and the fit ---------------------------------------------------------

// The capacity (W) of a rating point at the entered superheat and subcooling
// for Q_Times = 1.
double convertedCapacityOrFail(const FitContext& ctx, double te, double tc, double qr, double f)
{
    QString error;
    const auto q = SelConvertedCapacity(te, tc, qr, 1.0, f, &error);
    if (!q)
        failFit(QStringLiteral("The rating point at ") + FitPointText(te, tc) + QStringLiteral(" of ") + whose(ctx) +
                QStringLiteral(" cannot be converted to the entered superheat and subcooling: ") + error);
    return *q;
}

// ---- Reuse of the fit within one search ------------------------------------
// The rating points a fit reads depend on the series group, the refrigerant,
// the speed and the entries, not on the model: the model enters only through
// its P_Times and Q_Times, which scale the points (and so the least-squares
// polynomials) in proportion. While a SelFitReuse scope is open, the fit of
// the points for P_Times = Q_Times = 1 is kept and each model's polynomials
// are that fit scaled.

// What the unit points of a fit depend on besides the model.
QString unitFitKey(const FitContext& ctx, FitKind kind, int speed, double hzFactor)
{
    const SelectionState& s = selectionState();
    QStringList parts{QString::number(int(kind)), QString::number(ctx.serialType), ctx.refKind, QString::number(speed)};
    for (double v : {hzFactor, s.SelSuperheat, s.SelSubcooling, s.SelBubbleTemp, s.SelRatingSH, s.SelRatingSC})
        parts << QString::number(v, 'g', 17);
    return parts.join(QLatin1Char('|'));
}

TPointArray scaled(const TPointArray& values, double factor)
{
    TPointArray out(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = values[i] * factor;
    return out;
}

RatingCoeffs scaled(const RatingCoeffs& c, double factor)
{
    RatingCoeffs out{};
    for (size_t i = 0; i < c.size(); ++i)
        out[i] = c[i] * factor;
    return out;
}

// The model's polynomials: the unit fit scaled by the model's factor in
// `field` (P_Times or Q_Times of the current row of tbModel). A factor so far
// beyond any size of a model that the polynomials give no finite value is a
// damaged row of that model.
RatingCoeffs scaledByModel(const RatingCoeffs& unit, double factor, const char* field)
{
    const RatingCoeffs out = scaled(unit, factor);
    if (std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); }))
        return out;
    const TField f = DMAllData().tbModel.FieldByName(QString::fromLatin1(field));
    throw ModelRowDamage(QStringLiteral("%1 is far beyond any size of a model (field '%2'%3): the rating polynomials "
                                        "scaled by it give no finite value")
                             .arg(FloatToStr(factor), QString::fromLatin1(field), f.OfRow()));
}

// Fits the unit points (power W and capacity W for P_Times = Q_Times = 1),
// or takes the fit kept for the same key, and stores the model's points and
// polynomials: power × P_Times, capacity × Q_Times.
void fitAndStore(const FitContext& ctx, const QString& key, const std::function<FitPoints()>& unitPoints,
                 double powerTol, double capacityTol, const QString& where)
{
    SelectionState& s = selectionState();
    ReuseScope& scope = reuseScope();
    const UnitFit* fit = nullptr;
    UnitFit fresh;
    if (scope.depth > 0 && scope.last && scope.last->key == key) {
        fit = &*scope.last;
    } else {
        fresh.key = key;
        fresh.points = unitPoints();
        const FitPoints& pts = fresh.points;
        const int n = pts.count();
        if (n < kMinRatingPoints)
            failFit((n == 0 ? QStringLiteral("There are no rating points of ")
                            : QStringLiteral("There are only ") + IntToStr(n) + QStringLiteral(" rating points of ")) +
                    whose(ctx) + where + QStringLiteral("; the rating polynomials need at least ") +
                    IntToStr(kMinRatingPoints) + QLatin1Char('.'));
        const auto powerFit = SelFitPoly10(n, pts.te, pts.tc, pts.power, powerTol);
        const auto capacityFit = SelFitPoly10(n, pts.te, pts.tc, pts.capacity, capacityTol);
        if (!powerFit || !capacityFit)
            failFit(QStringLiteral("The rating points of ") + whose(ctx) + where +
                    QStringLiteral(" do not determine the rating polynomials (too few distinct points)."));
        fresh.power = *powerFit;
        fresh.capacity = *capacityFit;
        if (scope.depth > 0) {
            scope.last = std::move(fresh);
            fit = &*scope.last;
        } else {
            fit = &fresh;
        }
    }
    const RatingCoeffs power = scaledByModel(fit->power, ctx.pTimes, "P_Times");
    const RatingCoeffs capacity = scaledByModel(fit->capacity, ctx.qTimes, "Q_Times");
    s.SelFitTE = fit->points.te;
    s.SelFitTC = fit->points.tc;
    s.SelFitPower = scaled(fit->points.power, ctx.pTimes);
    s.SelFitCapacity = scaled(fit->points.capacity, ctx.qTimes);
    s.SelPowerCoeffs = power;
    s.SelCapacityCoeffs = capacity;
}

// Runs one fit (RunFit). A damaged row of the model is not a failure of the
// fit: with the coefficient sets cleared, it goes on to the search, which
// leaves the model out.
template <typename Body>
RunStatus runFit(Body body)
{
    std::exception_ptr modelRowDamage;
    const RunStatus st = RunFit(
        [&] {
            try {
                body();
            } catch (const ModelRowDamage&) {
                modelRowDamage = std::current_exception();
                throw;
            }
        },
        [] {
            SelectionState& s = selectionState();
            s.SelPowerCoeffs = RatingCoeffs{};
            s.SelCapacityCoeffs = RatingCoeffs{};
        });
    if (modelRowDamage)
        std::rethrow_exception(modelRowDamage);
    return st;
}

// Value at `speed` of the polynomial in the speed through `points` (speed,
// value): degree 6, or one less than the number of distinct speeds. The
// speeds are centred and scaled to -1..1 before the fit, which keeps the
// normal equations of the sixth degree well conditioned; the polynomial is
// the same.
std::optional<double> valueAtSpeed(const std::vector<TXY>& points, double speed)
{
    std::map<double, int> distinct;
    for (const TXY& p : points)
        ++distinct[p.x];
    if (distinct.empty())
        return std::nullopt;
    const double lo = distinct.begin()->first;
    const double hi = distinct.rbegin()->first;
    if (distinct.size() == 1)
        return points.front().y;
    const double centre = (lo + hi) / 2;
    const double half = (hi - lo) / 2;
    TarrXYs scaled;
    scaled.reserve(points.size());
    for (const TXY& p : points)
        scaled.push_back({(p.x - centre) / half, p.y});
    const int degree = std::min(6, static_cast<int>(distinct.size()) - 1);
    if (!PolyFit(0, degree, scaled))
        return std::nullopt;
    return PolyValue(0, degree, (speed - centre) / half);
}

}  // namespace

// ============================================================================

std::optional<RatingCoeffs> SelFitPoly10(int N, const TPointArray& X, const TPointArray& Y, const TPointArray& Z,
                                         double Tol)
{
    return FitPoly10Points(N, X, Y, Z, Tol);
}

std::optional<double> SelConvertedCapacity(double TE, double TC, double ratedCapacity, double qTimes, double factor,
                                           QString* error)
{
    SelectionState& s = selectionState();
    CalcGuard g;
    s.SelEvapPressure = g.satByT(TE).ABSPRESS2;
    const TStateResult rated = g.vapourState(s.SelEvapPressure, TE + s.SelRatingSH);
    const TStateResult entered = g.vapourState(s.SelEvapPressure, TE + s.SelSuperheat);
    // The condensing state of the point as the rating cycle takes it: the
    // dew pressure at TC, the liquid subcooled below the bubble temperature
    // at that pressure (for a blend with glide it lies below TC).
    s.SelCondPressure = g.satByT(TC).ABSPRESS2;
    const double bubble = g.satByP(s.SelCondPressure).STC;
    const double ratedLiquid = g.liquidH(s.SelCondPressure, bubble - s.SelRatingSC);
    s.SelSubcooling = s.SelLiquidIsSubcooling ? s.SelLiquidEntry : s.SelBubbleTemp - s.SelLiquidEntry;
    const double enteredLiquid = g.liquidH(s.SelCondPressure, bubble - s.SelSubcooling);
    const double ratedFlow = g.div(ratedCapacity * qTimes * factor * kKcalPerKW, rated.H - ratedLiquid,
                                   "the refrigerating effect of the rating data");
    s.SelMassFlow = ratedFlow * g.div(rated.V, entered.V, "the specific volume of the entered suction state");
    const double capacity = g.finite((entered.H - enteredLiquid) * s.SelMassFlow / kKcalPerW, "the capacity");
    if (!g) {
        if (error)
            *error = g.message();
        return std::nullopt;
    }
    return capacity;
}

RunStatus FitFromDataTable(const SelectionFormPort& form)
{
    return runFit([&form] {
        const FitContext ctx = prologue(form, FitKind::FromDataTable);
        const SelectionState& s = selectionState();
        const double f = s.SelSupplyHz != 50 ? appState().Hz60Const : 1.0;
        fitAndStore(
            ctx, unitFitKey(ctx, FitKind::FromDataTable, 0, f),
            [&] {
                FitPoints pts;
                ForEachDataTablePoint(DMAllData().tbData, ctx.serialType, ctx.refKind, QString(),
                                      [&](double te, double tc, double power, double capacity) {
                                          pts.add(te, tc, power * 1000 * f,
                                                  convertedCapacityOrFail(ctx, te, tc, capacity, f));
                                      });
                return pts;
            },
            1e-6, 1e-4, QString());
    });
}

RunStatus FitDataAtSpeed(const SelectionFormPort& form)
{
    return runFit([&form] {
        const FitContext ctx = prologue(form, FitKind::AtSpeed);
        SelectionState& s = selectionState();
        auto unitPoints = [&] {
            TDMAllData& dm = DMAllData();
            TQuery& q1 = dm.Query1;
            TQuery& q2 = dm.Query2;

            // The speeds of the group.
            const std::vector<int> speeds = RatedSpeeds(q1, ctx.serialType);
            s.SelSpeedCount = static_cast<int>(speeds.size());
            s.SelSpeedList.assign(1, 0);
            s.SelSpeedList.insert(s.SelSpeedList.end(), speeds.begin(), speeds.end());
            if (speeds.empty())
                failFit(QStringLiteral("There are no rating points of series group ") + IntToStr(ctx.serialType) +
                        QLatin1Char('.'));

            // The (TE, TC) grid: the refrigerant's points at the lowest speed.
            OpenRatedGridAtSpeed(q1, ctx.serialType, ctx.refKind, speeds.front());

            // Power and capacity at SelSpeed at each grid point, each from
            //    the point's own rows by their speed. A point not measured up
            //    to the entered speed cannot be rated there and is left out.
            struct GridPoint {
                double te, tc, capacity, power;
            };
            std::vector<GridPoint> grid;
            q1.First();
            while (!q1.Eof()) {
                const double te = q1.Fields(0).AsFloat();
                const double tc = q1.Fields(1).AsFloat();
                OpenRatedRowsAtPoint(q2, ctx.serialType, ctx.refKind, te, tc);
                std::vector<TXY> powerPoints, capacityPoints;
                q2.First();
                while (!q2.Eof()) {
                    const double rpm = q2.Fields(4).AsFloat();
                    capacityPoints.push_back({rpm, q2.Fields(2).AsFloat()});
                    powerPoints.push_back({rpm, q2.Fields(3).AsFloat()});
                    q2.Next();
                }
                const bool covered =
                    !powerPoints.empty() && powerPoints.front().x <= s.SelSpeed && s.SelSpeed <= powerPoints.back().x;
                if (covered) {
                    const auto p = valueAtSpeed(powerPoints, s.SelSpeed);
                    const auto q = valueAtSpeed(capacityPoints, s.SelSpeed);
                    if (!p || !q)
                        failFit(QStringLiteral("The rating points of ") + whose(ctx) + QStringLiteral(" at ") +
                                FitPointText(te, tc) + QStringLiteral(" cannot be interpolated to ") +
                                IntToStr(s.SelSpeed) + QStringLiteral(" Hz."));
                    grid.push_back({te, tc, *q, *p});
                }
                q1.Next();
            }

            // The points in W, the capacity at the entered superheat and
            //    subcooling.
            FitPoints pts;
            for (const GridPoint& gp : grid)
                pts.add(gp.te, gp.tc, gp.power * 1000, convertedCapacityOrFail(ctx, gp.te, gp.tc, gp.capacity, 1.0));
            return pts;
        };
        fitAndStore(ctx, unitFitKey(ctx, FitKind::AtSpeed, s.SelSpeed, 1.0), unitPoints, 1e-6, 1e-4,
                    QStringLiteral(" at ") + IntToStr(s.SelSpeed) + QStringLiteral(" Hz"));
    });
}

RunStatus FitDataAtRpm(const SelectionFormPort& form, int Rpm)
{
    return runFit([&form, Rpm] {
        const FitContext ctx = prologue(form, FitKind::AtRpm);
        QString where;
        auto unitPoints = [&] {
            TDMAllData& dm = DMAllData();
            TQuery& q1 = dm.Query1;
            TQuery& q2 = dm.Query2;

            // The rated points at Rpm as they stand, or between the two rated
            // speeds around it interpolated linearly. The interpolated points
            // stay at the rating conditions as the rated ones do (the
            // guide-vane search's cycle converts them once), and carry no
            // motor-cooling share the rated ones lack: the capacity runs on
            // from one rated opening to the next without a step.
            const SpeedFitTexts texts{
                [&ctx](int rpm, const std::vector<int>& speeds) {
                    return QStringLiteral("The speed ") + IntToStr(rpm) +
                           QStringLiteral(" lies outside the rated speeds (") + IntToStr(speeds.front()) +
                           QStringLiteral(" to ") + IntToStr(speeds.back()) + QStringLiteral(") of series group ") +
                           IntToStr(ctx.serialType) + QLatin1Char('.');
                },
                [&ctx](double te, double tc, int lower, int upper) {
                    return QStringLiteral("The rating points of ") + whose(ctx) + QStringLiteral(" have no point at ") +
                           FitPointText(te, tc) + QStringLiteral(" for the speed ") + IntToStr(upper) +
                           QStringLiteral(" (one is needed for every point at the speed ") + IntToStr(lower) +
                           QStringLiteral(").");
                }};
            FitPoints pts;
            bool exact = false;
            where = CollectPointsAtSpeed(
                q1, q2, ctx.serialType, ctx.refKind, Rpm, 1.0, 1.0, 0.0, texts,
                [&](const InterpolatedPoint& ip) { pts.add(ip.te, ip.tc, 1000 * ip.power, 1000 * ip.capacity); }, pts,
                exact);
            return pts;
        };
        fitAndStore(ctx, unitFitKey(ctx, FitKind::AtRpm, Rpm, 1.0), unitPoints, 1e-8, 1e-8, where);
    });
}

SelFitReuse::SelFitReuse()
{
    ++reuseScope().depth;
}

SelFitReuse::~SelFitReuse()
{
    ReuseScope& scope = reuseScope();
    if (--scope.depth == 0) {
        scope.last.reset();
        scope.prologueKey.clear();
    }
}

void SelReadSupplyHz(const QString& power)
{
    SelectionState& s = selectionState();
    const AppState& app = appState();
    if (!seriesReadsSupplyFrequency(app.SerialNo, app.Serial_Type) ||
        !power.contains(QLatin1String("Hz"), Qt::CaseInsensitive))
        s.SelSupplyHz = 50;
    else if (const auto hz = supplyHzOf(power))
        s.SelSupplyHz = *hz;
}

double SelRoundedEntry(double value)
{
    return RoundTo(value, 3);
}
