/*
 * Counts the consecutive ticks that sent nothing, stopping at kQuietTicksBeforeSlowing, and
 * derives the timer's interval from that count.
 */
#include "editor/TickPacing.h"

namespace tubolix
{
int TickPacing::afterTick (bool sentSomething) noexcept
{
    // The count stops rising at 30, so it cannot overflow. After 30 quiet ticks of 33 ms, about
    // one second, interval() switches to 200 ms.
    quietTicks = sentSomething ? 0 : quietTicks + (quietTicks < kQuietTicksBeforeSlowing ? 1 : 0);
    return interval();
}

int TickPacing::hurry() noexcept
{
    quietTicks = 0;
    return interval();
}

int TickPacing::interval() const noexcept
{
    return quietTicks < kQuietTicksBeforeSlowing ? kBusyIntervalMs : kQuietIntervalMs;
}
} // namespace tubolix
