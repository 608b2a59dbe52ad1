// The cables drawn on the patchbay: one SVG path per connection and one from the guitar, each
// removed by a click on it or by unplugging its jack, which also tells the processor.
import { byId } from "./helpers.js";
import { getJackCenter, GUITAR_JACK_ID, jackName } from "./jacks.js";
import { callSetInputDest, notifyRoutingChange, processorPatch } from "./routing.js";

const SVG_NS = "http://www.w3.org/2000/svg";
export const cableLayer = byId("cable-layer");
export const PRESET_CABLE_CLASSES = "cable user-cable connected preset-cable";
const INPUT_CABLE_CLASSES = "cable user-cable connected input-cable";
const GUITAR_CABLE_CLASSES = "cable user-cable connected guitar-cable";

let userCables = [];
let guitarInputCable = null;
// each drawn cable's removal, which also tells the processor
const removals = new WeakMap();

export const cableCount = () => userCables.length;

// The layer names its cables, for whoever cannot see them; every way a cable comes or goes ends
// in the layer's children changing.
function nameDrawnCables() {
    const cables = [...cableLayer.querySelectorAll("path.cable")];
    const named = (id) => jackName(byId(id));
    cableLayer.setAttribute("aria-label", cables.length === 0 ? "No cables"
        : `Cables: ${cables.map((cable) => `${named(cable.dataset.source)} to ${named(cable.dataset.target)}`).join(", ")}`);
}

export function followDrawnCables() {
    nameDrawnCables();
    new MutationObserver(nameDrawnCables).observe(cableLayer, { childList: true });
}

export function createCablePath(x1, y1, x2, y2) {
    const droop = Math.min(Math.abs(x2 - x1) * 0.35 + 15, 100);
    const archY = Math.max(y1, y2) + droop;
    const cp1x = x1 + (x2 - x1) * 0.25;
    const cp2x = x1 + (x2 - x1) * 0.75;
    const midX = (x1 + x2) / 2;
    const curveMidY = archY - droop * 0.25;
    return `M ${x1},${y1} Q ${cp1x},${archY} ${midX},${curveMidY} Q ${cp2x},${archY} ${x2},${y2}`;
}

function createCableElement(pathText, classes, arrow) {
    const cable = document.createElementNS(SVG_NS, "path");
    cable.setAttribute("d", pathText);
    cable.setAttribute("class", classes);

    // the middle vertex is where the two curves meet, so the arrow points along the drag
    if (arrow)
        cable.setAttribute("marker-mid", "url(#cable-arrow)");

    return cable;
}

function drawFinishedCable(source, target, classes, onRemove) {
    const from = getJackCenter(source);
    const to = getJackCenter(target);
    const cable = createCableElement(createCablePath(from.x, from.y, to.x, to.y), classes, true);
    cable.dataset.source = source.id;
    cable.dataset.target = target.id;

    const remove = () => {
        cable.remove();
        onRemove(cable);
    };
    removals.set(cable, remove);

    cable.addEventListener("click", (event) => {
        event.stopPropagation();
        remove();
    });

    cableLayer.appendChild(cable);
    return cable;
}

export function drawUserCable(source, target, classes) {
    const cable = drawFinishedCable(source, target, classes, () => {
        userCables = userCables.filter((other) => other !== cable);
        notifyRoutingChange(source.id, target.id, false);
    });
    userCables.push(cable);
    return cable;
}

// Takes out every cable at a jack, each as a click on it would; answers how many there were.
export function unplugJack(jack) {
    const atJack = [...cableLayer.querySelectorAll("path.cable")]
        .filter((cable) => cable.dataset.source === jack.id || cable.dataset.target === jack.id);

    for (const cable of atJack)
        removals.get(cable)();

    return atJack.length;
}

export function removeGuitarInputCable() {
    if (guitarInputCable !== null) {
        guitarInputCable.remove();
        guitarInputCable = null;
    }
}

export function removeAllCables() {
    for (const cable of userCables)
        cable.remove();

    userCables = [];
    removeGuitarInputCable();
}

export function drawGuitarCableTo(jackId) {
    const guitar = byId(GUITAR_JACK_ID);
    const destination = byId(jackId);

    if (guitar === null || destination === null) {
        console.warn("[PATCHBAY] Guitar or dest jack not found:", GUITAR_JACK_ID, jackId);
        return;
    }

    guitarInputCable = drawFinishedCable(guitar, destination, INPUT_CABLE_CLASSES, () => {
        guitarInputCable = null;
        processorPatch.inputDest = 0;
        callSetInputDest(0);
    });
}

// One cable per connection, and one from the guitar, which enters the circuit at one point only:
// a cable left behind would claim a connection that does not play, and clicking it away would
// undo the one that does.
function removeCablesReplacedBy(sourceId, targetId) {
    const replaced = (cable) => (cable.dataset.source === sourceId && cable.dataset.target === targetId)
        || (sourceId === GUITAR_JACK_ID && cable.dataset.source === GUITAR_JACK_ID);

    for (const cable of userCables.filter(replaced))
        cable.remove();

    userCables = userCables.filter((cable) => ! replaced(cable));

    if (sourceId === GUITAR_JACK_ID)
        removeGuitarInputCable();
}

// A cable the user patched from one jack to another: drawn, and sent to the processor.
export function patchCable(source, target) {
    const touchesGuitar = source.id === GUITAR_JACK_ID || target.id === GUITAR_JACK_ID;
    removeCablesReplacedBy(source.id, target.id);
    drawUserCable(source, target, touchesGuitar ? GUITAR_CABLE_CLASSES : INPUT_CABLE_CLASSES);
    notifyRoutingChange(source.id, target.id, true);
}
