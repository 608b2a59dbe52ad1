/*
 * Checks applyRoutingMix, which adds cabled node taps into an output buffer. A fixture fills each
 * tap with a constant 0.01 times its index plus one, so every contribution can be read off the
 * result. The last argument chooses the pass: cables from tap 10 are mixed only when it is true,
 * and other cables only when it is false. The expected values show the rules. Each other source
 * adds 1.5 times its tap, and tap 10 adds 2.25 times. A flagged contribution goes through tanh
 * with its input clamped at 8, and, once any cable exists, an output above 1.5 becomes its tanh.
 */
#include "circuit/RoutingMix.h"
#include "support/InstructionSets.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
// Four samples are enough, since every tap and the output hold constants.
constexpr int kSamples = 4;

// Taps filled with distinct constant values per node, so each contribution can be told apart.
class RoutingMixFixture : public testing::Test
{
protected:
    // Every tap is stereo and four samples long, and the output starts at 0.2.
    void SetUp() override
    {
        for (int node = 0; node < kNumNodes; ++node)
        {
            taps[(size_t) node].setSize (2, kSamples);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < kSamples; ++i)
                    taps[(size_t) node].setSample (channel, i, tapValue (node));
        }
        output.setSize (2, kSamples);
        fillOutput (0.2f);
    }

    // For example, index 2 holds 0.03 and index 5 holds 0.06.
    static float tapValue (int node) { return 0.01f * (float) (node + 1); }

    void fillOutput (float value)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < kSamples; ++i)
                output.setSample (channel, i, value);
    }

    // Within the bound that the vectorised tanh keeps to.
    void expectOutput (float expected)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < kSamples; ++i)
                EXPECT_NEAR (output.getSample (channel, i), expected, boundAround (expected))
                    << "channel " << channel << " sample " << i;
    }

    // SetUp rebuilds all three for every test, so changes a test makes never reach the next one.
    NodeBuffers taps;
    RoutingMatrix routing;
    juce::AudioBuffer<float> output;
};

TEST_F (RoutingMixFixture, EmptyPatchbayLeavesEvenLoudSamplesAlone)
{
    // 3.0 would be clipped if any cable existed; with none, both passes must leave it alone.
    fillOutput (3.0f);
    applyRoutingMix (routing, taps, output, kSamples, false);
    applyRoutingMix (routing, taps, output, kSamples, true);
    expectOutput (3.0f);
}

TEST_F (RoutingMixFixture, ForwardCableAddsOneAndAHalfTimesTheSourceTap)
{
    routing.setConnection (2, 5, true);
    applyRoutingMix (routing, taps, output, kSamples, false);
    // 0.2 + 1.5 * 0.03 = 0.245. After the cabinet pass the output is still 0.245, so this cable is
    // mixed only in the circuit pass.
    expectOutput (0.2f + 1.5f * tapValue (2));

    applyRoutingMix (routing, taps, output, kSamples, true);
    expectOutput (0.2f + 1.5f * tapValue (2));
}

TEST_F (RoutingMixFixture, LoopLimitsOnlyTheContributionIntoTheFlaggedNode)
{
    routing.setConnection (2, 5, true);
    routing.setConnection (5, 2, true);
    taps[5].applyGain (40.0f); // 2.4: below the clamp, so only bent by tanh

    applyRoutingMix (routing, taps, output, kSamples, false);

    // The cable from 5 into 2 runs backward within a loop, so its 2.4 goes through the limiter.
    // 0.245 + 1.5 * tanh(2.4) is about 1.72, above 1.5, so the output clip applies as well.
    const auto mixed = 0.2f + 1.5f * tapValue (2) + std::tanh (2.4f) * 1.5f;
    expectOutput (mixed > 1.5f ? std::tanh (mixed) : mixed);
}

TEST_F (RoutingMixFixture, LimiterClampsItsInputAtEight)
{
    routing.setConnection (4, 4, true);
    taps[4].applyGain (200.0f); // 10.0, clamped to 8 before tanh
    fillOutput (0.0f);

    // A self cable from 4 into 4 is a loop flagged on destination 4, so the tap goes through the
    // limiter with its input clamped at 8.
    applyRoutingMix (routing, taps, output, kSamples, false);
    expectOutput (std::tanh (8.0f) * 1.5f); // just below the output clip
}

TEST_F (RoutingMixFixture, OutputClipJumpsAtOneAndAHalf)
{
    routing.setConnection (0, 1, true); // adds 0.015
    // 1.475 + 0.015 = 1.49 stays below 1.5 and passes unchanged, while 1.495 + 0.015 = 1.51
    // crosses it and becomes tanh(1.51).
    fillOutput (1.475f);
    applyRoutingMix (routing, taps, output, kSamples, false);
    expectOutput (1.49f);

    fillOutput (1.495f);
    applyRoutingMix (routing, taps, output, kSamples, false);
    expectOutput (std::tanh (1.51f));
}

TEST_F (RoutingMixFixture, CabinetSourceMixesOnlyInTheCabinetPass)
{
    routing.setConnection (10, 3, true);
    // Tap 10 is made equal to the output, 0.2 on every sample.
    taps[10].makeCopyOf (output);

    applyRoutingMix (routing, taps, output, kSamples, false);
    expectOutput (0.2f);

    applyRoutingMix (routing, taps, output, kSamples, true);
    // 0.2 * 3.25 is the output 0.2 plus 2.25 times the 0.2 tap, a larger weight than the 1.5 of
    // other cables.
    expectOutput (0.2f * 3.25f);
}

TEST_F (RoutingMixFixture, CabinetSourceIsLimitedWhenAnyLoopExists)
{
    routing.setConnection (10, 3, true);
    routing.setConnection (6, 6, true);
    taps[10].makeCopyOf (output);

    applyRoutingMix (routing, taps, output, kSamples, true);
    // The 6 into 6 loop makes the backward cable from 10 into 3 a flagged one, so its tap passes
    // through tanh before the 2.25 weight. The loop cable itself adds nothing in the cabinet pass.
    expectOutput (std::tanh (0.2f) * 2.25f + 0.2f);
}

TEST_F (RoutingMixFixture, CableIntoTheCabinetMixesInTheCircuitPass)
{
    routing.setConnection (9, 10, true);
    applyRoutingMix (routing, taps, output, kSamples, false);
    // The cable from 9 into 10 is mixed in the circuit pass with the ordinary 1.5 weight: 0.2 +
    // 1.5 * 0.1 = 0.35.
    expectOutput (0.2f + 1.5f * tapValue (9));
}

TEST_F (RoutingMixFixture, ShortTapIsSkippedButStillClipped)
{
    routing.setConnection (1, 2, true);
    // A tap one sample shorter than the block is skipped, yet the 2.0 output still exceeds 1.5 and
    // is clipped to tanh(2.0).
    taps[1].setSize (2, kSamples - 1);
    fillOutput (2.0f);

    applyRoutingMix (routing, taps, output, kSamples, false);
    expectOutput (std::tanh (2.0f));
}

TEST_F (RoutingMixFixture, MixesAtMostTwoChannels)
{
    routing.setConnection (0, 1, true);
    juce::AudioBuffer<float> wide (3, kSamples);
    wide.clear();

    applyRoutingMix (routing, taps, wide, kSamples, false);
    // Channel 1 gets 1.5 * 0.01 = 0.015, while channel 2 of the three-channel buffer is left at 0.
    EXPECT_FLOAT_EQ (wide.getSample (1, 0), 1.5f * tapValue (0));
    EXPECT_FLOAT_EQ (wide.getSample (2, 0), 0.0f);
}
} // namespace
} // namespace tubolix::test
