/*
 * Tests how the tuner's reference pitch and mute switch pass through the host's saved state. The
 * settings are written as a "Tuner" element beside the parameters and read back from it.
 * Out-of-range references are held at 415 or 466 Hz, unreadable ones keep the current setting, and
 * presets leave the tuner alone. Each case builds fresh processors and saves or restores through
 * the support helpers.
 */
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
// The document carries one parameter besides the tuner; an empty string gives a Tuner element with
// no attributes.
juce::MemoryBlock stateWithTuner (const juce::String& tunerAttributes)
{
    return blockOf ("<Parameters><PARAM id=\"bass\" value=\"2.0\"/><Tuner " + tunerAttributes + "/></Parameters>");
}

bool restore (TubolixAudioProcessor& processor, const juce::MemoryBlock& block)
{
    return processor.restoreStateInformation (block.getData(), (int) block.getSize());
}

TEST (TunerSettingsState, TheReferenceAndTheMuteSwitchSurviveTheHostsState)
{
    TubolixAudioProcessor source;
    source.getTunerSettings().setReferenceHz (432.0f);
    source.getTunerSettings().setMuteWhileTuning (true);

    const auto document = documentOf (source);
    const auto* tuner = document->getChildByName ("Tuner");
    ASSERT_NE (tuner, nullptr);
    EXPECT_EQ (document->getChildElement (document->getNumChildElements() - 2), tuner); // before "CurrentPreset"
    EXPECT_EQ (tuner->getStringAttribute ("referenceHz"), "432.0");
    EXPECT_EQ (tuner->getStringAttribute ("muteWhileTuning"), "1");

    TubolixAudioProcessor target;
    ASSERT_TRUE (restore (target, stateOf (source)));
    EXPECT_FLOAT_EQ (target.getTunerSettings().getReferenceHz(), 432.0f);
    EXPECT_TRUE (target.getTunerSettings().getMuteWhileTuning());
    // The tuner is taken out of the document rather than kept as a child of the parameter tree,
    // and saving the target again gives exactly the source's bytes.
    EXPECT_FALSE (target.getParameters().state.getChildWithName ("Tuner").isValid());
    EXPECT_EQ (stateOf (target), stateOf (source));
}

TEST (TunerSettingsState, AStateFromBeforeTheTunerTunesTo440AndDoesNotMute)
{
    TubolixAudioProcessor processor;
    processor.getTunerSettings().setReferenceHz (450.0f);
    processor.getTunerSettings().setMuteWhileTuning (true);
    // A state with no Tuner element resets both settings to 440 Hz and off, rather than keeping
    // the 450 Hz and mute set just before.
    ASSERT_TRUE (restore (processor, blockOf ("<Parameters><PARAM id=\"bass\" value=\"2.0\"/></Parameters>")));
    EXPECT_FLOAT_EQ (processor.getTunerSettings().getReferenceHz(), 440.0f);
    EXPECT_FALSE (processor.getTunerSettings().getMuteWhileTuning());
}

TEST (TunerSettingsState, ReferencesOutsideTheRangeAreHeldInsideItAndTextKeepsTheSetting)
{
    struct Case
    {
        const char* attributes;
        float reference;
        bool mute;
    };
    // 415 and 466 are kept as the ends of the range, while 500 and -3 land on the nearer end. Text
    // that is not a finite number (letters, nan, a value past float range) keeps the 450 Hz set
    // beforehand. A missing muteWhileTuning reads as off even when the reference cannot be read.
    const Case cases[] {
        { "referenceHz=\"415\" muteWhileTuning=\"1\"", 415.0f, true },
        { "referenceHz=\"466\"", 466.0f, false },
        { "referenceHz=\"500\"", 466.0f, false },
        { "referenceHz=\"-3\"", 415.0f, false },
        { "referenceHz=\"abc\" muteWhileTuning=\"1\"", 450.0f, true },
        { "referenceHz=\"nan\"", 450.0f, false },
        { "referenceHz=\"1e400\"", 450.0f, false },
        { "", 450.0f, false },
    };
    for (const auto& c : cases)
    {
        TubolixAudioProcessor processor;
        processor.getTunerSettings().setReferenceHz (450.0f);
        ASSERT_TRUE (restore (processor, stateWithTuner (c.attributes))) << c.attributes;
        EXPECT_FLOAT_EQ (processor.getTunerSettings().getReferenceHz(), c.reference) << c.attributes;
        EXPECT_EQ (processor.getTunerSettings().getMuteWhileTuning(), c.mute) << c.attributes;
    }
}

TEST (TunerSettingsState, PresetsNeitherCarryNorChangeTheTuner)
{
    TubolixAudioProcessor processor;
    processor.getTunerSettings().setReferenceHz (432.0f);
    EXPECT_FALSE (processor.getPresets().createPresetText().contains ("Tuner"));

    // The preset carries its own Tuner element; loading it must keep 432 Hz and mute off, and add
    // no Tuner child to the parameter tree.
    const auto preset = juce::parseXML ("<Parameters><PARAM id=\"bass\" value=\"3.0\"/><Tuner referenceHz=\"450\" "
                                        "muteWhileTuning=\"1\"/></Parameters>");
    ASSERT_TRUE (processor.getPresets().loadPresetDocument (*preset));
    EXPECT_FLOAT_EQ (processor.getTunerSettings().getReferenceHz(), 432.0f);
    EXPECT_FALSE (processor.getTunerSettings().getMuteWhileTuning());
    EXPECT_FALSE (processor.getParameters().state.getChildWithName ("Tuner").isValid());
}
} // namespace
} // namespace tubolix::test
