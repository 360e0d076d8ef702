/*
 * Saves a snapshot of the rating form's lists, ticks and entry texts, and writes it back later.
 * The constructor reads the form together with appState() and ratingState(). restore sets lists,
 * ticks and texts back in dependency order and calls the form's change handlers where a value
 * differs, as if the user had made the change. The entry texts are restored last, in the order of
 * kEdits.
 */
#include "rating/ratingentries.h"

#include "engine/base/appstate.h"
#include "engine/base/ratingstate.h"
#include "rating/performance.h"

namespace {

// The lists whose selected index the constructor saves.
constexpr RatingList kLists[] = {RatingList::Refrigerant, RatingList::CompType, RatingList::Power,
                                 RatingList::TLiquid,     RatingList::TGas,     RatingList::EcoKind,
                                 RatingList::EcoMode,     RatingList::EcoMode2, RatingList::Application,
                                 RatingList::SelectionVi, RatingList::KJ_option};
// The speed and load first: their handlers rewrite the ranges.
constexpr RatingEdit kEdits[] = {
    RatingEdit::RPM,       RatingEdit::RPM2,           RatingEdit::PartLoad,  RatingEdit::TE,
    RatingEdit::TC,        RatingEdit::LiquidTemp,     RatingEdit::SuctionSH, RatingEdit::UsefulSH,
    RatingEdit::UsefulSH2, RatingEdit::SuctionSH2_KJM, RatingEdit::DischTemp};

}  // namespace

RatingFormEntries::RatingFormEntries(const TfrmPerformance& f)
{
    const AppState& app = appState();
    const RatingState& s = ratingState();
    serialNo = app.SerialNo;
    serialType = app.Serial_Type;
    for (RatingList l : kLists)
        listIndex[l] = f.listIndex(l);
    powerText = f.listText(RatingList::Power);
    for (RatingEdit e : kEdits)
        edits.append({e, f.entryText(e)});
    economiser = f.isTicked(RatingTick::Economiser);
    vfd = f.isTicked(RatingTick::VFD);
    subcoolingMode = s.SubcoolingMode;
    superheatMode = s.SuperheatMode;
    // Treated as rated when result label 1 or result label 3 has a caption.
    rated = !f.resultLabelCaption(1).isEmpty() || !f.resultLabelCaption(3).isEmpty();
}

// Returns -1 for a list that was not saved; restore skips such lists.
int RatingFormEntries::index(RatingList l) const
{
    const auto it = listIndex.find(l);
    return it == listIndex.end() ? -1 : it->second;
}

void RatingFormEntries::restore(TfrmPerformance& f, QObject* sender) const
{
    // Sets the list's kept entry (which fires nothing); true when it changed.
    auto setIndex = [&](RatingList l) {
        // Skips a saved index that no longer fits the list as it is now filled, instead of
        // selecting past its end.
        const int i = index(l);
        if (i < 0 || i >= f.listCount(l))
            return false;
        return f.setListIndex(l, i);
    };
    const bool refrigerant = setIndex(RatingList::Refrigerant);
    if (refrigerant)
        f.ComboRefrigerantChange(sender);
    // The model handler also runs after any refrigerant change, even when the model index itself
    // is unchanged.
    if (setIndex(RatingList::CompType) || refrigerant)
        f.ComboCompTypeChange(sender);
    bool powerChanged = setIndex(RatingList::Power);
    // The supply counts as changed if either its index or its text differs, so the handler runs
    // once for both.
    if (f.listText(RatingList::Power) != powerText) {
        f.setPowerText(powerText);
        powerChanged = true;
    }
    if (powerChanged)
        f.ComboPowerChange(sender);
    if (f.isTicked(RatingTick::Economiser) != economiser)
        f.setTicked(RatingTick::Economiser, economiser);  // its click handler runs
    if (f.isTicked(RatingTick::VFD) != vfd)
        f.setTicked(RatingTick::VFD, vfd, true);
    // EcoMode and TLiquid both go to ComboTLiquidChange, which runs once for each of them that
    // changed.
    if (setIndex(RatingList::EcoMode))
        f.ComboTLiquidChange(sender);
    if (setIndex(RatingList::TLiquid))
        f.ComboTLiquidChange(sender);
    if (setIndex(RatingList::TGas))
        f.ComboTGasChange(sender);
    // These lists are set back without calling any handler.
    for (RatingList l : {RatingList::EcoKind, RatingList::EcoMode2, RatingList::Application, RatingList::SelectionVi})
        setIndex(l);
    for (const auto& [e, text] : edits)
        f.changeEntryText(e, text);  // its change handler runs
}
