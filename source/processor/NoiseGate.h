#pragma once

#include <atomic>

namespace tubolix
{
// The noise gate in front of the circuit. It opens at the first sample of either channel that
// reaches the threshold, ramps up within half a millisecond, holds while anything reaches a level a
// few decibels lower, and once nothing has for the hold time, fades out over the release. The gain
// follows a smooth S-curve between the ends, so neither edge clicks; fully open, the samples pass
// untouched, and fully closed they are zeros. Every decision falls on a sample, not on a block
// edge, so the output does not depend on how a host cuts its blocks.
class NoiseGate
{
public:
    static constexpr float kHysteresisDb = 4.0f;
    static constexpr double kHoldSeconds = 0.025;
    static constexpr double kAttackSeconds = 0.0005;

    void prepare (double sampleRate) noexcept;
    // Open, as the gate is while switched off, so that switching it on starts from the signal.
    void reset() noexcept;

    void process (float* const* channels, int numChannels, int numSamples, float thresholdDb,
                  float releaseMilliseconds) noexcept;

    // For the editor's LED: the gate is closing or closed. Written by the audio thread.
    bool isClosed() const noexcept { return closedShown.load (std::memory_order_relaxed); }

private:
    struct Span
    {
        float* const* channels;
        int numChannels;
    };

    void followLevel (const Span& span, int start, int end, float closeLevel) noexcept;
    void applyGain (const Span& span, int start, int end, float releaseStep) noexcept;

    double sampleRate = 48000.0;
    float attackStep = 1.0f;
    int holdSamples = 1;

    bool opening = true;  // the gain moves toward open (or stays there)
    float ramp = 1.0f;    // 0 closed, 1 open; the gain is its S-curve
    int quietSamples = 0; // since the last sample at or above the closing level, while opening
    std::atomic<bool> closedShown { false };
};
} // namespace tubolix
