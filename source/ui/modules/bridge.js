// The bridge to the native side: the editor's functions and the parameter relays it announced.
import { getSliderState, getToggleState, getComboBoxState, getNativeFunction } from "../js/juce/index.js";

const initialisation = window.__JUCE__?.initialisationData ?? {};
const listed = (key, name) => Array.isArray(initialisation[key]) && initialisation[key].includes(name);

// The library hands out a handle for any name, but a function the native side does not know
// never answers; such a handle would leave its caller waiting for ever.
function nativeFunction(name) {
    return listed("__juce__functions", name) ? getNativeFunction(name) : null;
}

// Likewise the library makes up a state for an unknown relay; one that nothing answers is no relay.
export const sliderRelay = (name) => (listed("__juce__sliders", name) ? getSliderState(name) : null);
export const toggleRelay = (name) => (listed("__juce__toggles", name) ? getToggleState(name) : null);
export const comboRelay = (name) => (listed("__juce__comboBoxes", name) ? getComboBoxState(name) : null);

// Each is null when the editor does not offer it (the page opened in a plain browser).
export const native = {
    requestWindowResize: nativeFunction("requestWindowResize"),
    setRouting: nativeFunction("setRouting"),
    setInputDest: nativeFunction("setInputDest"),
    getRoutingState: nativeFunction("getRoutingState"),
    getInputDest: nativeFunction("getInputDest"),
    loadPreset: nativeFunction("loadPreset"),
    listPresets: nativeFunction("listPresets"),
    loadPresetEntry: nativeFunction("loadPresetEntry"),
    getCurrentPreset: nativeFunction("getCurrentPreset"),
    savePreset: nativeFunction("savePreset"),
    savePresetAs: nativeFunction("savePresetAs"),
    renamePreset: nativeFunction("renamePreset"),
    deletePreset: nativeFunction("deletePreset"),
    startMidiLearn: nativeFunction("startMidiLearn"),
    cancelMidiLearn: nativeFunction("cancelMidiLearn"),
    clearMidiBinding: nativeFunction("clearMidiBinding"),
    getMidiBindings: nativeFunction("getMidiBindings"),
    showSavePresetDialog: nativeFunction("showSavePresetDialog"),
    showLoadPresetDialog: nativeFunction("showLoadPresetDialog"),
    showLoadIRDialog: nativeFunction("showLoadIRDialog"),
    clearIR: nativeFunction("clearIR"),
    loadDefaultIR: nativeFunction("loadDefaultIR"),
    getIRStatus: nativeFunction("getIRStatus"),
    setTunerOpen: nativeFunction("setTunerOpen"),
    setTunerReference: nativeFunction("setTunerReference"),
    setMuteWhileTuning: nativeFunction("setMuteWhileTuning"),
    getTunerSettings: nativeFunction("getTunerSettings"),
};

// A relay has announced itself once the native side sent its properties; before that its
// value is the library's placeholder, not the parameter's.
export const relayHasProperties = (relay) => relay.properties.parameterIndex >= 0;
