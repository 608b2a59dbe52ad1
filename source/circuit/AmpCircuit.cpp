#include "circuit/AmpCircuit.h"

#include "circuit/CircuitStages.h"
#include "processor/ParameterValues.h"

namespace tubolix
{
namespace
{
// Where the guitar enters: 0 the normal input, 1..10 at that node, 11 straight to the cabinet.
constexpr int kNormalInput = 0;
constexpr int kCabinetInput = 11;

using NodeOutputs = std::array<float, kNumCircuitNodes>;

float stageAt (int node, float x, const CircuitControls& controls) noexcept
{
    switch (node)
    {
        case 1:
            return preampStage (x, controls);
        case 2:
            return coldClipperStage (x, controls);
        case 4:
            return toneStackStage (x, controls);
        case 5:
            return presenceStage (x, controls);
        case 6:
            return tightBassStage (x, controls);
        case 7:
            return powerRailStage (x, controls);
        case 9:
            return masterStage (x, controls);
        default:
            return x; // Node1, Node4 and Node9 are plain taps.
    }
}

// The node whose output the injected sample replaces; every node after it is computed.
int entryNodeFor (int destination) noexcept
{
    if (destination <= kNormalInput)
        return 0;
    if (destination >= kCabinetInput)
        return kNumCircuitNodes - 1;
    return destination - 1;
}
} // namespace

AmpCircuit::AmpCircuit (juce::AudioProcessorValueTreeState& parameters, NodeBuffers& tapBuffers)
    : controls (parameters)
    , taps (tapBuffers)
{
}

float AmpCircuit::processCircuitSample (float x, int channel, int sample) noexcept
{
    const auto entryNode = entryNodeFor (choiceIndex (controls.inputDest));

    NodeOutputs outputs {};
    outputs[(size_t) entryNode] = applyInputWarmth (x, controls);
    for (int node = entryNode + 1; node < kNumCircuitNodes; ++node)
        outputs[(size_t) node] = stageAt (node, outputs[(size_t) node - 1], controls);

    const auto& firstTap = taps[0];
    if (channel < firstTap.getNumChannels() && sample < firstTap.getNumSamples())
    {
        for (int node = 0; node < kNumCircuitNodes; ++node)
            taps[(size_t) node].setSample (channel, sample, outputs[(size_t) node]);
    }

    return outputs[kNumCircuitNodes - 1];
}

void AmpCircuit::processCircuitBlock (juce::AudioBuffer<float>& buffer, const juce::AudioProcessor& processor)
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    shapeTaps (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = processCircuitSample (samples[i], channel, i);
    }

    copyTapsToNodeBuses (buffer, processor, numSamples);
}

void AmpCircuit::shapeTaps (int numChannels, int numSamples)
{
    // The old content is not kept: the chain writes every sample of every tap, zeros included.
    for (int node = 0; node < kNumCircuitNodes; ++node)
    {
        auto& tap = taps[(size_t) node];
        if (tap.getNumChannels() != numChannels || tap.getNumSamples() != numSamples)
            tap.setSize (numChannels, numSamples, false, false, true);
    }
}

void AmpCircuit::copyTapsToNodeBuses (juce::AudioBuffer<float>& buffer, const juce::AudioProcessor& processor,
                                      int numSamples)
{
    for (int node = 0; node < kNumCircuitNodes; ++node)
    {
        const auto busIndex = node + 1;
        const auto* bus = processor.getBus (false, busIndex);
        if (bus == nullptr || ! bus->isEnabled() || bus->getNumberOfChannels() == 0)
            continue;
        // A buffer narrower than the bus layout (never from a conforming host) cannot hold the bus.
        if (processor.getChannelIndexInProcessBlockBuffer (false, busIndex, 0) + bus->getNumberOfChannels()
            > buffer.getNumChannels())
            continue;

        auto busBuffer = processor.getBusBuffer (buffer, false, busIndex);
        const auto& tap = taps[(size_t) node];
        const auto channels = juce::jmin (tap.getNumChannels(), busBuffer.getNumChannels());
        for (int channel = 0; channel < channels; ++channel)
            busBuffer.copyFrom (channel, 0, tap, channel, 0, numSamples);
    }
}
} // namespace tubolix
