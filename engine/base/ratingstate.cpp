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
