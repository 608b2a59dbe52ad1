/*
 * Checks how MessageThreadWatch paces its looks. Each look runs the work callback and answers the
 * interval to wait before the next one. After kQuietLooksBeforeSlowing looks with no blockRan call
 * in between, that interval drops from the busy rate to the quiet rate. A blockRan call restores
 * the busy rate at the next look.
 */
#include "processor/MessageThreadWatch.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
constexpr auto busy = MessageThreadWatch::kBusyIntervalMs;
constexpr auto quiet = MessageThreadWatch::kQuietIntervalMs;
constexpr auto looksToSlow = MessageThreadWatch::kQuietLooksBeforeSlowing;

class MessageThreadWatchFixture : public testing::Test
{
protected:
    // Answers only the interval from the last look.
    int lookWithoutBlocks (int looks)
    {
        auto interval = 0;
        for (int look = 0; look < looks; ++look)
            interval = watch.look();
        return interval;
    }

    int timesWorked = 0;
    // The callback only counts how many times the watch did its work.
    MessageThreadWatch watch { [this] { ++timesWorked; } };
};
} // namespace

TEST_F (MessageThreadWatchFixture, WithoutBlocksItSlowsDownButStillDoesTheWorkOnEveryLook)
{
    EXPECT_EQ (lookWithoutBlocks (looksToSlow - 1), busy);
    EXPECT_EQ (lookWithoutBlocks (1), quiet);
    // A host may change the oversampling factor while no block runs: the latency still goes out.
    lookWithoutBlocks (3);
    // Counts every look made so far: looksToSlow - 1, then 1, then 3.
    EXPECT_EQ (timesWorked, looksToSlow + 3);
}

TEST_F (MessageThreadWatchFixture, TheFirstBlockBringsTheFullRateBackAndBlocksKeepIt)
{
    lookWithoutBlocks (looksToSlow * 2);
    watch.blockRan();
    EXPECT_EQ (watch.look(), busy);

    for (int look = 0; look < looksToSlow * 2; ++look)
    {
        watch.blockRan();
        ASSERT_EQ (watch.look(), busy) << "look " << look;
    }
    // Once blocks stop, it takes looksToSlow quiet looks again to slow down.
    EXPECT_EQ (lookWithoutBlocks (looksToSlow), quiet);
}
} // namespace tubolix::test
