#pragma once

namespace tubolix
{
// How often the editor's timer looks at the processor. Every tick wakes the program, and its
// window check asks the X server, even when it finds nothing to send; so while nothing has changed
// for about a second the timer looks only a few times a second, and it is back at the page's frame
// rate from the first tick that sends something.
class TickPacing
{
public:
    static constexpr int kBusyIntervalMs = 33;
    static constexpr int kQuietIntervalMs = 200;
    static constexpr int kQuietTicksBeforeSlowing = 30;

    // The interval to the next tick, after a tick that did or did not send the page anything.
    int afterTick (bool sentSomething) noexcept;

    // Something is about to be sent (the page has just loaded): the next tick should not wait.
    int hurry() noexcept;

    int interval() const noexcept;

private:
    int quietTicks = 0;
};
} // namespace tubolix
