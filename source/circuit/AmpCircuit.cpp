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
    const auto entry = coefficients.entryNode;
    for (int node = 0; node < entry; ++node)
        juce::FloatVectorOperations::clear (taps[(size_t) node], numSamples);

    blockmath::scale (input, taps[(size_t) entry], numSamples, coefficients.inputWarmth);
    for (int node = entry + 1; node < kNumCircuitNodes; ++node)
        runStage (node, taps[(size_t) node - 1], taps[(size_t) node], numSamples);
}

void AmpCircuit::processToOutput (float* signal, int numSamples) const noexcept
{
    blockmath::scale (signal, signal, numSamples, coefficients.inputWarmth);
    for (int node = coefficients.entryNode + 1; node < kNumCircuitNodes; ++node)
        runStage (node, signal, signal, numSamples);
}

void AmpCircuit::processBlock (juce::AudioBuffer<float>& buffer, NodeBuffers& taps) const noexcept
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();
    shapeTaps (taps, numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        process (buffer.getReadPointer (channel), tapPointersOf (taps, channel), numSamples);
        buffer.copyFrom (channel, 0, taps[kNumCircuitNodes - 1], channel, 0, numSamples);
    }
}

void AmpCircuit::runStage (int node, const float* in, float* out, int numSamples) const noexcept
{
    switch (node)
    {
        case 1:
            return blockmath::tanhOfScaled (in, out, numSamples, coefficients.preampDrive);
        case 2:
            return blockmath::softClipOfScaled (in, out, numSamples, coefficients.clipperDrive);
        case 4:
            return blockmath::toneStack (in, out, numSamples, coefficients.toneStackGain, coefficients.toneStackScoop);
        case 5:
            return blockmath::scale (in, out, numSamples, coefficients.presenceGain);
        case 6:
            return blockmath::scale (in, out, numSamples, coefficients.tightBassGain);
        case 7:
            return blockmath::scale (in, out, numSamples, coefficients.railGain);
        case 9:
            if (coefficients.masterSaturates)
                return blockmath::softClipOfScaled (in, out, numSamples, coefficients.masterGain);
            return blockmath::scale (in, out, numSamples, coefficients.masterGain);
        default: // Node1, Node4 and Node9 are plain taps.
            if (in != out)
                juce::FloatVectorOperations::copy (out, in, numSamples);
            return;
    }
}
} // namespace tubolix
