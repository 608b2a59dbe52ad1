/*
 * Checks that clean, correct sound does not depend on how a host prepares the processor and slices
 * its audio. The tests cover sample rates, fixed and varying block sizes, blocks longer than the
 * prepared size, zero-length blocks, re-preparing at a new rate, and bus layouts. The helpers
 * build a host-sized buffer with as many channels as the larger of input and output. runSignal and
 * renderNoise then slice that buffer into in-place views whose sizes come from nextBlockSize.
 * Equivalence tests render one long input once and compare every channel of a reference cut
 * against the other cuts, or against a fresh instance, within a set tolerance.
 */
#include "host/HostDriving.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
// All four host signals, used by the tests that try every signal in turn.
constexpr HostSignal kEverySignal[] = { HostSignal::silence, HostSignal::fullScaleSine,
                                        HostSignal::noiseBeyondFullScale, HostSignal::burstThenSilence };

// The rate and block size are set before prepareToPlay, so the processor's getSampleRate and
// getBlockSize already match while it prepares.
void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

int hostChannels (const juce::AudioProcessor& processor)
{
    // A host buffer carries as many channels as the larger of input and output, because the
    // processor works in place.
    return juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
}

// Loops, a cable from the cabinet and autogain: every step of the block has work to do.
void patchEveryStep (ProcessorHarness& harness)
{
    auto& routing = harness.processor.getRouting();
    routing.setConnection (2, 5, true);
    routing.setConnection (5, 2, true);
    routing.setConnection (10, 4, true);
    routing.setConnection (7, 10, true);
    harness.set ("autogain", 1.0f);
}

// Block sizes as a host hands them out; 0 stands for a host whose blocks vary up to the maximum.
int nextBlockSize (int blockSize, int maximum, std::mt19937& random)
{
    // A block size of 0 gives a uniform draw from 1 to `maximum`; for example, a maximum of 1024
    // gives any size from 1 to 1024.
    return blockSize > 0 ? blockSize : std::uniform_int_distribution<int> (1, maximum) (random);
}

// Runs `numSamples` of one signal through the processor in host-sized blocks; returns the largest
// main-output magnitude and counts the blocks.
float runSignal (juce::AudioProcessor& processor, HostSignal signal, double sampleRate, int blockSize, int maximum,
                 int numSamples, std::mt19937& random, int& blocks)
{
    // Allocated once at `maximum` samples; each block below is a view of its first `size` samples.
    juce::AudioBuffer<float> buffer (hostChannels (processor), maximum);
    juce::MidiBuffer midi;
    float loudest = 0.0f;
    for (int done = 0; done < numSamples;)
    {
        // The last block is clipped so that the blocks add up to exactly `numSamples`; for
        // example, 4410 samples in blocks of 1024 end with a block of 314.
        const auto size = juce::jmin (nextBlockSize (blockSize, maximum, random), numSamples - done);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), size);
        fillHostBuffer (block, processor, signal, done, sampleRate, random);
        processor.processBlock (block, midi);
        ++blocks;
        EXPECT_TRUE (isCleanOutput (block)) << "block " << blocks;
        // Stops at the first failing block, so one bad setting does not report a failure for every
        // later block.
        if (::testing::Test::HasFailure())
            return loudest;
        // Only channel 0, the main output, feeds the loudest value.
        loudest = juce::jmax (loudest, block.getMagnitude (0, 0, size));
        done += size;
    }
    return loudest;
}

TEST (HostBlockSizes, EveryRateAndBlockSizeGivesCleanOutputOnEveryBus)
{
    ProcessorHarness harness;
    patchEveryStep (harness);
    std::mt19937 random (1);
    int blocks = 0;

    // One instance throughout, released and prepared again for every setting, as a host does.
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto blockSize : { 1, 64, 256, 1024, 0 })
        {
            SCOPED_TRACE (testing::Message() << sampleRate << " Hz, block size " << blockSize);
            // A varying host (block size 0) is prepared for 1024 and then handed blocks of 1 to
            // 1024 samples.
            const auto maximum = blockSize > 0 ? blockSize : 1024;
            // The same instance is released before every prepare, so state carried over from the
            // previous rate or size is exercised.
            harness.processor.releaseResources();
            prepare (harness.processor, sampleRate, maximum);

            for (const auto signal : kEverySignal)
            {
                const auto loudest = runSignal (harness.processor, signal, sampleRate, blockSize, maximum,
                                                (int) (sampleRate / 10.0), random, blocks);
                ASSERT_FALSE (HasFailure()) << "signal " << (int) signal;
                // Only the sine and the noise are required to be audible; silence and the burst
                // are checked for cleanness alone.
                if (signal == HostSignal::fullScaleSine || signal == HostSignal::noiseBeyondFullScale)
                {
                    EXPECT_GT (loudest, 0.01f) << "signal " << (int) signal << " did not come out";
                }
            }
        }
    RecordProperty ("blocks", blocks);
}

// The main output and the node buses of `numSamples` of noise, cut into blocks of `blockSize`.
juce::AudioBuffer<float> renderNoise (int preparedSize, int blockSize, int numSamples, bool monoInput)
{
    // Every call builds a new harness, so all renders start from the same initial state.
    ProcessorHarness harness (48000.0, preparedSize);
    if (monoInput)
    {
        auto buses = harness.processor.getBusesLayout();
        buses.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
        EXPECT_TRUE (harness.processor.setBusesLayout (buses));
        // Prepared again because the bus layout has changed.
        prepare (harness.processor, 48000.0, preparedSize);
    }
    auto& routing = harness.processor.getRouting();
    routing.setConnection (2, 5, true);
    routing.setConnection (5, 2, true);
    routing.setConnection (10, 4, true);
    routing.setConnection (10, 10, true);

    // The noise is drawn for the whole buffer before any block size is drawn, so every cut gets
    // the same input from this seed.
    std::mt19937 random (7);
    juce::AudioBuffer<float> whole (hostChannels (harness.processor), numSamples);
    fillHostBuffer (whole, harness.processor, HostSignal::noiseBeyondFullScale, 0, 48000.0, random);
    juce::MidiBuffer midi;
    for (int done = 0; done < numSamples;)
    {
        const auto size = juce::jmin (nextBlockSize (blockSize, preparedSize, random), numSamples - done);
        // The block is an in-place view at offset `done`, so `whole` ends up holding the processed
        // output.
        juce::AudioBuffer<float> block (whole.getArrayOfWritePointers(), whole.getNumChannels(), done, size);
        harness.processor.processBlock (block, midi);
        done += size;
    }
    return whole;
}

TEST (HostBlockSizes, HowTheHostCutsTheBlocksDoesNotChangeTheSound)
{
    constexpr int kLength = 8192;
    struct Cut
    {
        int preparedSize;
        int blockSize;
    };
    // The last rows are a host breaking its promise: blocks longer than it prepared for.
    constexpr Cut kCuts[] = { { 1, 1 }, { 64, 64 }, { 256, 256 }, { 1024, 0 }, { 256, 512 }, { 100, 999 }, { 1, 64 } };

    for (const auto monoInput : { false, true })
    {
        SCOPED_TRACE (monoInput ? "mono input" : "stereo input");
        // The reference is prepared for 1024 and cut into blocks of 1024.
        const auto reference = renderNoise (1024, 1024, kLength, monoInput);
        ASSERT_TRUE (isCleanOutput (reference));
        const auto peak = reference.getMagnitude (0, 0, kLength);
        ASSERT_GT (peak, 0.01f);

        for (const auto cut : kCuts)
        {
            const auto rendered = renderNoise (cut.preparedSize, cut.blockSize, kLength, monoInput);
            // Every channel is compared, including the node buses, not only the main output.
            for (int channel = 0; channel < reference.getNumChannels(); ++channel)
                for (int i = 0; i < kLength; ++i)
                    ASSERT_NEAR (rendered.getSample (channel, i), reference.getSample (channel, i), 1.0e-4f * peak)
                        << "prepared " << cut.preparedSize << ", blocks of " << cut.blockSize << ", channel " << channel
                        << ", sample " << i;
        }
    }
}

TEST (HostBlockSizes, PreparedAgainAtAnotherRateItSoundsLikeAFreshInstance)
{
    constexpr int kLength = 4096;
    std::mt19937 random (3);
    // Renders a 96 kHz sine as eight blocks of 512 samples, and returns the whole processed
    // buffer.
    auto renderSine = [&] (juce::AudioProcessor& processor)
    {
        juce::AudioBuffer<float> buffer (hostChannels (processor), kLength);
        fillHostBuffer (buffer, processor, HostSignal::fullScaleSine, 0, 96000.0, random);
        juce::MidiBuffer midi;
        for (int start = 0; start < kLength; start += 512)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, 512);
            processor.processBlock (block, midi);
        }
        return buffer;
    };

    ProcessorHarness reused (44100.0, 256);
    int blocks = 0;
    // One second of noise at 44.1 kHz, in blocks of 256, so the instance carries plenty of state
    // into the release.
    runSignal (reused.processor, HostSignal::noiseBeyondFullScale, 44100.0, 256, 256, 44100, random, blocks);
    reused.processor.releaseResources();
    // Re-prepared at a different rate and block size from the first preparation.
    prepare (reused.processor, 96000.0, 512);
    const auto afterRelease = renderSine (reused.processor);

    ProcessorHarness fresh (96000.0, 512);
    // The fresh instance reads the shared generator too, but the sine draws no random numbers, so
    // both renders get identical input.
    const auto expected = renderSine (fresh.processor);

    ASSERT_GT (expected.getMagnitude (0, 0, kLength), 0.01f);
    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
        for (int i = 0; i < kLength; ++i)
            ASSERT_NEAR (afterRelease.getSample (channel, i), expected.getSample (channel, i), 1.0e-5f)
                << "channel " << channel << ", sample " << i;
}

TEST (HostBlockSizes, AnEmptyBlockLeavesTheFollowingSoundUntouched)
{
    // Both renders use the same seed and patch, and differ only in the extra zero-length blocks.
    auto render = [] (bool withEmptyBlocks)
    {
        ProcessorHarness harness (48000.0, 256);
        patchEveryStep (harness);
        std::mt19937 random (5);
        juce::AudioBuffer<float> whole (hostChannels (harness.processor), 256 * 16);
        fillHostBuffer (whole, harness.processor, HostSignal::fullScaleSine, 0, 48000.0, random);
        juce::MidiBuffer midi;
        for (int start = 0; start < whole.getNumSamples(); start += 256)
        {
            if (withEmptyBlocks)
            {
                // A zero-sample buffer with the full channel count, as a host may send it.
                juce::AudioBuffer<float> empty (whole.getNumChannels(), 0);
                harness.processor.processBlock (empty, midi);
                // The output meters must stay finite after a block with no samples.
                EXPECT_TRUE (std::isfinite (harness.processor.outputRMS()));
                EXPECT_TRUE (std::isfinite (harness.processor.outputPeak()));
            }
            juce::AudioBuffer<float> block (whole.getArrayOfWritePointers(), whole.getNumChannels(), start, 256);
            harness.processor.processBlock (block, midi);
        }
        return whole;
    };

    const auto plain = render (false);
    const auto interrupted = render (true);
    for (int channel = 0; channel < plain.getNumChannels(); ++channel)
        for (int i = 0; i < plain.getNumSamples(); ++i)
            ASSERT_EQ (interrupted.getSample (channel, i), plain.getSample (channel, i))
                << "channel " << channel << ", sample " << i;
}

TEST (HostBlockSizes, EveryBusLayoutAHostMayChooseIsServedInsideItsChannels)
{
    using Set = juce::AudioChannelSet;
    struct Layout
    {
        const char* name;
        Set input;
        Set output;
        bool auxiliaryBuses;
    };
    for (const auto& layout : { Layout { "all stereo", Set::stereo(), Set::stereo(), true },
                                Layout { "main buses only", Set::stereo(), Set::stereo(), false },
                                Layout { "mono in, stereo out", Set::mono(), Set::stereo(), false },
                                Layout { "mono everywhere", Set::mono(), Set::mono(), true },
                                Layout { "no input", Set::disabled(), Set::stereo(), true } })
    {
        SCOPED_TRACE (layout.name);
        ProcessorHarness harness (48000.0, 128);
        patchEveryStep (harness);
        auto buses = harness.processor.getBusesLayout();
        buses.inputBuses.getReference (0) = layout.input;
        // The main output gets the layout's set; auxiliary outputs get the same set, or are
        // disabled when `auxiliaryBuses` is false.
        for (int bus = 0; bus < buses.outputBuses.size(); ++bus)
            buses.outputBuses.getReference (bus) =
                bus == 0 ? layout.output : (layout.auxiliaryBuses ? layout.output : Set::disabled());
        // Each listed layout has to be accepted; a refusal fails the test for that layout.
        ASSERT_TRUE (harness.processor.setBusesLayout (buses));
        // Prepared again after the layout change, before any block runs.
        prepare (harness.processor, 48000.0, 128);

        std::mt19937 random (11);
        int blocks = 0;
        for (const auto signal : kEverySignal)
            runSignal (harness.processor, signal, 48000.0, 0, 128, 4800, random, blocks);
        // runSignal reports through EXPECT, so a failure is turned into a stop here.
        ASSERT_FALSE (HasFailure());

        // A layout with an input must still sound: the amplifier runs whatever the hosts' channels.
        if (layout.input != Set::disabled())
        {
            const auto loudest =
                runSignal (harness.processor, HostSignal::fullScaleSine, 48000.0, 128, 128, 4800, random, blocks);
            EXPECT_GT (loudest, 0.01f);
        }
    }
}
} // namespace
} // namespace tubolix::test
