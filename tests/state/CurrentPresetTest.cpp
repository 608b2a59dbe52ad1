/*
 * Tests how the processor tracks the playing preset: its kind, its name, its library index and
 * whether the current values have moved away from it. Each test builds a PresetBench, whose
 * processor keeps user presets in a scratch folder. It then drives loadEntry, saveAs, saveCurrent,
 * rename and remove, and checks both the returned outcome (done, nameTaken, problem) and the files
 * on disk. The modified mark is tested by moving values away and back. Saved host state is
 * restored into a second processor to show that the name, the mark and the program return without
 * the preset being applied.
 */
#include "state/FileSizeLimit.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace tubolix::test
{
namespace
{
namespace id = Parameters;

// Count of factory entries; once every user file is removed the library holds only these, as the
// rename and delete test checks.
constexpr int kNumFactory = 7;
// Name reported when no preset is playing: at start, after the playing user preset is deleted, or
// after restoring a state that carries no name.
const auto kNoPreset = juce::String::fromUTF8 ("\xe2\x80\x94");

// A processor whose user preset folder is a scratch folder, never the user's own.
struct PresetBench
{
    // The user folder is set and rescanned before any test step, so library indices and saves stay
    // in the scratch folder; the folder itself is not created here, which the refused-names test
    // relies on.
    PresetBench()
    {
        presets().getLibrary().setUserFolder (scratch.file ("Presets"));
        presets().getLibrary().rescan();
    }

    Presets& presets() { return processor.getPresets(); }
    const CurrentPreset& current() { return presets().getCurrent(); }
    // Rescans first so files written or renamed since the last scan get their current index; a
    // missing name records a test failure and returns -1, which later calls then treat as an
    // invalid index.
    int entryNamed (const juce::String& name)
    {
        presets().getLibrary().rescan();
        for (const auto& entry : presets().getLibrary().entries())
            if (entry.name == name)
                return entry.index;
        ADD_FAILURE() << "no entry named " << name;
        return -1;
    }
    juce::File presetFile (const juce::String& name)
    {
        // Builds the path only; the file may not exist, and several checks depend on that.
        return scratch.file ("Presets").getChildFile (name + ".tbxpreset");
    }

    // Declared before the processor, so it is built first and destroyed last.
    ScratchFolder scratch;
    TubolixAudioProcessor processor;
};
} // namespace

TEST (CurrentPreset, NamesWhatPlaysFromTheStartThroughFactoryAndUserPresets)
{
    PresetBench bench;
    // A new processor starts with no preset: kind none, the placeholder name, no mark and no
    // library index.
    EXPECT_EQ (bench.current().getKind(), CurrentPreset::Kind::none);
    EXPECT_EQ (bench.current().getName(), kNoPreset);
    EXPECT_FALSE (bench.current().isModified());
    EXPECT_EQ (bench.presets().currentEntryIndex(), std::nullopt);

    // Entry 3 is Brown Sound, the same position it holds in the factory list.
    ASSERT_TRUE (bench.presets().loadEntry (3).done);
    EXPECT_EQ (bench.current().getKind(), CurrentPreset::Kind::factory);
    EXPECT_EQ (bench.current().getName(), "Brown Sound");
    EXPECT_EQ (bench.presets().currentEntryIndex(), 3);

    // Saving a copy and then loading factory entry 0 makes the later load of the copy a real
    // change of preset rather than a no-op.
    ASSERT_TRUE (bench.presets().saveAs ("Brown Copy", false).done);
    ASSERT_TRUE (bench.presets().loadEntry (0).done);
    const auto copy = bench.entryNamed ("Brown Copy");
    const auto loaded = bench.presets().loadEntry (copy);
    ASSERT_TRUE (loaded.done) << loaded.problem;
    EXPECT_EQ (bench.current().getKind(), CurrentPreset::Kind::user);
    EXPECT_EQ (bench.current().getName(), "Brown Copy");
    EXPECT_EQ (bench.presets().currentEntryIndex(), copy);
    // The factory table sets Brown Sound's middle at 0.35, read back here as the plain 3.5, so the
    // user file kept the factory value.
    EXPECT_FLOAT_EQ (plainValue (bench.processor, id::middle), 3.5f);
    EXPECT_FALSE (bench.current().isModified());

    // One past the only user entry is out of range: the load fails and the playing preset keeps
    // its name.
    EXPECT_FALSE (bench.presets().loadEntry (copy + 1).done);
    EXPECT_EQ (bench.current().getName(), "Brown Copy");
}

TEST (CurrentPreset, TheModifiedMarkComparesValuesSoMovingBackClearsIt)
{
    // Each case pairs a change with a step that returns the value to what Crunch Classic set, so
    // the mark must clear by comparing values, not by remembering that something moved.
    struct Change
    {
        const char* what;
        std::function<void (TubolixAudioProcessor&)> apply;
        std::function<void (TubolixAudioProcessor&)> undo;
    };
    const Change changes[] {
        { "a knob", [] (auto& p) { setPlain (p, id::treble, 9.0f); },
          [] (auto& p) { setPlain (p, id::treble, 6.0f); } },
        { "a mod", [] (auto& p) { setPlain (p, id::modBeef, 1.0f); },
          [] (auto& p) { setPlain (p, id::modBeef, 0.0f); } },
        { "the input destination", [] (auto& p) { setPlain (p, id::inputDest, 11.0f); },
          [] (auto& p) { setPlain (p, id::inputDest, 0.0f); } },
        { "a cable", [] (auto& p) { p.getRouting().setConnection (10, 3, true); },
          [] (auto& p) { p.getRouting().setConnection (10, 3, false); } },
    };
    for (const auto& change : changes)
    {
        // A fresh bench per case keeps one change from leaking into the next.
        PresetBench bench;
        bench.presets().loadEntry (1); // Crunch Classic: treble 6
        change.apply (bench.processor);
        // The cases cover a knob, a mod switch, the input destination choice and a routing cable,
        // so both parameters and patching feed the comparison.
        EXPECT_TRUE (bench.current().isModified()) << change.what;
        change.undo (bench.processor);
        EXPECT_FALSE (bench.current().isModified()) << change.what;
    }

    // Neither the bypass footswitch nor the display's switch is part of a sound; a factory preset
    // leaves the trims alone, so moving them does not depart from it.
    PresetBench bench;
    bench.presets().loadEntry (1);
    setPlain (bench.processor, id::bypass, 1.0f);
    setPlain (bench.processor, id::spectrumViz, 0.0f);
    setPlain (bench.processor, id::outputTrim, 4.0f);
    EXPECT_FALSE (bench.current().isModified());

    // A user preset holds every parameter, the trims included.
    ASSERT_TRUE (bench.presets().saveAs ("Crunch Trimmed", false).done);
    // Right after saving, the new user preset holds the trim at 4, so nothing differs.
    EXPECT_FALSE (bench.current().isModified());
    // Moving the trim now counts, unlike under the factory preset before.
    setPlain (bench.processor, id::outputTrim, 0.0f);
    EXPECT_TRUE (bench.current().isModified());
}

TEST (CurrentPreset, SaveAsRefusesNamesThatCannotBeAFileOrWouldHideOne)
{
    PresetBench bench;
    // Each refused name is paired with a word its problem text must contain; the 250-character
    // name must be refused as too long.
    const struct
    {
        juce::String name;
        const char* problem;
    } refused[] {
        { "", "empty" },        { "   ", "empty" },         { ".", "only dots" },
        { "...", "only dots" }, { ".Lead", "start" },       { "Live/Lead", "/" },
        { "Live\\Lead", "/" },  { "Lead\nTwo", "control" }, { juce::String::repeatedString ("x", 250), "too long" },
    };
    for (const auto& [name, problem] : refused)
    {
        // Consent to overwrite is given, so any refusal comes from the name itself and nameTaken
        // must stay false.
        const auto outcome = bench.presets().saveAs (name, true);
        EXPECT_FALSE (outcome.done) << name;
        EXPECT_FALSE (outcome.nameTaken) << name;
        EXPECT_TRUE (outcome.problem.contains (problem)) << name << ": " << outcome.problem;
    }
    EXPECT_FALSE (bench.scratch.file ("Presets").exists()); // nothing was written, not even the folder
    // A refused save changes nothing about the playing preset either.
    EXPECT_EQ (bench.current().getKind(), CurrentPreset::Kind::none);

    // Surrounding spaces are trimmed, so both the file and the name are Lead.
    const auto saved = bench.presets().saveAs ("  Lead  ", false);
    ASSERT_TRUE (saved.done) << saved.problem;
    EXPECT_TRUE (bench.presetFile ("Lead").existsAsFile());
    EXPECT_EQ (bench.current().getName(), "Lead");
}

TEST (CurrentPreset, SaveAsOverAnExistingNameNeedsConsent)
{
    PresetBench bench;
    ASSERT_TRUE (bench.presets().saveAs ("Lead", false).done);
    // The file text is kept so the refused overwrite can be shown to leave it byte for byte.
    const auto before = bench.presetFile ("Lead").loadFileAsString();
    setPlain (bench.processor, id::bass, 9.0f);

    // Without consent an existing name reports nameTaken and writes nothing, and the mark stays
    // set because the bass change is still unsaved.
    const auto taken = bench.presets().saveAs ("Lead", false);
    EXPECT_FALSE (taken.done);
    EXPECT_TRUE (taken.nameTaken);
    EXPECT_EQ (bench.presetFile ("Lead").loadFileAsString(), before);
    EXPECT_TRUE (bench.current().isModified());

    // With consent the file is replaced and the mark clears, since the preset now equals the
    // current values.
    ASSERT_TRUE (bench.presets().saveAs ("Lead", true).done);
    EXPECT_NE (bench.presetFile ("Lead").loadFileAsString(), before);
    EXPECT_FALSE (bench.current().isModified());
}

TEST (CurrentPreset, SaveWritesOverThePlayingUserPresetAndKeepsTheOldFileWhenItCannot)
{
    PresetBench bench;
    bench.presets().loadEntry (2);
    // saveCurrent writes only over a playing user preset; on a factory preset it refuses and
    // points to Save As.
    const auto onFactory = bench.presets().saveCurrent();
    EXPECT_FALSE (onFactory.done);
    EXPECT_TRUE (onFactory.problem.contains ("Save As"));

    ASSERT_TRUE (bench.presets().saveAs ("Lead", false).done);
    const auto first = bench.presetFile ("Lead").loadFileAsString();
    setPlain (bench.processor, id::presence, 1.0f);
    {
        // Within this scope files stop growing at 64 bytes, so the preset write fails as on a full
        // disk; the checks after the scope show the old file unchanged and the mark still set.
        const FileSizeLimit fullDisk (64);
        const auto failed = bench.presets().saveCurrent();
        EXPECT_FALSE (failed.done);
        EXPECT_TRUE (failed.problem.contains ("the old file is kept")) << failed.problem;
    }
    EXPECT_EQ (bench.presetFile ("Lead").loadFileAsString(), first);
    EXPECT_TRUE (bench.current().isModified());

    // Once the limit is lifted, the same save succeeds and clears the mark.
    ASSERT_TRUE (bench.presets().saveCurrent().done);
    EXPECT_FALSE (bench.current().isModified());
    // A second processor reads the file, so the check sees what reached disk rather than the
    // bench's own state.
    TubolixAudioProcessor other;
    ASSERT_TRUE (other.getPresets().loadFromFile (bench.presetFile ("Lead")));
    EXPECT_FLOAT_EQ (plainValue (other, id::presence), 1.0f);
}

TEST (CurrentPreset, SavingIntoAFolderThatCannotBeWrittenSaysSo)
{
    PresetBench bench;
    // A plain file at the folder's path means the folder cannot be created.
    bench.scratch.file ("Presets").replaceWithText ("a file where the folder should be");
    const auto outcome = bench.presets().saveAs ("Lead", false);
    EXPECT_FALSE (outcome.done);
    EXPECT_TRUE (outcome.problem.startsWith ("Could not")) << outcome.problem;
    // A failed save leaves no preset named.
    EXPECT_EQ (bench.current().getKind(), CurrentPreset::Kind::none);
}

TEST (CurrentPreset, RenameAndDeleteWorkOnUserPresetsAndFollowThePlayingOne)
{
    PresetBench bench;
    ASSERT_TRUE (bench.presets().saveAs ("Rhythm", false).done);
    setPlain (bench.processor, id::bass, 8.0f);
    ASSERT_TRUE (bench.presets().saveAs ("Lead", false).done);

    // Entries 0 and 6 are factory presets, which cannot be renamed or removed.
    EXPECT_FALSE (bench.presets().rename (0, "Mine").done);
    EXPECT_FALSE (bench.presets().remove (6).done);
    // Renaming onto another user preset's name is refused with nameTaken, and a name with a slash
    // is refused as it is in Save As.
    const auto clash = bench.presets().rename (bench.entryNamed ("Lead"), "Rhythm");
    EXPECT_TRUE (clash.nameTaken);
    EXPECT_FALSE (bench.presets().rename (bench.entryNamed ("Lead"), "a/b").done);

    // Renaming the playing preset moves its file, and the current name and index follow it.
    ASSERT_TRUE (bench.presets().rename (bench.entryNamed ("Lead"), "Solo").done);
    EXPECT_EQ (bench.current().getName(), "Solo");
    EXPECT_FALSE (bench.presetFile ("Lead").exists());
    EXPECT_TRUE (bench.presetFile ("Solo").existsAsFile());
    EXPECT_EQ (bench.presets().currentEntryIndex(), bench.entryNamed ("Solo"));

    // Removing a preset that is not playing leaves the current one named.
    ASSERT_TRUE (bench.presets().remove (bench.entryNamed ("Rhythm")).done);
    EXPECT_EQ (bench.current().getName(), "Solo");

    // Removing the playing preset drops its name but keeps the values it left, with bass at 8.
    ASSERT_TRUE (bench.presets().remove (bench.entryNamed ("Solo")).done);
    EXPECT_EQ (bench.current().getName(), kNoPreset);
    EXPECT_FLOAT_EQ (plainValue (bench.processor, id::bass), 8.0f);
    EXPECT_EQ (bench.presets().getLibrary().entries().size(), (size_t) kNumFactory);
}

TEST (CurrentPreset, ASavedStateBringsBackTheNameTheMarkAndTheProgramWithoutApplyingThem)
{
    PresetBench bench;
    bench.presets().loadEntry (4);
    setPlain (bench.processor, id::middle, 2.0f);
    // Host state is taken with Feedback Madness playing and its middle moved to 2, so the mark is
    // set.
    const auto saved = stateOf (bench.processor);

    TubolixAudioProcessor restored;
    // Restoring brings back the values and the preset's identity without loading the preset again;
    // otherwise middle would be back at 6 and the mark clear.
    ASSERT_TRUE (restore (restored, saved));
    EXPECT_EQ (restored.getPresets().getCurrent().getName(), "Feedback Madness");
    EXPECT_TRUE (restored.getPresets().getCurrent().isModified());
    EXPECT_EQ (restored.getCurrentProgram(), 4);
    EXPECT_FLOAT_EQ (plainValue (restored, id::middle), 2.0f);
    setPlain (restored, id::middle, 6.0f); // where the preset had it
    // The mark is worked out against the preset's values, so moving middle back clears it in the
    // restored processor too.
    EXPECT_FALSE (restored.getPresets().getCurrent().isModified());

    ASSERT_TRUE (bench.presets().saveAs ("Mine", false).done);
    // A user preset comes back as a reference to the same file path, with no mark.
    ASSERT_TRUE (restore (restored, stateOf (bench.processor)));
    EXPECT_EQ (restored.getPresets().getCurrent().getKind(), CurrentPreset::Kind::user);
    EXPECT_EQ (restored.getPresets().getCurrent().getFile(), bench.presetFile ("Mine"));
    EXPECT_FALSE (restored.getPresets().getCurrent().isModified());

    // A state from before presets had names restores as "—".
    ASSERT_TRUE (restore (restored, blockOf (documentWith ({}))));
    EXPECT_EQ (restored.getPresets().getCurrent().getName(), kNoPreset);
    // With no saved name the program falls back to 0.
    EXPECT_EQ (restored.getCurrentProgram(), 0);
}
} // namespace tubolix::test
