#pragma once

namespace tubolix
{
// How often a message-thread timer looks for something to do. Every tick wakes the program even
// when it finds nothing, so after a spell of ticks that found nothing the timer looks only a few
// times a second, and it is back at its full rate from the first tick that finds something.
class TickPacing
{
public:
    TickPacing (int busyIntervalMs, int quietIntervalMs, int quietTicksBeforeSlowing) noexcept;

    // The interval to the next tick, after a tick that did or did not find anything.
    int afterTick (bool foundSomething) noexcept;

    // Something is about to happen: the next tick should not wait.
    int hurry() noexcept;

    int interval() const noexcept;

private:
    int busyIntervalMs;
    int quietIntervalMs;
    int quietTicksBeforeSlowing;
    int quietTicks = 0;
};
} // namespace tubolix
