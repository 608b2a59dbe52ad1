/*
 * Drives processBlock through ProcessorHarness at 48 kHz with short blocks and checks what one
 * block does. The tests cover bypass, the input and output trims, blocks longer than prepared and
 * empty blocks, a mono input layout, and a setting moved between blocks. harness.tap(node, i)
 * reads sample i of a node's buffer, and harness.bus picks one output bus out of the processed
 * buffer. Each test builds its own harness, so no state carries between them.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace tubolix::test
{
namespace
{
// testSignal is one such block of a 440 Hz sine at half scale.
constexpr int kBlock = 64;

std::vector<float> testSignal()
{
    return sine (440.0f, 48000.0, kBlock, 0.5f);
}

// The first block runs unbypassed so the meters hold readings. The bypassed block must leave those
// readings unchanged.
TEST (ProcessBlock, BypassPassesTheInputAndSilencesEverythingElse)
{
    ProcessorHarness harness (48000.0, kBlock);
    harness.process (testSignal());
    const auto inputRms = harness.processor.inputRMS();
    const auto outputPeak = harness.processor.outputPeak();

    harness.set ("bypass", 1.0f);
    // A -12 dB trim is set so that any trimming of the bypassed signal shows up as a mismatch with
    // the input.
    harness.set ("input_trim", -12.0f);
    const auto input = sine (100.0f, 48000.0, kBlock, 0.9f);
    auto buffer = harness.makeBuffer (input);
    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.setSample (channel, 3, 0.7f); // stale data a host may leave in output channels
    harness.process (buffer);

    // The first two channels must equal the input exactly, and every other channel must be zeroed,
    // including the 0.7 planted at sample 3.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < kBlock; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), input[(size_t) i]);
    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        EXPECT_EQ (buffer.getMagnitude (channel, 0, kBlock), 0.0f) << "channel " << channel;
    EXPECT_EQ (harness.processor.inputRMS(), inputRms);
    EXPECT_EQ (harness.processor.outputPeak(), outputPeak);
}

// Each pair is a trim in dB and its linear gain, 10^(dB/20): -12 dB gives 0.25118864 and +6 dB
// gives 1.9952623. Node 0's taps must hold the input samples scaled by exactly that gain.
TEST (ProcessBlock, InputTrimScalesTheSignalBeforeTheCircuit)
{
    for (auto [trim, gain] : { std::pair { -12.0f, 0.25118864f }, { 0.0f, 1.0f }, { 6.0f, 1.9952623f } })
    {
        ProcessorHarness harness (48000.0, 4);
        harness.set ("input_trim", trim);
        harness.process ({ 0.1f, -0.2f, 0.3f, 0.0f });
        EXPECT_FLOAT_EQ (harness.tap (0, 0), 0.1f * gain) << "trim " << trim;
        EXPECT_FLOAT_EQ (harness.tap (0, 2), 0.3f * gain) << "trim " << trim;
    }
}

// Output buses 1 to 10 carry node 0 to 9, and channel 1 of each must equal that node's channel-1
// tap times the output trim, about 0.501 for -6 dB. Every seventh sample is checked.
TEST (ProcessBlock, OutputTrimScalesTheNodeBusesAndTheCabinetBusStaysSilent)
{
    ProcessorHarness harness (48000.0, kBlock);
    harness.set ("output_trim", -6.0f);
    auto buffer = harness.process (testSignal());
    const auto gain = juce::Decibels::decibelsToGain (-6.0f);

    for (int node = 0; node < 10; ++node)
    {
        const auto bus = harness.bus (buffer, node + 1);
        for (int i = 0; i < kBlock; i += 7)
            EXPECT_FLOAT_EQ (bus.getSample (1, i), harness.tap (node, i, 1) * gain) << "Node" << node + 1;
    }
    const auto cabinet = harness.bus (buffer, 11);
    EXPECT_EQ (cabinet.getMagnitude (0, kBlock), 0.0f);
}

// Prepared for 32 samples but fed 64, with a cable from node 10 to node 2, node 3 cabled to itself
// and autogain on. Every output sample must still be finite.
TEST (ProcessBlock, SurvivesBlocksLongerThanPreparedAndEmptyBlocks)
{
    ProcessorHarness harness (48000.0, 32);
    harness.processor.getRouting().setConnection (10, 2, true);
    harness.processor.getRouting().setConnection (3, 3, true);
    harness.set ("autogain", 1.0f);

    auto longBlock = harness.process (sine (220.0f, 48000.0, 64, 0.8f));
    for (int channel = 0; channel < longBlock.getNumChannels(); ++channel)
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (longBlock.getSample (channel, i)));
    // Played in prepared-size pieces: the taps hold the last piece.
    EXPECT_EQ (harness.processor.getNodeBuffers()[0].getNumSamples(), 32);
    EXPECT_NEAR (harness.bus (longBlock, 1).getSample (0, 63), harness.tap (0, 31), 1e-6f);

    // After an empty block the input meter must read -60.
    harness.process (std::vector<float> {});
    EXPECT_EQ (harness.processor.inputRMS(), -60.0f);
}

TEST (ProcessBlock, StepsActOnTheFirstTwoChannelsOnly)
{
    ProcessorHarness harness (48000.0, 4);
    auto layout = harness.processor.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (harness.processor.setBusesLayout (layout));
    // The layout change is followed by a fresh prepareToPlay before any block is processed.
    harness.processor.prepareToPlay (48000.0, 4);
    harness.set ("input_trim", -12.0f);

    auto buffer = harness.makeBuffer ({ 1.0f, 1.0f, 1.0f, 1.0f });
    harness.process (buffer);

    // Mono input: channel 1 belongs to the outputs and starts silent.
    EXPECT_NEAR (harness.processor.inputRMS(), -12.0f, 0.01f);
    // Entry 10 of the node buffers must start with the same sample as main output channel 0.
    EXPECT_EQ (harness.processor.getNodeBuffers()[10].getSample (0, 0), buffer.getSample (0, 0));
}

// The chain is rebuilt only when a setting moves: every control moved between two blocks plays
// from the next block on, as a processor that had it from the start plays it.
TEST (ProcessBlock, ASettingMovedBetweenBlocksPlaysFromTheNextBlock)
{
    // One setting per row, each moved away from its default, for example preamp_gain from 5 to
    // 9.5. Each row gets a fresh pair of processors.
    const std::pair<const char*, float> movedSettings[] {
        { "preamp_gain", 9.5f },      { "mod_gain_boost", 2.0f }, { "bass", 2.0f },
        { "middle", 9.0f },           { "treble", 1.0f },         { "presence", 8.0f },
        { "master_volume", 10.0f },   { "variac_voltage", 1.0f }, { "bias_adjust", 90.0f },
        { "mod_plexi_mid", 1.0f },    { "mod_beef", 1.0f },       { "mod_tight_bass", 1.0f },
        { "mod_input_warmth", 1.0f }, { "input_dest", 3.0f },
    };
    const auto input = testSignal();
    for (const auto& [identifier, value] : movedSettings)
    {
        ProcessorHarness moved (48000.0, kBlock);
        moved.process (input);
        // A copy of the taps before the move, so that the move's effect on the next block can be
        // detected.
        const auto before = moved.processor.getNodeBuffers();
        moved.set (identifier, value);
        moved.process (input);
        auto changed = false;
        for (int node = 0; node < 10; ++node)
            for (int i = 0; i < kBlock; ++i)
                changed =
                    changed || ! std::equal_to<float>() (moved.tap (node, i), before[(size_t) node].getSample (0, i));
        EXPECT_TRUE (changed) << identifier << " changed no tap";

        ProcessorHarness fromTheStart (48000.0, kBlock);
        fromTheStart.set (identifier, value);
        fromTheStart.process (input);

        // Every fifth sample of every node must match bit for bit, even though the moved processor
        // has played one block more than the one set from the start.
        for (int node = 0; node < 10; ++node)
            for (int i = 0; i < kBlock; i += 5)
                ASSERT_EQ (moved.tap (node, i), fromTheStart.tap (node, i)) << identifier << ", Node" << node + 1;
    }
}
} // namespace
} // namespace tubolix::test
