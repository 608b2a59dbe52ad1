#include "processor/LevelMeter.h"

#include "circuit/BlockMath.h"

#include <cmath>

namespace tubolix
{
namespace
{
// The held peak falls by this factor over every 512 samples at 48 kHz (about 0.41 dB a second): a
// slow fall that keeps peaks readable. Measured in time, so that the fall looks the same whatever
// the host's block size and rate.
constexpr double kPeakHoldFall = 0.9995;
constexpr double kPeakHoldFallSamples = 512.0;
constexpr double kPeakHoldFallRate = 48000.0;

double peakFallPerSampleAt (double sampleRate) noexcept
{
    return std::log (kPeakHoldFall) * (kPeakHoldFallRate / (kPeakHoldFallSamples * sampleRate));
}
} // namespace

LevelMeter::LevelMeter() noexcept
{
    prepare (kPeakHoldFallRate);
}

void LevelMeter::prepare (double sampleRate) noexcept
{
    peakFallPerSample = peakFallPerSampleAt (sampleRate);
}

void LevelMeter::measure (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    const auto levels = blockmath::measureLevels (buffer.getArrayOfReadPointers(), numChannels, numSamples);
    const auto count = (float) (numChannels * numSamples);
    meanSquare.store (count > 0.0f ? levels.sumOfSquares / count : 0.0f, std::memory_order_relaxed);

    const auto fall = (float) std::exp (peakFallPerSample * numSamples);
    peakHold = levels.peak > peakHold ? levels.peak : peakHold * fall;
    peak.store (peakHold, std::memory_order_relaxed);
}
} // namespace tubolix
