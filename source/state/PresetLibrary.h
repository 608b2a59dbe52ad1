#pragma once

#include "state/FactoryPresets.h"
#include "state/PresetSound.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace tubolix
{
// One line of the preset list.
struct PresetEntry
{
    enum class Kind
    {
        factory,
        user
    };

    int index = 0; // the entry's number: its position in the list
    Kind kind = Kind::factory;
    juce::String name; // a factory preset's name, or the file's name without ".tbxpreset"
    // The subfolder a user preset lies in, relative to the user folder, levels joined by "/"
    // ("Live/Clean"); empty for factory presets and for files directly in the user folder.
    juce::String group;
    int factoryIndex = -1; // factory presets: the position in the factory list
    juce::File file;       // user presets: the file
    // Empty when the entry can be chosen; otherwise the reason it cannot, as a sentence the page
    // can show ("not XML: ...", "cannot be read: Permission denied").
    juce::String problem;

    bool isSelectable() const noexcept { return problem.isEmpty(); }
};

// What reading an entry gave: its sound, or the reason there is none.
struct PresetReading
{
    std::optional<PresetSound> sound;
    juce::String problem;
};

// The list a player browses: the seven factory presets (entries 0 to 6, in the factory order),
// then every ".tbxpreset" file in the user folder and its subfolders (entries 7 on). A subfolder
// is a group. User presets are ordered by group (files directly in the folder first), then by
// name, both compared as people read numbers ("Lead 2" before "Lead 10") and ignoring letter case.
// Hidden files and folders (a leading dot, as the writer's own temporary files have) are left
// out, and links to folders are not followed.
//
// Entry numbers are what a MIDI program change and the renderer's --list-presets count: program
// change n selects entries()[n]. They hold until the next rescan.
//
// A file that cannot be read, or is not a preset document, stays in the list with its problem set
// and cannot be chosen; a bad file never hides the others. A scan reads every file, parsing its
// text, and keeps what it found per file until the file's size or modification time changes.
//
// Message thread only (scanning and reading touch the disk). Another thread that needs a sound
// (a MIDI program change on the audio thread) takes a copy of readSound's result made ahead of
// time: PresetSound is a plain fixed-size value.
class PresetLibrary
{
public:
    // The user folder where the editor keeps presets: "Tubolix/Presets" under the user's
    // configuration folder (~/.config, as JUCE finds it).
    PresetLibrary();
    explicit PresetLibrary (const juce::File& userFolder);

    // Takes another user folder; the list holds the factory presets alone until the next rescan.
    void setUserFolder (const juce::File& folder);
    const juce::File& getUserFolder() const noexcept { return userFolder; }

    // Reads the user folder again. Before the first rescan the list holds the factory presets only.
    // A missing folder gives no user presets and is not created.
    void rescan();

    const std::vector<PresetEntry>& entries() const noexcept { return list; }
    // The entry with this number, or nullptr.
    const PresetEntry* entry (int index) const noexcept;
    // The number of the user preset in this file, or nothing when the list does not hold it.
    std::optional<int> indexOf (const juce::File& file) const;

    // The sound of an entry, read now (a user preset's file is read again from disk). When it
    // cannot be read, the entry takes the reason as its problem and becomes unselectable.
    PresetReading readSound (int index);

    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return factoryPresets; }
    int getNumFactoryPresets() const noexcept { return (int) factoryPresets.size(); }

private:
    // A file as the last scan found it: a change of size or modification time (to the
    // nanosecond, where the file system keeps it) has it read again.
    struct Checked
    {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified {};
        juce::String problem;
    };

    void listFactoryPresets();
    juce::String checkedProblemOf (const juce::File& file, const Checked& found);

    std::vector<FactoryPreset> factoryPresets = buildFactoryPresets();
    juce::File userFolder;
    std::vector<PresetEntry> list;
    // What the last scans found per file path, so that a rescan reads only what changed.
    std::map<juce::String, Checked> checkedFiles;
};

// The problem of a preset file's content, or an empty text when it holds a preset.
juce::String problemOfPresetFile (const juce::File& file);

// The sound of a preset file, or the reason there is none.
PresetReading readPresetSound (const juce::File& file);
} // namespace tubolix
