// Start-up: binds every part of the page to the editor, hands the editor the functions it calls,
// then sizes the window and draws the processor's patch.
import { followCableDrags } from "./cable-drag.js";
import { followCableKeys } from "./cable-keys.js";
import { createCablePath, followDrawnCables } from "./cables.js";
import { bindFrontPanel, updateAutogainStatus } from "./front-panel.js";
import { bindGate, updateGateLed } from "./gate.js";
import { bindIrRow, updateIRStatus } from "./ir-row.js";
import { getJackCenter } from "./jacks.js";
import { followKnobDrags } from "./knob.js";
import { updateMeters } from "./meters.js";
import { bindMidiLearn, onMidiBindingsChanged } from "./midi-learn.js";
import { bindModsPanel, updateVoltageMeters } from "./mods-panel.js";
import { bindPanelToggles, expandCenterPanel, expandRightPanel, getCurrentScale, requestWindowResize,
         requestWindowResizeToSize, scaleToFit } from "./panels.js";
import { drawGuitarInputCable, drawPendingPatchWhenOpened, redrawFromProcessor, syncPatchbayFromRouting,
         updatePatchbay } from "./patchbay.js";
import { updateCurrentPreset } from "./preset-browser.js";
import { bindPresetControls, onPresetLoaded, onPresetSaved } from "./presets.js";
import { buildSpectrum, updateSpectrum } from "./spectrum.js";
import { bindOversamplingSelector, bindTrimKnobs } from "./toolbar.js";
import { bindTuner, updateTuner, updateTunerSettings } from "./tuner.js";

followKnobDrags();
document.addEventListener("contextmenu", (event) => event.preventDefault());
bindPanelToggles();
drawPendingPatchWhenOpened();
bindTrimKnobs();
bindPresetControls();
bindOversamplingSelector();
bindFrontPanel();
bindGate();
buildSpectrum();
bindModsPanel();
followDrawnCables();
followCableDrags();
followCableKeys();
bindIrRow();
bindMidiLearn();
bindTuner();

// The editor's pushed scripts call these by name: they are the page's side of the native seam.
Object.assign(window, {
    updateMeters,
    updateSpectrum,
    updateVoltageMeters,
    updateAutogainStatus,
    updateGateLed,
    updateTuner,
    updateTunerSettings,
    updateIRStatus,
    updatePatchbay,
    onPresetSaved,
    onPresetLoaded,
    updateCurrentPreset,
    onMidiBindingsChanged,
});

// The editor-window check and the page's tests drive the page through these.
Object.assign(window, {
    requestWindowResize,
    requestWindowResizeToSize,
    expandCenterPanel,
    expandRightPanel,
    syncPatchbayFromRouting,
    drawGuitarInputCable,
    scaleToFit,
    getCurrentScale,
    getJackCenter,
    createCablePath,
});

scaleToFit();
setTimeout(requestWindowResize, 100);
// the panels stay as they are; the cables wait for the patchbay to open
redrawFromProcessor();
