/*
 * Tracks what the page last showed of the patch, the cabinet, the playing preset, the MIDI
 * bindings and the program switch count. It turns each difference from the processor's present
 * state into a script. The constructor snapshots the present state, so only later changes are
 * reported. changes() compares fresh snapshots with the shown ones, adds a script for each that
 * differs and records the new value. The three ...Shown methods update a snapshot without
 * producing a script, for states the page made itself or was already told about.
 */
#include "editor/PageSync.h"

#include "editor/PageScripts.h"
#include "editor/PresetJson.h"
#include "parameters/ParameterTable.h"
#include "parameters/ParameterValues.h"
#include "processor/TubolixAudioProcessor.h"

namespace tubolix
{
// inputDestination must be bound before shownPatch is built, because currentPatch reads it. The
// members are declared in that order, so they are initialised in that order.
PageSync::PageSync (TubolixAudioProcessor& processorToWatch)
    : processor (processorToWatch)
    , inputDestination (rawParameter (processorToWatch.getParameters(), Parameters::inputDest))
    , shownPatch (currentPatch())
    , shownCabinet (currentCabinet())
    , shownPreset (playingPreset())
    , shownBindings (currentBindings())
    , shownProgramSwitches (processorToWatch.getMidiControl().programSwitchCount())
{
}

juce::StringArray PageSync::changes()
{
    juce::StringArray scripts;

    // Scripts are added in a fixed order: patch, cabinet, preset, bindings, then the program
    // change.
    if (const auto patch = currentPatch(); patch != shownPatch)
    {
        scripts.add (PageScripts::updatePatchbay (patch.connections, patch.inputDestination));
        shownPatch = patch;
    }

    if (auto cabinet = currentCabinet(); cabinet != shownCabinet)
    {
        scripts.add (PageScripts::updateIRStatus (cabinet.loaded, cabinet.fileName));
        shownCabinet = std::move (cabinet);
    }

    if (auto preset = playingPreset(); preset != shownPreset)
    {
        // The pushed JSON is built from the presets rather than from the snapshot, so the entry's
        // list number is looked up only when something changed.
        scripts.add (PageScripts::updateCurrentPreset (PresetJson::current (processor.getPresets())));
        shownPreset = std::move (preset);
    }

    if (auto bindings = currentBindings(); bindings != shownBindings)
    {
        scripts.add (PageScripts::onMidiBindingsChanged (processor.getMidiBindings()));
        shownBindings = std::move (bindings);
    }

    const auto& midi = processor.getMidiControl();
    // A switch counter is compared rather than the program number, so a repeated switch to the
    // same program is still reported. Several switches between two calls yield one script, for the
    // last program.
    if (const auto switches = midi.programSwitchCount(); switches != shownProgramSwitches)
    {
        const auto program = midi.lastProgram();
        scripts.add (PageScripts::onMidiProgramChange (program, midi.getPrograms().nameOf (program)));
        shownProgramSwitches = switches;
    }

    return scripts;
}

void PageSync::patchShown()
{
    shownPatch = currentPatch();
}

void PageSync::midiBindingsShown()
{
    shownBindings = currentBindings();
}

void PageSync::cabinetShown()
{
    shownCabinet = currentCabinet();
}

PageSync::Patch PageSync::currentPatch() const
{
    return { processor.getRouting().getConnections(), choiceIndex (inputDestination) };
}

PageSync::PlayingPreset PageSync::playingPreset() const
{
    const auto& playing = processor.getPresets().getCurrent();
    // The file path is part of the snapshot. Loading a different file with the same name, kind and
    // modified mark therefore still counts as a change.
    return { (int) playing.getKind(), playing.getName(), playing.getFile().getFullPathName(), playing.isModified() };
}

PageSync::MidiBindingsView PageSync::currentBindings() const
{
    const auto& bindings = processor.getMidiBindings();
    return { bindings.list(), bindings.learningParameter() };
}

PageSync::Cabinet PageSync::currentCabinet() const
{
    const auto status = processor.getCabinet().getStatus();
    return { status.isLoaded(), status.fileName };
}
} // namespace tubolix
