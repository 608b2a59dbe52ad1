/*
 * Checks PresetLibrary, which lists the factory presets and then the user's preset files from a
 * folder, and the PresetSound read from a preset document. A library starts with only the factory
 * entries. rescan() walks the folder and adds one entry per preset file, each with a kind, an
 * index equal to its position, a group, a name, and a problem text that makes it unselectable.
 * readSound(index) reads an entry as it is now and marks the entry when that fails. soundOf turns
 * a document into optional values and optional cables, which loadPresetDocument applies the same
 * way.
 */
#include "state/PresetLibrary.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tubolix::test
{
namespace
{
namespace id = Parameters;

// Factory entries hold positions 0 to 6, and user entries start at 7.
constexpr int kNumFactory = 7;
const juce::String kGoodPreset = "<Parameters><PARAM id=\"bass\" value=\"2.5\"/></Parameters>";

// A file with the given text, its folders made as needed.
juce::File writeFile (const juce::File& file, const juce::String& text)
{
    // createDirectory also makes any missing parents, so a path such as Live/Clean/Glass.tbxpreset
    // can be written directly.
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

// Each user entry as "group|name", in list order.
juce::StringArray userEntriesOf (const PresetLibrary& library)
{
    juce::StringArray shown;
    for (const auto& entry : library.entries())
        if (entry.kind == PresetEntry::Kind::user)
            shown.add (entry.group + "|" + entry.name);
    return shown;
}

const PresetEntry& userEntryNamed (const PresetLibrary& library, const juce::String& name)
{
    for (const auto& entry : library.entries())
        if (entry.kind == PresetEntry::Kind::user && entry.name == name)
            return entry;
    // With no match, the failure is recorded and a reference to a default entry is returned;
    // because it is static, it outlives the call and the caller can still read it.
    static const PresetEntry none;
    ADD_FAILURE() << "no user entry named " << name;
    return none;
}
} // namespace

TEST (PresetLibrary, FactoryPresetsComeFirstThenUserPresetsByGroupAndNameAsPeopleReadNumbers)
{
    ScratchFolder scratch;
    // The names mix upper and lower case, the numbers 2 and 10, an upper-case extension and nested
    // folders.
    for (const auto* path : { "Lead 10.tbxpreset", "lead 2.tbxpreset", "Clean.TBXPRESET", "Live/Stage 1.tbxpreset",
                              "Live/Clean/Glass.tbxpreset", "Amber/Warm.tbxpreset", "Live/Amp.tbxpreset" })
        writeFile (scratch.file (path), kGoodPreset);
    // Not presets, or not shown: other extensions, hidden files (the writer's own temporary files
    // are hidden) and everything in hidden folders, and a folder that only looks like a preset.
    writeFile (scratch.file ("notes.txt"), kGoodPreset);
    writeFile (scratch.file (".Lead_temp123.tbxpreset"), kGoodPreset);
    writeFile (scratch.file (".trash/Old.tbxpreset"), kGoodPreset);
    scratch.file ("Folder.tbxpreset").createDirectory();

    PresetLibrary library (scratch.folder);
    EXPECT_EQ (library.entries().size(), (size_t) kNumFactory); // nothing read before the first scan
    library.rescan();

    // Seven factory entries plus the seven preset files, and none of the four decoys.
    ASSERT_EQ (library.entries().size(), (size_t) kNumFactory + 7);
    for (int index = 0; index < kNumFactory; ++index)
    {
        const auto& entry = library.entries()[(size_t) index];
        EXPECT_EQ (entry.kind, PresetEntry::Kind::factory);
        EXPECT_EQ (entry.factoryIndex, index);
        EXPECT_EQ (entry.name, library.getFactoryPresets()[(size_t) index].name);
        EXPECT_TRUE (entry.group.isEmpty());
    }
    EXPECT_EQ (library.entries()[0].name, "Factory Init");
    EXPECT_EQ (library.entries()[6].name, "Plexi-like");
    // Groups sort before names, with the top level's empty group first. Within a group, case is
    // ignored and runs of digits compare as numbers, so lead 2 comes before Lead 10. A nested
    // folder's group is its path joined with a slash, and the extension is dropped from names
    // whatever its case.
    EXPECT_EQ (userEntriesOf (library), juce::StringArray ({ "|Clean", "|lead 2", "|Lead 10", "Amber|Warm", "Live|Amp",
                                                             "Live|Stage 1", "Live/Clean|Glass" }));
    for (const auto& entry : library.entries())
    {
        EXPECT_EQ (&entry, library.entry (entry.index)); // an entry's number is its position
        EXPECT_TRUE (entry.isSelectable()) << entry.name << ": " << entry.problem;
    }
    // Live/Amp is the fifth user entry, after |Clean, |lead 2, |Lead 10 and Amber|Warm, so its
    // number is 7 + 4 = 11.
    EXPECT_EQ (library.indexOf (scratch.file ("Live/Amp.tbxpreset")), kNumFactory + 4);
    EXPECT_EQ (library.indexOf (scratch.file ("notes.txt")), std::nullopt);
    // Numbers just outside 0 to size - 1 give no entry.
    EXPECT_EQ (library.entry (-1), nullptr);
    EXPECT_EQ (library.entry ((int) library.entries().size()), nullptr);
}

TEST (PresetLibrary, AMissingFolderListsTheFactoryPresetsAndIsNotCreated)
{
    ScratchFolder scratch;
    const auto missing = scratch.file ("nowhere").getChildFile ("Presets");
    PresetLibrary library (missing);
    library.rescan();
    EXPECT_EQ (library.entries().size(), (size_t) kNumFactory);
    // A rescan only reads; unlike getPresetsFolder, it does not make the folder.
    EXPECT_FALSE (missing.exists());
}

TEST (PresetLibrary, BadFilesStayInTheListUnselectableWithTheirReason)
{
    ScratchFolder scratch;
    struct Case
    {
        const char* name;
        juce::String text;
        const char* problemStart;
    };
    // Each bad file comes with the start of the problem it must show. "not XML: " is followed by
    // the parser's own message, and Huge is 70000 copies of a 16-character comment, over 1,120,000
    // characters in all.
    const Case cases[] {
        { "Empty", "", "the file is empty" },
        { "Garbage", "this is no preset", "not XML: " },
        { "Cut Off", "<Parameters><PARAM id=\"bass\" value=\"2", "not XML: " },
        { "Other Program", "<Settings><PARAM id=\"bass\" value=\"2\"/></Settings>",
          "not a Tubolix preset: its root element is <Settings>" },
        { "Entities", "<!DOCTYPE x [<!ENTITY a \"b\">]><Parameters/>", "not a preset: malformed text" },
        { "Huge", "<Parameters>" + juce::String::repeatedString ("<!-- padding -->", 70000) + "</Parameters>",
          "too large for a preset" },
    };
    for (const auto& badFile : cases)
        writeFile (scratch.file (juce::String (badFile.name) + ".tbxpreset"), badFile.text);
    writeFile (scratch.file ("Good.tbxpreset"), kGoodPreset);
    // A named pipe placed among the presets.
    ASSERT_EQ (::mkfifo (scratch.file ("Pipe.tbxpreset").getFullPathName().toRawUTF8(), 0600), 0);

    PresetLibrary library (scratch.folder);
    library.rescan();
    // 7 factory entries + 6 bad files + Good + Pipe = 15, so a bad file stays in the list.
    ASSERT_EQ (library.entries().size(), (size_t) kNumFactory + std::size (cases) + 2);

    for (const auto& badFile : cases)
    {
        const auto& entry = userEntryNamed (library, badFile.name);
        EXPECT_FALSE (entry.isSelectable()) << badFile.name;
        EXPECT_TRUE (entry.problem.startsWith (badFile.problemStart)) << badFile.name << ": " << entry.problem;
        // Reading a bad entry gives no sound and the same problem text the scan found.
        const auto reading = library.readSound (entry.index);
        EXPECT_FALSE (reading.sound.has_value()) << badFile.name;
        EXPECT_EQ (reading.problem, entry.problem);
    }
    EXPECT_EQ (userEntryNamed (library, "Pipe").problem, "not a regular file");
    EXPECT_TRUE (userEntryNamed (library, "Good").isSelectable());
}

TEST (PresetLibrary, AFileThatCannotBeOpenedSaysWhy)
{
    // A process with user id 0 reads files whatever their permissions, so the locked file would
    // still open.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    ScratchFolder scratch;
    const auto file = writeFile (scratch.file ("Locked.tbxpreset"), kGoodPreset);
    // Mode 0 removes every permission bit.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);

    PresetLibrary library (scratch.folder);
    library.rescan();
    EXPECT_TRUE (userEntryNamed (library, "Locked").problem.startsWith ("cannot be read: "));
}

TEST (PresetLibrary, ARescanFindsNewChangedAndRemovedFiles)
{
    ScratchFolder scratch;
    const auto lead = writeFile (scratch.file ("Lead.tbxpreset"), kGoodPreset);
    writeFile (scratch.file ("Rhythm.tbxpreset"), kGoodPreset);
    PresetLibrary library (scratch.folder);
    library.rescan();
    ASSERT_EQ (userEntriesOf (library), juce::StringArray ({ "|Lead", "|Rhythm" }));

    // The same size, within the same second: only the modification time tells the change.
    writeFile (
        lead,
        juce::String (kGoodPreset).replace ("<Parameters>", "<Parameterz>").replace ("</Parameters>", "</Parameterz>"));
    // Swapping s for z in both tags keeps the length, so the size is unchanged.
    ASSERT_EQ (lead.getSize(), (juce::int64) kGoodPreset.length());
    scratch.file ("Rhythm.tbxpreset").deleteFile();
    writeFile (scratch.file ("Amber/Solo.tbxpreset"), kGoodPreset);
    library.rescan();

    // Rhythm is gone, and Amber|Solo is new and sorts after the empty group.
    EXPECT_EQ (userEntriesOf (library), juce::StringArray ({ "|Lead", "Amber|Solo" }));
    // The changed root means the file is no longer a Tubolix preset.
    EXPECT_FALSE (userEntryNamed (library, "Lead").isSelectable());

    writeFile (lead, kGoodPreset);
    library.rescan();
    // Rewritten as a good preset, the file is selectable again after the next scan.
    EXPECT_TRUE (userEntryNamed (library, "Lead").isSelectable());
}

TEST (PresetLibrary, ReadingAnEntryTakesTheFileAsItIsNowAndMarksItWhenItWentBad)
{
    ScratchFolder scratch;
    const auto file = writeFile (scratch.file ("Lead.tbxpreset"), kGoodPreset);
    PresetLibrary library (scratch.folder);
    library.rescan();
    const auto index = *library.indexOf (file);

    // The file is changed after the scan and read without a rescan, so the value comes from the
    // file as it is now.
    writeFile (file, "<Parameters><PARAM id=\"bass\" value=\"7.5\"/></Parameters>");
    const auto fresh = library.readSound (index);
    ASSERT_TRUE (fresh.sound.has_value());
    EXPECT_EQ (fresh.sound->valueOf (id::bass), 7.5f);

    file.deleteFile();
    const auto gone = library.readSound (index);
    EXPECT_FALSE (gone.sound.has_value());
    EXPECT_EQ (gone.problem, "the file is gone");
    // The failed read also marks the listed entry as unselectable.
    EXPECT_FALSE (library.entry (index)->isSelectable());

    // Factory entry 6 reads from built-in data, with no file behind it.
    const auto factory = library.readSound (6);
    ASSERT_TRUE (factory.sound.has_value());
    EXPECT_EQ (factory.sound->valueOf (id::inputDest), 2.0f);
    EXPECT_EQ (library.readSound (-1).problem, "no preset has the number -1");
}

TEST (PresetSound, APresetDocumentReadsAsASavedStateIs)
{
    const auto document = juce::parseXML (
        "<Parameters presetVersion=\"1.0\">"
        "<PARAM id=\"bass\" value=\"2.5\"/>"
        "<PARAM id=\"treble\"/>"                                                   // no value: the default
        "<PARAM id=\"middle\" value=\"loud\"/>"                                    // no number: left alone
        "<PARAM id=\"presence\" value=\"9\"/><PARAM id=\"presence\" value=\"3\"/>" // the last one wins
        "<PARAM id=\"master_volume\" value=\"9\"/><PARAM id=\"master_volume\" value=\"x\"/>"
        "<PARAM id=\"no_such_parameter\" value=\"1\"/>"
        "<Routing><Connection src=\"10\" dst=\"2\" enabled=\"1\"/><Connection src=\"1\" dst=\"11\" enabled=\"1\"/>"
        "<Connection src=\"3\" dst=\"4\" enabled=\"0\"/></Routing></Parameters>");
    ASSERT_NE (document, nullptr);
    // The library's soundOf for a document gives nothing when the root is not a preset.
    const auto sound = soundOf (*document);
    ASSERT_TRUE (sound.has_value());

    // Traced through the document: bass reads 2.5. treble has no value and takes its default.
    // middle holds no number, so it has none. presence appears twice and the later 3 wins.
    // master_volume's later entry is not a number, which cancels the earlier 9. outputTrim is
    // absent and the unknown id is dropped.
    EXPECT_EQ (sound->valueOf (id::bass), 2.5f);
    EXPECT_EQ (sound->valueOf (id::treble), id::treble.defaultValue);
    EXPECT_EQ (sound->valueOf (id::middle), std::nullopt);
    EXPECT_EQ (sound->valueOf (id::presence), 3.0f);
    EXPECT_EQ (sound->valueOf (id::masterVolume), std::nullopt);
    EXPECT_EQ (sound->valueOf (id::outputTrim), std::nullopt);
    // Of the three connections only 10 to 2 is kept: 11 lies outside the cells, and 3 to 4 is not
    // enabled.
    RoutingMatrix::Cells cables {};
    cables[10][2] = true;
    EXPECT_EQ (sound->cables, cables);

    // The same document loaded as a preset sets exactly that.
    TubolixAudioProcessor processor;
    setPlain (processor, id::middle, 1.0f);
    setPlain (processor, id::masterVolume, 1.0f);
    // Parameters the sound has no value for keep what they had, so middle and master volume stay
    // at 1.
    ASSERT_TRUE (processor.getPresets().loadPresetDocument (*document));
    EXPECT_FLOAT_EQ (plainValue (processor, id::bass), 2.5f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::treble), id::treble.defaultValue);
    EXPECT_FLOAT_EQ (plainValue (processor, id::middle), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::presence), 3.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::masterVolume), 1.0f);
    EXPECT_EQ (cablesOf (processor), (std::vector<std::pair<int, int>> { { 10, 2 } }));

    // A root other than Parameters gives no sound at all.
    EXPECT_FALSE (soundOf (*juce::parseXML ("<Preset/>")).has_value());
    // A Parameters root without Routing gives a sound whose cables are unset, as distinct from a
    // set of cells that are all off.
    EXPECT_FALSE (soundOf (*juce::parseXML ("<Parameters/>"))->cables.has_value());
}
} // namespace tubolix::test
