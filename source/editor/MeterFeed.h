#pragma once

#include "processor/SpectrumAnalyser.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <optional>

namespace tubolix
{
class TubolixAudioProcessor;

// What the editor's timer pushes into the page: only what the page would draw differently from
// what it already shows. A meter that holds still sends nothing, the spectrum goes out when a band
// has moved by more than the page can draw, the supply readouts and the autogain status when they
// differ. Every browser call wakes the page and its web process, so the tick's updates travel as
// one script.
class MeterFeed
{
public:
    // The smallest moves the page can show. The level meters are 600 px tall at the page's own
    // scale for their 60 dB, so 0.1 dB is one pixel, and about half of one in the largest window.
    // The spectrum's bars have 72 px for the same 60 dB: a quarter of a decibel stays below a
    // pixel even on a display with two device pixels to one.
    static constexpr float kMeterResolutionDb = 0.05f;
    static constexpr float kSpectrumResolutionDb = 0.25f;

    explicit MeterFeed (TubolixAudioProcessor& processor);

    // The one script of the next tick, its updates in the order the page expects them; empty when
    // the page already shows everything.
    juce::String nextTick();

    // The page may no longer show what it was sent (it has just loaded, or was out of sight while
    // the processor moved on): the next tick sends everything.
    void resendEverything();

private:
    using MeterLevels = std::array<float, 4>;
    using BandLevels = std::array<float, SpectrumAnalyser::kNumBands>;
    using Readouts = std::array<int, 3>;

    std::optional<juce::String> meterUpdate();
    std::optional<juce::String> spectrumUpdate();
    std::optional<juce::String> readoutUpdate();
    std::optional<juce::String> autogainUpdate();

    TubolixAudioProcessor& processor;
    const std::atomic<float>& spectrumViz;
    std::optional<MeterLevels> shownMeters;
    std::optional<BandLevels> shownBands;
    std::optional<Readouts> shownReadouts;
    std::optional<int> shownAutogainStatus;
};
} // namespace tubolix
