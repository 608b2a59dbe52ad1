#pragma once

#include "processor/Decibels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tubolix
{
// RMS and held peak of a block, in dB for the editor. Written on the audio thread, read by the
// editor's timer. The audio thread keeps the mean square and the linear peak: the square root and
// the logarithms are the reader's, at the editor's rate rather than once per block.
class LevelMeter
{
public:
    LevelMeter() noexcept;

    // The held peak falls at the same pace in seconds at every rate; a new rate keeps the hold.
    void prepare (double sampleRate) noexcept;
    void measure (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    float getRmsDb() const noexcept
    {
        return toDisplayDecibels (std::sqrt (meanSquare.load (std::memory_order_relaxed)));
    }
    float getPeakDb() const noexcept { return toDisplayDecibels (peak.load (std::memory_order_relaxed)); }

private:
    std::atomic<float> meanSquare { 0.0f };
    std::atomic<float> peak { 0.0f };
    float peakHold = 0.0f;
    double peakFallPerSample; // the natural logarithm of the hold's factor per sample
};
} // namespace tubolix
