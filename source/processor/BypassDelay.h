#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace tubolix
{
// The input as it was a latency ago: while oversampling delays the processed output, a bypassed
// block is delayed as much, so that bypass neither jumps in time nor misleads the host's latency
// compensation. The input is remembered in every block, bypassed or not.
class BypassDelay
{
public:
    // Allocates room for delays up to maxDelay samples; forgets what was remembered.
    void prepare (int maxDelay);
    // Remembers the block's first numChannels channels (at most two).
    void remember (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    // Remembers the block and replaces it with the input of delaySamples earlier.
    void delay (juce::AudioBuffer<float>& buffer, int numChannels, int delaySamples) noexcept;

private:
    std::array<std::vector<float>, 2> lines;
    int writePosition = 0;
};
} // namespace tubolix
