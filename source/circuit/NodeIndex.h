#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tubolix
{
// Signal points 0..9 are the circuit taps "Node1".."Node10" in chain order; 10 is "Cabinet",
// the main output after the cabinet response and the output trim.
inline constexpr int kNumCircuitNodes = 10;
inline constexpr int kCabinetNode = 10;
inline constexpr int kNumNodes = 11;

inline bool isNodeIndex (int index) noexcept
{
    return index >= 0 && index < kNumNodes;
}

// Where each node's output goes: one array per node, for one channel.
using NodeTapPointers = std::array<float*, kNumCircuitNodes>;

// One block of every signal point, per channel.
using NodeBuffers = std::array<juce::AudioBuffer<float>, kNumNodes>;
} // namespace tubolix
