/*
 * Drives a TubolixAudioProcessor the way a host does. It is prepared once at construction, takes
 * parameter writes in plain units, and processes blocks in place. It also gives read access to
 * each node's buffer from the last block and to output buses.
 */
#pragma once

#include "processor/TubolixAudioProcessor.h"

namespace tubolix::test
{
// A prepared processor driven the way a host drives it, with plain-unit parameter writes.
class ProcessorHarness
{
public:
    explicit ProcessorHarness (double sampleRate = 48000.0, int blockSize = 512)
    {
        // The rate and block size are stored first and then prepared for, in the order a host
        // uses.
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void set (const char* identifier, float plainValue)
    {
        auto* parameter = processor.getParameters().getParameter (identifier);
        // The plain value goes through the parameter's own range to the 0-to-1 form a host writes.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // A host-sized buffer (every input and output channel) holding the same signal on both inputs.
    juce::AudioBuffer<float> makeBuffer (const std::vector<float>& input) const
    {
        // As wide as the larger channel count because processBlock works in place; channels past
        // the first two inputs stay zero.
        const auto channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, (int) input.size());
        buffer.clear();
        for (int channel = 0; channel < juce::jmin (2, processor.getTotalNumInputChannels()); ++channel)
            for (size_t i = 0; i < input.size(); ++i)
                buffer.setSample (channel, (int) i, input[i]);
        return buffer;
    }

    juce::AudioBuffer<float> process (const std::vector<float>& input)
    {
        auto buffer = makeBuffer (input);
        process (buffer);
        return buffer;
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    float tap (int node, int sample = 0, int channel = 0) const
    {
        // Reads the node buffers filled by the last processed block; node picks the buffer.
        return processor.getNodeBuffers()[(size_t) node].getSample (channel, sample);
    }

    juce::AudioBuffer<float> bus (juce::AudioBuffer<float>& buffer, int busIndex)
    {
        // The returned bus buffer refers to the given buffer's channels rather than copying them.
        return processor.getBusBuffer (buffer, false, busIndex);
    }

    TubolixAudioProcessor processor;
};

inline std::vector<float> sine (float frequency, double sampleRate, int numSamples, float amplitude = 1.0f)
{
    std::vector<float> samples ((size_t) numSamples);
    // Phase is computed from each sample's index in double, so it starts at zero without drift:
    // 1000 Hz at 48000 Hz repeats every 48 samples.
    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] =
            amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
    return samples;
}
} // namespace tubolix::test
