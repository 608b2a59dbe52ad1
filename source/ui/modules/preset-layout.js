// What the page does once the editor applied a preset: a factory preset opens the panels it
// needs and closes the others; any preset replaced the cables, which are drawn anew from it.
import { sleep } from "./helpers.js";
import { centerPanel, expandCenterPanel, expandRightPanel, isCollapsed, PANEL_ANIMATION_SETTLED_MS,
         requestWindowResize, rightPanel, setPanelCollapsed } from "./panels.js";
import { redrawFromProcessor, syncPatchbayFromRouting } from "./patchbay.js";

export async function followFactoryPresetLayout(hints) {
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
}

// A preset file says nothing about the panels: only the cables follow it.
export function followPresetFileCables() {
    setTimeout(syncPatchbayFromRouting, 100);
}
