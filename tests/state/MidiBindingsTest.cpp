/*
 * Tests the MIDI controller bindings: the one-to-one mapping between controller numbers and
 * parameter indices, and the learn mode that binds the next controller to a waiting parameter. It
 * also tests how bindings travel with host state. The state tests save one processor and restore
 * it into another that already has bindings or a pending learn. They check that restoring replaces
 * those, that a state without bindings comes back byte for byte, that presets never touch
 * bindings, and that bad entries in a saved block are dropped.
 */
#include "state/MidiBindings.h"
#include "parameters/ParameterTable.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
namespace id = Parameters;

using Bindings = std::vector<MidiBindings::Binding>;

// Parameter indices in the table's order, the form that bind and list use.
const int gain = id::indexOf (id::preampGain);
const int master = id::indexOf (id::masterVolume);
const int boost = id::indexOf (id::modGainBoost);

TEST (MidiBindings, AControllerMovesOneParameterAndAParameterFollowsOneController)
{
    MidiBindings bindings;
    bindings.bind (7, master);
    bindings.bind (11, gain);
    EXPECT_EQ (bindings.list(), (Bindings { { 7, master }, { 11, gain } }));

    bindings.bind (11, master); // the master moves to 11, taking it from the gain
    EXPECT_EQ (bindings.list(), (Bindings { { 11, master } }));
    EXPECT_EQ (bindings.controllerFor (master), 11);
    // Controller 7 lost its parameter when the master moved to 11.
    EXPECT_EQ (bindings.parameterFor (7), MidiBindings::kNone);

    // Unbinding by parameter removes the one binding left, so the list is empty.
    bindings.unbindParameter (master);
    EXPECT_TRUE (bindings.list().empty());
}

TEST (MidiBindings, BankSelectChannelModeMessagesAndUnknownParametersNeverBind)
{
    MidiBindings bindings;
    // 0 and 32 are bank select, 120 to 127 are channel mode messages, and -1 and 128 fall outside
    // the 0-to-127 controller range; neither bind nor learn accepts any of them.
    for (const auto controller : { -1, 0, 32, 120, 123, 127, 128 })
    {
        bindings.bind (controller, gain);
        bindings.startLearning (gain);
        EXPECT_FALSE (bindings.learn (controller)) << controller;
    }
    // An index equal to the table size is one past the last parameter, and -1 is below the first.
    bindings.bind (20, (int) id::all.size());
    bindings.bind (20, -1);
    EXPECT_TRUE (bindings.list().empty());
    // 1 and 119 are the two ends of the learnable range.
    EXPECT_TRUE (MidiBindings::isLearnable (1));
    EXPECT_TRUE (MidiBindings::isLearnable (119));
}

TEST (MidiBindings, LearningBindsTheFirstControllerOnlyOnce)
{
    MidiBindings bindings;
    EXPECT_FALSE (bindings.learn (20)) << "nothing waits to learn";

    bindings.startLearning (boost);
    // learn reports whether it bound; the first controller after startLearning binds and clears
    // the waiting parameter.
    EXPECT_TRUE (bindings.learn (20));
    EXPECT_FALSE (bindings.learn (21)) << "the second controller finds nothing waiting";
    EXPECT_EQ (bindings.list(), (Bindings { { 20, boost } }));

    bindings.startLearning (gain);
    // Cancelling clears the waiting parameter, so no controller binds.
    bindings.cancelLearning();
    EXPECT_FALSE (bindings.learn (22));
    EXPECT_EQ (bindings.learningParameter(), MidiBindings::kNone);
}

TEST (MidiBindingsState, BindingsComeBackWithTheStateAfterTheOtherElements)
{
    TubolixAudioProcessor saved;
    saved.getMidiBindings().bind (64, id::indexOf (id::bypass));
    saved.getMidiBindings().bind (7, master);
    const auto document = documentOf (saved);
    ASSERT_NE (document, nullptr);
    // The bindings element is the last child of the state, names parameters by id rather than
    // index, and lists controller 7 before 64 even though 64 was bound first.
    EXPECT_EQ (document->getChildElement (document->getNumChildElements() - 1)
                   ->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<MidiBindings><Binding cc=\"7\" parameter=\"master_volume\"/>"
               "<Binding cc=\"64\" parameter=\"bypass\"/></MidiBindings>");

    TubolixAudioProcessor restored;
    // A binding already present must be replaced by the saved ones, not merged with them.
    restored.getMidiBindings().bind (11, gain);
    ASSERT_TRUE (restore (restored, stateOf (saved)));
    EXPECT_EQ (restored.getMidiBindings().list(), saved.getMidiBindings().list());
    EXPECT_EQ (stateOf (restored), stateOf (saved));
    EXPECT_EQ (restored.getParameters().state.getChildWithName ("MidiBindings").isValid(), false)
        << "the bindings stay out of the parameter tree";
}

TEST (MidiBindingsState, AStateWithoutBindingsLoadsAndSavesExactlyAsBefore)
{
    TubolixAudioProcessor earlier; // what a version without MIDI wrote
    setPlain (earlier, id::preampGain, 8.2f);
    earlier.getRouting().setConnection (2, 5, true);
    const auto earlierState = stateOf (earlier);
    // A processor with no bindings writes no element, which lets its state match one from before
    // bindings existed.
    EXPECT_EQ (documentOf (earlier)->getChildByName ("MidiBindings"), nullptr);

    TubolixAudioProcessor restored;
    restored.getMidiBindings().bind (11, gain);
    restored.getMidiBindings().startLearning (master);
    // Restoring a state without the element clears both the existing bindings and the pending
    // learn.
    ASSERT_TRUE (restore (restored, earlierState));
    EXPECT_TRUE (restored.getMidiBindings().list().empty());
    EXPECT_EQ (restored.getMidiBindings().learningParameter(), MidiBindings::kNone);
    EXPECT_EQ (stateOf (restored), earlierState) << "saved again byte for byte";
}

TEST (MidiBindingsState, PresetsNeitherCarryNorChangeBindings)
{
    TubolixAudioProcessor processor;
    processor.getMidiBindings().bind (7, master);
    // Preset text never includes bindings.
    const auto presetText = processor.getPresets().createPresetText();
    EXPECT_FALSE (presetText.contains ("MidiBindings"));

    const auto withBindings =
        juce::parseXML ("<Parameters><PARAM id=\"preamp_gain\" value=\"3\"/>"
                        "<MidiBindings><Binding cc=\"11\" parameter=\"bass\"/></MidiBindings></Parameters>");
    // A preset document with a bindings element loads its parameters but leaves the processor's
    // own bindings as they were.
    ASSERT_TRUE (processor.getPresets().loadPresetDocument (*withBindings));
    EXPECT_EQ (processor.getMidiBindings().list(), (Bindings { { 7, master } }));
    EXPECT_FLOAT_EQ (plainValue (processor, id::preampGain), 3.0f);
}

TEST (MidiBindingsState, BindingsThatNameNothingPlayableAreSkipped)
{
    TubolixAudioProcessor processor;
    const auto block = blockOf (documentWith ({}, "<MidiBindings>"
                                                  "<Binding cc=\"5\" parameter=\"no_such\"/>"
                                                  "<Binding cc=\"0\" parameter=\"bass\"/>"
                                                  "<Binding cc=\"200\" parameter=\"bass\"/>"
                                                  "<Binding parameter=\"bass\"/>"
                                                  "<Other cc=\"9\" parameter=\"bass\"/>"
                                                  "<Binding cc=\" 12\" parameter=\"treble\"/>"
                                                  "</MidiBindings>"));
    // An unknown parameter, controllers 0 and 200, a missing cc and a differently named element
    // are all skipped, while " 12" still reads as 12 and binds the treble.
    ASSERT_TRUE (restore (processor, block));
    EXPECT_EQ (processor.getMidiBindings().list(), (Bindings { { 12, id::indexOf (id::treble) } }));
    // The parameters in the same block still load despite the bad bindings.
    EXPECT_FLOAT_EQ (plainValue (processor, id::preampGain), 7.0f);
}
} // namespace
} // namespace tubolix::test
