/*
 * Ties the preset list (library), the record of what plays (current), the parameter state and the
 * patchbay together. Every path that changes the sound gets a PresetSound, applies it, records it
 * in current and then calls notifyApplied, so the callback sees both the new sound and the new
 * record. Paths that add, rename or delete files end with rescan, which refreshes the list and
 * calls the list listener.
 */
#include "state/Presets.h"

#include "state/PresetFiles.h"
#include "state/PresetNames.h"

namespace tubolix
{
Presets::Presets (StateDocument& stateDocument, CurrentPreset& currentPreset,
                  juce::AudioProcessorValueTreeState& parameterState, RoutingMatrix& routingMatrix,
                  std::function<void()> afterApplied)
    : document (stateDocument)
    , current (currentPreset)
    , parameters (parameterState)
    , routing (routingMatrix)
    , afterPresetApplied (std::move (afterApplied))
{
}

// The text holds the parameter tree, the routing and the version attributes. It leaves out the
// cabinet, tuner, current-preset record and MIDI bindings.
juce::String Presets::createPresetText()
{
    return document.createPresetText();
}

// Unlike loadFromFile, this leaves the record of the playing preset unchanged.
bool Presets::loadPresetDocument (const juce::XmlElement& presetDocument)
{
    const auto sound = soundOf (presetDocument);
    if (! sound.has_value())
        return false;
    applySound (*sound, parameters, routing);
    notifyApplied();
    return true;
}

bool Presets::saveToFile (const juce::File& file)
{
    return writePresetFile (file, createPresetText());
}

bool Presets::loadFromFile (const juce::File& file)
{
    // The reason a read fails is dropped here; the caller learns only false.
    const auto reading = readPresetSound (file);
    if (! reading.sound.has_value())
        return false;
    applySound (*reading.sound, parameters, routing);
    current.userPresetApplied (file, *reading.sound);
    notifyApplied();
    return true;
}

FactoryPresetHints Presets::applyFactoryPreset (int index)
{
    const auto& factoryPresets = library.getFactoryPresets();
    // An out-of-range index applies nothing and skips the callback.
    if (index < 0 || index >= (int) factoryPresets.size())
        return {};

    const auto& preset = factoryPresets[(size_t) index];
    const auto sound = soundOf (preset);
    applySound (sound, parameters, routing);
    current.factoryPresetApplied (index, preset.name, sound);
    notifyApplied();
    // The input destination is the sound's plain value cast to int, so 2.0 gives 2, and a preset
    // that does not set it gives 0.
    return { preset.expandCircuitPanel, preset.expandPatchbayPanel,
             (int) sound.valueOf (Parameters::inputDest).value_or (0) };
}

std::optional<int> Presets::currentEntryIndex() const
{
    switch (current.getKind())
    {
        case CurrentPreset::Kind::factory:
            return current.getFactoryIndex();
        case CurrentPreset::Kind::user:
            return library.indexOf (current.getFile());
        case CurrentPreset::Kind::none:
            break;
    }
    return {};
}

PresetOutcome Presets::loadEntry (int index)
{
    const auto* entry = library.entry (index);
    if (entry == nullptr)
        return PresetOutcome::failure ("There is no preset number " + juce::String (index) + ".");
    if (entry->kind == PresetEntry::Kind::factory)
        return PresetOutcome::success (applyFactoryPreset (entry->factoryIndex));

    // The file is copied out before readSound, so the message and the record do not depend on the
    // entry after the read.
    const auto file = entry->file;
    const auto reading = library.readSound (index);
    // The message reads as "name: reason", with the file name shown without its extension.
    if (! reading.sound.has_value())
        return PresetOutcome::failure (file.getFileNameWithoutExtension() + ": " + reading.problem);
    applySound (*reading.sound, parameters, routing);
    current.userPresetApplied (file, *reading.sound);
    notifyApplied();
    return PresetOutcome::success();
}

void Presets::rescan()
{
    library.rescan();
    if (afterListChanged)
        afterListChanged();
}

void Presets::setUserFolder (const juce::File& folder)
{
    library.setUserFolder (folder);
    rescan();
}

// Only records what now plays and notifies; nothing is applied again. A user file that cannot be
// read now records nothing and skips the callback.
void Presets::entryPlayed (int index)
{
    const auto* entry = library.entry (index);
    if (entry == nullptr)
        return;
    if (entry->kind == PresetEntry::Kind::factory)
    {
        // A factory entry's sound is rebuilt from the preset so that the record holds the same
        // value loadEntry would store.
        const auto& preset = library.getFactoryPresets()[(size_t) entry->factoryIndex];
        current.factoryPresetApplied (entry->factoryIndex, preset.name, soundOf (preset));
    }
    else
    {
        const auto file = entry->file;
        const auto reading = library.readSound (index);
        if (! reading.sound.has_value())
            return;
        current.userPresetApplied (file, *reading.sound);
    }
    notifyApplied();
}

void Presets::selectProgram (int program)
{
    // isPositiveAndBelow refuses negative numbers and any number at or past the count: with ten
    // factory presets, program 10 is ignored.
    if (program == current.getProgram() || ! juce::isPositiveAndBelow (program, library.getNumFactoryPresets()))
        return;
    applyFactoryPreset (program);
}

PresetOutcome Presets::saveCurrent()
{
    // A factory preset or no preset at all has no file to write over.
    if (current.getKind() != CurrentPreset::Kind::user)
        return PresetOutcome::failure ("Only a user preset can be saved over; use Save As.");

    const auto file = current.getFile();
    if (! saveToFile (file))
        return PresetOutcome::failure ("Could not write " + file.getFullPathName()
                                       + " (the folder is not writable or the disk is full); the old file is kept.");
    // current is updated only after a successful write. No rescan is needed, because the file is
    // already in the list.
    current.userPresetSaved (file);
    return PresetOutcome::success();
}

PresetOutcome Presets::saveAs (const juce::String& typedName, bool overwrite)
{
    // The name is trimmed before it is checked, so "  Warm  " is saved as "Warm".
    const auto name = typedName.trim();
    if (const auto problem = problemWithPresetName (name); problem.isNotEmpty())
        return PresetOutcome::failure (problem);

    const auto folder = library.getUserFolder();
    const auto file = presetFileNamed (folder, name);
    // The existence check comes before the folder is created. nameTaken lets the page ask, then
    // call again with overwrite true.
    if (file.exists() && ! overwrite)
    {
        auto taken = PresetOutcome::failure ("A preset named \"" + name + "\" exists already.");
        taken.nameTaken = true;
        return taken;
    }
    if (! folder.isDirectory() && ! folder.createDirectory())
        return PresetOutcome::failure ("Could not create the preset folder " + folder.getFullPathName() + ".");
    if (! saveToFile (file))
        return PresetOutcome::failure ("Could not write " + file.getFullPathName()
                                       + " (the folder is not writable or the disk is full); nothing was changed.");
    // The new file becomes the playing preset, and the rescan puts it in the list.
    current.userPresetSaved (file);
    rescan();
    return PresetOutcome::success();
}

// Success is judged by problem staying empty, so callers pass an empty string.
const PresetEntry* Presets::userEntry (int index, juce::String& problem)
{
    const auto* entry = library.entry (index);
    if (entry == nullptr)
        problem = "There is no preset number " + juce::String (index) + ".";
    else if (entry->kind != PresetEntry::Kind::user)
        problem = "Factory presets cannot be changed.";
    return problem.isEmpty() ? entry : nullptr;
}

PresetOutcome Presets::rename (int index, const juce::String& typedName)
{
    juce::String problem;
    const auto* entry = userEntry (index, problem);
    if (entry == nullptr)
        return PresetOutcome::failure (problem);

    const auto name = typedName.trim();
    if (const auto nameProblem = problemWithPresetName (name); nameProblem.isNotEmpty())
        return PresetOutcome::failure (nameProblem);

    const auto oldFile = entry->file;
    const auto newFile = presetFileNamed (oldFile.getParentDirectory(), name);
    // For example, renaming "Warm" to " Warm " trims to the same file and succeeds without
    // touching the disk.
    if (newFile == oldFile)
        return PresetOutcome::success();
    // Any existing file with the new name refuses the rename, so no file is replaced.
    if (newFile.exists())
    {
        auto taken = PresetOutcome::failure ("A preset named \"" + name + "\" exists already.");
        taken.nameTaken = true;
        return taken;
    }
    if (! oldFile.moveFileTo (newFile))
        return PresetOutcome::failure ("Could not rename " + oldFile.getFullPathName() + ".");

    // Keeps the record naming the file it now lives at, when the renamed preset is the one
    // playing.
    if (current.getKind() == CurrentPreset::Kind::user && current.getFile() == oldFile)
        current.userPresetRenamed (newFile);
    rescan();
    return PresetOutcome::success();
}

PresetOutcome Presets::remove (int index)
{
    juce::String problem;
    const auto* entry = userEntry (index, problem);
    if (entry == nullptr)
        return PresetOutcome::failure (problem);

    const auto file = entry->file;
    if (! file.deleteFile())
        return PresetOutcome::failure ("Could not delete " + file.getFullPathName() + ".");

    // The sound stays as it is; only the record of a named preset is dropped.
    if (current.getKind() == CurrentPreset::Kind::user && current.getFile() == file)
        current.forget();
    rescan();
    return PresetOutcome::success();
}

void Presets::notifyApplied()
{
    // Either callback may be left empty, so each call is guarded.
    if (afterPresetApplied)
        afterPresetApplied();
}
} // namespace tubolix
