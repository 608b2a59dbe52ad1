/*
 * On every timer tick, the work runs once; a change in the block counter then tells the pacing
 * whether audio ran, and the pacing picks the next interval.
 */
#include "processor/MessageThreadWatch.h"

namespace tubolix
{
MessageThreadWatch::MessageThreadWatch (std::function<void()> lookOnce)
    : work (std::move (lookOnce))
{
    timer.startTimer (pacing.interval());
}

int MessageThreadWatch::look()
{
    work();
    const auto blocks = blocksRun.load (std::memory_order_relaxed);
    const auto blocksRanSinceLastLook = blocks != blocksAtLastLook;
    blocksAtLastLook = blocks;
    return pacing.afterTick (blocksRanSinceLastLook);
}

void MessageThreadWatch::keepLooking()
{
    // The timer is restarted only when the interval changes, because restarting also restarts its
    // countdown.
    if (const auto interval = look(); interval != timer.getTimerInterval())
        timer.startTimer (interval);
}
} // namespace tubolix
