/*
 * Implements the page's native functions on top of the processor. Each one reads its arguments
 * through integerArgument and flagArgument, acts on the routing, parameters, cabinet, tuner,
 * presets or MIDI bindings, and answers with a var for the page. A call that changes what the page
 * displays marks that state as shown in pageSync, so a later pushStateChanges does not echo the
 * same state back. Files chosen in dialogs arrive through the methods ending in Chosen, which
 * report success by sending a script through pushScript.
 */
#include "editor/NativeBridge.h"

#include "editor/BridgeArguments.h"
#include "editor/PageScripts.h"
#include "editor/PresetJson.h"
#include "editor/PresetNaming.h"
#include "parameters/ParameterTable.h"
#include "parameters/ParameterValues.h"
#include "processor/TubolixAudioProcessor.h"

namespace tubolix
{
NativeBridge::NativeBridge (TubolixAudioProcessor& processorToUse, ScriptSink pushScriptToUse)
    : processor (processorToUse)
    , pushScript (std::move (pushScriptToUse))
{
}

juce::var NativeBridge::setRouting (const juce::Array<juce::var>& arguments)
{
    // With fewer than three arguments the routing is left untouched and the page gets false.
    if (arguments.size() < 3)
        return false;

    // The matrix ignores indices outside the patchbay; the page still hears that the call arrived.
    processor.getRouting().setConnection (integerArgument (arguments[0]), integerArgument (arguments[1]),
                                          flagArgument (arguments[2]));
    pageSync.patchShown();
    return true;
}

juce::var NativeBridge::setInputDest (const juce::Array<juce::var>& arguments)
{
    if (arguments.isEmpty())
        return false;

    const auto requested = integerArgument (arguments[0]);
    juce::Logger::writeToLog ("setInputDest called with destNode: " + juce::String (requested));

    // Every choice is reachable, the cabinet (the last) included: the page asks for it when the
    // guitar cable goes to the CABINET jack.
    const auto index = juce::jlimit (0, (int) Parameters::inputDest.maximum, requested);
    // The clamp above means any request beyond the range lands on an end: a negative index selects
    // the normal input, and anything above the maximum selects the cabinet.
    setPlainValue (parameterOf (processor.getParameters(), Parameters::inputDest), (float) index);
    pageSync.patchShown();
    juce::Logger::writeToLog ("  Set input_dest index to " + juce::String (index));
    return true;
}

juce::var NativeBridge::loadPreset (const juce::Array<juce::var>& arguments)
{
    // With no argument, nothing is applied and the answer is an empty JSON object.
    if (arguments.isEmpty())
        return "{}";

    const auto index = integerArgument (arguments[0]);
    juce::Logger::writeToLog ("loadPreset called with index: " + juce::String (index));

    const auto hints = processor.getPresets().applyFactoryPreset (index);
    // The answer is JSON text built by concatenation, e.g.
    // {"expandCircuitPanel":true,"expandPatchbayPanel":false,"inputDest":3}, which the page parses
    // itself.
    return "{\"expandCircuitPanel\":" + juce::String (hints.expandCircuitPanel ? "true" : "false")
           + ",\"expandPatchbayPanel\":" + juce::String (hints.expandPatchbayPanel ? "true" : "false")
           + ",\"inputDest\":" + juce::String (hints.inputDest) + "}";
}

juce::var NativeBridge::getRoutingState() const
{
    return PageScripts::connectionList (processor.getRouting().getConnections());
}

juce::var NativeBridge::getInputDest() const
{
    // Reads the stored parameter, so the answer reflects a change made by the host or a preset as
    // well as one made by setInputDest.
    return choiceIndex (rawParameter (processor.getParameters(), Parameters::inputDest));
}

juce::var NativeBridge::clearIR()
{
    juce::Logger::writeToLog ("clearIR called");
    // pushIRStatus follows each cabinet change, so the page learns the new state through a pushed
    // script as well as through the true it gets back.
    processor.getCabinet().clearImpulseResponse();
    pushIRStatus();
    return true;
}

juce::var NativeBridge::loadDefaultIR()
{
    juce::Logger::writeToLog ("loadDefaultIR called");
    processor.getCabinet().loadDefaultImpulseResponse();
    pushIRStatus();
    return true;
}

juce::var NativeBridge::getIRStatus()
{
    // The answer itself tells the page the cabinet state, so pageSync need not push it again.
    pageSync.cabinetShown();

    // The name is an escaped JSON string, so that the page can parse the answer whatever the file
    // is called; in ASCII, since JUCE's Linux browser process garbles any other character.
    const auto asciiJson =
        juce::JSON::FormatOptions {}.withEncoding (juce::JSON::Encoding::ascii).withSpacing (juce::JSON::Spacing::none);
    const auto status = processor.getCabinet().getStatus();
    // JSON::toString quotes and escapes the name, giving e.g.
    // {"loaded":true,"fileName":"room.wav"}.
    return "{\"loaded\":" + juce::String (status.isLoaded() ? "true" : "false")
           + ",\"fileName\":" + juce::JSON::toString (status.fileName, asciiJson) + "}";
}

juce::var NativeBridge::setTunerOpen (const juce::Array<juce::var>& arguments)
{
    if (arguments.isEmpty())
        return false;
    // Anything that is not a boolean or a number is read as open only when its text is exactly
    // "true".
    processor.setTunerOpen (flagArgument (arguments[0]));
    return true;
}

juce::var NativeBridge::setTunerReference (const juce::Array<juce::var>& arguments)
{
    auto& settings = processor.getTunerSettings();
    // Anything but a number leaves the reference as it is.
    if (! arguments.isEmpty() && (arguments[0].isDouble() || arguments[0].isInt() || arguments[0].isInt64()))
        settings.setReferenceHz ((float) (double) arguments[0]);
    // The reference is read back after any set, so the page gets whatever the settings kept,
    // whether or not the argument was used.
    return settings.getReferenceHz();
}

juce::var NativeBridge::setMuteWhileTuning (const juce::Array<juce::var>& arguments)
{
    if (arguments.isEmpty())
        return false;
    // With no argument the setting is left unchanged and the page gets false.
    processor.getTunerSettings().setMuteWhileTuning (flagArgument (arguments[0]));
    return true;
}

juce::var NativeBridge::getTunerSettings() const
{
    return PageScripts::tunerSettings (processor.getTunerSettings().getReferenceHz(),
                                       processor.getTunerSettings().getMuteWhileTuning(), processor.isTunerOpen());
}

juce::var NativeBridge::listPresets()
{
    auto& presets = processor.getPresets();
    // The library is rescanned on every call before it is listed.
    presets.rescan();
    return PresetJson::list (presets.getLibrary());
}

juce::var NativeBridge::loadPresetEntry (const juce::Array<juce::var>& arguments)
{
    // A missing index becomes a failure outcome that the page can show, rather than a bare false.
    if (arguments.isEmpty())
        return PresetJson::outcome (PresetOutcome::failure ("No preset number was given."));
    const auto index = integerArgument (arguments[0]);
    return PresetJson::outcome (processor.getPresets().loadEntry (index), true);
}

juce::var NativeBridge::getCurrentPreset() const
{
    return PresetJson::current (processor.getPresets());
}

juce::var NativeBridge::savePreset()
{
    return PresetJson::outcome (processor.getPresets().saveCurrent());
}

juce::var NativeBridge::savePresetAs (const juce::Array<juce::var>& arguments)
{
    // A missing name is passed on as an empty string, so saveAs decides what to do with it.
    // Overwriting stays off unless a second argument reads as true.
    const auto name = arguments.isEmpty() ? juce::String() : arguments[0].toString();
    const auto overwrite = arguments.size() > 1 && flagArgument (arguments[1]);
    return PresetJson::outcome (processor.getPresets().saveAs (name, overwrite));
}

juce::var NativeBridge::renamePreset (const juce::Array<juce::var>& arguments)
{
    // Both the index and the name are needed; with fewer arguments the presets are not touched.
    if (arguments.size() < 2)
        return PresetJson::outcome (PresetOutcome::failure ("A preset number and a new name are needed."));
    return PresetJson::outcome (
        processor.getPresets().rename (integerArgument (arguments[0]), arguments[1].toString()));
}

juce::var NativeBridge::deletePreset (const juce::Array<juce::var>& arguments)
{
    if (arguments.isEmpty())
        return PresetJson::outcome (PresetOutcome::failure ("No preset number was given."));
    return PresetJson::outcome (processor.getPresets().remove (integerArgument (arguments[0])));
}

// Returns -1 for no argument, an argument that is not text, or an id that no parameter has. Every
// caller treats a negative result as failure and answers false.
int NativeBridge::parameterIndexArgument (const juce::Array<juce::var>& arguments)
{
    if (arguments.isEmpty() || ! arguments[0].isString())
        return -1;
    const auto* spec = Parameters::find (arguments[0].toString().toStdString());
    return spec != nullptr ? Parameters::indexOf (*spec) : -1;
}

juce::var NativeBridge::startMidiLearn (const juce::Array<juce::var>& arguments)
{
    const auto parameterIndex = parameterIndexArgument (arguments);
    if (parameterIndex < 0)
        return false;
    // The page is marked as already showing the learning state, so no push repeats it.
    processor.getMidiBindings().startLearning (parameterIndex);
    pageSync.midiBindingsShown();
    return true;
}

juce::var NativeBridge::cancelMidiLearn()
{
    processor.getMidiBindings().cancelLearning();
    pageSync.midiBindingsShown();
    return true;
}

juce::var NativeBridge::clearMidiBinding (const juce::Array<juce::var>& arguments)
{
    const auto parameterIndex = parameterIndexArgument (arguments);
    if (parameterIndex < 0)
        return false;
    processor.getMidiBindings().unbindParameter (parameterIndex);
    pageSync.midiBindingsShown();
    return true;
}

juce::var NativeBridge::getMidiBindings()
{
    // What the page asked for is what it shows: no push follows for the same bindings.
    pageSync.midiBindingsShown();
    // The bindings are marked shown before they are read, so this answer stands in for the push.
    return PageScripts::midiBindingsJson (processor.getMidiBindings());
}

void NativeBridge::savePresetChosen (const juce::File& chosen)
{
    // An empty file path saves nothing and sends nothing to the page.
    if (chosen == juce::File())
        return;

    // The file written can differ from the one chosen. The page is told the name of the file
    // actually written.
    const auto presetFile = presetFileForSaving (chosen);
    if (! processor.getPresets().saveToFile (presetFile))
    {
        juce::Logger::writeToLog ("Failed to save user preset");
        return;
    }

    juce::Logger::writeToLog ("User preset saved: " + presetFile.getFullPathName());
    // Only a successful save reaches the page; a failure is only logged.
    pushScript (PageScripts::onPresetSaved (presetNameOf (presetFile)));
}

void NativeBridge::loadPresetChosen (const juce::File& chosen)
{
    // A missing path, or one that names a folder, is ignored without a log line.
    if (! chosen.existsAsFile())
        return;

    if (! processor.getPresets().loadFromFile (chosen))
    {
        juce::Logger::writeToLog ("Failed to load user preset");
        return;
    }

    juce::Logger::writeToLog ("User preset loaded: " + chosen.getFullPathName());
    pushScript (PageScripts::onPresetLoaded (presetNameOf (chosen)));
}

void NativeBridge::impulseResponseChosen (const juce::File& chosen)
{
    if (! chosen.existsAsFile())
        return;

    // The processor turns away what it could not play (a device, a pipe, a file that does not
    // decode); the page keeps showing the cabinet that still plays.
    if (! processor.getCabinet().loadImpulseResponseFile (chosen))
    {
        juce::Logger::writeToLog ("Failed to load IR file: " + chosen.getFullPathName());
        return;
    }
    // Only after a successful load is the new status pushed, so a failed load leaves the page as
    // it was.
    pushIRStatus();
    juce::Logger::writeToLog ("IR file loaded: " + chosen.getFullPathName());
}

bool NativeBridge::pushStateChanges()
{
    const auto scripts = pageSync.changes();
    for (const auto& script : scripts)
        pushScript (script);
    // Reports whether any script went out this call.
    return ! scripts.isEmpty();
}

// What the cabinet plays now, which after a failed load or a clear is no cabinet at all.
void NativeBridge::pushIRStatus()
{
    // The state is marked shown before the push, so pageSync does not send the same status again.
    pageSync.cabinetShown();
    const auto status = processor.getCabinet().getStatus();
    pushScript (PageScripts::updateIRStatus (status.isLoaded(), status.fileName));
}
} // namespace tubolix
