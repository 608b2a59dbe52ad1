/*
 * Checks how presets move between a processor and files on disk. getPresetsFolder makes and
 * returns the preset folder. saveToFile writes exactly the text createPresetText gives, replaces
 * the target without leaving other files beside it, and keeps the old file whole when a write
 * stops short. loadFromFile applies parameters and cables but never the cabinet's impulse
 * response, and it refuses anything that is not a readable, well-formed preset in a regular file,
 * leaving the processor as it was. Each test works in its own ScratchFolder on a fresh processor,
 * and the two helpers turn a processor or a folder into a value that can be compared.
 */
#include "state/PresetFiles.h"
#include "parameters/ParameterTable.h"
#include "state/FileSizeLimit.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace tubolix::test
{
namespace
{
namespace id = Parameters;

// Everything a preset carries: the parameter values and the cables.
juce::String soundOf (TubolixAudioProcessor& processor)
{
    // Builds each host parameter's normalized value to six decimals, then each cable as
    // source>destination, all separated by spaces. Two processors compare equal when every value
    // agrees to that precision and they hold the same cables in the same order.
    juce::String sound;
    for (auto* parameter : hostParametersOf (processor))
        sound << juce::String (parameter->getValue(), 6) << ' ';
    for (const auto& [source, destination] : cablesOf (processor))
        sound << source << '>' << destination << ' ';
    return sound;
}

juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;
    // Lists the folder's direct children in two passes. The first pass takes every visible file
    // and folder. The second takes hidden files matching ".*", which the first pass skips, so a
    // hidden temporary file left by a save still shows up.
    for (const auto& entry : juce::RangedDirectoryIterator (
             folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        names.add (entry.getFile().getFileName());
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());
    // A case-sensitive sort, so the list can be compared with a fixed StringArray whatever order
    // the system returns directory entries in.
    names.sort (false);
    return names;
}
} // namespace

TEST (PresetFiles, TheFolderIsCreatedWithItsParentsUnderTheApplicationDataFolder)
{
    ScratchFolder scratch;
    const auto applicationData = scratch.file ("deep").getChildFile ("config");
    // The missing levels deep and config are made along with Tubolix/Presets below them.
    const auto folder = getPresetsFolder (applicationData);
    EXPECT_EQ (folder, applicationData.getChildFile ("Tubolix").getChildFile ("Presets"));
    EXPECT_TRUE (folder.isDirectory());

    // Deleting the folder and asking again shows that it is made on every call, not only the
    // first.
    folder.deleteRecursively();
    EXPECT_TRUE (getPresetsFolder (applicationData).isDirectory());
}

TEST (PresetFiles, TheDefaultFolderLivesUnderTheUsersConfigurationFolder)
{
    ScratchFolder scratch;
    // HOME is kept so it can be put back after the call; when HOME is unset, an empty string is
    // put back.
    const juce::String home = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
    ::setenv ("HOME", scratch.folder.getFullPathName().toRawUTF8(), 1);

    // With no argument, the folder is found from HOME, which points at the scratch folder here, so
    // the result lands at .config/Tubolix/Presets inside it.
    const auto folder = getPresetsFolder();
    ::setenv ("HOME", home.toRawUTF8(), 1);

    EXPECT_EQ (folder, scratch.file (".config").getChildFile ("Tubolix").getChildFile ("Presets"));
    EXPECT_TRUE (folder.isDirectory());
}

TEST (PresetFiles, SavingWritesThePresetTextWithCarriageReturnsAndNoByteOrderMark)
{
    ScratchFolder scratch;
    TubolixAudioProcessor processor;
    setPlain (processor, id::treble, 8.0f);
    // A cable makes the text carry a routing element with a connection, not only parameters.
    processor.getRouting().setConnection (10, 2, true);

    const auto file = scratch.file ("Lead.tbxpreset");
    ASSERT_TRUE (processor.getPresets().saveToFile (file));

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    const auto text = processor.getPresets().createPresetText();
    // The file holds exactly the preset text. Its size matching the UTF-8 byte count rules out any
    // bytes before or after that text.
    EXPECT_EQ (written.toString(), text);
    EXPECT_EQ (written.getSize(), text.getNumBytesAsUTF8());
    // 0xef would be the first byte of a UTF-8 byte order mark.
    EXPECT_NE ((juce::uint8) written[0], 0xef);
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once every CR LF pair is removed, no lone CR or LF is left, so every line ends in the pair.
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n"));
    EXPECT_EQ (filesIn (scratch.folder), juce::StringArray ("Lead.tbxpreset")); // no temporary file left
}

TEST (PresetFiles, SavingOverAnExistingPresetReplacesIt)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("Lead.tbxpreset");
    ASSERT_TRUE (file.replaceWithText ("old content that is much longer than nothing at all"));

    TubolixAudioProcessor processor;
    ASSERT_TRUE (processor.getPresets().saveToFile (file));
    EXPECT_EQ (file.loadFileAsString(), processor.getPresets().createPresetText());
}

TEST (PresetFiles, ASaveThatStopsShortLeavesTheOldPresetWhole)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("Lead.tbxpreset");
    TubolixAudioProcessor processor;
    ASSERT_TRUE (processor.getPresets().saveToFile (file));
    const auto saved = file.loadFileAsString();

    {
        // While fullDisk lives, the save stops short and returns false. The braces end fullDisk
        // before the checks read the file back.
        const FileSizeLimit fullDisk (64);
        EXPECT_FALSE (processor.getPresets().saveToFile (file));
    }
    EXPECT_EQ (file.loadFileAsString(), saved);
    EXPECT_EQ (filesIn (scratch.folder), juce::StringArray ("Lead.tbxpreset")); // nothing half-written beside it
}

TEST (PresetFiles, AFailedSaveLeavesNothingBehind)
{
    ScratchFolder scratch;
    TubolixAudioProcessor processor;
    // Three destinations that cannot take the file: a folder that does not exist (the save does
    // not make it), the scratch folder itself, and a File with no path.
    EXPECT_FALSE (processor.getPresets().saveToFile (scratch.file ("missing").getChildFile ("Lead.tbxpreset")));
    EXPECT_FALSE (processor.getPresets().saveToFile (scratch.folder));
    EXPECT_FALSE (processor.getPresets().saveToFile (juce::File()));
    // The attempt to save onto the folder neither removed nor replaced it.
    EXPECT_TRUE (scratch.folder.isDirectory());
    EXPECT_TRUE (filesIn (scratch.folder).isEmpty());
}

TEST (PresetFiles, ALoadedPresetRestoresParametersAndCablesButNotTheImpulseResponse)
{
    ScratchFolder scratch;
    const auto irFile = scratch.file ("cab.wav");
    ASSERT_TRUE (writeWav (irFile, { 1.0f, 0.5f }));

    TubolixAudioProcessor source;
    // Factory preset 5 sets the starting sound; the lines after it change two parameters and add
    // two cables on top.
    source.getPresets().applyFactoryPreset (5);
    setPlain (source, id::inputDest, 11.0f);
    setPlain (source, id::outputTrim, 5.5f);
    source.getRouting().setConnection (10, 7, true);
    source.getRouting().setConnection (3, 10, true);
    source.getCabinet().loadImpulseResponseFile (irFile);
    const auto file = scratch.file ("Chaos.tbxpreset");
    ASSERT_TRUE (source.getPresets().saveToFile (file));
    // The cabinet's response is left out of preset text entirely.
    EXPECT_FALSE (file.loadFileAsString().contains ("IRLoader"));

    TubolixAudioProcessor target;
    ASSERT_TRUE (target.getPresets().loadFromFile (file));
    EXPECT_EQ (soundOf (target), soundOf (source));
    EXPECT_EQ (target.getRouting().getConnectionCount(), 4);
    // The target keeps its own built-in response, even though the source had loaded a file.
    EXPECT_TRUE (target.getCabinet().isLoaded());
    EXPECT_EQ (target.getCabinet().getStatus().fileName, "4 x 12 Cabinet");
}

TEST (PresetFiles, LoadingKeepsALoadedImpulseResponseAndIgnoresVersionsAndIRLoader)
{
    ScratchFolder scratch;
    const auto irFile = scratch.file ("cab.wav");
    const auto otherIr = scratch.file ("other.wav");
    ASSERT_TRUE (writeWav (irFile, { 1.0f, 0.5f }));
    ASSERT_TRUE (writeWav (otherIr, { 1.0f, -0.5f }));

    const auto file = scratch.file ("odd.tbxpreset");
    // The preset has an unreadable presetVersion, an empty pluginVersion and an IRLoader naming a
    // different file; none of these may stop or change the load.
    ASSERT_TRUE (
        file.replaceWithText ("<?xml version=\"1.0\"?>\n<Parameters presetVersion=\"banana\" pluginVersion=\"\">"
                              "<PARAM id=\"middle\" value=\"9.0\"/>"
                              "<Routing><Connection src=\"1\" dst=\"2\" enabled=\"1\"/></Routing>"
                              "<IRLoader filePath=\""
                              + otherIr.getFullPathName() + "\" fileName=\"other.wav\"/></Parameters>"));

    TubolixAudioProcessor processor;
    processor.getCabinet().loadImpulseResponseFile (irFile);
    ASSERT_TRUE (processor.getPresets().loadFromFile (file));
    EXPECT_FLOAT_EQ (plainValue (processor, id::middle), 9.0f);
    EXPECT_EQ (cablesOf (processor), (std::vector<std::pair<int, int>> { { 1, 2 } }));
    // The response loaded before the preset is still the one in use.
    EXPECT_EQ (processor.getCabinet().getStatus().filePath, irFile.getFullPathName());
    // Nor is the IRLoader element copied into the parameter tree.
    EXPECT_FALSE (processor.getParameters().state.getChildWithName ("IRLoader").isValid());
}

TEST (PresetFiles, APresetWithoutRoutingLeavesThePatchingInPlace)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("controls.tbxpreset");
    ASSERT_TRUE (file.replaceWithText ("<Parameters><PARAM id=\"bass\" value=\"1.5\"/></Parameters>"));

    TubolixAudioProcessor processor;
    // A cable from 6 back into 6, which counts as feedback.
    processor.getRouting().setConnection (6, 6, true);
    ASSERT_TRUE (processor.getPresets().loadFromFile (file));
    EXPECT_FLOAT_EQ (plainValue (processor, id::bass), 1.5f);
    // A preset with no Routing element keeps the cables as they were, whereas a restored state
    // without one clears them.
    EXPECT_EQ (cablesOf (processor), (std::vector<std::pair<int, int>> { { 6, 6 } }));
    EXPECT_TRUE (processor.getRouting().hasFeedback());
}

TEST (PresetFiles, AUtf16PresetWithAByteOrderMarkLoads)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("wide.tbxpreset");
    // The two true flags write the text as UTF-16 with its byte order mark, so the reader has to
    // find the encoding from those leading bytes.
    ASSERT_TRUE (file.replaceWithText ("<Parameters><PARAM id=\"bass\" value=\"2.5\"/></Parameters>", true, true));

    TubolixAudioProcessor processor;
    ASSERT_TRUE (processor.getPresets().loadFromFile (file));
    EXPECT_FLOAT_EQ (plainValue (processor, id::bass), 2.5f);
}

TEST (PresetFiles, ALinkToAPresetLoadsLikeThePreset)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("real.tbxpreset");
    ASSERT_TRUE (file.replaceWithText ("<Parameters><PARAM id=\"bass\" value=\"3.5\"/></Parameters>"));
    const auto link = scratch.file ("link.tbxpreset");
    // link is made as a symbolic link pointing to file. Loading through it must read the target,
    // while the refused list below holds links to a missing file and to a folder.
    ASSERT_TRUE (file.createSymbolicLink (link, true));

    TubolixAudioProcessor processor;
    ASSERT_TRUE (processor.getPresets().loadFromFile (link));
    EXPECT_FLOAT_EQ (plainValue (processor, id::bass), 3.5f);
}

TEST (PresetFiles, WhatIsNotARegularReadablePresetIsRefusedAndChangesNothing)
{
    ScratchFolder scratch;
    const auto write = [&] (const char* name, const juce::String& text)
    {
        const auto file = scratch.file (name);
        file.replaceWithText (text);
        return file;
    };

    juce::String nested = "<Parameters>";
    // 3000 PARAM elements, each opened inside the last and never closed.
    for (int i = 0; i < 3000; ++i)
        nested << "<PARAM>";
    std::string huge = "<Parameters>";
    // Comments are added until the text reaches 2u << 20, that is 2,097,152 bytes.
    while (huge.size() < (2u << 20))
        huge += "<!-- a preset is a few kilobytes, this file is two megabytes of comment -->";
    huge += "</Parameters>";

    const auto malformed = scratch.file ("malformed.tbxpreset");
    const unsigned char leadBytesAlone[] = { '<',  '?',  'x',  0xe6, 0xe6, 0xe6, 0xe6, 0xe6,
                                             0xe6, 0xe6, 0xe6, 0xe6, 0xe6, '?',  '>' };
    // Written as raw bytes, so no text encoding is applied to them.
    ASSERT_TRUE (malformed.replaceWithData (leadBytesAlone, sizeof (leadBytesAlone)));
    // Lead bytes whose own bits are zero read as a terminator to the framework's decoder, which
    // would then measure the text as ending there, while its parser steps on past it.
    const auto hiddenTail = scratch.file ("hidden-tail.tbxpreset");
    // A complete, valid preset comes first, so it is the bytes after it that must make the load
    // fail.
    const std::string hiddenTailText = "<Parameters><PARAM id=\"bass\" value=\"1.0\"/></Parameters>"
                                       "\xf0\xf0\xf0\xf0 \xe0\xe0\xe0 &amp;";
    ASSERT_TRUE (hiddenTail.replaceWithData (hiddenTailText.data(), hiddenTailText.size()));

    const auto fifo = scratch.file ("pipe.tbxpreset");
    // A named pipe: not a regular file, and opening it for reading without O_NONBLOCK waits for a
    // writer that never comes.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto brokenLink = scratch.file ("broken.tbxpreset");
    // A link to gone, which does not exist.
    ASSERT_TRUE (scratch.file ("gone").createSymbolicLink (brokenLink, true));
    const auto folderLink = scratch.file ("folder.tbxpreset");
    // A link to the scratch folder that carries a preset's extension.
    ASSERT_TRUE (scratch.folder.createSymbolicLink (folderLink, true));

    // Among these: /dev/zero never ends and /dev/null holds nothing, and neither is a regular
    // file. laughs defines an entity as two copies of itself, instruction puts a processing
    // instruction inside the root, and cut-off ends inside a character reference.
    const std::vector<juce::File> refused {
        juce::File(),
        scratch.file ("missing.tbxpreset"),
        scratch.folder,
        juce::File ("/dev/zero"),
        juce::File ("/dev/null"),
        fifo,
        brokenLink,
        folderLink,
        write ("empty.tbxpreset", ""),
        write ("text.tbxpreset", "just some words"),
        write ("broken.xml.tbxpreset", "<Parameters><PARAM id=\"bass\" value=\"1\"/>"),
        write ("root.tbxpreset", "<Presets><PARAM id=\"bass\" value=\"1.0\"/></Presets>"),
        write ("nested.tbxpreset", nested),
        write ("huge.tbxpreset", huge),
        write ("laughs.tbxpreset", "<!DOCTYPE Parameters [<!ENTITY a \"&a;&a;\">]><Parameters a=\"&a;\"/>"),
        write ("instruction.tbxpreset", "<?xml version=\"1.0\"?><Parameters><PARAM/><?pi?>x</Parameters>"),
        write ("cut-off.tbxpreset", "<Parameters><PARAM id=\"bass\" value=\"1.0\"/>&#x1"),
        malformed,
        hiddenTail,
    };

    for (const auto& file : refused)
    {
        TubolixAudioProcessor processor;
        // Each case starts from a non-default bass and one cable, so even a partial load would
        // show up as a change.
        setPlain (processor, id::bass, 6.0f);
        processor.getRouting().setConnection (1, 9, true);
        const auto before = stateOf (processor);
        EXPECT_FALSE (processor.getPresets().loadFromFile (file)) << file.getFullPathName();
        // The state must match byte for byte; the path streamed after << names the failing case.
        EXPECT_EQ (stateOf (processor), before) << file.getFullPathName();
    }
}
} // namespace tubolix::test
