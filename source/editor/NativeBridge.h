#pragma once

#include "editor/PageSync.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace tubolix
{
class TubolixAudioProcessor;

// The bodies of the native functions that reach the processor, and what the file dialogs do
// with their result. Each takes the page's arguments and returns the answer; scripts for the
// page go to the sink. Nothing here needs a browser, so all of it is testable as it is.
class NativeBridge
{
public:
    using ScriptSink = std::function<void (const juce::String& script)>;

    NativeBridge (TubolixAudioProcessor& processor, ScriptSink pushScript);

    juce::var setRouting (const juce::Array<juce::var>& arguments);
    juce::var setInputDest (const juce::Array<juce::var>& arguments);
    juce::var loadPreset (const juce::Array<juce::var>& arguments);
    juce::var getRoutingState() const;
    juce::var getInputDest() const;
    juce::var clearIR();
    juce::var loadDefaultIR();
    juce::var getIRStatus();
    // The tuner view: open or closed, the reference A4 in Hz (answers the value taken, held within
    // 415 to 466 Hz), the mute switch, and all three as {"referenceHz":440,"muteWhileTuning":false,"open":false}.
    juce::var setTunerOpen (const juce::Array<juce::var>& arguments);
    juce::var setTunerReference (const juce::Array<juce::var>& arguments);
    juce::var setMuteWhileTuning (const juce::Array<juce::var>& arguments);
    juce::var getTunerSettings() const;

    // The preset browser; the answers are JSON text (editor/PresetJson.h). listPresets reads the
    // user folder again, so files copied in from outside appear. Entry numbers are those of the
    // last list. What plays, and its "modified" mark, also reach the page by themselves:
    // pushStateChanges calls window.updateCurrentPreset with getCurrentPreset's object whenever
    // the name, kind or mark changes, whoever changed it (the page, the host, a restore).
    juce::var listPresets();
    juce::var loadPresetEntry (const juce::Array<juce::var>& arguments);
    juce::var getCurrentPreset() const;
    juce::var savePreset();
    juce::var savePresetAs (const juce::Array<juce::var>& arguments);
    juce::var renamePreset (const juce::Array<juce::var>& arguments);
    juce::var deletePreset (const juce::Array<juce::var>& arguments);

    // MIDI learn. startMidiLearn (parameterId): the next Control Change that arrives, on any
    // channel, binds its controller to that parameter (and moves it); answers false for an unknown
    // identifier. cancelMidiLearn (): nothing waits any more. clearMidiBinding (parameterId): the
    // parameter follows no controller; false for an unknown identifier. getMidiBindings (): the
    // bindings as PageScripts::midiBindingsJson writes them, as a JSON string. Whenever the bindings
    // change otherwise (learned on the audio thread, a state restored) the page receives
    // onMidiBindingsChanged with the same object; after a MIDI Program Change it receives
    // onMidiProgramChange (index, name).
    juce::var startMidiLearn (const juce::Array<juce::var>& arguments);
    juce::var cancelMidiLearn();
    juce::var clearMidiBinding (const juce::Array<juce::var>& arguments);
    juce::var getMidiBindings();

    // What the file dialogs do with the user's choice; an empty choice means cancelled.
    void savePresetChosen (const juce::File& chosen);
    void loadPresetChosen (const juce::File& chosen);
    void impulseResponseChosen (const juce::File& chosen);

    // Tells the page what changed its patch or cabinet behind its back (the editor's timer); true
    // when there was anything to tell.
    bool pushStateChanges();

private:
    void pushIRStatus();
    // The parameter's place in the table, or -1 when the argument names none.
    static int parameterIndexArgument (const juce::Array<juce::var>& arguments);

    TubolixAudioProcessor& processor;
    ScriptSink pushScript;
    PageSync pageSync { processor };
};
} // namespace tubolix
