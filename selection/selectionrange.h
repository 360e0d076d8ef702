#pragma once
// The chosen refrigerant and the application range of the selection.
//
// PrepareSelectionRefrigerant makes a refrigerant of the current series the
// one the selection works with: it opens its property tables, chooses the
// envelope table for the entered speed, derives the SST and SCT limits from
// the envelope's vertices, reads the supply frequency and lists the
// refrigerant's models. UpdateSelectionTempRanges re-chooses the envelope
// when the speed changes and derives the limits again; for the KJ groups
// the limits are narrowed to the span of the rating points at that speed.
//
// The limits live in selectionLimits() (engine/point/rangetest.h): reset to 9999
// (minima) and -9999 (maxima) before each scan, so an envelope without rows
// leaves them there and every SST and SCT is then out of range.
#include "engine/base/ratingstate.h"

#include <QString>

class TSafeTable;

// Steps of the refrigerant change that need no window: locate the row whose
// Ref_Kind is `refrigerant` in tbRef_Kind (the model and envelope tables
// follow it), open its property tables (a name matching none of the
// refrigerant codes keeps the tables of the previous number), set
// VD5V_Type from `speedText` for series 105 and 106 (by frequency band) and
// group 33 (by IGV decade), choose and scan the envelope table, take the
// supply frequency from `powerText` when it has one, and fill
// SelModelNoList (and size the per-model stores) with the refrigerant's
// models in table order. tbModel ends on the refrigerant's first model.
// Fails with a text to show when the refrigerant is not in the table, no
// property tables can be opened, a speed the rule needs is not a number, or
// the tables cannot be read.
RunStatus PrepareSelectionRefrigerant(const QString& refrigerant, const QString& speedText, const QString& powerText);

// Opens the property tables of the refrigerant kind `refKind` for the
// selection (SelRefTableNo keeps the last tables found when the kind names
// none). Fails with a text to show when there are none or they cannot be
// opened.
RunStatus OpenSelectionPropertyTables(const QString& refKind);

// The envelope table for the entered speed, scanned into the limits, then
// for groups 3, 33 and 34 (at the entered speed) and 35 (all speeds)
// narrowed to the TE and TC span of the refrigerant's rating points. Fails,
// leaving the limits as they were, when a speed the rule needs is not a
// number (the window then keeps its labels; the search reports a bad speed
// itself) or the tables cannot be read.
RunStatus UpdateSelectionTempRanges(const QString& speedText);

// SelSpeedMin and SelSpeedMax := the lowest and highest RPM of the rating
// points of series group `serialType` (both 0 when it has none). False,
// leaving them as they were, when the tables cannot be read.
bool LoadSelectionSpeedLimits(int serialType);

// Resets the limits and widens them over every row of `table`'s scope.
void ScanSelectionEnvelope(TSafeTable& table);

// "( -20.0 ~ 15.0 Deg. C )", or in Imperial display (UnitSystem 1) the
// values x 1.8 + 32 with " Deg. F )".
QString SelectionRangeLabel(double minimum, double maximum);

// The text of the SST and SCT range labels from the current limits.
QString SelectionSSTRangeLabel();
QString SelectionSCTRangeLabel();
