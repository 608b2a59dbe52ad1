#include "processor/NoiseGate.h"

#include "circuit/BlockMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace tubolix
{
namespace
{
// The level scans look at this many samples at a time with the vector code, and only inside a
// stretch that holds the sample they look for at one sample at a time.
constexpr int kScanStretch = 64;
constexpr int kMaxChannels = 2;

float gainOf (float decibels) noexcept
{
    return std::pow (10.0f, decibels / 20.0f);
}

// Zero slope at both ends: the gain leaves and reaches its ends without a corner.
float sCurve (float ramp) noexcept
{
    return ramp * ramp * (3.0f - 2.0f * ramp);
}

float loudestAt (float* const* channels, int numChannels, int index) noexcept
{
    auto loudest = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
        loudest = std::max (loudest, std::abs (channels[channel][index]));
    return loudest;
}

float peakOver (float* const* channels, int numChannels, int start, int length) noexcept
{
    std::array<const float*, kMaxChannels> from {};
    for (int channel = 0; channel < numChannels; ++channel)
        from[(size_t) channel] = channels[channel] + start;
    return blockmath::measureLevels (from.data(), numChannels, length).peak;
}

// The first sample in [start, end) where either channel reaches the level, or end.
int firstReaching (float* const* channels, int numChannels, int start, int end, float level) noexcept
{
    for (int stretch = start; stretch < end; stretch += kScanStretch)
    {
        const auto stretchEnd = std::min (end, stretch + kScanStretch);
        if (peakOver (channels, numChannels, stretch, stretchEnd - stretch) < level)
            continue;
        for (int index = stretch; index < stretchEnd; ++index)
            if (loudestAt (channels, numChannels, index) >= level)
                return index;
    }
    return end;
}

// The last sample in [start, end) where either channel reaches the level, or start - 1. While
// the guitar plays, the search ends in the first stretch it looks at.
int lastReaching (float* const* channels, int numChannels, int start, int end, float level) noexcept
{
    for (int stretchEnd = end; stretchEnd > start; stretchEnd -= kScanStretch)
    {
        const auto stretch = std::max (start, stretchEnd - kScanStretch);
        if (peakOver (channels, numChannels, stretch, stretchEnd - stretch) < level)
            continue;
        for (int index = stretchEnd - 1; index >= stretch; --index)
            if (loudestAt (channels, numChannels, index) >= level)
                return index;
    }
    return start - 1;
}
} // namespace

void NoiseGate::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    attackStep = (float) (1.0 / std::max (1.0, kAttackSeconds * sampleRate));
    holdSamples = std::max (1, (int) std::lround (kHoldSeconds * sampleRate));
    reset();
}

void NoiseGate::reset() noexcept
{
    opening = true;
    ramp = 1.0f;
    quietSamples = 0;
    closedShown.store (false, std::memory_order_relaxed);
}

void NoiseGate::process (float* const* channels, int numChannels, int numSamples, float thresholdDb,
                         float releaseMilliseconds) noexcept
{
    const Span span { channels, std::min (numChannels, kMaxChannels) };
    const auto openLevel = gainOf (thresholdDb);
    const auto closeLevel = gainOf (thresholdDb - kHysteresisDb);
    const auto releaseStep = (float) (1.0 / std::max (1.0, releaseMilliseconds * 0.001 * sampleRate));

    for (int position = 0; position < numSamples;)
    {
        if (opening)
        {
            // Nothing can close the gate before the hold has run out since the last loud sample.
            const auto end = std::min (numSamples, position + (holdSamples - quietSamples));
            followLevel (span, position, end, closeLevel);
            applyGain (span, position, end, releaseStep);
            position = end;
            if (quietSamples >= holdSamples)
                opening = false;
        }
        else
        {
            const auto loud = firstReaching (span.channels, span.numChannels, position, numSamples, openLevel);
            applyGain (span, position, loud, releaseStep);
            position = loud;
            if (loud < numSamples)
            {
                opening = true;
                quietSamples = 0;
            }
        }
    }
    closedShown.store (! opening, std::memory_order_relaxed);
}

void NoiseGate::followLevel (const Span& span, int start, int end, float closeLevel) noexcept
{
    const auto lastLoud = lastReaching (span.channels, span.numChannels, start, end, closeLevel);
    quietSamples = lastLoud >= start ? end - 1 - lastLoud : quietSamples + (end - start);
}

void NoiseGate::applyGain (const Span& span, int start, int end, float releaseStep) noexcept
{
    const auto target = opening ? 1.0f : 0.0f;
    auto index = start;
    // Exactly at the end, on purpose: the ramp is clamped onto it, and only there does the gain
    // leave the samples as they are.
    for (; index < end && ! std::equal_to<float>() (ramp, target); ++index)
    {
        ramp = opening ? std::min (1.0f, ramp + attackStep) : std::max (0.0f, ramp - releaseStep);
        const auto gain = sCurve (ramp);
        for (int channel = 0; channel < span.numChannels; ++channel)
            span.channels[channel][index] *= gain;
    }

    // At an end: open passes the samples as they are, closed silences them.
    if (! opening && index < end)
        for (int channel = 0; channel < span.numChannels; ++channel)
            std::fill (span.channels[channel] + index, span.channels[channel] + end, 0.0f);
}
} // namespace tubolix
