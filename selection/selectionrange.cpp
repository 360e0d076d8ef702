/*
 * Works out the selection window's limits. It chooses the application-range (envelope) table for
 * the series and the entered speed through appState().VD5V_Type, scans that table's vertices into
 * selectionLimits(), and for KJ groups narrows the result to the refrigerant's rating points. It
 * also opens the refrigerant's property tables, lists its models into selectionState() and formats
 * the SST and SCT range captions. PrepareSelectionRefrigerant sets SelRangeTable and VD5V_Type,
 * which UpdateSelectionTempRanges then keeps whenever the speed picks no table of its own.
 */
#include "selection/selectionrange.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/seriesgroup.h"
#include "engine/base/units.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/point/rangetest.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "selection/selectionstate.h"

namespace {

// Sets inverted sentinels (each minimum above its maximum). If the speed text then fails to
// convert, the limits stay this way; otherwise the envelope scan overwrites all four.
void resetLimits()
{
    SelectionLimits& l = selectionLimits();
    l.SelTEMax = -9999;
    l.SelTEMin = 9999;
    l.SelTCMax = -9999;
    l.SelTCMin = 9999;
}

QString notANumber(const QString& what, const QString& text)
{
    return QStringLiteral("The %1 \"%2\" is not a number.").arg(what, text);
}

// VD5V_Type of the refrigerant change for the series whose envelope follows
// the speed; false when the speed text does not convert.
bool setEnvelopeIndexForRefrigerantChange(const QString& speedText, QString& error)
{
    AppState& app = appState();
    // Series 105 and 106 map the frequency to bands: 65 gives 2. Any value up to 60, negatives
    // included, gives 1. Above 80 the previous index stays.
    if (app.SerialNo == 105 || app.SerialNo == 106) {
        const auto v = StrToInt(speedText);
        if (!v) {
            error = notANumber(QStringLiteral("frequency"), speedText);
            return false;
        }
        if (*v <= 60)
            app.VD5V_Type = 1;
        else if (*v <= 70)
            app.VD5V_Type = 2;
        else if (*v <= 80)
            app.VD5V_Type = 3;
        return true;
    }
    // For group 33 the opening is truncated: 0 gives 10, 10..99 give 10 + v/10 (45 gives 14), and
    // 100 or 1800 give 20. Values 1..9 and all others keep the previous index.
    if (app.Serial_Type == 33) {
        const auto whole = StrToTruncated(speedText);
        if (!whole) {
            error = notANumber(QStringLiteral("guide-vane opening"), speedText);
            return false;
        }
        const long long v = *whole;
        if (v == 0)
            app.VD5V_Type = 10;
        else if (v >= 10 && v <= 99)
            app.VD5V_Type = static_cast<int>(10 + v / 10);
        else if (v == 100 || v == 1800)
            app.VD5V_Type = 20;
    }
    return true;
}

// The envelope table of the speed entry; nullptr keeps the table chosen
// last.
TSafeTable* envelopeForSpeedChange(const QString& speedText, QString& error, bool& failed)
{
    AppState& app = appState();
    TDMAllData& dm = DMAllData();
    failed = false;
    // Groups 4 and 5 use five frequency bands; 25 gives 5, which selects tbRef_Range_3. A value
    // outside 0..80 keeps the previous index, and the switch then returns a table only if that
    // index is 1..5.
    if (app.Serial_Type == 4 || app.Serial_Type == 5) {
        const auto v = StrToInt(speedText);
        if (!v) {
            error = notANumber(QStringLiteral("frequency"), speedText);
            failed = true;
            return nullptr;
        }
        if (*v >= 0 && *v <= 20)
            app.VD5V_Type = 4;
        else if (*v >= 21 && *v <= 30)
            app.VD5V_Type = 5;
        else if (*v >= 31 && *v <= 60)
            app.VD5V_Type = 1;
        else if (*v >= 61 && *v <= 70)
            app.VD5V_Type = 2;
        else if (*v >= 71 && *v <= 80)
            app.VD5V_Type = 3;
        switch (app.VD5V_Type) {
        case 1: return &dm.tbRef_Range;
        case 2: return &dm.tbRef_Range_7;
        case 3: return &dm.tbRef_Range_8;
        case 4: return &dm.tbRef_Range_2;
        case 5: return &dm.tbRef_Range_3;
        default: return nullptr;
        }
    }
    // These series keep the table chosen last and never read the speed text.
    const int n = app.SerialNo;
    if (n == 93 || n == 94 || n == 96 || n == 97)
        return nullptr;
    if (app.Serial_Type == 33 || app.Serial_Type == 35) {
        const auto whole = StrToTruncated(speedText);
        if (!whole) {
            error = notANumber(QStringLiteral("guide-vane opening"), speedText);
            failed = true;
            return nullptr;
        }
        const long long v = *whole;
        // Only multiples of 10 from 0 to 100 change the index, so 35 keeps the previous one. A
        // table is returned only while the index lies in 10..20.
        if (v >= 0 && v <= 100 && v % 10 == 0)
            app.VD5V_Type = static_cast<int>(10 + v / 10);
        if (app.VD5V_Type >= 10 && app.VD5V_Type <= 20)
            return &applicationRangeTable(app.VD5V_Type);
        return nullptr;
    }
    // Every other series uses the base envelope table.
    return &dm.tbRef_Range;
}

// Narrows the limits of the KJ groups to the span of the refrigerant's
// rating points (at the entered speed for groups 3, 33 and 34). Without
// rating points the envelope's limits stay: narrowing towards the empty
// aggregate's zeros would leave nothing but SST 0 and SCT 0.
bool narrowToRatingPoints(const QString& speedText, QString& error)
{
    const int group = appState().Serial_Type;
    if (!isKJGroup(group))
        return true;
    TDMAllData& dm = DMAllData();
    const QString refKind = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();
    QString sql = QStringLiteral("select min(TE),max(TE),min(TC),max(TC) from Data where Serial_Type=? and REFRI=?");
    QVariantList params{group, refKind};
    // Group 35's rating points are not filtered by speed. The other KJ groups need a numeric speed
    // and match rpm exactly.
    if (group != 35) {
        const auto speed = StrToFloat(speedText);
        if (!speed) {
            error = notANumber(QStringLiteral("guide-vane opening"), speedText);
            return false;
        }
        sql += QStringLiteral(" and rpm=?");
        params << *speed;
    }
    const EnvelopeFigures f = ReadEnvelopeFigures(dm.Query1, sql, params);
    // A missing minimum SST means the query matched no rows.
    if (!f.teMin)
        return true;
    SelectionLimits& l = selectionLimits();
    const double teMin = *f.teMin;
    const double teMax = f.teMax.value_or(0);
    const double tcMin = f.tcMin.value_or(0);
    const double tcMax = f.tcMax.value_or(0);
    // Each bound only moves inward, never outward. For example, an envelope SST of -10..10 with
    // rating points at -5..15 narrows to -5..10.
    if (teMin > l.SelTEMin)
        l.SelTEMin = teMin;
    if (teMax < l.SelTEMax)
        l.SelTEMax = teMax;
    if (tcMin > l.SelTCMin)
        l.SelTCMin = tcMin;
    if (tcMax < l.SelTCMax)
        l.SelTCMax = tcMax;
    return true;
}

}  // namespace

void ScanSelectionEnvelope(TSafeTable& table)
{
    const EnvelopeBounds b = ScanEnvelopeBounds(table);
    // Replaces all four limits with the scanned bounds, discarding any earlier narrowing.
    selectionLimits() = SelectionLimits{b.teMin, b.teMax, b.tcMin, b.tcMax};
}

// The speed bounds span the RPM of every data row of the group, whatever the refrigerant. Returns
// false on a database error.
bool LoadSelectionSpeedLimits(int serialType)
{
    SelectionState& s = selectionState();
    TQuery& q = DMAllData().Query1;
    try {
        q.Close();
        q.Open(QStringLiteral("select min(RPM),max(RPM) from Data where Serial_Type = ?"), {serialType});
        q.First();
        s.SelSpeedMin = q.Fields(0).AsInteger();
        s.SelSpeedMax = q.Fields(1).AsInteger();
    } catch (const DatabaseError&) {
        return false;
    }
    return true;
}

RunStatus OpenSelectionPropertyTables(const QString& refKind)
{
    SelectionState& s = selectionState();
    // A zero result keeps the table number chosen before, so the failure below occurs only when no
    // refrigerant has ever had tables.
    const int number = SelectRefTableNo(refKind);
    if (number != 0)
        s.SelRefTableNo = number;
    const QString kind = quotedText(refKind, QChar());
    if (s.SelRefTableNo == 0)
        return RunStatus::failure(QStringLiteral("The program has no property tables for the refrigerant ") + kind +
                                  QLatin1Char('.'));
    QString error;
    if (!OpenPropertyTables(s.SelRefTableNo, &error))
        return RunStatus::failure(QStringLiteral("The property tables of refrigerant ") + kind +
                                  QStringLiteral(" cannot be opened: ") + error);
    return RunStatus::success();
}

RunStatus PrepareSelectionRefrigerant(const QString& refrigerant, const QString& speedText, const QString& powerText)
{
    TDMAllData& dm = DMAllData();
    SelectionState& s = selectionState();
    if (!dm.IsOpen())
        return RunStatus::failure(QStringLiteral("The tables are not open."));
    try {
        // The refrigerant row; the model and envelope tables follow it.
        if (!dm.tbRef_Kind.Locate(QStringLiteral("Ref_Kind"), refrigerant))
            return RunStatus::failure(QStringLiteral("The refrigerant ") + quotedText(refrigerant, QLatin1Char('"')) +
                                      QStringLiteral(" is not a refrigerant of this series."));

        // Its property tables.
        const QString refKind = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();
        if (const RunStatus st = OpenSelectionPropertyTables(refKind); !st)
            return st;

        // The envelope of the speed, and the limits from its vertices.
        resetLimits();
        QString error;
        if (!setEnvelopeIndexForRefrigerantChange(speedText, error))
            return RunStatus::failure(error);
        // For series outside both speed branches the index is not set here and keeps its earlier
        // value.
        s.SelRangeTable = &applicationRangeTable(appState().VD5V_Type);
        ScanSelectionEnvelope(*s.SelRangeTable);

        // The supply frequency, when the supply text carries one.
        if (const auto hz = supplyHzOf(powerText))
            s.SelSupplyHz = *hz;

        // The refrigerant's models in table order.
        TSafeTable& model = dm.tbModel;
        const int n = model.RecordCount();
        // The lists are 1-based with index 0 unused, so n models need n + 1 slots. The coefficient
        // slots are cleared so no fit from a previous model list remains.
        s.SelModelNoList.assign(static_cast<size_t>(n) + 1, 0);
        s.SelModelCapacityCoeffs.assign(static_cast<size_t>(n) + 1, std::nullopt);
        s.SelModelPowerCoeffs.assign(static_cast<size_t>(n) + 1, std::nullopt);
        model.First();
        for (int i = 1; i <= n; ++i) {
            s.SelModelNoList[i] = model.FieldByName(QStringLiteral("ModelNo")).AsInteger();
            model.Next();
        }
        // Leaves the model cursor on the first row once the walk has moved it past the last.
        model.First();
    } catch (const DatabaseError& e) {
        return RunStatus::failure(TableErrorMessage(e));
    }
    return RunStatus::success();
}

RunStatus UpdateSelectionTempRanges(const QString& speedText)
{
    TDMAllData& dm = DMAllData();
    SelectionState& s = selectionState();
    if (!dm.IsOpen())
        return RunStatus::failure(QStringLiteral("The tables are not open."));
    // Snapshot of the limits. A failure in choosing the table returns before the scan and needs no
    // restore; failures after the scan put this snapshot back.
    const SelectionLimits before = selectionLimits();
    try {
        QString error;
        bool failed = false;
        TSafeTable* table = envelopeForSpeedChange(speedText, error, failed);
        if (failed)
            return RunStatus::failure(error);
        // With no table from the speed, the earlier table stands; the base table is used only when
        // none was ever chosen.
        if (table)
            s.SelRangeTable = table;
        else if (!s.SelRangeTable)
            s.SelRangeTable = &dm.tbRef_Range;
        ScanSelectionEnvelope(*s.SelRangeTable);
        // The scan must come first, because narrowing tightens the fresh envelope bounds rather
        // than replacing them.
        if (!narrowToRatingPoints(speedText, error)) {
            selectionLimits() = before;
            return RunStatus::failure(error);
        }
    } catch (const DatabaseError& e) {
        selectionLimits() = before;
        return RunStatus::failure(TableErrorMessage(e));
    }
    return RunStatus::success();
}

// Gives one decimal in the unit system shown: limits 0 and 50 display as "( 0.0 ~ 50.0 Deg. C )"
// in SI and "( 32.0 ~ 122.0 Deg. F )" in Imperial.
QString SelectionRangeLabel(double minimum, double maximum)
{
    const QString mask = QStringLiteral("0.0");
    if (appState().UnitSystem == 0)
        return QStringLiteral("( ") + FormatFloat(mask, minimum) + QStringLiteral(" ~ ") + FormatFloat(mask, maximum) +
               QStringLiteral(" Deg. C )");
    return QStringLiteral("( ") + FormatFloat(mask, CelsiusToFahrenheit(minimum)) + QStringLiteral(" ~ ") +
           FormatFloat(mask, CelsiusToFahrenheit(maximum)) + QStringLiteral(" Deg. F )");
}

// Formats the current SST limits; the inverted sentinels would show as is.
QString SelectionSSTRangeLabel()
{
    const SelectionLimits& l = selectionLimits();
    return SelectionRangeLabel(l.SelTEMin, l.SelTEMax);
}

// Formats the current SCT limits in the same way.
QString SelectionSCTRangeLabel()
{
    const SelectionLimits& l = selectionLimits();
    return SelectionRangeLabel(l.SelTCMin, l.SelTCMax);
}
