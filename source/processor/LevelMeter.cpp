#include "processor/LevelMeter.h"

#include "circuit/BlockMath.h"

namespace tubolix
{
namespace
{
// Applied once per block whatever its length: a slow fall that keeps peaks readable.
constexpr float kPeakHoldDecay = 0.9995f;
} // namespace

void LevelMeter::measure (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    const auto levels = blockmath::measureLevels (buffer.getArrayOfReadPointers(), numChannels, numSamples);
    const auto count = (float) (numChannels * numSamples);
    meanSquare.store (count > 0.0f ? levels.sumOfSquares / count : 0.0f, std::memory_order_relaxed);

    peakHold = levels.peak > peakHold ? levels.peak : peakHold * kPeakHoldDecay;
    peak.store (peakHold, std::memory_order_relaxed);
}
} // namespace tubolix
