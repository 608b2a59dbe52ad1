#include "processor/Autogain.h"
#include "circuit/CircuitControls.h"
#include "parameters/ParameterValues.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tubolix::test
{
namespace
{
constexpr double kRate = 8000.0; // keeps the two-second ramp at 16000 samples
constexpr int kBlock = 500;
constexpr int kRampBlocks = 32;

// Autogain on its own circuit and patchbay, sharing the processor's parameters.
class AutogainFixture : public testing::Test
{
protected:
    AutogainFixture() { autogain.reset (kRate); }

    void set (const char* identifier, float value) { harness.set (identifier, value); }

    AmpCircuit circuitNow() const { return AmpCircuit (controls.read()); }

    // Runs one block of constant ones and answers the gain applied to each sample.
    std::vector<float> runBlock()
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, kBlock);
        autogain.process (isOn (autogainSwitch), circuitNow(), buffer, kBlock, 2);
        EXPECT_EQ (buffer.getSample (0, kBlock - 1), buffer.getSample (1, kBlock - 1));
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock };
    }

    void runBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            runBlock();
    }

    ProcessorHarness harness { kRate, kBlock };
    RoutingMatrix routing;
    CircuitControls controls { harness.processor.getParameters() };
    const std::atomic<float>& autogainSwitch { rawParameter (harness.processor.getParameters(), Parameters::autogain) };
    Autogain autogain { routing };
};

TEST (AutogainCompensation, IsTheInverseRatioLimitedToTwentyDecibels)
{
    for (auto [ratio, gain] : { std::pair { 4.0f, 0.25f }, { 1.0f, 1.0f }, { 50.0f, 0.1f }, { 0.02f, 10.0f } })
        EXPECT_FLOAT_EQ (Autogain::compensationFor (ratio), gain) << "ratio " << ratio;
}

TEST (AutogainMeasurement, LeavesTheBlocksNodeTapsAlone)
{
    ProcessorHarness harness (48000.0, 64);
    harness.set ("autogain", 1.0f); // switching on measures in this very block
    harness.set ("preamp_gain", 8.0f);

    harness.process (sine (330.0f, 48000.0, 64, 0.5f));

    // Both channels carried the same signal, so their taps agree at every sample.
    for (int node = 0; node < 10; ++node)
        for (int i = 0; i < 64; i += 9)
            ASSERT_EQ (harness.tap (node, i, 0), harness.tap (node, i, 1)) << "Node" << node + 1 << ", sample " << i;
}

TEST_F (AutogainFixture, UntrustworthyMeasurementsCountAsUnity)
{
    set ("master_volume", 0.0f); // silent output
    EXPECT_EQ (autogain.measureCircuitGain (circuitNow()), 1.0f);

    // Entering before the master at 2.5 makes the circuit a gain of a quarter.
    set ("master_volume", 2.5f);
    set ("input_dest", 9.0f);
    EXPECT_NEAR (autogain.measureCircuitGain (circuitNow()), 0.25f, 1e-5f);
}

TEST_F (AutogainFixture, OffWithoutRampLeavesTheSignalUntouched)
{
    const auto gains = runBlock();
    EXPECT_TRUE (std::all_of (gains.begin(), gains.end(), [] (float g) { return std::equal_to<float>() (g, 1.0f); }));
    EXPECT_EQ (autogain.getStatus(), Autogain::off);
}

TEST_F (AutogainFixture, SwitchingOnAppliesTheCompensationAtOnceAndLocks)
{
    set ("input_dest", 9.0f);
    set ("master_volume", 2.5f);
    set ("autogain", 1.0f);

    const auto gains = runBlock();
    EXPECT_NEAR (gains.front(), 4.0f, 1e-4f);
    EXPECT_NEAR (gains.back(), 4.0f, 1e-4f);
    EXPECT_EQ (autogain.getStatus(), Autogain::locked);
}

TEST_F (AutogainFixture, ToneMoveWhileLockedRampsForTwoSecondsThenLocks)
{
    set ("autogain", 1.0f);
    runBlock();
    const auto lockedGain = autogain.getCurrentGain();

    set ("bass", 5.3f);
    const auto firstRampBlock = runBlock();
    EXPECT_EQ (autogain.getStatus(), Autogain::calibrating);
    EXPECT_FLOAT_EQ (firstRampBlock.front(), lockedGain + (firstRampBlock.back() - lockedGain) / kBlock);

    runBlocks (kRampBlocks - 1);
    EXPECT_EQ (autogain.getStatus(), Autogain::calibrating);
    runBlock(); // the ramp has ended: back to locked
    runBlock();
    EXPECT_EQ (autogain.getStatus(), Autogain::locked);
    EXPECT_NE (autogain.getCurrentGain(), lockedGain);
}

TEST_F (AutogainFixture, SmallMovesAndUnwatchedControlsDoNotMeasureAgain)
{
    set ("autogain", 1.0f);
    runBlock();

    set ("bass", 5.1f);
    set ("preamp_gain", 5.2f);
    set ("bias_adjust", 90.0f);
    set ("variac_voltage", 0.0f);
    set ("mod_beef", 1.0f);
    runBlock();
    EXPECT_EQ (autogain.getPhase(), Autogain::Phase::locked);

    set ("preamp_gain", 5.3f); // 0.3 from the snapshot: past the gain knob's tolerance
    runBlock();
    EXPECT_EQ (autogain.getPhase(), Autogain::Phase::ramp);
}

TEST_F (AutogainFixture, UnchangedGainSkipsTheRampAndLocksInTheNextBlock)
{
    set ("input_dest", 9.0f); // the tone stack is before the entry point: bass changes nothing
    set ("autogain", 1.0f);
    runBlock();

    set ("bass", 8.0f);
    runBlock();
    EXPECT_EQ (autogain.getStatus(), Autogain::calibrating);
    runBlock();
    EXPECT_EQ (autogain.getPhase(), Autogain::Phase::locked);
    runBlock();
    EXPECT_EQ (autogain.getStatus(), Autogain::locked);
}

TEST_F (AutogainFixture, EveryPatchbayChangeMeasuresAgain)
{
    routing.setConnection (0, 0, true);
    routing.setConnection (0, 1, true);
    set ("autogain", 1.0f);
    runBlock();
    ASSERT_EQ (autogain.getPhase(), Autogain::Phase::locked);

    // A patch that a weighted sum of the cells cannot tell from the first one: Node1 into Node3
    // weighs as much as Node1 into Node1 and Node2 together.
    routing.setConnection (0, 0, false);
    routing.setConnection (0, 1, false);
    routing.setConnection (0, 2, true);
    runBlock();
    EXPECT_EQ (autogain.getPhase(), Autogain::Phase::ramp);
    runBlocks (kRampBlocks + 1);
    ASSERT_EQ (autogain.getPhase(), Autogain::Phase::locked);

    routing.setConnection (4, 7, true);
    runBlock();
    EXPECT_EQ (autogain.getPhase(), Autogain::Phase::ramp);
}

TEST_F (AutogainFixture, SwitchingOffMidRampReturnsToUnityOverAFullRamp)
{
    set ("input_dest", 9.0f);
    set ("master_volume", 10.0f);
    set ("autogain", 1.0f);
    runBlock();
    set ("master_volume", 2.5f);
    runBlocks (8); // part of the way from 1.0 towards 4.0
    const auto reached = autogain.getCurrentGain();
    ASSERT_GT (reached, 1.1f);
    ASSERT_LT (reached, 3.9f);

    set ("autogain", 0.0f);
    const auto firstOffBlock = runBlock();
    EXPECT_EQ (autogain.getStatus(), Autogain::off);
    EXPECT_NEAR (firstOffBlock.back(), reached + (1.0f - reached) * kBlock / (kRampBlocks * kBlock), 1e-4f);

    runBlocks (kRampBlocks - 1);
    const auto settled = runBlock();
    EXPECT_EQ (settled.back(), 1.0f);
}
} // namespace
} // namespace tubolix::test
