#pragma once

namespace tubolix::test
{
// Counts heap allocations and mutex locks made by the current thread while a watch is alive.
// The test executable replaces the global allocation functions and interposes the pthread lock
// functions; other threads (the message thread, JUCE's background loaders) are not counted.
class RealtimeWatch
{
public:
    RealtimeWatch();
    ~RealtimeWatch();

    int allocations() const;
    int locks() const;

    RealtimeWatch (const RealtimeWatch&) = delete;
    RealtimeWatch& operator= (const RealtimeWatch&) = delete;
};
} // namespace tubolix::test
