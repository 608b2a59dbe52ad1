/*
 * Keeps two ring buffers sharing one write position: remember only writes the block, while delay
 * writes each sample and then reads the one delaySamples behind it. prepare must run before either
 * method, since both take the first line's size as the ring length.
 */
#include "processor/BypassDelay.h"

#include <algorithm>

namespace tubolix
{
void BypassDelay::prepare (int maxDelay)
{
    for (auto& line : lines)
        line.assign ((size_t) juce::jmax (1, maxDelay + 1), 0.0f);
    writePosition = 0;
}

void BypassDelay::remember (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto size = (int) lines[0].size();
    const auto numSamples = buffer.getNumSamples();
    // The line holds the last `size` samples: of a longer block only its end survives.
    const auto skipped = juce::jmax (0, numSamples - size);
    const auto kept = numSamples - skipped;
    const auto start = (writePosition + skipped) % size;
    const auto beforeWrap = juce::jmin (kept, size - start);
    for (int channel = 0; channel < juce::jmin (numChannels, 2); ++channel)
    {
        const auto* in = buffer.getReadPointer (channel) + skipped;
        auto* line = lines[(size_t) channel].data();
        std::copy (in, in + beforeWrap, line + start);
        std::copy (in + beforeWrap, in + kept, line);
    }
    // The position moves by the whole block, skipped samples included, so it agrees with where
    // delay would have written them.
    writePosition = (writePosition + numSamples) % size;
}

void BypassDelay::delay (juce::AudioBuffer<float>& buffer, int numChannels, int delaySamples) noexcept
{
    const auto size = (int) lines[0].size();
    const auto numSamples = buffer.getNumSamples();
    delaySamples = juce::jlimit (0, size - 1, delaySamples);
    for (int channel = 0; channel < juce::jmin (numChannels, 2); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        auto& line = lines[(size_t) channel];
        for (int i = 0; i < numSamples; ++i)
        {
            // The write happens before the read, so a delay of 0 returns the sample itself.
            const auto position = (writePosition + i) % size;
            line[(size_t) position] = samples[i];
            samples[i] = line[(size_t) ((position - delaySamples + size) % size)];
        }
    }
    writePosition = (writePosition + numSamples) % size;
}
} // namespace tubolix
