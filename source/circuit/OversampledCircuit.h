#pragma once

#include "circuit/AmpCircuit.h"
#include "circuit/OversamplingFilters.h"
#include "circuit/RoutingMatrix.h"

#include <array>

namespace tubolix
{
// Which node taps someone reads at the base rate (the node buses a host has enabled).
using NodeSelection = std::array<bool, kNumCircuitNodes>;

// The circuit and the routing mix of its node sources at the oversampling factor the player
// chose: 1x runs them as they are; 2x, 4x and 8x raise the input's rate, run the chain, the
// cables and their limiter at that rate, and bring the main output and the selected taps back
// down. Changing the factor crossfades from the old rate's output to the new one's.
class OversampledCircuit
{
public:
    static constexpr int kNumChoices = 4; // 1x, 2x, 4x, 8x

    OversampledCircuit();

    // Allocates every factor's filters and buffers, so that a block never does; starts at choice.
    void prepare (double sampleRate, int maxBlockSize, int choice);

    // The delay, in base-rate samples, of the main output and the taps at a choice.
    int latencyOf (int choice) const noexcept;
    int getActiveChoice() const noexcept { return activeChoice; }
    bool isSwitching() const noexcept { return switching; }

    // One block: replaces the buffer's first two channels with the circuit's output, mixed with
    // the cables from the node sources, and fills the selected taps (all of them at 1x).
    void process (int choice, const AmpCircuit& circuit, const RoutingMatrix& routing, juce::AudioBuffer<float>& buffer,
                  NodeBuffers& taps, const NodeSelection& selected) noexcept;

private:
    struct RaisedRatePath
    {
        std::array<UpsamplingChain, 2> up;
        std::array<DownsamplingChain, 2> downMain;
        std::array<std::array<DownsamplingChain, 2>, kNumCircuitNodes> downTaps;
    };

    void run (int choice, const AmpCircuit& circuit, const RoutingMatrix& routing, juce::AudioBuffer<float>& main,
              NodeBuffers& taps, const NodeSelection& selected) noexcept;
    void runRaised (int choice, const AmpCircuit& circuit, const RoutingMatrix& routing, juce::AudioBuffer<float>& main,
                    NodeBuffers& taps, const NodeSelection& selected) noexcept;
    void startSwitch (int choice) noexcept;
    void crossfade (const juce::AudioBuffer<float>& from, juce::AudioBuffer<float>& to, int numChannels,
                    int numSamples) const noexcept;

    std::array<OversamplingFilters, kNumChoices> filters;
    std::array<RaisedRatePath, kNumChoices> paths; // index 0 (1x) unused
    int preparedBlockSize = 0;
    int fadeLength = 0;

    // The raised-rate signals, shared by the factors (one runs at a time).
    juce::AudioBuffer<float> raisedInput;
    juce::AudioBuffer<float> raisedMain;
    NodeBuffers raisedTaps;

    // The old factor's output while a switch fades it out.
    juce::AudioBuffer<float> fadingMain;
    NodeBuffers fadingTaps;

    int activeChoice = 0;
    bool switching = false;
    int targetChoice = 0;
    int switchPosition = 0; // base-rate samples since the new factor started
    int switchWarmUp = 0;   // samples the new factor's filters need before they are heard
};
} // namespace tubolix
