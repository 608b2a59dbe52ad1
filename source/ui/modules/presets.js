// The presets in the toolbar: the preset browser where the editor offers it, else the factory
// preset selector; the import and export buttons; and what follows a preset file the editor loaded.
import { native } from "./bridge.js";
import { bindDialogButton } from "./dialog-button.js";
import { byId } from "./helpers.js";
import { bindPresetBrowser } from "./preset-browser.js";
import { followFactoryPresetLayout, followPresetFileCables } from "./preset-layout.js";

function parsePresetHints(answer) {
    if (typeof answer === "string" && answer.startsWith("{")) {
        try {
            return JSON.parse(answer);
        } catch (error) {
            console.warn("[PRESET] Could not parse UI hints:", answer);
            return {};
        }
    }

    console.warn("[PRESET] Could not parse UI hints:", answer);
    return {};
}

async function applyPresetSelection(index) {
    try {
        console.log("[PRESET] Loading factory preset", index);
        await followFactoryPresetLayout(parsePresetHints(await native.loadPreset(index)));
    } catch (error) {
        console.error("[PRESET] loadPreset error:", error);
    }
}

// An editor without the browser's functions still offers the seven factory presets.
function bindFactorySelector(presetSelector) {
    if (native.loadPreset !== null) {
        presetSelector.addEventListener("change", () => applyPresetSelection(presetSelector.selectedIndex));
    } else {
        presetSelector.disabled = true;
        console.warn("[PRESET] Preset selector or loadPresetNative not available");
    }
}

export function bindPresetControls() {
    const presetSelector = byId("preset-selector");

    if (bindPresetBrowser())
        presetSelector.hidden = true;
    else
        bindFactorySelector(presetSelector);

    bindDialogButton("save-preset-btn", native.showSavePresetDialog, "[PRESET] Save button clicked", "[PRESET] Save dialog error:");
    bindDialogButton("load-preset-btn", native.showLoadPresetDialog, "[PRESET] Load button clicked", "[PRESET] Load dialog error:");
}

// Called by the editor once a preset file was saved.
export function onPresetSaved(name) {
    console.log("[PRESET] Preset saved:", name);
}

// Called by the editor once a preset file was loaded.
export function onPresetLoaded(name) {
    console.log("[PRESET] Preset loaded:", name);
    followPresetFileCables();
}
