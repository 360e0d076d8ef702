/*
 * Keeps one function-local static state; resetting assigns a fresh default-constructed one.
 */
#include "engine/base/ratingstate.h"

RatingState& ratingState()
{
    static RatingState state;
    return state;
}

void resetRatingState()
{
    ratingState() = RatingState();
}

double EnteredSuctionSuperheat(const RatingState& s)
{
    // Example: a gas temperature of 5 °C at WorkTE -10 gives 15 K.
    return s.SuperheatMode ? s.SuctionGasEntry : s.SuctionGasEntry - s.WorkTE;
}
