#pragma once

#include "processor/TickPacing.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace tubolix
{
// Runs on the message thread what the audio thread leaves for it: telling the host and the
// listeners of the values MIDI moved, and the host of a new latency. While blocks run it looks 50
// times a second, so that a moved value reaches the host within a few milliseconds. With no block
// for half a second (no audio device, a host that has stopped the plug-in) no MIDI can arrive,
// and it looks only five times a second, for a latency that a host's change of the oversampling
// factor alters; the first block brings the full rate back.
class MessageThreadWatch
{
public:
    static constexpr int kBusyIntervalMs = 20;
    static constexpr int kQuietIntervalMs = 200;
    static constexpr int kQuietLooksBeforeSlowing = 25;

    explicit MessageThreadWatch (std::function<void()> lookOnce);

    // Audio thread: a block has run.
    void blockRan() noexcept { blocksRun.fetch_add (1, std::memory_order_relaxed); }

    // Message thread: does the work once; the interval to the next look.
    int look();

private:
    void keepLooking();

    std::function<void()> work;
    std::atomic<unsigned int> blocksRun { 0 };
    unsigned int blocksAtLastLook = 0;
    TickPacing pacing { kBusyIntervalMs, kQuietIntervalMs, kQuietLooksBeforeSlowing };
    juce::TimedCallback timer { [this] { keepLooking(); } };
};
} // namespace tubolix
