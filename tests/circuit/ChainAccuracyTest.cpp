/*
 * Checks the vectorised AmpCircuit against ReferenceCircuit, a sample-by-sample model, across many
 * control settings and under each instruction set that EveryInstructionSet runs. Settings come
 * from settingsCases, which reads the processor's defaults through a ProcessorHarness and varies
 * one thing at a time. The input comes from randomInput, a fixed-seed mix of levels. Further tests
 * require three things: a run of any length writes exactly its own samples into each tap, a short
 * run matches the start of a long one exactly, and processToOutput gives exactly the last tap.
 */
#include "circuit/AmpCircuit.h"
#include "circuit/CircuitControls.h"
#include "support/InstructionSets.h"
#include "support/ProcessorHarness.h"
#include "support/ReferenceCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace tubolix::test
{
namespace
{
constexpr float kGuard = 1234.5f; // marks the samples past the end, which the chain may not touch

// Pairs a readable name, shown through SCOPED_TRACE when a check fails, with the full settings it
// describes.
struct SettingsCase
{
    std::string name;
    CircuitSettings settings;
};

// Every input destination, every value of every mod and of the variac, the extremes of the
// controls and every factory preset.
std::vector<SettingsCase> settingsCases()
{
    // Defaults come from the processor's own parameters, so each case differs from the default
    // patch only in what its lambda changes.
    ProcessorHarness harness (48000.0, 64);
    const auto defaults = CircuitControls (harness.processor.getParameters()).read();

    std::vector<SettingsCase> cases;
    // Each case starts from a fresh copy of the defaults, so no change carries over from one case
    // to the next.
    const auto add = [&] (std::string name, const std::function<void (CircuitSettings&)>& change)
    {
        auto settings = defaults;
        change (settings);
        cases.push_back ({ std::move (name), settings });
    };

    add ("defaults", [] (auto&) {});
    // The loop bounds are inclusive: 12 destinations here, then 4 warmth values, 3 boosts and 5
    // variac values.
    for (int destination = 0; destination <= 11; ++destination)
        add ("input_dest " + std::to_string (destination), [=] (auto& s) { s.inputDestination = destination; });
    for (int warmth = 0; warmth <= 3; ++warmth)
        add ("warmth " + std::to_string (warmth), [=] (auto& s) { s.inputWarmth = warmth; });
    for (int boost = 0; boost <= 2; ++boost)
        add ("gain boost " + std::to_string (boost), [=] (auto& s) { s.gainBoost = boost; });
    for (int variac = 0; variac <= 4; ++variac)
        add ("variac " + std::to_string (variac), [=] (auto& s) { s.variacVoltage = variac; });
    add ("plexi mid", [] (auto& s) { s.plexiMid = true; });
    add ("beef", [] (auto& s) { s.beef = true; });
    add ("tight bass", [] (auto& s) { s.tightBass = true; });
    // Value-initialises the whole settings struct, replacing the defaults entirely rather than
    // changing one field.
    add ("every control at its minimum", [] (auto& s) { s = {}; });
    add ("every control at its maximum",
         [] (auto& s)
         {
             s.preampGain = 11.0f;
             s.gainBoost = 2;
             s.bass = s.middle = s.treble = s.presence = 10.0f;
             s.masterVolume = 11.0f;
             s.biasAdjust = 100.0f;
             s.plexiMid = s.beef = s.tightBass = true;
         });
    add ("insane gain at 90 V into a saturated master",
         [] (auto& s)
         {
             s.preampGain = 11.0f;
             s.gainBoost = 2;
             s.variacVoltage = 0;
             s.masterVolume = 11.0f;
             s.biasAdjust = 100.0f;
         });
    add ("master just past 10", [] (auto& s) { s.masterVolume = 10.1f; });

    // Presets are applied one after another to the same harness, and the parameters are read
    // straight after each, so every case holds the parameters as that preset leaves them.
    for (int preset = 0; preset < (int) harness.processor.getPresets().getFactoryPresets().size(); ++preset)
    {
        harness.processor.getPresets().applyFactoryPreset (preset);
        cases.push_back ({ "factory preset "
                               + harness.processor.getPresets().getFactoryPresets()[(size_t) preset].name.toStdString(),
                           CircuitControls (harness.processor.getParameters()).read() });
    }
    return cases;
}

// Quiet, normal and far too hot samples, exact zeros and a length that leaves a partial vector.
std::vector<float> randomInput()
{
    // A fixed seed makes the input, and so any failure, the same on every run.
    std::mt19937 random (7);
    std::vector<float> input;
    // Four sections of 1025 samples each, with peaks from 1e-3 up to 100, followed by six
    // hand-picked values: 4106 samples in all.
    for (const auto scale : { 1.0e-3f, 1.0f, 8.0f, 100.0f })
    {
        std::uniform_real_distribution<float> distribution (-scale, scale);
        for (int i = 0; i < 1025; ++i)
            input.push_back (distribution (random));
    }
    input.insert (input.end(), { 0.0f, -0.0f, 1.0e-20f, -1.0e-20f, 0.5f, -0.5f });
    return input;
}

void expectChainWithinBound (const std::vector<float>& input)
{
    const auto numSamples = (int) input.size();
    // Taps start as NaN, so a sample the first case leaves unwritten stays NaN and fails
    // ASSERT_NEAR.
    std::array<std::vector<float>, kNumCircuitNodes> taps;
    NodeTapPointers pointers {};
    for (size_t node = 0; node < taps.size(); ++node)
    {
        taps[node].assign (input.size(), std::nanf (""));
        pointers[node] = taps[node].data();
    }

    for (const auto& settingsCase : settingsCases())
    {
        SCOPED_TRACE (settingsCase.name);
        // The whole input runs as one block, then the per-sample reference walks the same input in
        // order. Each node must lie within the tolerance boundAround gives for the reference
        // value.
        AmpCircuit (settingsCase.settings).process (input.data(), pointers, numSamples);
        const ReferenceCircuit reference (settingsCase.settings);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto expected = reference.process (input[(size_t) i]);
            for (size_t node = 0; node < taps.size(); ++node)
            {
                // ASSERT stops this helper at the first mismatch; the message numbers nodes from 1
                // to match the Node names.
                ASSERT_NEAR (taps[node][(size_t) i], expected[node], boundAround (expected[node]))
                    << "Node" << node + 1 << ", input " << input[(size_t) i];
            }
        }
    }
}

TEST (ChainAccuracy, EveryNodeStaysWithinTheBoundOfTheSampleBySampleModel)
{
    const auto input = randomInput();
    // The same input and checks run once for each instruction set EveryInstructionSet provides.
    EveryInstructionSet().run ([&] { expectChainWithinBound (input); });
}

TEST (ChainAccuracy, BestInstructionSetIsChosen)
{
    // The name blockmath reports must equal Highway's name for the first of the targets that are
    // both supported here and compiled in.
    EXPECT_STREQ (blockmath::instructionSet(), hwy::TargetName (hwy::SupportedAndGeneratedTargets().front()));
}

// Every length up to a few vectors of the widest instruction set, so that every partial vector
// at the end is met: the taps hold what a long run holds, and nothing past the end is written.
TEST (ChainAccuracy, EveryLengthFillsEveryTapAndNothingPastIt)
{
    const auto input = randomInput();
    // A later entry (leading taps of zeros) and a saturating master: every kind of stage.
    ProcessorHarness harness (48000.0, 64);
    auto settings = CircuitControls (harness.processor.getParameters()).read();
    settings.inputDestination = 3;
    settings.preampGain = 11.0f;
    settings.masterVolume = 11.0f;
    // One const circuit serves every run, so each length matching the long run also shows that a
    // call leaves nothing behind that alters the next.
    const AmpCircuit circuit (settings);

    EveryInstructionSet().run (
        [&]
        {
            // Starting at offset 1000, the 53 samples straddle sample 1025, where the 1e-3 section
            // gives way to the full-scale one.
            constexpr int kLongest = 53;
            std::array<std::vector<float>, kNumCircuitNodes> whole, taps;
            NodeTapPointers wholePointers {}, pointers {};
            for (size_t node = 0; node < taps.size(); ++node)
            {
                whole[node].resize (kLongest);
                wholePointers[node] = whole[node].data();
            }
            // The reference run: all 53 samples in a single call.
            circuit.process (input.data() + 1000, wholePointers, kLongest);

            for (int length = 0; length <= kLongest; ++length)
            {
                for (size_t node = 0; node < taps.size(); ++node)
                {
                    // Four guard samples past the requested length catch any write beyond it.
                    taps[node].assign ((size_t) length + 4, kGuard);
                    pointers[node] = taps[node].data();
                }
                circuit.process (input.data() + 1000, pointers, length);
                for (size_t node = 0; node < taps.size(); ++node)
                {
                    // Exact float equality, not a tolerance: a short run must compute the very
                    // values the long run does.
                    ASSERT_TRUE (std::equal (taps[node].begin(), taps[node].begin() + length, whole[node].begin()))
                        << "Node" << node + 1 << ", length " << length;
                    ASSERT_TRUE (std::all_of (taps[node].begin() + length, taps[node].end(),
                                              [] (float sample) { return std::equal_to<float>() (sample, kGuard); }))
                        << "Node" << node + 1 << " written past the end of a length " << length;
                }
            }
        });
}

TEST (ChainAccuracy, OutputOnlyRunMatchesTheLastTap)
{
    const auto input = randomInput();
    for (const auto& settingsCase : settingsCases())
    {
        SCOPED_TRACE (settingsCase.name);
        const AmpCircuit circuit (settingsCase.settings);
        std::array<std::vector<float>, kNumCircuitNodes> taps;
        NodeTapPointers pointers {};
        for (size_t node = 0; node < taps.size(); ++node)
        {
            taps[node].resize (input.size());
            pointers[node] = taps[node].data();
        }
        circuit.process (input.data(), pointers, (int) input.size());

        auto signal = input;
        circuit.processToOutput (signal.data(), (int) signal.size());
        // Exact equality for every settings case: the output-only path must produce the values the
        // tapped run leaves on the last node.
        ASSERT_EQ (signal, taps.back());
    }
}
} // namespace
} // namespace tubolix::test
