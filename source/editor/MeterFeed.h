#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace tubolix
{
class TubolixAudioProcessor;

// What the editor's timer pushes into the page on each tick: the level meters every tick, the
// spectrum every tick while it is switched on, and the supply readouts with the autogain status
// every third tick (they change slowly, and the page redraws them only when they differ).
class MeterFeed
{
public:
    explicit MeterFeed (TubolixAudioProcessor& processor);

    // The scripts of the next tick, in the order the page is to receive them.
    juce::StringArray nextTick();

private:
    static constexpr int kTicksPerReadout = 3;

    TubolixAudioProcessor& processor;
    const std::atomic<float>& spectrumViz;
    int meterTickCounter = 0;
};
} // namespace tubolix
