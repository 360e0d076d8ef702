// engine/base: what each series group number means, and the guard that keeps
// the calculations' message boxes off for a while.
#include "engine/base/appstate.h"
#include "engine/base/ratingstate.h"
#include "engine/base/seriesgroup.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(SeriesGroup, EachSeriesFallsInItsGroupAndFamily)
{
    struct Case {
        int serialNo, group;
        bool kj, fixedKj, frequency, storedPoly;
    };
    const Case cases[] = {
        {4, 0, false, false, false, false},   {14, 0, false, false, false, false},
        {15, 0, false, false, false, false},  {16, 0, false, false, false, false},
        {81, 8, false, false, false, false},  {21, 2, false, false, false, false},
        {31, 3, true, true, false, false},    {331, 33, true, true, false, false},
        {341, 34, true, false, false, false}, {351, 35, true, false, false, false},
        {41, 4, false, false, true, false},   {51, 5, false, false, true, false},
        {101, 10, false, false, false, true}, {122, 12, false, false, false, true},
        {131, 13, false, false, false, false}, {151, 15, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serialNo);
        EXPECT_EQ(serialTypeOf(c.serialNo), c.group);
        EXPECT_EQ(isKJGroup(c.group), c.kj);
        EXPECT_EQ(isFixedSpeedKJGroup(c.group), c.fixedKj);
        // The KJ family is its fixed-speed and its variable-speed groups.
        EXPECT_EQ(isVariableSpeedKJGroup(c.group), c.kj && !c.fixedKj);
        EXPECT_EQ(isFrequencyScrewGroup(c.group), c.frequency);
        EXPECT_EQ(isStoredPolyGroup(c.group), c.storedPoly);
    }
    EXPECT_TRUE(inAny(5, {1, 4, 5}));
    EXPECT_FALSE(inAny(3, {1, 4, 5}));
    EXPECT_FALSE(inAny(0, {}));
}

TEST(SeriesGroup, ImperialFollowsTheUnitSystem)
{
    resetAppState();
    EXPECT_FALSE(isImperial());
    appState().UnitSystem = 1;
    EXPECT_TRUE(isImperial());
    resetAppState();
}

// The setting from before comes back however the guarded run ends, nested
// guards included.
TEST(SilentScope, SetsSilentAndRestoresTheEarlierSetting)
{
    for (int before : {0, 1}) {
        SCOPED_TRACE(before);
        resetRatingState();
        ratingState().SilentMode = before;
        {
            const SilentScope outer;
            EXPECT_EQ(ratingState().SilentMode, 1);
            {
                const SilentScope inner;
                EXPECT_EQ(ratingState().SilentMode, 1);
            }
            EXPECT_EQ(ratingState().SilentMode, 1);
        }
        EXPECT_EQ(ratingState().SilentMode, before);
        try {
            const SilentScope silent;
            throw std::runtime_error("stopped");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(ratingState().SilentMode, before);
    }
    resetRatingState();
}
