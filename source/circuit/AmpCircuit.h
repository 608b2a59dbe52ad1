#pragma once

#include "circuit/CircuitControls.h"
#include "circuit/NodeIndex.h"

namespace tubolix
{
// The chain of ten node stages. Runs in place on the main channels and records every node's
// output into the tap buffers 0..9, from which the patchbay mix and the Node buses read.
class AmpCircuit
{
public:
    AmpCircuit (juce::AudioProcessorValueTreeState& parameters, NodeBuffers& taps);

    // Replaces channels 0 and 1 with the amplifier signal, fills the taps and copies them to the
    // output buses "Node1".."Node10" of the processor.
    void processCircuitBlock (juce::AudioBuffer<float>& buffer, const juce::AudioProcessor& processor);

    // Runs one sample through the chain, records the node outputs at (channel, sample) and
    // returns the Node10 output. Positions outside the tap buffers are not recorded.
    float processCircuitSample (float x, int channel, int sample) noexcept;

private:
    void shapeTaps (int numChannels, int numSamples);
    void copyTapsToNodeBuses (juce::AudioBuffer<float>& buffer, const juce::AudioProcessor& processor, int numSamples);

    CircuitControls controls;
    NodeBuffers& taps;
};
} // namespace tubolix
