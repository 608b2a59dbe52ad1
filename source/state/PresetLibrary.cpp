/*
 * Builds the list a player browses: the factory presets, made once, and after each rescan the user
 * preset files found by walking the user folder, sorted by listsBefore and numbered by position.
 * Each file's content problem is cached by path with the size and modification time it had, so a
 * rescan parses only files that changed, and the cache keeps only files the latest scan found.
 * readSound reads an entry afresh, records the outcome as its problem and drops its cache record.
 */
#include "state/PresetLibrary.h"

#include "state/PresetFiles.h"

#include <algorithm>
#include <filesystem>

namespace tubolix
{
namespace
{
namespace fs = std::filesystem;

bool isHidden (const fs::path& path)
{
    const auto name = path.filename().native();
    return ! name.empty() && name.front() == '.';
}

bool hasPresetExtension (const fs::path& path)
{
    return juce::String (path.extension().native()).equalsIgnoreCase (kPresetFileExtension);
}

// The subfolder between the user folder and the file, levels joined by "/".
juce::String groupOf (const fs::path& file, const fs::path& folder)
{
    // For folder Presets and file Presets/Live/Clean/a.tbxpreset this gives "Live/Clean"; a file
    // directly in the folder gives ".", which counts as no group.
    const auto relative = file.parent_path().lexically_relative (folder);
    if (relative.empty() || relative == ".")
        return {};
    return juce::String (relative.generic_string());
}

bool listsBefore (const PresetEntry& a, const PresetEntry& b)
{
    if (a.group.isEmpty() != b.group.isEmpty())
        return a.group.isEmpty();
    if (const auto byGroup = a.group.compareNatural (b.group); byGroup != 0)
        return byGroup < 0;
    if (const auto byName = a.name.compareNatural (b.name); byName != 0)
        return byName < 0;
    // The full path breaks ties, as between Lead and lead in one folder, which compare equal when
    // case is ignored, so the order does not depend on the walk.
    return a.file.getFullPathName() < b.file.getFullPathName();
}
} // namespace

juce::String problemOfPresetFile (const juce::File& file)
{
    return readPresetSound (file).problem;
}

PresetReading readPresetSound (const juce::File& file)
{
    const auto reading = readPresetDocument (file);
    if (reading.document == nullptr)
        return { {}, reading.problem };

    auto sound = soundOf (*reading.document);
    if (! sound.has_value())
        return {
            {}, "not a Tubolix preset: its root element is <" + reading.document->getTagName() + ">, not <Parameters>"
        };
    return { sound, {} };
}

PresetLibrary::PresetLibrary()
    : PresetLibrary (getPresetsFolderLocation())
{
}

PresetLibrary::PresetLibrary (const juce::File& folder)
    : userFolder (folder)
{
    listFactoryPresets();
}

void PresetLibrary::setUserFolder (const juce::File& folder)
{
    userFolder = folder;
    checkedFiles.clear();
    listFactoryPresets();
}

void PresetLibrary::listFactoryPresets()
{
    list.clear();
    for (int position = 0; position < (int) factoryPresets.size(); ++position)
    {
        PresetEntry entry;
        entry.index = position;
        entry.kind = PresetEntry::Kind::factory;
        entry.name = factoryPresets[(size_t) position].name;
        entry.factoryIndex = position;
        list.push_back (std::move (entry));
    }
}

void PresetLibrary::rescan()
{
    listFactoryPresets();

    const fs::path folder (userFolder.getFullPathName().toStdString());
    std::vector<PresetEntry> userPresets;
    std::map<juce::String, Checked> stillThere;

    std::error_code error;
    // A missing folder leaves the walk at its end, so no user presets are listed; an error while
    // stepping ends the walk with the files found so far.
    fs::recursive_directory_iterator walk (folder, fs::directory_options::skip_permission_denied, error);
    for (; ! error && walk != fs::recursive_directory_iterator(); walk.increment (error))
    {
        const auto& item = *walk;
        std::error_code typeError;
        // is_directory follows a link, so a link to a folder is skipped here, and the walk does
        // not descend through it.
        const auto isFolder = item.is_directory (typeError);
        if (isHidden (item.path()))
        {
            if (isFolder)
                walk.disable_recursion_pending();
            continue;
        }
        if (isFolder || ! hasPresetExtension (item.path()))
            continue;

        PresetEntry entry;
        entry.kind = PresetEntry::Kind::user;
        entry.file = juce::File (juce::String (item.path().native()));
        entry.name = entry.file.getFileNameWithoutExtension();
        entry.group = groupOf (item.path(), folder);

        Checked found { item.file_size (typeError), item.last_write_time (typeError), {} };
        // The cache is consulted here, before this scan's findings replace it below.
        found.problem = entry.problem = checkedProblemOf (entry.file, found);
        stillThere[entry.file.getFullPathName()] = found;
        userPresets.push_back (std::move (entry));
    }
    checkedFiles = std::move (stillThere);

    std::sort (userPresets.begin(), userPresets.end(), listsBefore);
    for (auto& entry : userPresets)
    {
        // User entries are numbered after the factory ones, the first of them as 7.
        entry.index = (int) list.size();
        list.push_back (std::move (entry));
    }
}

juce::String PresetLibrary::checkedProblemOf (const juce::File& file, const Checked& found)
{
    const auto before = checkedFiles.find (file.getFullPathName());
    // Both size and time must match: a file rewritten at the same size but with a new time is
    // parsed again.
    if (before != checkedFiles.end() && before->second.size == found.size && before->second.modified == found.modified)
        return before->second.problem;
    return problemOfPresetFile (file);
}

const PresetEntry* PresetLibrary::entry (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) list.size()) ? &list[(size_t) index] : nullptr;
}

std::optional<int> PresetLibrary::indexOf (const juce::File& file) const
{
    for (const auto& candidate : list)
        if (candidate.kind == PresetEntry::Kind::user && candidate.file == file)
            return candidate.index;
    return {};
}

PresetReading PresetLibrary::readSound (int index)
{
    const auto* found = entry (index);
    if (found == nullptr)
        return { {}, "no preset has the number " + juce::String (index) };
    if (found->kind == PresetEntry::Kind::factory)
        return { soundOf (factoryPresets[(size_t) found->factoryIndex]), {} };

    auto reading = readPresetSound (found->file);
    // Written through the list, as found points to a const entry.
    list[(size_t) index].problem = reading.problem;
    checkedFiles.erase (found->file.getFullPathName()); // checked again at the next rescan
    return reading;
}
} // namespace tubolix
