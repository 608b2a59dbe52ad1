#pragma once

#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tubolix::test
{
// What hosts feed a plug-in: nothing, a full-scale tone, noise far beyond full scale, and a loud
// burst followed by silence, whose decaying tails are where denormals appear.
enum class HostSignal
{
    silence,
    fullScaleSine,
    noiseBeyondFullScale,
    burstThenSilence
};

inline float hostSignalSample (HostSignal signal, int index, double sampleRate, std::mt19937& random)
{
    switch (signal)
    {
        case HostSignal::silence:
            return 0.0f;
        case HostSignal::fullScaleSine:
            return (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * index / sampleRate);
        case HostSignal::noiseBeyondFullScale:
            return std::uniform_real_distribution<float> (-4.0f, 4.0f) (random);
        case HostSignal::burstThenSilence:
            return index < (int) (sampleRate / 100.0) ? (index % 2 == 0 ? 4.0f : -4.0f) : 0.0f;
    }
    return 0.0f;
}

// Fills the input channels of a host-sized buffer; the output-only channels carry stale data, as
// a host's scratch buffers may.
inline void fillHostBuffer (juce::AudioBuffer<float>& buffer, const juce::AudioProcessor& processor, HostSignal signal,
                            int firstIndex, double sampleRate, std::mt19937& random)
{
    const auto inputs = juce::jmin (processor.getTotalNumInputChannels(), buffer.getNumChannels());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto sample = hostSignalSample (signal, firstIndex + i, sampleRate, random);
        for (int channel = 0; channel < inputs; ++channel)
            buffer.setSample (channel, i, sample);
    }
    for (int channel = inputs; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f, buffer.getNumSamples());
}

// Every sample of every channel must be a finite, normal number (or zero).
inline ::testing::AssertionResult isCleanOutput (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto sample = buffer.getSample (channel, i);
            if (! std::isfinite (sample))
                return ::testing::AssertionFailure() << "channel " << channel << " sample " << i << " is " << sample;
            if (std::fpclassify (sample) == FP_SUBNORMAL)
                return ::testing::AssertionFailure()
                       << "channel " << channel << " sample " << i << " is the denormal " << sample;
        }
    return ::testing::AssertionSuccess();
}

// Every parameter at a random position of its range, the way an automation lane moves it.
inline void automateAllParameters (juce::AudioProcessor& processor, std::mt19937& random)
{
    std::uniform_real_distribution<float> position (0.0f, 1.0f);
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (position (random));
}

// Any cell of the patchbay, sources and destinations including the Cabinet.
inline void toggleRandomCable (RoutingMatrix& routing, std::mt19937& random)
{
    std::uniform_int_distribution<int> node (0, kNumNodes - 1);
    const auto source = node (random);
    const auto destination = node (random);
    routing.setConnection (source, destination, ! routing.isConnected (source, destination));
}
} // namespace tubolix::test
