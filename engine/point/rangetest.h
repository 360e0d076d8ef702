#pragma once
// Whether an operating point (TE, TC in °C) may be rated:
//
//  - InApplicationRange: against the application-range polygon the maker
//    publishes for a refrigerant and series (for the KJ family: for a model
//    and load step), stored vertex by vertex in the range tables;
//  - IsInsideDataEnvelope: against the cloud of measured rating points of
//    the Data table for the series group, refrigerant and speed.
//
// Both clear ratingState().OnRangeBorder first and set it to 1 when the point
// lies on the border (the rating form then warns that the condition is
// approaching the limits).
//
// The main window's InApplicationRange forwards to the function here; the
// limit checks, the performance table, the coefficient export and the
// envelope chart call it.
#include <QString>
#include <QVariantList>

#include <optional>

class TQuery;
class TSafeTable;

// Bounding box of the polygon InApplicationRange walked last. The selection
// form uses it as its TE and TC limits; every call overwrites it.
struct SelectionLimits {
    double SelTEMin = 0;
    double SelTEMax = 0;
    double SelTCMin = 0;
    double SelTCMax = 0;
};
SelectionLimits& selectionLimits();
void resetSelectionLimits();

// Bounding box of a set of envelope vertices. It starts inverted (TE and TC
// from 9999 down to -9999), so the first vertex included sets it and an empty
// set leaves it inverted.
struct EnvelopeBounds {
    double teMin = 9999;
    double teMax = -9999;
    double tcMin = 9999;
    double tcMax = -9999;
    void include(double te, double tc)
    {
        if (te > teMax)
            teMax = te;
        if (te < teMin)
            teMin = te;
        if (tc > tcMax)
            tcMax = tc;
        if (tc < tcMin)
            tcMin = tc;
    }
};

// The bounding box of every row (TE, TC) of a range table, walked from the
// first row; the table is left past its last row.
EnvelopeBounds ScanEnvelopeBounds(TSafeTable& table);

// The four figures min(TE), max(TE), min(TC), max(TC) of an aggregate
// statement over the vertices of a range table or the rating points
// ("select min(TE),max(TE),min(TC),max(TC) from KJ_Range_100 where Ref_No=?
// and ModelName=?"), run on q with bound values: each figure, or none where
// the statement gives none (it matched no row). A figure that is not a
// finite number comes of a damaged row, which an aggregate cannot name: the
// rows the statement reads are then read again, whole, and the first whose
// TE or TC is damaged throws DatabaseError naming that row (an
// application-range vertex by its record, model, sequence and table; a
// rating point as the fits name it).
struct EnvelopeFigures {
    std::optional<double> teMin;
    std::optional<double> teMax;
    std::optional<double> tcMin;
    std::optional<double> tcMax;
};
EnvelopeFigures ReadEnvelopeFigures(TQuery& q, const QString& sql, const QVariantList& params);

// Range table of a key: 2 Ref_Range_7, 3 Ref_Range_8, 4 Ref_Range_2,
// 5 Ref_Range_3, 10..20 the KJ tables of load step (key - 10) × 10 %
// (KJ_Range_00 .. KJ_Range_100), every other key Ref_Range.
TSafeTable& applicationRangeTable(int key);

// True when (TE, TC) lies inside or on the polygon chosen by `Key`.
//
// For series group 10 the key is replaced by the setting VD5V_Type. Before
// the walk tbRef_Kind is located on the refrigerant chosen on the rating form
// and tbModel on its model (exact texts; a miss, or no rating form, leaves
// the table where it stood), so the range rows are those of that
// refrigerant (and model). The rows of the scope, in order, are the
// vertices; the top of the polygon runs with rising TE, the bottom with
// falling TE; no edge joins the last vertex to the first. Edges with equal
// TE or equal TC at both ends are skipped.
//
// The point is inside when it lies on or below every rising edge and on or
// above every falling edge that spans its TE, and inside the vertices'
// bounding box. It is on the border when it lies on such an edge (compared
// after truncating the edge's TC to 5 decimals) or on the box. The box of
// the whole polygon is written to selectionLimits(), also when an edge has
// already put the point outside. An empty scope gives the box (0, 0).
bool InApplicationRange(int Key, double TE, double TC);

// Opens on q the distinct speeds (RPM) of the series group's rating points,
// ascending.
void OpenRatedSpeeds(TQuery& q, int serialType);
// The speed of q's current row (q opened by OpenRatedSpeeds), read as a
// whole number (TField::AsInteger) or as a number. A damaged speed (no
// number, not finite, beyond the integers) throws DatabaseError naming a
// rating point rated at it, as the fits name their points (TField): the
// point is looked up only then, so whole speeds cost nothing more.
int RatedSpeedAsInteger(TQuery& q, int serialType);
double RatedSpeedAsFloat(TQuery& q, int serialType);

// True when (TE, TC) lies inside the measured rating points of the current
// series group (appState().Serial_Type) and the refrigerant of tbRef_Kind's
// current row at speed `Rpm`:
//  - at a stored speed: inside the TE span, and between the lowest and the
//    highest TC measured at that TE (interpolated linearly between the two
//    neighbouring stored TEs; on an interpolated limit the border flag is set);
//  - between two stored speeds: the TC band at the TE is interpolated in
//    speed where that TE is stored at the lower speed, else taken between
//    the neighbouring TEs of the lower speed; no border test.
// A speed below the lowest or above the highest stored speed is outside:
// no measurement covers it. Values are bound into the queries, never pasted.
// Database errors are thrown (DatabaseError) to the caller.
bool IsInsideDataEnvelope(int Rpm, double TE, double TC);
