/*
 * Tests TickPacing, which is built from a busy interval, a quiet interval and a count of empty
 * ticks. afterTick(found) and hurry() each return the next interval to wait. The tests show that
 * pacing starts busy, turns quiet only at the count-th empty tick in a row, and that a find or a
 * hurry returns busy at once and restarts that count.
 */
#include "processor/TickPacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tubolix::test
{
namespace
{
// The two intervals differ tenfold, so no expectation can mistake one for the other.
constexpr int busy = 20;
constexpr int quiet = 200;
constexpr int ticksToSlow = 5;

TickPacing makePacing()
{
    return { busy, quiet, ticksToSlow };
}

// The interval after each of a run of ticks that found nothing.
std::vector<int> quietRun (TickPacing& pacing, int ticks)
{
    std::vector<int> intervals;
    for (int tick = 0; tick < ticks; ++tick)
        intervals.push_back (pacing.afterTick (false));
    return intervals;
}
} // namespace

TEST (TickPacing, StartsBusyAndSlowsOnlyAfterTheWholeQuietSpell)
{
    auto pacing = makePacing();
    EXPECT_EQ (pacing.interval(), busy);

    // With a count of 5, ticks 0 to 3 must return 20, and tick 4 and every later tick must return
    // 200.
    const auto intervals = quietRun (pacing, ticksToSlow + 5);
    for (int tick = 0; tick < ticksToSlow - 1; ++tick)
        EXPECT_EQ (intervals[(size_t) tick], busy) << "quiet tick " << tick;
    for (auto tick = (size_t) ticksToSlow - 1; tick < intervals.size(); ++tick)
        EXPECT_EQ (intervals[tick], quiet) << "quiet tick " << tick;
}

TEST (TickPacing, AnythingFoundOrAboutToHappenBringsTheFullRateBackAtOnce)
{
    struct Case
    {
        std::string what;
        int (*wake) (TickPacing&);
    };
    const Case cases[] = {
        { "a tick that found something", [] (TickPacing& pacing) { return pacing.afterTick (true); } },
        { "a hurry", [] (TickPacing& pacing) { return pacing.hurry(); } },
    };

    for (const auto& c : cases)
    {
        auto pacing = makePacing();
        // Fifty empty ticks, far past the five needed to slow down.
        quietRun (pacing, ticksToSlow * 10);
        ASSERT_EQ (pacing.interval(), quiet) << c.what;

        EXPECT_EQ (c.wake (pacing), busy) << c.what;
        // ...and the quiet spell that slows it again starts over.
        const auto intervals = quietRun (pacing, ticksToSlow);
        // Of the next five empty ticks, the fourth is still busy and the fifth is quiet, so
        // counting restarted from zero after the wake.
        EXPECT_EQ (intervals[(size_t) ticksToSlow - 2], busy) << c.what;
        EXPECT_EQ (intervals.back(), quiet) << c.what;
    }
}

TEST (TickPacing, AFindInTheMiddleOfAQuietSpellRestartsIt)
{
    auto pacing = makePacing();
    // Four empty ticks leave pacing one short of slowing; the find resets the count, so the next
    // four are all still busy.
    quietRun (pacing, ticksToSlow - 1);
    pacing.afterTick (true);
    EXPECT_EQ (quietRun (pacing, ticksToSlow - 1).back(), busy);
}
} // namespace tubolix::test
