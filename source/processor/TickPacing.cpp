/*
 * Counts the ticks in a row that found nothing, stopping at the threshold, and answers the busy
 * interval below that count and the quiet one once it is reached.
 */
#include "processor/TickPacing.h"

namespace tubolix
{
TickPacing::TickPacing (int busyMs, int quietMs, int quietTicksToSlow) noexcept
    : busyIntervalMs (busyMs)
    , quietIntervalMs (quietMs)
    , quietTicksBeforeSlowing (quietTicksToSlow)
{
}

int TickPacing::afterTick (bool foundSomething) noexcept
{
    if (foundSomething)
        quietTicks = 0;
    else if (quietTicks < quietTicksBeforeSlowing)
        ++quietTicks;
    return interval();
}

int TickPacing::hurry() noexcept
{
    quietTicks = 0;
    return interval();
}

int TickPacing::interval() const noexcept
{
    // Threshold 3, from a hurry: three empty ticks answer busy, busy, quiet; a threshold of 0
    // always answers quiet.
    return quietTicks < quietTicksBeforeSlowing ? busyIntervalMs : quietIntervalMs;
}
} // namespace tubolix
