/*
 * Adds each patched source's signal into the output block and, if any cable applies, clips the
 * result. Every cable sums into the same buffer; its destination only decides whether the source
 * goes through the loop limiter.
 */
#include "circuit/RoutingMix.h"

#include "circuit/BlockMath.h"

namespace tubolix
{
namespace
{
constexpr float kNodeSourceGain = 1.5f;
constexpr float kCabinetSourceGain = 2.25f;
// Loops are soft-limited; the clamp keeps tanh out of the flat region where it only costs time.
constexpr float kLimiterInputClamp = 8.0f;
constexpr float kOutputClipThreshold = 1.5f;

// Limited when the destination is in a loop, a plain scaled sum otherwise.
void addConnection (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& tap, int numChannels,
                    int numSamples, float gain, bool limited) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* source = tap.getReadPointer (channel);
        auto* output = buffer.getWritePointer (channel);
        if (limited)
            blockmath::addLimited (source, output, numSamples, gain, kLimiterInputClamp);
        else
            blockmath::addScaled (source, output, numSamples, gain);
    }
}

// The clip is deliberately discontinuous at the threshold: quieter samples pass untouched.
void clipOutput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
        blockmath::tanhAbove (buffer.getWritePointer (channel), numSamples, kOutputClipThreshold);
}
} // namespace

void applyRoutingMix (const RoutingMatrix& routing, const NodeBuffers& taps, juce::AudioBuffer<float>& buffer,
                      int numSamples, bool cabinetPass) noexcept
{
    // No cables: the block stays as it is, unclipped.
    if (routing.getConnectionCount() == 0)
        return;

    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
    // The circuit pass reads sources 0..9, the cabinet pass only source 10.
    const auto firstSource = cabinetPass ? kCabinetNode : 0;
    const auto lastSource = cabinetPass ? kCabinetNode : kNumCircuitNodes - 1;
    int processed = 0;

    for (int source = firstSource; source <= lastSource; ++source)
    {
        const auto& tap = taps[(size_t) source];
        const auto gain = source == kCabinetNode ? kCabinetSourceGain : kNodeSourceGain;

        for (int destination = 0; destination < kNumNodes; ++destination)
        {
            if (! routing.isConnected (source, destination))
                continue;

            // Counted before the size check, so a cable skipped for a short tap still turns on the
            // clip.
            ++processed;
            if (tap.getNumSamples() < numSamples || tap.getNumChannels() < numChannels)
                continue;

            addConnection (buffer, tap, numChannels, numSamples, gain, routing.isFeedbackInto (destination));
        }
    }

    // E.g. with only cable 10→0, the circuit pass finds nothing: processed stays 0 and nothing is
    // clipped.
    if (processed > 0)
        clipOutput (buffer, numChannels, numSamples);
}
} // namespace tubolix
