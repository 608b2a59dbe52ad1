// The patchbay's jacks: how their ids map to the processor's signal points, where they sit, and
// which of them a cable may join.
import { getCurrentScale, rightPanel } from "./panels.js";

export const GUITAR_JACK_ID = "guitar-signal";
export const CABINET_JACK_ID = "speaker-out";
const CABINET_INDEX = 10;

export function jackToNodeIndex(jackId) {
    if (jackId === CABINET_JACK_ID)
        return CABINET_INDEX;

    const match = /^node-(\d+)$/.exec(jackId);
    const node = match ? Number(match[1]) : 0;
    return node >= 1 && node <= 10 ? node - 1 : -1;
}

export function nodeIndexToJackId(index) {
    if (index === CABINET_INDEX)
        return CABINET_JACK_ID;

    return Number.isInteger(index) && index >= 0 && index < CABINET_INDEX ? `node-${index + 1}` : null;
}

// input_dest: 0 is the normal input, k the signal point k - 1 (Node1..Node10, then the cabinet).
export const guitarEntersAt = (inputDest) => (Number.isInteger(inputDest) && inputDest >= 1 ? nodeIndexToJackId(inputDest - 1) : null);

// Screen boxes of scaled (and of enlarged, dragged-from) jacks carry float noise; hundredths of
// a pixel are plenty and keep the path text clean.
export function getJackCenter(jack) {
    const box = jack.getBoundingClientRect();
    const panelBox = rightPanel.getBoundingClientRect();
    const scale = getCurrentScale();
    const unscale = (distance) => Math.round((distance / scale) * 100) / 100;
    return {
        x: unscale(box.left + box.width / 2 - panelBox.left),
        y: unscale(box.top + box.height / 2 - panelBox.top),
    };
}

export function isValidConnection(source, target) {
    if (! target || target === source)
        return false;

    return target.classList.contains("node") || target.classList.contains("node-connectable")
        || target.classList.contains("guitar-signal");
}

// The short name a jack carries, as its label on the panel reads.
export const jackName = (jack) => jack.getAttribute("aria-label");

export const jackAt = (x, y) => document.elementsFromPoint(x, y).find((element) => element.classList.contains("node-connectable")) ?? null;
