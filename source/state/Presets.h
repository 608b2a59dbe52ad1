#pragma once

#include "circuit/RoutingMatrix.h"
#include "state/CurrentPreset.h"
#include "state/FactoryPresets.h"
#include "state/PresetLibrary.h"
#include "state/StateDocument.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace tubolix
{
// What a preset action gave: done, or the reason it was not (a sentence the page can show). A
// save refused only because the name is taken says so, so that the page can ask before overwriting.
struct PresetOutcome
{
    bool done = false;
    juce::String problem;
    bool nameTaken = false;
    FactoryPresetHints hints; // a factory preset's wishes for the page's layout

    static PresetOutcome success (FactoryPresetHints hints = {}) { return { true, {}, false, hints }; }
    static PresetOutcome failure (juce::String why) { return { false, std::move (why), false, {} }; }
};

// What the user loads and saves as presets: the list of factory and user presets, which of them
// plays, and preset files, all applied to the processor's one state document (message thread).
class Presets
{
public:
    // afterPresetApplied runs once a preset has changed the sound, so the owner can tell the host
    // what changed with it (the latency follows the oversampling factor, the program number).
    Presets (StateDocument& document, CurrentPreset& current, juce::AudioProcessorValueTreeState& parameters,
             RoutingMatrix& routing, std::function<void()> afterPresetApplied);

    // The preset document: rendered as text for a preset file, or applied from a parsed file.
    juce::String createPresetText();
    bool loadPresetDocument (const juce::XmlElement& document);

    // Preset files anywhere (the import and export dialogs, the renderer). A loaded file becomes
    // the playing user preset; a saved one does not change what plays.
    bool saveToFile (const juce::File& file);
    bool loadFromFile (const juce::File& file);

    // Factory presets; an index outside the list changes nothing and answers false, false, 0.
    FactoryPresetHints applyFactoryPreset (int index);
    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return library.getFactoryPresets(); }

    // The list and what plays. Rescan before showing the list: files copied in appear, and
    // whoever listens to onListChanged hears of the new list.
    PresetLibrary& getLibrary() noexcept { return library; }
    const PresetLibrary& getLibrary() const noexcept { return library; }
    void rescan();
    // Another user folder, scanned at once.
    void setUserFolder (const juce::File& folder);
    void onListChanged (std::function<void()> listener) { afterListChanged = std::move (listener); }
    const CurrentPreset& getCurrent() const noexcept { return current; }
    // The list's number of the playing preset, or nothing ("—", or a file outside the list).
    std::optional<int> currentEntryIndex() const;

    // Applies an entry of the list as it is on disk now. Refused, changing nothing, for a number
    // outside the list or a file that cannot be read (the entry is then marked with the reason).
    PresetOutcome loadEntry (int index);

    // The host's programs: the factory presets. Selecting the program that is already the current
    // one does nothing, so that a host that selects it again while restoring a session never plays
    // it over the restored sound.
    void selectProgram (int program);

    // An entry of the list already plays, set by a MIDI Program Change on the audio thread: it
    // becomes the playing preset without being applied again.
    void entryPlayed (int index);

    // Writes the sound over the playing user preset's file.
    PresetOutcome saveCurrent();
    // Writes the sound as a new user preset in the user folder, which is created when missing,
    // and makes it the playing one. An existing preset of that name is replaced only when
    // overwrite is true. Surrounding white space is dropped from the name.
    PresetOutcome saveAs (const juce::String& name, bool overwrite);
    // A user preset's file takes another name in its own folder; never over an existing file.
    PresetOutcome rename (int index, const juce::String& newName);
    // Deletes a user preset's file. When it plays, the sound stays and nothing is named any more.
    PresetOutcome remove (int index);

private:
    void notifyApplied();
    const PresetEntry* userEntry (int index, juce::String& problem);

    StateDocument& document;
    CurrentPreset& current;
    juce::AudioProcessorValueTreeState& parameters;
    RoutingMatrix& routing;
    std::function<void()> afterPresetApplied;
    std::function<void()> afterListChanged;
    PresetLibrary library;
};
} // namespace tubolix
