#include "cabinet/CabinetConvolution.h"
#include "state/CabinetImpulseResponse.h"
#include "support/RealtimeWatch.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

namespace tubolix::test
{
namespace
{
constexpr double kRate = 48000.0;

juce::AudioBuffer<float> noise (int numSamples, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, random.nextFloat() - 0.5f);
    return buffer;
}

void processInBlocks (CabinetConvolution& convolution, juce::AudioBuffer<float>& buffer, int blockSize)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        float* channels[] { buffer.getWritePointer (0, start), buffer.getWritePointer (1, start) };
        convolution.process (channels, 2, std::min (blockSize, buffer.getNumSamples() - start));
    }
}

juce::AudioBuffer<float> impulses (std::initializer_list<std::pair<int, int>> channelAndPosition, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    for (const auto& [channel, position] : channelAndPosition)
        buffer.setSample (channel, position, 1.0f);
    return buffer;
}
} // namespace

// The built-in response sounds exactly as it did through the framework's convolution: read,
// trimmed, resampled from 44.1 to 48 kHz and normalised the same way, with no latency.
TEST (CabinetConvolution, TheBuiltInResponseSoundsAsThroughTheFrameworksConvolution)
{
    const auto file = CabinetImpulseResponse::getBuiltInFile();
    ASSERT_TRUE (
        file.replaceWithData (CabinetImpulseResponse::getBuiltInData(), CabinetImpulseResponse::getBuiltInSize()));

    for (const auto blockSize : { 32, 512 })
    {
        juce::dsp::Convolution framework;
        framework.loadImpulseResponse (file, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::yes, 0,
                                       juce::dsp::Convolution::Normalise::yes);
        framework.prepare ({ kRate, (juce::uint32) blockSize, 2 }); // finishes the load
        CabinetConvolution ours;
        ours.loadImpulseResponse (file);
        ours.prepare (kRate, blockSize);

        auto expected = noise (8192, 1);
        auto output = expected;
        for (int start = 0; start < expected.getNumSamples(); start += blockSize)
        {
            juce::dsp::AudioBlock<float> block (expected.getArrayOfWritePointers(), 2, (size_t) start,
                                                (size_t) blockSize);
            framework.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
        processInBlocks (ours, output, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_NEAR (output.getSample (channel, i), expected.getSample (channel, i), 2.0e-6f)
                    << blockSize << ' ' << channel << ' ' << i;
    }
}

// A stereo response convolves each channel with its own half; a mono one both with the same.
TEST (CabinetConvolution, StereoResponsesKeepTheirChannelsApart)
{
    const auto stereo = impulses ({ { 0, 0 }, { 1, 2 } }, 3); // right is two samples later
    juce::AudioBuffer<float> mono (1, 2);
    mono.setSample (0, 0, 0.0f);
    mono.setSample (0, 1, 1.0f); // trimming drops the silent first sample

    for (const auto* response : { &stereo, &std::as_const (mono) })
    {
        CabinetConvolution convolution;
        convolution.loadImpulseResponse (*response, kRate);
        convolution.prepare (kRate, 64);
        auto signal = impulses ({ { 0, 10 }, { 1, 20 } }, 64);
        processInBlocks (convolution, signal, 64);

        // Normalised to an energy of 1/64: a single impulse of 0.125.
        const auto [leftAt, rightAt] = response == &stereo ? std::pair { 10, 22 } : std::pair { 10, 20 };
        for (int i = 0; i < 64; ++i)
        {
            EXPECT_NEAR (signal.getSample (0, i), i == leftAt ? 0.125f : 0.0f, 1.0e-6f) << i;
            EXPECT_NEAR (signal.getSample (1, i), i == rightAt ? 0.125f : 0.0f, 1.0e-6f) << i;
        }
    }
}

// Responses loaded on another thread while blocks run come in without the audio thread ever
// allocating, locking or waiting; each new one fades in over 50 ms and then plays alone.
TEST (CabinetConvolution, ResponsesSwapWhileBlocksRunWithoutWaiting)
{
    CabinetConvolution convolution;
    convolution.loadImpulseResponse (impulses ({ { 0, 0 } }, 1), kRate);
    convolution.prepare (kRate, 32);

    std::atomic<bool> stop { false };
    std::atomic<int> loads { 0 };
    std::thread loader (
        [&]
        {
            juce::Random random (7);
            while (! stop.load())
            {
                juce::AudioBuffer<float> response (1, 1 + random.nextInt (5000));
                for (int i = 0; i < response.getNumSamples(); ++i)
                    response.setSample (0, i, random.nextFloat() - 0.5f);
                convolution.loadImpulseResponse (response, kRate);
                ++loads;
            }
        });

    auto signal = noise (32, 3);
    float* channels[] { signal.getWritePointer (0), signal.getWritePointer (1) };
    int allocations = 0, locks = 0, blocks = 0;
    while (loads.load() < 20 || blocks < 200)
    {
        RealtimeWatch watch;
        convolution.process (channels, 2, 1 + blocks % 32);
        allocations += watch.allocations();
        locks += watch.locks();
        ++blocks;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 32; ++i)
                ASSERT_TRUE (std::isfinite (signal.getSample (channel, i)));
        signal = noise (32, blocks);
        channels[0] = signal.getWritePointer (0);
        channels[1] = signal.getWritePointer (1);
    }
    stop = true;
    loader.join();
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);

    // Once the fades are over (at most two: one under way, then the last response's), only the
    // response loaded last sounds.
    convolution.loadImpulseResponse (impulses ({ { 0, 0 } }, 1), kRate);
    auto ones = juce::AudioBuffer<float> (2, 9600);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (ones.getWritePointer (channel), 1.0f, 9600);
    processInBlocks (convolution, ones, 32);
    auto after = impulses ({ { 0, 5 } }, 64);
    processInBlocks (convolution, after, 32);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (after.getSample (0, i), i == 5 ? 0.125f : 0.0f, 1.0e-5f) << i;
}
} // namespace tubolix::test
