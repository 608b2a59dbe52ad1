/*
 * Runs the amplifier chain over arrays through blockmath::chain with the coefficients fixed at
 * construction. process fills only the node taps, and processToOutput keeps only the final output
 * in place. processBlock does both for each channel after sizing the caller's tap buffers to the
 * block.
 */
#include "circuit/AmpCircuit.h"

#include "circuit/BlockMath.h"

namespace tubolix
{
namespace
{
void shapeTaps (NodeBuffers& taps, int numChannels, int numSamples)
{
    // The old content is not kept: the chain writes every sample of every tap, zeros included.
    for (int node = 0; node < kNumCircuitNodes; ++node)
    {
        auto& tap = taps[(size_t) node];
        // Shapes that already match skip setSize. With avoidReallocating set to true, setSize
        // keeps the existing storage when the new size fits, so a shorter block after a longer one
        // does not allocate.
        if (tap.getNumChannels() != numChannels || tap.getNumSamples() != numSamples)
            tap.setSize (numChannels, numSamples, false, false, true);
    }
}

NodeTapPointers tapPointersOf (NodeBuffers& taps, int channel) noexcept
{
    NodeTapPointers pointers {};
    for (int node = 0; node < kNumCircuitNodes; ++node)
        pointers[(size_t) node] = taps[(size_t) node].getWritePointer (channel);
    return pointers;
}
} // namespace

AmpCircuit::AmpCircuit (const CircuitSettings& circuitSettings) noexcept
    : settings (circuitSettings)
    , coefficients (stageCoefficientsFor (circuitSettings))
{
}

void AmpCircuit::process (const float* input, const NodeTapPointers& taps, int numSamples) const noexcept
{
    // A null output makes the chain store only the taps.
    blockmath::chain (input, coefficients, taps, nullptr, numSamples);
}

void AmpCircuit::processToOutput (float* signal, int numSamples) const noexcept
{
    blockmath::chain (signal, coefficients, {}, signal, numSamples);
}

void AmpCircuit::processBlock (juce::AudioBuffer<float>& buffer, NodeBuffers& taps) const noexcept
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();
    shapeTaps (taps, numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        blockmath::chain (buffer.getReadPointer (channel), coefficients, tapPointersOf (taps, channel),
                          buffer.getWritePointer (channel), numSamples);
}
} // namespace tubolix
