/*
 * Drives the preset browser's native functions through a real processor whose user preset folder
 * is a fresh temporary directory. Each function answers with JSON text, and scripts the bridge
 * sends to the page are collected through the fixture's callback. pushedPresets flushes pending
 * state with pushStateChanges and keeps only the updateCurrentPreset names, so each test can see
 * exactly which header changes one step caused. List positions are used as preset indices: the
 * seven factory entries come first (0 to 6), then the folder's files, and the positions shift as
 * files come and go.
 */
#include "editor/NativeBridge.h"
#include "parameters/ParameterTable.h"
#include "processor/TubolixAudioProcessor.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
// Builds the var array a native function receives from a braced list of mixed values.
juce::Array<juce::var> args (std::initializer_list<juce::var> values)
{
    return juce::Array<juce::var> (values);
}

// A minimal valid preset that sets only bass.
const juce::String kGoodPreset = "<Parameters><PARAM id=\"bass\" value=\"2.5\"/></Parameters>";

// The browser's native side over a preset folder of its own, removed afterwards.
class PresetBrowserBridge : public testing::Test
{
protected:
    // Members are built in declaration order, so the folder exists and the processor is
    // constructed before the body points the library at that folder.
    PresetBrowserBridge()
    {
        folder.createDirectory();
        processor.getPresets().getLibrary().setUserFolder (folder);
    }
    // Deletes the folder so no files are left behind; its unique name keeps fixtures from sharing
    // files.
    ~PresetBrowserBridge() override { folder.deleteRecursively(); }

    static juce::var parsed (const juce::var& answer)
    {
        // A reply that is not valid JSON parses to void, and the raw reply is then shown in the
        // failure.
        const auto value = juce::JSON::parse (answer.toString());
        EXPECT_FALSE (value.isVoid()) << answer.toString();
        return value;
    }

    juce::var current() { return parsed (bridge.getCurrentPreset()); }

    // The answers' JSON parsed, and the preset names pushed since the last call.
    juce::StringArray pushedPresets()
    {
        // Cleared first so only scripts from this flush are counted.
        pushed.clear();
        bridge.pushStateChanges();
        juce::StringArray names;
        for (const auto& script : pushed)
            if (script.contains ("updateCurrentPreset"))
            {
                // The argument is cut from after "updateCurrentPreset(" up to the last ");", and "
                // *" is appended to the name when modified is true.
                const auto object =
                    juce::JSON::parse (script.fromFirstOccurrenceOf ("updateCurrentPreset(", false, false)
                                           .upToLastOccurrenceOf (");", false, false));
                names.add (object["name"].toString() + (object["modified"] ? " *" : ""));
            }
        return names;
    }

    int entryNamed (const juce::String& name)
    {
        // Looks the index up by name because positions move whenever a file is added, renamed or
        // deleted; a missing name fails the test and gives -1.
        const auto list = parsed (bridge.listPresets());
        for (const auto& entry : *list.getArray())
            if (entry["name"].toString() == name)
                return entry["index"];
        ADD_FAILURE() << "no entry named " << name;
        return -1;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tubolix-browser-" + juce::Uuid().toString());
    TubolixAudioProcessor processor;
    juce::StringArray pushed;
    // The callback stands in for running the script in the page; bridge is declared after pushed,
    // so it is built after the list it appends to.
    NativeBridge bridge { processor, [this] (const juce::String& script) { pushed.add (script); } };
};
} // namespace

TEST_F (PresetBrowserBridge, TheListNamesEveryEntryWithItsNumberAndWhyABadOneCannotBeChosen)
{
    folder.getChildFile ("Lead.tbxpreset").replaceWithText (kGoodPreset);
    folder.getChildFile ("Live").createDirectory();
    folder.getChildFile ("Live/Ballad.tbxpreset").replaceWithText (kGoodPreset);
    folder.getChildFile ("Broken.tbxpreset").replaceWithText ("<Parameters><PARAM");

    // The 10 entries are the seven factory ones, then Broken, Lead and Live/Ballad. The broken
    // file is still listed but cannot be chosen, and the subfolder becomes its group.
    const auto list = parsed (bridge.listPresets());
    ASSERT_TRUE (list.isArray());
    ASSERT_EQ (list.size(), 10);
    EXPECT_EQ (
        juce::JSON::toString (list[0], true),
        R"({"index": 0, "name": "Factory Init", "group": "", "kind": "factory", "selectable": true, "reason": ""})");
    EXPECT_EQ (list[6]["name"].toString(), "Plexi-like");
    EXPECT_EQ (list[7]["name"].toString(), "Broken");
    EXPECT_FALSE ((bool) list[7]["selectable"]);
    EXPECT_TRUE (list[7]["reason"].toString().startsWith ("not XML: ")) << list[7]["reason"].toString();
    EXPECT_EQ (list[8]["name"].toString(), "Lead");
    EXPECT_EQ (list[8]["kind"].toString(), "user");
    EXPECT_EQ (list[9]["group"].toString(), "Live");
    EXPECT_EQ ((int) list[9]["index"], 9);

    // Every call reads the folder again: a file copied in from outside appears.
    folder.getChildFile ("Amber.tbxpreset").replaceWithText (kGoodPreset);
    // Amber sorts before Broken and takes index 7, pushing the others down.
    EXPECT_EQ (parsed (bridge.listPresets())[7]["name"].toString(), "Amber");
}

TEST_F (PresetBrowserBridge, LoadingAnEntryAnswersTheLayoutOrTheReasonAndTheHeaderFollows)
{
    folder.getChildFile ("Broken.tbxpreset").replaceWithText ("");
    folder.getChildFile ("Lead.tbxpreset").replaceWithText (kGoodPreset);
    bridge.listPresets();
    // Listing alone sends no header change.
    EXPECT_TRUE (pushedPresets().isEmpty());

    // A good entry answers the panel layout and input destination it sets, and the header follows
    // with one push.
    EXPECT_EQ (bridge.loadPresetEntry (args ({ 6 })).toString(),
               R"({"ok":true,"expandCircuitPanel":true,"expandPatchbayPanel":true,"inputDest":2})");
    EXPECT_EQ (pushedPresets(), juce::StringArray ("Plexi-like"));
    EXPECT_EQ (juce::JSON::toString (current(), true),
               R"({"name": "Plexi-like", "kind": "factory", "index": 6, "modified": false})");

    // Index 7 is the empty file here; like an out-of-range index or a missing argument, it answers
    // ok false and pushes nothing.
    const auto broken = parsed (bridge.loadPresetEntry (args ({ 7 })));
    EXPECT_FALSE ((bool) broken["ok"]);
    EXPECT_EQ (broken["reason"].toString(), "Broken: the file is empty");
    EXPECT_FALSE ((bool) parsed (bridge.loadPresetEntry (args ({ 99 })))["ok"]);
    EXPECT_FALSE ((bool) parsed (bridge.loadPresetEntry ({}))["ok"]);
    EXPECT_TRUE (pushedPresets().isEmpty());

    EXPECT_TRUE ((bool) parsed (bridge.loadPresetEntry (args ({ 8 })))["ok"]);
    EXPECT_EQ (pushedPresets(), juce::StringArray ("Lead"));
    EXPECT_EQ (juce::JSON::toString (current(), true),
               R"({"name": "Lead", "kind": "user", "index": 8, "modified": false})");
}

TEST_F (PresetBrowserBridge, TheModifiedMarkReachesThePageOnceWhenItComesAndWhenItGoes)
{
    // The first flush drains the notice from loading factory entry 2.
    bridge.loadPresetEntry (args ({ 2 }));
    pushedPresets();

    auto* bass = processor.getParameters().getParameter (Parameters::bass.id);
    const auto asLoaded = bass->getValue();
    // The modified mark is pushed once on the first change; a further change sends nothing, and
    // returning to the loaded value clears it. So the mark is compared against the loaded values.
    bass->setValueNotifyingHost (0.9f);
    EXPECT_EQ (pushedPresets(), juce::StringArray ("High Gain Lead *"));
    bass->setValueNotifyingHost (0.8f);
    EXPECT_TRUE (pushedPresets().isEmpty());
    bass->setValueNotifyingHost (asLoaded);
    EXPECT_EQ (pushedPresets(), juce::StringArray ("High Gain Lead"));

    // A program change from the host also reaches the page.
    processor.setCurrentProgram (4); // from the host's menu
    EXPECT_EQ (pushedPresets(), juce::StringArray ("Feedback Madness"));
}

TEST_F (PresetBrowserBridge, SaveAsRenameAndDeleteAnswerWhatHappenedOrWhyNot)
{
    const auto empty = parsed (bridge.savePresetAs (args ({ "" })));
    EXPECT_EQ (juce::JSON::toString (empty, true), R"({"ok": false, "reason": "The name is empty.", "exists": false})");
    EXPECT_FALSE ((bool) parsed (bridge.savePresetAs ({}))["ok"]);
    // Nothing user-made is current yet, so a plain save is refused.
    EXPECT_EQ (parsed (bridge.savePreset())["reason"].toString(), "Only a user preset can be saved over; use Save As.");

    EXPECT_EQ (bridge.savePresetAs (args ({ "Lead" })).toString(), R"({"ok":true})");
    EXPECT_EQ (pushedPresets(), juce::StringArray ("Lead"));
    // An existing name needs the overwrite argument; false refuses and reports exists, while the
    // string "true" counts as consent.
    const auto taken = parsed (bridge.savePresetAs (args ({ "Lead", false })));
    EXPECT_FALSE ((bool) taken["ok"]);
    EXPECT_TRUE ((bool) taken["exists"]);
    EXPECT_TRUE ((bool) parsed (bridge.savePresetAs (args ({ "Lead", "true" })))["ok"]);
    EXPECT_TRUE ((bool) parsed (bridge.savePreset())["ok"]);

    const auto lead = entryNamed ("Lead");
    // A rename without a new name, or of factory entry 3, is refused; a good rename renames the
    // file.
    EXPECT_FALSE ((bool) parsed (bridge.renamePreset (args ({ lead })))["ok"]);
    EXPECT_FALSE ((bool) parsed (bridge.renamePreset (args ({ 3, "Mine" })))["ok"]);
    EXPECT_TRUE ((bool) parsed (bridge.renamePreset (args ({ lead, "Solo" })))["ok"]);
    EXPECT_EQ (pushedPresets(), juce::StringArray ("Solo"));
    EXPECT_TRUE (folder.getChildFile ("Solo.tbxpreset").existsAsFile());

    // Deleting the current preset leaves none current (index -1), and the page gets the fixed name
    // used for that state.
    EXPECT_TRUE ((bool) parsed (bridge.deletePreset (args ({ entryNamed ("Solo") })))["ok"]);
    EXPECT_EQ (pushedPresets(), juce::StringArray (juce::String::fromUTF8 ("\xe2\x80\x94")));
    EXPECT_EQ (current()["kind"].toString(), "none");
    EXPECT_EQ ((int) current()["index"], -1);
    EXPECT_FALSE ((bool) parsed (bridge.deletePreset ({}))["ok"]);
}
} // namespace tubolix::test
