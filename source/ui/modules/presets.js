// The presets: the factory preset selector, the save and load buttons, and what follows a preset
// loaded by the editor (the panels it needs open, the cables of its patch).
import { native } from "./bridge.js";
import { bindDialogButton } from "./dialog-button.js";
import { byId, sleep } from "./helpers.js";
import { centerPanel, expandCenterPanel, expandRightPanel, isCollapsed, PANEL_ANIMATION_SETTLED_MS,
         requestWindowResize, rightPanel, setPanelCollapsed } from "./panels.js";
import { redrawFromProcessor, syncPatchbayFromRouting } from "./patchbay.js";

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
        const hints = parsePresetHints(await native.loadPreset(index));
        let collapsedOne = false;

        if (! hints.expandCircuitPanel && ! isCollapsed(centerPanel)) {
            setPanelCollapsed(centerPanel, true);
            collapsedOne = true;
        }

        if (! hints.expandPatchbayPanel && ! isCollapsed(rightPanel)) {
            setPanelCollapsed(rightPanel, true);
            collapsedOne = true;
        }

        if (collapsedOne) {
            await sleep(PANEL_ANIMATION_SETTLED_MS);
            await requestWindowResize();
            await sleep(100);
        }

        if (hints.expandCircuitPanel) {
            await expandCenterPanel();
            await sleep(350);
        }

        // Whatever the panels, the cables come from the processor's new patch: the old ones go.
        if (hints.expandPatchbayPanel) {
            await expandRightPanel();
            await sleep(100);
            await redrawFromProcessor();
        } else {
            setTimeout(syncPatchbayFromRouting, 400);
        }
    } catch (error) {
        console.error("[PRESET] loadPreset error:", error);
    }
}

export function bindPresetControls() {
    const presetSelector = byId("preset-selector");

    if (native.loadPreset !== null) {
        presetSelector.addEventListener("change", () => applyPresetSelection(presetSelector.selectedIndex));
    } else {
        presetSelector.disabled = true;
        console.warn("[PRESET] Preset selector or loadPresetNative not available");
    }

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
    // the file replaced the routing, so the cables are drawn anew from it
    setTimeout(syncPatchbayFromRouting, 100);
}
