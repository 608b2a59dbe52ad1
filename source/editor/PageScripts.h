#pragma once

#include "circuit/RoutingMatrix.h"
#include "state/MidiBindings.h"

#include <juce_core/juce_core.h>

#include <span>

namespace tubolix::PageScripts
{
// Every script the editor pushes into the page calls one function the page defines on window,
// guarded so that a push arriving before the page has set the function up does nothing.

juce::String updateMeters (float inputRms, float outputRms, float inputPeak, float outputPeak);
juce::String updateSpectrum (std::span<const float> bandLevels);
juce::String updateVoltageMeters (int acVoltage, int plateVoltage, int biasCurrent);
juce::String updateAutogainStatus (int status);
juce::String updateIRStatus (bool loaded, const juce::String& fileName);
// The whole patch: every connection as [source, destination] and the guitar's input destination.
juce::String updatePatchbay (const RoutingMatrix::Cells& connections, int inputDestination);
// What plays: the JSON object text of the bridge's getCurrentPreset answer.
juce::String updateCurrentPreset (const juce::String& currentPresetJson);
juce::String onPresetLoaded (const juce::String& presetName);
juce::String onPresetSaved (const juce::String& presetName);
// The tuner's reading as TunerReading writes it, or null; the gate's LED, lit while it is closed.
juce::String updateTuner (const juce::var& reading);
juce::String updateGateLed (bool closed);
// The tuner's settings, pushed when they change behind the page's back (a restored state).
juce::String updateTunerSettings (float referenceHz, bool muteWhileTuning, bool open);

// {"referenceHz":440,"muteWhileTuning":false,"open":false}
juce::String tunerSettings (float referenceHz, bool muteWhileTuning, bool open);

// The MIDI bindings as midiBindingsJson gives them, whenever they change (a controller was learned,
// a binding removed, a state restored).
juce::String onMidiBindingsChanged (const MidiBindings& bindings);
// A Program Change switched to this entry of the preset list.
juce::String onMidiProgramChange (int program, const juce::String& programName);

// The bindings as JSON: {"learning":"bass","bindings":{"master_volume":7}}, with "learning" null
// while no parameter waits for a controller; parameters by identifier, controllers by number.
juce::String midiBindingsJson (const MidiBindings& bindings);

// The set connections as a JSON array of [source, destination] pairs, sources ascending and
// within a source destinations ascending: "[[0,1],[10,3]]", or "[]".
juce::String connectionList (const RoutingMatrix::Cells& connections);

// A complete single-quoted JavaScript string literal, in ASCII, that evaluates to exactly the given
// text whatever it contains, so that names taken from files can never end the literal early.
juce::String javascriptStringLiteral (const juce::String& text);
} // namespace tubolix::PageScripts
