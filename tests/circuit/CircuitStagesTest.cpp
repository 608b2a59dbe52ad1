/*
 * Drives the processor through a ProcessorHarness with single samples and short blocks, and checks
 * the values each circuit stage leaves on its node tap. A table of ChainCase entries pins stage
 * outputs at known points: each entry applies named parameters, feeds one sample, then compares
 * its listed nodes on both channels. The plain tests cover master-volume clipping, the per-node
 * output buses, and how AmpCircuit and the processor treat buffers with one channel or more than
 * two.
 */
#include "circuit/AmpCircuit.h"
#include "circuit/CircuitControls.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
// A parameter identifier and the value handed to harness.set for it.
struct Setting
{
    const char* identifier;
    float value;
};

// One expected tap value with its absolute tolerance; a tolerance of 0 demands an exact match.
struct NodeExpectation
{
    int node; // 0 = Node1 .. 9 = Node10
    float value;
    float tolerance;
};

// Settings are applied in order before the single input sample, and only the listed nodes are
// checked.
struct ChainCase
{
    const char* name;
    std::vector<Setting> settings;
    float input;
    std::vector<NodeExpectation> expected;
};

// Pushes the rig's controls to their extremes: gain and master at 11, the top boost, bias 100 and
// variac 0.
const std::vector<Setting> insaneRig { { "preamp_gain", 11.0f },
                                       { "mod_gain_boost", 2.0f },
                                       { "variac_voltage", 0.0f },
                                       { "bias_adjust", 100.0f },
                                       { "master_volume", 11.0f } };

// Input 0.1 with warmth 3 is expected as 0.055 both on Node1 and, when routed into the cabinet, on
// Node10, so warmth scales the input before it reaches its destination. With the master past 10,
// Node10 is tanh(0.9 * 1.2 * 1.5) / 1.5 = tanh(1.62) / 1.5, about 0.616, a form that can never
// exceed 2/3.
const ChainCase chainCases[] {
    { "defaults, small signal",
      {},
      0.001f,
      { { 0, 0.001f, 1e-9f },
        { 1, 0.0159986f, 1e-6f },
        { 2, 0.0399487f, 1e-6f },
        { 3, 0.0399487f, 1e-6f },
        { 4, 0.0396158f, 1e-6f },
        { 5, 0.0495197f, 1e-6f },
        { 9, 0.0148559f, 1e-6f } } },
    { "defaults, 0.1", {}, 0.1f, { { 9, 0.247424f, 1e-5f } } },
    { "defaults, full scale", {}, 1.0f, { { 2, 0.66593f, 1e-5f }, { 9, 0.247643f, 1e-5f } } },
    { "defaults, negative full scale is odd-symmetric",
      {},
      -1.0f,
      { { 2, -0.66593f, 1e-5f }, { 9, -0.247643f, 1e-5f } } },
    { "zero input stays zero on every node", insaneRig, 0.0f, { { 0, 0, 0 }, { 1, 0, 0 }, { 5, 0, 0 }, { 9, 0, 0 } } },
    { "insane rig, small signal",
      insaneRig,
      0.001f,
      { { 1, 0.3944f, 1e-4f }, { 7, 0.498187f, 1e-5f }, { 9, 0.643503f, 1e-5f } } },
    { "insane rig, full scale", insaneRig, 1.0f, { { 9, 0.657602f, 1e-5f } } },
    { "guitar into Node2 skips the first gain stage",
      { { "input_dest", 2.0f } },
      0.1f,
      { { 0, 0.0f, 0.0f }, { 1, 0.1f, 0.0f }, { 2, 0.238905f, 1e-5f }, { 9, 0.0888428f, 1e-6f } } },
    { "guitar into Node10 passes straight out",
      { { "input_dest", 10.0f } },
      0.1f,
      { { 0, 0.0f, 0.0f }, { 8, 0.0f, 0.0f }, { 9, 0.1f, 0.0f } } },
    { "guitar into the cabinet is the warmed input on Node10",
      { { "input_dest", 11.0f }, { "mod_input_warmth", 3.0f } },
      0.1f,
      { { 0, 0.0f, 0.0f }, { 8, 0.0f, 0.0f }, { 9, 0.055f, 1e-7f } } },
    { "very dark warmth scales the input before the chain",
      { { "mod_input_warmth", 3.0f } },
      0.1f,
      { { 0, 0.055f, 1e-7f } } },
    { "master volume 10 is linear",
      { { "input_dest", 9.0f }, { "master_volume", 10.0f } },
      0.9f,
      { { 9, 0.9f, 1e-6f } } },
    { "master volume past 10 soft-clips",
      { { "input_dest", 9.0f }, { "master_volume", 10.1f } },
      0.9f,
      { { 9, std::tanh (0.9f * 1.2f * 1.5f) / 1.5f, 1e-6f } } },
    { "plexi mid drives the cold clipper harder",
      { { "input_dest", 2.0f }, { "mod_plexi_mid", 1.0f } },
      0.1f,
      { { 2, std::tanh (3.75f * 0.1f * 1.5f) / 1.5f, 1e-6f } } },
    { "beef boosts bass and middle in the tone stack",
      { { "input_dest", 3.0f }, { "mod_beef", 1.0f } },
      0.1f,
      // Tone stack with b 0.65, m 0.6, t 0.5: (1.14 + 1.475 + 1.25) / 3 * 0.88
      { { 4, 0.1f * (3.865f / 3.0f) * 0.88f, 1e-6f } } },
};

// Test listings show the case by its name rather than as raw bytes.
void PrintTo (const ChainCase& chainCase, std::ostream* out)
{
    *out << chainCase.name;
}

class CircuitChain : public testing::TestWithParam<ChainCase>
{
};

TEST_P (CircuitChain, NodeTapsHoldTheStageOutputs)
{
    const auto& chainCase = GetParam();
    // A one-sample block, so each case sees exactly its single input sample.
    ProcessorHarness harness (48000.0, 1);
    for (const auto& setting : chainCase.settings)
        harness.set (setting.identifier, setting.value);

    harness.process ({ chainCase.input });

    for (const auto& expected : chainCase.expected)
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (harness.tap (expected.node, 0, channel), expected.value, expected.tolerance)
                << "Node" << expected.node + 1 << ", channel " << channel;
}

INSTANTIATE_TEST_SUITE_P (Circuit, CircuitChain, testing::ValuesIn (chainCases),
                          [] (const auto& testCase)
                          {
                              // gtest accepts only letters, digits and underscores in parameter
                              // names, so other characters are dropped and spaces become
                              // underscores.
                              auto name = juce::String (testCase.param.name)
                                              .retainCharacters (
                                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
                              return name.replaceCharacter (' ', '_').toStdString();
                          });

TEST (Circuit, Node10StaysWithinTwoThirdsOnceMasterIsPastTen)
{
    ProcessorHarness harness (48000.0, 64);
    for (const auto& setting : insaneRig)
        harness.set (setting.identifier, setting.value);

    // Blocks of 64 constant samples, from 0.01 up to 4 in both signs; Node10 read through
    // harness.tap(9) must stay within 2/3 after each block.
    for (auto input : { 0.01f, 0.3f, 1.0f, 4.0f, -4.0f })
    {
        harness.process (std::vector<float> (64, input));
        EXPECT_LE (std::abs (harness.tap (9)), 2.0f / 3.0f) << "input " << input;
    }
}

TEST (Circuit, NodeBusesCarryTheTapsAndDisabledBusesNothing)
{
    ProcessorHarness harness (48000.0, 8);
    auto layout = harness.processor.getBusesLayout();
    layout.outputBuses.getReference (4) = juce::AudioChannelSet::disabled(); // "Node4"
    ASSERT_TRUE (harness.processor.setBusesLayout (layout));
    harness.processor.prepareToPlay (48000.0, 8);

    auto buffer = harness.process (std::vector<float> (8, 0.05f));

    for (int node = 0; node < 10; ++node)
    {
        // Bus numbers run one above node indices, so node index 3 is the disabled bus 4, and its
        // bus has no channels.
        const auto bus = harness.bus (buffer, node + 1);
        if (node == 3)
        {
            EXPECT_EQ (bus.getNumChannels(), 0);
            continue;
        }
        ASSERT_EQ (bus.getNumChannels(), 2);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 8; ++i)
                EXPECT_FLOAT_EQ (bus.getSample (channel, i), harness.tap (node, i, channel));
    }
}

TEST (Circuit, OneChannelBufferGivesOneChannelTaps)
{
    ProcessorHarness harness (48000.0, 4);
    NodeBuffers taps;
    // Built from the processor's default parameters, so its outputs match the "defaults, small
    // signal" table case.
    const AmpCircuit circuit (CircuitControls (harness.processor.getParameters()).read());
    juce::AudioBuffer<float> mono (1, 4);
    mono.clear();
    mono.setSample (0, 0, 0.001f);

    // processBlock sizes the taps to the buffer's channel count and length, and leaves Node10 in
    // the buffer itself: 0.0148559, the table's Node10 value.
    circuit.processBlock (mono, taps);

    EXPECT_EQ (taps[1].getNumChannels(), 1);
    EXPECT_EQ (taps[1].getNumSamples(), 4);
    EXPECT_NEAR (taps[1].getSample (0, 0), 0.0159986f, 1e-6f);
    EXPECT_NEAR (mono.getSample (0, 0), 0.0148559f, 1e-6f);
}

TEST (Circuit, ProcessorSkipsNodeBusesABufferCannotHold)
{
    ProcessorHarness harness (48000.0, 4);
    juce::AudioBuffer<float> mono (1, 4);
    mono.clear();
    mono.setSample (0, 0, 0.001f);

    // The processor gets a one-channel buffer that cannot hold the stereo node buses, yet the taps
    // are still produced, with one channel.
    harness.process (mono);

    EXPECT_EQ (harness.processor.getNodeBuffers()[1].getNumChannels(), 1);
    EXPECT_NEAR (harness.tap (1), 0.0159986f, 1e-6f);
}

TEST (Circuit, ChannelsPastTheSecondAreLeftAlone)
{
    ProcessorHarness harness (48000.0, 2);
    NodeBuffers taps;
    const AmpCircuit circuit (CircuitControls (harness.processor.getParameters()).read());
    // Three channels of 0.5; only the first two are expected to pass through the circuit.
    juce::AudioBuffer<float> wide (3, 2);
    for (int channel = 0; channel < 3; ++channel)
        juce::FloatVectorOperations::fill (wide.getWritePointer (channel), 0.5f, 2);

    circuit.processBlock (wide, taps);

    EXPECT_EQ (taps[0].getNumChannels(), 2);
    // Channel 1 is processed, so it must differ from 0.5, while channel 2 must still hold 0.5.
    EXPECT_NE (wide.getSample (1, 0), 0.5f);
    EXPECT_EQ (wide.getSample (2, 0), 0.5f);
}

} // namespace
} // namespace tubolix::test
