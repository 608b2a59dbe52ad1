// The patchbay's drawing of the processor's patch: whole redraws from the processor, the pushes
// from the editor, and the patchbay opened or closed for what there is to show.
import { native } from "./bridge.js";
import { byId, sleep } from "./helpers.js";
import { cableCount, drawGuitarCableTo, drawUserCable, PRESET_CABLE_CLASSES, removeAllCables,
         removeGuitarInputCable } from "./cables.js";
import { guitarEntersAt, nodeIndexToJackId } from "./jacks.js";
import { collapsePanel, expandRightPanel, isCollapsed, onPanelOpened, preSizeForExpansion, rightPanel,
         setPanelCollapsed } from "./panels.js";
import { fetchProcessorPatch, patchHasCables, processorPatch } from "./routing.js";

// Cables are placed from the jacks' boxes, which a collapsed panel does not lay out; a patch that
// arrives then is drawn when the panel opens.
let patchDrawPending = false;

// Replaces every drawn cable with the processor's patch.
function drawProcessorPatch() {
    removeAllCables();
    patchDrawPending = isCollapsed(rightPanel);

    if (patchDrawPending)
        return;

    for (const [sourceNode, targetNode] of processorPatch.connections) {
        const sourceId = nodeIndexToJackId(sourceNode);
        const targetId = nodeIndexToJackId(targetNode);

        if (sourceId === null || targetId === null) {
            console.warn("[PATCHBAY] Invalid node index:", sourceNode, targetNode);
            continue;
        }

        const source = byId(sourceId);
        const target = byId(targetId);

        if (source === null || target === null) {
            console.warn("[PATCHBAY] Jack not found:", sourceId, targetId);
            continue;
        }

        drawUserCable(source, target, PRESET_CABLE_CLASSES);
    }

    const guitarJack = guitarEntersAt(processorPatch.inputDest);
    if (guitarJack !== null)
        drawGuitarCableTo(guitarJack);
}

export function drawPendingPatchWhenOpened() {
    onPanelOpened((panel) => {
        if (panel === rightPanel && patchDrawPending)
            drawProcessorPatch();
    });
}

// Draws the processor's current patch without touching the panels.
export async function redrawFromProcessor() {
    if (native.getRoutingState === null) {
        console.warn("[PATCHBAY] getRoutingState not available");
        return;
    }

    try {
        await fetchProcessorPatch();
        drawProcessorPatch();
    } catch (error) {
        console.error("[PATCHBAY] Patch redraw error:", error);
    }
}

// Called by the editor with the whole patch when something other than the page replaced it.
export function updatePatchbay(connections, inputDest) {
    if (! Array.isArray(connections))
        return;

    console.log("[PATCHBAY] Processor patch:", JSON.stringify(connections), inputDest);
    processorPatch.connections = connections;
    processorPatch.inputDest = inputDest;
    drawProcessorPatch();
}

// Redraws from the processor's patch, opening the patchbay for it or closing it when there is nothing to show.
export async function syncPatchbayFromRouting() {
    if (native.getRoutingState === null) {
        console.warn("[PATCHBAY] getRoutingState not available");
        return;
    }

    try {
        await fetchProcessorPatch();

        if (! patchHasCables()) {
            drawProcessorPatch();

            if (! isCollapsed(rightPanel))
                collapsePanel(rightPanel);
            return;
        }

        const wasCollapsed = isCollapsed(rightPanel);

        if (wasCollapsed) {
            await preSizeForExpansion(rightPanel);
            setPanelCollapsed(rightPanel, false);
        }

        await sleep(wasCollapsed ? 400 : 50);
        drawProcessorPatch();
        console.log(`[PATCHBAY] Redrew ${cableCount()} cable(s) from the routing state`);
    } catch (error) {
        console.error("[PATCHBAY] syncPatchbayFromRouting error:", error);
    }
}

// Draws the guitar cable to input destination 1..11, opening the patchbay for it.
export async function drawGuitarInputCable(inputDest) {
    removeGuitarInputCable();
    const jackId = guitarEntersAt(inputDest);

    if (jackId === null)
        return;

    if (isCollapsed(rightPanel)) {
        await expandRightPanel();
        await sleep(400);
    }

    await sleep(50);
    removeGuitarInputCable();
    drawGuitarCableTo(jackId);
}
