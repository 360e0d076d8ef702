#include "engine/fitting/ratingfits.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingformport.h"
#include "engine/base/units.h"
#include "engine/data/datamodule.h"
#include "engine/fitting/fitcache.h"
#include "engine/fitting/fitpoints.h"
#include "engine/fitting/polyfit.h"
#include "engine/point/rangetest.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

enum class FitKind { FixedSpeed, PerSpeed, AtSpeed };

// What the prologue found and the point loops need.
struct FitContext {
    int serialType = 0;
    QString refKind;  // Ref_Kind text of the refrigerant row
    double pTimes = 0;
    double qTimes = 0;
};

QString groupAndRefrigerant(const FitContext& ctx)
{
    return QStringLiteral("series group ") + IntToStr(ctx.serialType) + QStringLiteral(" and refrigerant ") +
           quotedText(ctx.refKind, QChar());
}

// ---- Envelope tables ---------------------------------------------------------

TSafeTable* envelopeTableByName(const QString& name)
{
    TDMAllData& dm = DMAllData();
    if (name == QLatin1String("Ref_Range_2"))
        return &dm.tbRef_Range_2;
    if (name == QLatin1String("Ref_Range_3"))
        return &dm.tbRef_Range_3;
    if (name == QLatin1String("Ref_Range_7"))
        return &dm.tbRef_Range_7;
    if (name == QLatin1String("Ref_Range_8"))
        return &dm.tbRef_Range_8;
    if (name == QLatin1String("KJ_Range_010"))
        return &dm.tbKJ_Range_010;
    if (name == QLatin1String("KJ_Range_020"))
        return &dm.tbKJ_Range_020;
    if (name == QLatin1String("KJ_Range_030"))
        return &dm.tbKJ_Range_030;
    if (name == QLatin1String("KJ_Range_040"))
        return &dm.tbKJ_Range_040;
    return &dm.tbRef_Range;
}

// The envelope table a fit scans. Groups 4 and 5 choose it by VD5V_Type;
// where that names no table for this kind of fit, the table of the previous
// fit is kept ("Ref_Range" before any fit has chosen one).
QString chooseEnvelopeTable(FitKind kind)
{
    RatingState& s = ratingState();
    const QString previous = s.FitEnvelopeTable.isEmpty() ? QStringLiteral("Ref_Range") : s.FitEnvelopeTable;
    const int group = appState().Serial_Type;
    if (group != 4 && group != 5)
        return QStringLiteral("Ref_Range");
    const bool perSpeed = kind == FitKind::PerSpeed;
    switch (appState().VD5V_Type) {
    case 1: return QStringLiteral("Ref_Range");
    case 2: return QStringLiteral("Ref_Range_7");
    case 3: return QStringLiteral("Ref_Range_8");
    case 4: return perSpeed ? QStringLiteral("Ref_Range_2") : previous;
    case 5: return perSpeed ? QStringLiteral("Ref_Range_3") : previous;
    case 11: return perSpeed ? QStringLiteral("KJ_Range_010") : previous;
    case 12: return perSpeed ? QStringLiteral("KJ_Range_020") : previous;
    case 13: return perSpeed ? QStringLiteral("KJ_Range_030") : previous;
    case 14: return perSpeed ? QStringLiteral("KJ_Range_040") : previous;
    default: return previous;
    }
}

void scanEnvelope(FitKind kind)
{
    RatingState& s = ratingState();
    const QString name = chooseEnvelopeTable(kind);
    s.FitEnvelopeTable = name;
    const EnvelopeBounds b = ScanEnvelopeBounds(*envelopeTableByName(name));
    s.RangeTEMin = b.teMin;
    s.RangeTEMax = b.teMax;
    s.RangeTCMin = b.tcMin;
    s.RangeTCMax = b.tcMax;
}

// ---- Prologue ----------------------------------------------------------------

FitContext prologue(FitKind kind)
{
    RatingFormPort* form = ratingForm();
    if (!form)
        failFit(noRatingFormMessage());
    TDMAllData& dm = DMAllData();
    if (!dm.IsOpen())
        failFit(QStringLiteral("The tables are not open."));
    RatingState& s = ratingState();
    const bool imperial = isImperial();

    // Supply, suction and discharge entries; each keeps its value when
    //    its text does not convert.
    const QString power = form->ComboPowerText();
    if (const auto volt = supplyVoltOf(power))
        s.SupplyVolt = *volt;
    if (const auto hz = supplyHzOf(power))
        s.SupplyHz = *hz;
    const auto suction = StrToFloat(form->EditSuctionSHText());
    if (suction)
        s.SuctionGasEntry = *suction;
    const auto disch = StrToFloat(form->EditDischTempText());
    if (disch)
        s.DischTempEntry = *disch;

    // Liquid entry. "Auto" stands for 5.0 in the speed fits and for the
    //    rating subcooling of the refrigerant row current now (before the
    //    chosen refrigerant is located) in the fixed-speed fit.
    const QString liquidText = form->EditLiquidTempText();
    bool liquidRead = false;
    if (liquidText == QLatin1String("Auto")) {
        s.AutoLiquidFlag = true;
        s.LiquidEntry = kind == FitKind::FixedSpeed ? dm.tbRef_Kind.FieldByName(QStringLiteral("SC")).AsFloat() : 5.0;
        liquidRead = true;
    } else if (const auto liquid = StrToFloat(liquidText)) {
        s.AutoLiquidFlag = false;
        s.LiquidEntry = *liquid;
        liquidRead = true;
    }

    // Imperial entries (only those read just now: a kept value is
    //    already in the engine's units).
    if (imperial) {
        if (suction)
            s.SuctionGasEntry = form->ComboTGasItemIndex() == 0 ? FahrenheitToKelvinDifference(s.SuctionGasEntry)
                                                                : FahrenheitToCelsius(s.SuctionGasEntry);
        if (liquidRead)
            s.LiquidEntry = form->ComboTLiquidItemIndex() == 0 ? FahrenheitToKelvinDifference(s.LiquidEntry)
                                                               : FahrenheitToCelsius(s.LiquidEntry);
        if (disch)
            s.DischTempEntry = FahrenheitToCelsius(s.DischTempEntry);
    }

    // Suction superheat, unrounded.
    s.SuctionSuperheat = EnteredSuctionSuperheat(s);

    // 5..6. Condensing pressure (dew), bubble temperature and subcooling.
    SetCondensingStateAndSubcooling();
    PropertyResults& props = propertyResults();

    // The refrigerant chosen on the form. Fitting the points of whatever
    //    row the table stands on would rate another refrigerant.
    const QString chosen = form->ComboRefrigerantText();
    if (!dm.tbRef_Kind.Locate(QStringLiteral("Ref_Kind"), chosen))
        failFit(QStringLiteral("The refrigerant ") + quotedText(chosen, QLatin1Char('"')) +
                QStringLiteral(" is not in the refrigerant table."));
    FitContext ctx;
    ctx.serialType = appState().Serial_Type;
    ctx.refKind = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();

    // Its property tables.
    const int tableNo = SelectRefTableNo(ctx.refKind);
    if (tableNo != 0)
        props.RefTableNo = tableNo;
    QString error;
    if (!OpenPropertyTables(props.RefTableNo, &error))
        failFit(QStringLiteral("The property tables of refrigerant ") + quotedText(ctx.refKind, QChar()) +
                QStringLiteral(" cannot be opened: ") + error);

    // Refrigerant constants.
    s.RefK_Value = dm.tbRef_Kind.FieldByName(QStringLiteral("K_Value")).AsFloat();
    s.RefRatingSC = dm.tbRef_Kind.FieldByName(QStringLiteral("SC")).AsFloat();
    s.RefRatingSH = dm.tbRef_Kind.FieldByName(QStringLiteral("SH")).AsFloat();

    // Envelope bounds.
    scanEnvelope(kind);

    ctx.pTimes = dm.tbModel.FieldByName(QStringLiteral("P_Times")).AsFloat();
    ctx.qTimes = dm.tbModel.FieldByName(QStringLiteral("Q_Times")).AsFloat();
    return ctx;
}

// ---- Cycle of the rating data at one point -------------------------------------

struct PointCycle {
    double ratingDh = 0;          // RatingSuctionEnthalpy - RatingLiquidEnthalpy
    double ratingSpecVolume = 0;  // at TE + RefRatingSH
    double suctionEnthalpy = 0;   // at TE + SuctionSuperheat
    double suctionSpecVolume = 0;
    double liquidEnthalpy = 0;  // at TC - the entered subcooling
};

PointCycle pointCycle(double te, double tc)
{
    const RatingState& s = ratingState();
    PropertyResults& props = propertyResults();
    PointCycle c;

    CalcSaturationByT(te);
    const double evapPressure = props.SatByT.ABSPRESS2;  // dew pressure
    CalcStatePT(evapPressure, te + s.RefRatingSH);
    const double ratingSuction = props.StatePT.H;
    c.ratingSpecVolume = props.StatePT.V;
    CalcSaturationByT(tc);
    const double condPressure = props.SatByT.ABSPRESS1;  // bubble pressure
    CalcStatePT(condPressure, tc - s.RefRatingSC);
    c.ratingDh = ratingSuction - props.StatePT.H;

    CalcStatePT(evapPressure, te + s.SuctionSuperheat);
    c.suctionEnthalpy = props.StatePT.H;
    c.suctionSpecVolume = props.StatePT.V;
    const double subcooling = s.SubcoolingMode ? s.LiquidEntry : s.CondBubbleTemp - s.LiquidEntry;
    CalcStatePT(condPressure, tc - subcooling);
    c.liquidEnthalpy = props.StatePT.H;
    return c;
}

// Fails when a divisor of the point's mass flow is zero or the result is not
// a number.
void requireDivisor(double value, double te, double tc)
{
    if (value == 0.0 || !std::isfinite(value))
        failFit(QStringLiteral("The refrigerant's property tables give no state of the rating data at ") +
                FitPointText(te, tc) + QStringLiteral("."));
}

// ---- Fitting ---------------------------------------------------------------

void fitAndStore(const FitContext& ctx, const FitPoints& pts, double powerTol, double capacityTol, const QString& what)
{
    const int n = pts.count();
    if (n == 0)
        failFit(QStringLiteral("There are no rating points of ") + groupAndRefrigerant(ctx) + what +
                QStringLiteral("."));
    if (n < kMinRatingPoints)
        failFit(QStringLiteral("There are only ") + IntToStr(n) + QStringLiteral(" rating points of ") +
                groupAndRefrigerant(ctx) + what + QStringLiteral("; the rating polynomials need at least ") +
                IntToStr(kMinRatingPoints) + QStringLiteral("."));
    const auto powerFit = FitPoly10Points(n, pts.te, pts.tc, pts.power, powerTol);
    const auto capacityFit = FitPoly10Points(n, pts.te, pts.tc, pts.capacity, capacityTol);
    if (!powerFit || !capacityFit)
        failFit(QStringLiteral("The rating points of ") + groupAndRefrigerant(ctx) + what +
                QStringLiteral(" do not determine the rating polynomials (too few distinct points)."));
    RatingState& s = ratingState();
    s.PowerCoeffs = *powerFit;
    s.CapacityCoeffs = *capacityFit;
}

// ---- Kept fits -----------------------------------------------------------------

// What a fit leaves: its coefficients, the property states its last point
// worked out, and for the per-speed fit what it showed on the form.
struct KeptFit {
    RatingCoeffs power{};
    RatingCoeffs capacity{};
    bool cycles = true;  // the points went through the property tables
    TSatByTResult satByT{};
    TStateResult statePT{};
    // A fit whose coefficients do not depend on the entered superheat and
    // subcooling (nor so on TC) keeps its last point instead of the states:
    // its cycle is worked out again at the entries of the rating that finds
    // the fit, leaving the states that rating's own fit would leave.
    bool redoLastCycle = false;
    double lastTe = 0, lastTc = 0;
    int rpmCount = 0;
    bool pointShown = false;  // the per-speed fit showed its last point
    QString edit1;
    int showRows = 0;
};

FitCache<KeptFit>& keptFits()
{
    static FitCache<KeptFit> cache;
    return cache;
}

// Everything a fit reads besides the rating points: the kind of fit, the
// group and refrigerant, the model's factors, the cycle inputs of pointCycle
// its points use and the open property tables. The fixed-speed and per-speed
// fits take only the rating cycle (rating superheat and subcooling), so the
// entered superheat and subcooling, and with them TC, are not part of their
// key.
FitKey fitKey(FitKind kind, const FitContext& ctx)
{
    const RatingState& s = ratingState();
    FitKey key;
    key.add(static_cast<int>(kind)).add(ctx.serialType).add(ctx.refKind).add(ctx.pTimes).add(ctx.qTimes);
    key.add(s.RefRatingSH).add(s.RefRatingSC);
    if (kind == FitKind::AtSpeed) {
        key.add(s.SuctionSuperheat).add(s.SubcoolingMode).add(s.LiquidEntry);
        key.add(s.CondBubbleTemp);
    }
    key.addPropertyTables(propertyResults());
    return key;
}

KeptFit keptFitNow(bool cycles = true)
{
    const RatingState& s = ratingState();
    const PropertyResults& props = propertyResults();
    KeptFit k;
    k.power = s.PowerCoeffs;
    k.capacity = s.CapacityCoeffs;
    k.cycles = cycles;
    k.satByT = props.SatByT;
    k.statePT = props.StatePT;
    return k;
}

// A kept fit of the rating cycle only, with the last point it worked out.
KeptFit keptRatingCycleFit(double lastTe, double lastTc)
{
    KeptFit k = keptFitNow();
    k.redoLastCycle = true;
    k.lastTe = lastTe;
    k.lastTc = lastTc;
    return k;
}

void applyKeptFit(const KeptFit& k)
{
    RatingState& s = ratingState();
    PropertyResults& props = propertyResults();
    s.PowerCoeffs = k.power;
    s.CapacityCoeffs = k.capacity;
    // The property states the fit's last point left (none when the points
    // are taken as they stand).
    if (k.redoLastCycle) {
        (void)pointCycle(k.lastTe, k.lastTc);
    } else if (k.cycles) {
        props.SatByT = k.satByT;
        props.StatePT = k.statePT;
    }
}

// Runs one fit: failures end it with both coefficient sets cleared.
template <typename Body>
RunStatus runFit(Body body)
{
    return RunFit(body, [] {
        RatingState& s = ratingState();
        s.PowerCoeffs = RatingCoeffs{};
        s.CapacityCoeffs = RatingCoeffs{};
    });
}

QString speedRangeText(const std::vector<int>& speeds)
{
    return IntToStr(speeds.front()) + QStringLiteral(" to ") + IntToStr(speeds.back());
}

}  // namespace

// ============================================================================

RunStatus FitPolynomialsFixedSpeed()
{
    return runFit([] {
        const FitContext ctx = prologue(FitKind::FixedSpeed);
        const RatingState& s = ratingState();
        const AppState& app = appState();

        const QString flag = RatingPointFlag(s.CurRefNo);

        const double hzFactor = s.SupplyHz != 50 ? app.Hz60Const : 1.0;
        FitKey key = fitKey(FitKind::FixedSpeed, ctx);
        key.add(flag).add(s.SupplyHz != 50).add(app.Hz60Const);
        if (const KeptFit* kept = keptFits().find(key)) {
            // The rating data table left as the fit leaves it: filtered,
            // after its last row.
            TSafeTable& data = DMAllData().tbData;
            SetDataTableFilter(data, ctx.serialType, ctx.refKind, flag);
            data.Last();
            data.Next();
            applyKeptFit(*kept);
            return;
        }
        FitPoints pts;
        double lastTe = 0, lastTc = 0;
        ForEachDataTablePoint(DMAllData().tbData, ctx.serialType, ctx.refKind, flag,
                              [&](double te, double tc, double power, double capacity) {
                                  double p = power * 1000 * ctx.pTimes;
                                  if (s.SupplyHz != 50)
                                      p *= app.Hz60Const;
                                  const PointCycle c = pointCycle(te, tc);
                                  lastTe = te;
                                  lastTc = tc;
                                  // A point the property tables cannot describe
                                  // keeps the fallback flow; its capacity then
                                  // comes out as 0.
                                  const double m = c.ratingDh != 0.0
                                                       ? capacity * ctx.qTimes * hzFactor * kKcalPerKW / c.ratingDh
                                                       : capacity * ctx.qTimes * hzFactor * kKcalPerKW;
                                  const double q = c.ratingDh * m / kKcalPerW;
                                  pts.add(te, tc, p, q);
                              });
        fitAndStore(ctx, pts, 1e-06, 1e-04, QStringLiteral(" (Flag ") + flag + QLatin1Char(')'));
        keptFits().store(key, keptRatingCycleFit(lastTe, lastTc));
    });
}

RunStatus FitPolynomialsPerSpeed()
{
    return runFit([] {
        const FitContext ctx = prologue(FitKind::PerSpeed);
        RatingState& s = ratingState();
        RatingFormPort* form = ratingForm();
        TDMAllData& dm = DMAllData();
        TQuery& q1 = dm.Query1;
        TQuery& q2 = dm.Query2;

        FitKey key = fitKey(FitKind::PerSpeed, ctx);
        key.add(s.CurRPM);
        if (const KeptFit* kept = keptFits().find(key)) {
            s.RPMCount = kept->rpmCount;
            form->setGrdPowerRowCount(s.RPMCount + 1);
            form->setGrdPowerCell(0, 0, QStringLiteral("Hz"));
            form->setGrdPowerCell(1, 0, QStringLiteral("Power"));
            form->setGrdCapacRowCount(s.RPMCount + 1);
            form->setGrdCapacCell(0, 0, QStringLiteral("Hz"));
            form->setGrdCapacCell(1, 0, QStringLiteral("Capac"));
            if (kept->pointShown) {
                form->setEdit1Text(kept->edit1);
                form->setGrdShowRowCount(kept->showRows);
            }
            applyKeptFit(*kept);
            return;
        }

        // Speeds of the group.
        const std::vector<int> speeds = RatedSpeeds(q1, ctx.serialType);
        s.RPMCount = static_cast<int>(speeds.size());

        // The form's hidden grids.
        form->setGrdPowerRowCount(s.RPMCount + 1);
        form->setGrdPowerCell(0, 0, QStringLiteral("Hz"));
        form->setGrdPowerCell(1, 0, QStringLiteral("Power"));
        form->setGrdCapacRowCount(s.RPMCount + 1);
        form->setGrdCapacCell(0, 0, QStringLiteral("Hz"));
        form->setGrdCapacCell(1, 0, QStringLiteral("Capac"));

        if (speeds.empty())
            failFit(QStringLiteral("There are no rating points of series group ") + IntToStr(ctx.serialType) +
                    QStringLiteral("."));

        // The pair of rated speeds that holds CurRPM (both the same speed
        // when CurRPM is one of them).
        const int rpm = s.CurRPM;
        int lo = 0, hi = 0;
        bool bracketed = false;
        for (size_t j = 0; j < speeds.size() && !bracketed; ++j) {
            if (speeds[j] == rpm) {
                lo = hi = rpm;
                bracketed = true;
            } else if (j + 1 < speeds.size() && speeds[j] < rpm && rpm < speeds[j + 1]) {
                lo = speeds[j];
                hi = speeds[j + 1];
                bracketed = true;
            }
        }
        if (!bracketed)
            failFit(QStringLiteral("The speed ") + IntToStr(rpm) + QStringLiteral(" lies outside the rated speeds (") +
                    speedRangeText(speeds) + QStringLiteral(")."));

        // The (TE, TC) grid: the refrigerant's points at the lowest speed.
        OpenRatedGridAtSpeed(q1, ctx.serialType, ctx.refKind, speeds.front());
        const int np = q1.RecordCount();
        // Every point of the refrigerant, read at once and found by (TE, TC).
        const RatedRowsByPoint byPoint = ReadRatedRowsByPoint(q2, ctx.serialType, ctx.refKind);

        // Power and capacity at CurRPM at every grid point, in kW.
        struct GridPoint {
            double te, tc, capacity, power;
        };
        std::vector<GridPoint> grid;
        KeptFit shown;
        q1.First();
        for (int i = 1; i <= np; ++i) {
            const double te = q1.Fields(0).AsFloat();
            const double tc = q1.Fields(1).AsFloat();
            const std::vector<RatedRow>& atPoint = byPoint.at(te, tc);
            const int rows = static_cast<int>(atPoint.size());
            shown.pointShown = true;
            shown.edit1 = IntToStr(rows) + QStringLiteral(" ; ") + q1.Fields(0).AsString() + QStringLiteral(" ; ") +
                          q1.Fields(1).AsString();
            shown.showRows = rows;
            form->setEdit1Text(shown.edit1);
            form->setGrdShowRowCount(rows);

            // The rows at the two speeds, found by their speed: one each.
            auto rowAt = [&](int speed, double& power, double& capacity) {
                int found = 0;
                for (const RatedRow& row : atPoint) {
                    if (row.rpm == speed) {
                        power = row.power;
                        capacity = row.capacity;
                        ++found;
                    }
                }
                if (found != 1)
                    failFit(QStringLiteral("The rating points of refrigerant ") + quotedText(ctx.refKind, QChar()) +
                            QStringLiteral(" at ") + FitPointText(te, tc) + QStringLiteral(" have ") + IntToStr(found) +
                            QStringLiteral(" rows for the speed ") + IntToStr(speed) +
                            QStringLiteral(" (one is needed for every rated speed)."));
            };
            double pLo = 0, qLo = 0, pHi = 0, qHi = 0;
            rowAt(lo, pLo, qLo);
            double powerAt = pLo, capacityAt = qLo;
            if (hi != lo) {
                rowAt(hi, pHi, qHi);
                const double a = rpm - lo, b = hi - rpm;
                powerAt = (a * pHi + b * pLo) / (a + b);
                capacityAt = (a * qHi + b * qLo) / (a + b);
            }
            grid.push_back({te, tc, capacityAt, powerAt});
            q1.Next();
        }

        // The points in W; capacity through the mass flow of the rating data.
        FitPoints pts;
        for (const GridPoint& g : grid) {
            const double p = g.power * 1000 * ctx.pTimes;
            const PointCycle c = pointCycle(g.te, g.tc);
            requireDivisor(c.ratingDh, g.te, g.tc);
            const double m = g.capacity * ctx.qTimes * kKcalPerKW / c.ratingDh;
            pts.add(g.te, g.tc, p, c.ratingDh * m / kKcalPerW);
        }
        fitAndStore(ctx, pts, 1e-06, 1e-04, QStringLiteral(" at the speed ") + IntToStr(speeds.front()));
        KeptFit kept = keptRatingCycleFit(grid.back().te, grid.back().tc);
        kept.rpmCount = s.RPMCount;
        kept.pointShown = shown.pointShown;
        kept.edit1 = shown.edit1;
        kept.showRows = shown.showRows;
        keptFits().store(key, kept);
    });
}

RunStatus FitPolynomialsAtSpeed(int Rpm)
{
    return runFit([Rpm] {
        const FitContext ctx = prologue(FitKind::AtSpeed);
        const AppState& app = appState();
        TDMAllData& dm = DMAllData();
        TQuery& q1 = dm.Query1;
        TQuery& q2 = dm.Query2;

        FitKey key = fitKey(FitKind::AtSpeed, ctx);
        key.add(Rpm).add(app.ST_LItoMotorCapacity);
        if (const KeptFit* kept = keptFits().find(key)) {
            applyKeptFit(*kept);
            return;
        }

        // The points at Rpm, or interpolated between the rated speeds around
        // it with the capacity corrected to the entered superheat and
        // subcooling.
        const SpeedFitTexts texts{
            [](int rpm, const std::vector<int>& speeds) {
                return QStringLiteral("The speed ") + IntToStr(rpm) +
                       QStringLiteral(" lies outside the rated speeds (") + speedRangeText(speeds) +
                       QStringLiteral(").");
            },
            [&ctx](double te, double tc, int lower, int upper) {
                return QStringLiteral("The rating points of refrigerant ") + quotedText(ctx.refKind, QChar()) +
                       QStringLiteral(" have no point at ") + FitPointText(te, tc) + QStringLiteral(" for the speed ") +
                       IntToStr(upper) + QStringLiteral(" (one is needed for every point at the speed ") +
                       IntToStr(lower) + QStringLiteral(").");
            }};
        FitPoints pts;
        bool exact = false;
        const QString where = CollectPointsAtSpeed(
            q1, q2, ctx.serialType, ctx.refKind, Rpm, ctx.pTimes, ctx.qTimes, app.ST_LItoMotorCapacity, texts,
            [&](const InterpolatedPoint& ip) {
                const double p = ctx.pTimes * ip.power * 1000;
                const PointCycle c = pointCycle(ip.te, ip.tc);
                requireDivisor(c.ratingDh, ip.te, ip.tc);
                requireDivisor(c.suctionSpecVolume, ip.te, ip.tc);
                // The liquid enthalpy here is taken at the subcooling the
                // entry gives (as pointCycle does), at the bubble pressure of TC.
                const double m =
                    ctx.qTimes * ip.capacity * kKcalPerKW / c.ratingDh * c.ratingSpecVolume / c.suctionSpecVolume;
                pts.add(ip.te, ip.tc, p, (c.suctionEnthalpy - c.liquidEnthalpy) * m / kKcalPerW);
            },
            pts, exact);
        fitAndStore(ctx, pts, 1e-08, 1e-08, where);
        keptFits().store(key, keptFitNow(!exact));
    });
}
