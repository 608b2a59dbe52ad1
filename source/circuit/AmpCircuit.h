#pragma once

#include "circuit/CircuitSettings.h"
#include "circuit/NodeIndex.h"
#include "circuit/StageCoefficients.h"

#include <array>

namespace tubolix
{
// The chain of ten node stages as one block's settings make it. Every stage is memoryless, so the
// chain runs over whole arrays, at whatever rate and length its caller chooses.
class AmpCircuit
{
public:
    explicit AmpCircuit (const CircuitSettings& settings) noexcept;

    const CircuitSettings& getSettings() const noexcept { return settings; }

    // Runs numSamples input samples through the chain into the ten taps. Nodes before the one
    // where the guitar enters hold zeros. The input must not be one of the taps.
    void process (const float* input, const NodeTapPointers& taps, int numSamples) const noexcept;

    // Runs the chain in place and keeps only the Node10 output.
    void processToOutput (float* signal, int numSamples) const noexcept;

    // Replaces the first two channels of the buffer with the amplifier signal and records every
    // node of those channels in taps 0..9, re-shaped to the buffer's channels (at most two) and
    // length. Channels from the third on are left alone.
    void processBlock (juce::AudioBuffer<float>& buffer, NodeBuffers& taps) const noexcept;

private:
    CircuitSettings settings;
    StageCoefficients coefficients;
};
} // namespace tubolix
