#pragma once

#include "processor/Decibels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tubolix
{
// RMS and held peak of a block, in dB for the editor. Written on the audio thread, read by the
// editor's timer.
class LevelMeter
{
public:
    void measure (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    float getRmsDb() const noexcept { return rmsDb.load (std::memory_order_relaxed); }
    float getPeakDb() const noexcept { return peakDb.load (std::memory_order_relaxed); }

private:
    std::atomic<float> rmsDb { kDisplayFloorDb };
    std::atomic<float> peakDb { kDisplayFloorDb };
    float peakHold = 0.0f;
};
} // namespace tubolix
