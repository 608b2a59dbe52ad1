/*
 * Tests the seven factory presets against a table of expected settings. The table keeps knob
 * positions as 0-to-1 values, bias as a plain value, and the variac and input destination as plain
 * integer settings. Knob checks compare normalised parameter values after snapping the table value
 * onto the parameter's legal steps. Further tests show several things: a preset fully replaces
 * patching and mod switches, and leaves trims, switches, gate and cabinet untouched. Indices
 * outside the list change nothing. One preset matches a hand-built setup sample for sample, and
 * each application notifies the host of every setting it makes.
 */
#include "parameters/ParameterTable.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
namespace id = Parameters;

// One row per factory preset in selector order; cables lists (from, to) pairs as cablesOf returns
// them, and the two panel flags are the hints the preset returns.
struct Expected
{
    const char* name;
    float gain, bass, middle, treble, presence, master, bias;
    int variac, inputDest;
    bool plexiMid;
    std::vector<std::pair<int, int>> cables;
    bool circuitPanel, patchbayPanel;
};

const std::vector<Expected>& expectedPresets()
{
    // Built once on first use and shared by every test.
    static const std::vector<Expected> presets {
        { "Factory Init", 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 50.0f, 4, 0, false, {}, false, false },
        { "Crunch Classic", 0.6f, 0.4f, 0.7f, 0.6f, 0.5f, 0.4f, 50.0f, 4, 0, false, {}, false, false },
        { "High Gain Lead", 0.85f, 0.45f, 0.55f, 0.65f, 0.7f, 0.35f, 55.0f, 4, 0, false, {}, false, false },
        { "Brown Sound", 0.75f, 0.5f, 0.35f, 0.7f, 0.6f, 0.6f, 45.0f, 2, 0, false, {}, false, false },
        { "Feedback Madness", 0.55f, 0.5f, 0.6f, 0.55f, 0.5f, 0.4f, 50.0f, 4, 0, false, { { 9, 5 } }, false, false },
        { "Node Chaos", 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.35f, 50.0f, 4, 0, false, { { 2, 5 }, { 4, 7 } }, false, false },
        { "Plexi-like", 0.45f, 0.25f, 0.85f, 0.75f, 0.3f, 0.55f, 55.0f, 4, 2, true, {}, true, true },
    };
    return presets;
}

// Reads the 0-to-1 value the host sees, the form the table keeps knob positions in.
float normalised (TubolixAudioProcessor& processor, const ParameterSpec& parameter)
{
    return processor.getParameters().getParameter (parameter.id)->getValue();
}

// A position as the parameter keeps it: on the 0.1 steps of its range.
float onSteps (TubolixAudioProcessor& processor, const ParameterSpec& parameter, float position)
{
    // Example: for bass, 0.5 becomes plain 5.0, which is already on a step and maps back to 0.5; a
    // position between steps is first moved to the nearest legal value.
    const auto& range = processor.getParameters().getParameter (parameter.id)->getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (position)));
}

// Counts host notifications per parameter index.
struct NotificationCounter : juce::AudioProcessorListener
{
    // Keyed by parameter index, so counts.size() is the number of distinct parameters notified and
    // total() the number of notifications.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++counts[index]; }
    // Changes other than parameter values are ignored.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    int total() const
    {
        int sum = 0;
        for (const auto& [index, count] : counts)
            sum += count;
        return sum;
    }
    std::map<int, int> counts;
};
} // namespace

TEST (FactoryPresets, SevenPresetsInTheSelectorsOrder)
{
    TubolixAudioProcessor processor;
    const auto& presets = processor.getPresets().getFactoryPresets();
    ASSERT_EQ (presets.size(), expectedPresets().size());
    for (size_t i = 0; i < presets.size(); ++i)
        EXPECT_EQ (presets[i].name, expectedPresets()[i].name);
}

TEST (FactoryPresets, EachPresetSetsItsControlsPatchingAndHints)
{
    for (int index = 0; index < (int) expectedPresets().size(); ++index)
    {
        const auto& expected = expectedPresets()[(size_t) index];
        TubolixAudioProcessor processor;
        // Mods, the input destination and a cable are set away from their defaults first, so the
        // checks below prove the preset resets them instead of passing on untouched defaults.
        setPlain (processor, id::modBeef, 1.0f);
        setPlain (processor, id::modTightBass, 1.0f);
        setPlain (processor, id::modGainBoost, 2.0f);
        setPlain (processor, id::modInputWarmth, 3.0f);
        setPlain (processor, id::inputDest, 7.0f);
        processor.getRouting().setConnection (1, 1, true);

        const auto hints = processor.getPresets().applyFactoryPreset (index);
        // Names the preset in any failure message from the checks below.
        SCOPED_TRACE (expected.name);

        EXPECT_FLOAT_EQ (normalised (processor, id::preampGain), onSteps (processor, id::preampGain, expected.gain));
        EXPECT_FLOAT_EQ (normalised (processor, id::bass), onSteps (processor, id::bass, expected.bass));
        EXPECT_FLOAT_EQ (normalised (processor, id::middle), onSteps (processor, id::middle, expected.middle));
        EXPECT_FLOAT_EQ (normalised (processor, id::treble), onSteps (processor, id::treble, expected.treble));
        EXPECT_FLOAT_EQ (normalised (processor, id::presence), onSteps (processor, id::presence, expected.presence));
        EXPECT_FLOAT_EQ (normalised (processor, id::masterVolume),
                         onSteps (processor, id::masterVolume, expected.master));
        // Bias is compared as a plain value within a small tolerance rather than by normalised
        // steps.
        EXPECT_NEAR (plainValue (processor, id::biasAdjust), expected.bias, 1.0e-4f);
        EXPECT_EQ (plainValue (processor, id::variacVoltage), (float) expected.variac);
        EXPECT_EQ (plainValue (processor, id::inputDest), (float) expected.inputDest);
        EXPECT_EQ (plainValue (processor, id::modPlexiMid), expected.plexiMid ? 1.0f : 0.0f);
        // Every preset switches off these four mods, whatever they were before.
        EXPECT_EQ (plainValue (processor, id::modBeef), 0.0f);
        EXPECT_EQ (plainValue (processor, id::modTightBass), 0.0f);
        EXPECT_EQ (plainValue (processor, id::modGainBoost), 0.0f);
        EXPECT_EQ (plainValue (processor, id::modInputWarmth), 0.0f);

        EXPECT_EQ (cablesOf (processor), expected.cables);
        // The count shows no extra cable survived, such as the 1-to-1 cable set above.
        EXPECT_EQ (processor.getRouting().getConnectionCount(), (int) expected.cables.size());
        // No factory patch forms a feedback loop by the routing's own check.
        EXPECT_FALSE (processor.getRouting().hasFeedback());

        EXPECT_EQ (hints.expandCircuitPanel, expected.circuitPanel);
        EXPECT_EQ (hints.expandPatchbayPanel, expected.patchbayPanel);
        EXPECT_EQ (hints.inputDest, expected.inputDest);
    }
}

// Factory Init puts every knob at 0.5, yet gain and master read 5.5 while bass reads 5.0, so the
// same position maps to different values depending on each parameter's range.
TEST (FactoryPresets, HalfwayPositionsMeanFiveAndAHalfOrFive)
{
    TubolixAudioProcessor processor;
    processor.getPresets().applyFactoryPreset (0);
    EXPECT_NEAR (plainValue (processor, id::preampGain), 5.5f, 1.0e-5f);
    EXPECT_NEAR (plainValue (processor, id::masterVolume), 5.5f, 1.0e-5f);
    EXPECT_NEAR (plainValue (processor, id::bass), 5.0f, 1.0e-5f);
}

TEST (FactoryPresets, FeedbackMadnessPatchesNode10IntoNode6AndTheMixHearsIt)
{
    TubolixAudioProcessor withPreset;
    TubolixAudioProcessor byHand;
    withPreset.getPresets().applyFactoryPreset (4);
    // Every host parameter is copied by index into byHand, then its cables are cleared and the
    // single 9-to-5 cable added, so the two processors differ only in how they got there.
    for (auto* parameter : hostParametersOf (withPreset))
        hostParametersOf (byHand)[parameter->getParameterIndex()]->setValueNotifyingHost (parameter->getValue());
    byHand.getRouting().replaceConnections ({});
    byHand.getRouting().setConnection (9, 5, true);

    EXPECT_EQ (cablesOf (withPreset), (std::vector<std::pair<int, int>> { { 9, 5 } }));
    EXPECT_EQ (withPreset.getRouting().getConnectionCount(), 1);

    juce::MidiBuffer midi;
    const auto channels = withPreset.getTotalNumOutputChannels();
    juce::AudioBuffer<float> a (channels, 128), b (channels, 128);
    for (auto* processor : { &withPreset, &byHand })
    {
        // Both get the same rate and block size before preparing, so their processing starts from
        // matching settings.
        processor->setRateAndBufferSizeDetails (48000.0, 128);
        processor->prepareToPlay (48000.0, 128);
    }
    for (auto* buffer : { &a, &b })
    {
        buffer->clear();
        // Channel 0 carries a sine of amplitude 0.2 advancing 0.1 radians per sample; the other
        // channels stay silent.
        for (int i = 0; i < 128; ++i)
            buffer->setSample (0, i, 0.2f * std::sin (0.1f * (float) i));
    }
    withPreset.processBlock (a, midi);
    byHand.processBlock (b, midi);
    // Exact equality: the preset and the hand patching must produce identical samples, not just
    // close ones.
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i));
}

TEST (FactoryPresets, InitAfterNodeChaosRemovesBothCables)
{
    TubolixAudioProcessor processor;
    processor.getPresets().applyFactoryPreset (5);
    ASSERT_EQ (processor.getRouting().getConnectionCount(), 2);
    // Applying Init after Node Chaos clears both cables, so presets replace patching rather than
    // add to it.
    processor.getPresets().applyFactoryPreset (0);
    EXPECT_EQ (processor.getRouting().getConnectionCount(), 0);
    EXPECT_TRUE (cablesOf (processor).empty());
}

TEST (FactoryPresets, PlexiLikeOpensBothPanelsAndFeedsTheGuitarIntoNode2)
{
    TubolixAudioProcessor processor;
    const auto hints = processor.getPresets().applyFactoryPreset (6);
    EXPECT_TRUE (hints.expandCircuitPanel);
    EXPECT_TRUE (hints.expandPatchbayPanel);
    EXPECT_EQ (hints.inputDest, 2);
    auto* inputDest =
        dynamic_cast<juce::AudioParameterChoice*> (processor.getParameters().getParameter (id::inputDest.id));
    // Input destination choice 2 is named Node2.
    EXPECT_EQ (inputDest->getCurrentChoiceName(), "Node2");
}

TEST (FactoryPresets, IndicesOutsideTheListChangeNothing)
{
    // 7 is just past the last preset; the others include both int extremes.
    for (const int index : { 7, -1, 100, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() })
    {
        TubolixAudioProcessor processor;
        setPlain (processor, id::preampGain, 3.3f);
        processor.getRouting().setConnection (2, 3, true);
        // The whole state is compared, so any change to parameters or cables would show.
        const auto before = stateOf (processor);

        const auto hints = processor.getPresets().applyFactoryPreset (index);
        EXPECT_FALSE (hints.expandCircuitPanel);
        EXPECT_FALSE (hints.expandPatchbayPanel);
        // An out-of-range index returns hints with both panels closed and destination 0.
        EXPECT_EQ (hints.inputDest, 0);
        EXPECT_EQ (stateOf (processor), before) << index;
    }
}

TEST (FactoryPresets, PresetsLeaveTrimsSwitchesTheGateAndTheCabinetAlone)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("cab.wav");
    // A two-sample impulse response is enough to load a cabinet whose path can be checked
    // afterwards.
    ASSERT_TRUE (writeWav (file, { 1.0f, 0.5f }));

    for (int index = 0; index < 7; ++index)
    {
        TubolixAudioProcessor processor;
        setPlain (processor, id::bypass, 1.0f);
        setPlain (processor, id::autogain, 1.0f);
        setPlain (processor, id::oversampling, 3.0f);
        setPlain (processor, id::spectrumViz, 0.0f);
        setPlain (processor, id::inputTrim, 4.0f);
        setPlain (processor, id::outputTrim, -3.0f);
        setPlain (processor, id::gateThreshold, -55.0f);
        setPlain (processor, id::gateRelease, 40.0f);
        processor.getCabinet().loadImpulseResponseFile (file);

        // Everything set above, including the loaded cabinet file, must survive every preset.
        processor.getPresets().applyFactoryPreset (index);
        EXPECT_EQ (plainValue (processor, id::bypass), 1.0f);
        EXPECT_EQ (plainValue (processor, id::autogain), 1.0f);
        EXPECT_EQ (plainValue (processor, id::oversampling), 3.0f);
        EXPECT_EQ (plainValue (processor, id::spectrumViz), 0.0f);
        EXPECT_FLOAT_EQ (plainValue (processor, id::inputTrim), 4.0f);
        EXPECT_FLOAT_EQ (plainValue (processor, id::outputTrim), -3.0f);
        EXPECT_FLOAT_EQ (plainValue (processor, id::gateThreshold), -55.0f);
        EXPECT_FLOAT_EQ (plainValue (processor, id::gateRelease), 40.0f);
        EXPECT_TRUE (processor.getCabinet().isLoaded());
        EXPECT_EQ (processor.getCabinet().getStatus().filePath, file.getFullPathName());
    }
}

TEST (FactoryPresets, ApplyingTwiceNotifiesTheHostOfEverySettingAgain)
{
    TubolixAudioProcessor processor;
    NotificationCounter counter;
    processor.addListener (&counter);

    // On the second pass the same preset is applied over identical values, and every one of its
    // parameters must still be notified again.
    for (int pass = 0; pass < 2; ++pass)
    {
        counter.counts.clear();
        processor.getPresets().applyFactoryPreset (6);
        // 14 distinct indices and 14 notifications mean each parameter was notified exactly once,
        // with no repeats.
        EXPECT_EQ (counter.counts.size(), 14u) << pass;
        EXPECT_EQ (counter.total(), 14) << pass;
    }
    // The counter is declared after the processor and so is destroyed first; removing it here
    // keeps the processor from holding a pointer to it.
    processor.removeListener (&counter);
}
} // namespace tubolix::test
