// A cable in hand: picked up from a jack, its line reaching out from there, and dropped on another
// jack to patch it. The mouse carries it here (a press picks it up, the line follows the pointer,
// a release drops it); the keys carry it through the same steps (cable-keys.js).
import { cableLayer, patchCable } from "./cables.js";
import { getCurrentScale, rightPanel } from "./panels.js";
import { getJackCenter, isValidConnection, jackAt } from "./jacks.js";

const DRAG_LINE_LENGTH = 100;
const patchbay = rightPanel.querySelector(".panel-body");
const drag = {
    source: null, sourcePoint: null, line: null, active: false, byKeyboard: false, latestEvent: null, frameRequested: false,
};
let cablePressedOverJack = null;

// The jack a cable is carried from, or null.
export const cableSource = () => (drag.active ? drag.source : null);

function startCableDrag(jack, byKeyboard) {
    if (drag.active)
        endCableDrag();

    drag.source = jack;
    drag.sourcePoint = getJackCenter(jack);
    drag.active = true;
    drag.byKeyboard = byKeyboard;
    drag.latestEvent = null;
    jack.classList.add("drag-source");
    jack.setAttribute("aria-pressed", "true");

    const line = document.createElement("div");
    line.className = "drag-line";
    line.style.left = `${drag.sourcePoint.x}px`;
    line.style.top = `${drag.sourcePoint.y - 3}px`;
    line.style.transform = "scaleX(0)";
    patchbay.appendChild(line);
    drag.line = line;
}

function pressJack(jack, event) {
    event.preventDefault();
    event.stopPropagation();
    startCableDrag(jack, false);
}

export const pickUpCable = (jack) => startCableDrag(jack, true);

// Turns and stretches the line from the source towards a point in unscaled panel coordinates.
function aimDragLineAt({ x, y }) {
    const dx = x - drag.sourcePoint.x;
    const dy = y - drag.sourcePoint.y;
    drag.line.style.transform = `rotate(${Math.atan2(dy, dx)}rad) scaleX(${Math.hypot(dx, dy) / DRAG_LINE_LENGTH})`;
}

function moveDragLine() {
    drag.frameRequested = false;

    if (! drag.active || drag.latestEvent === null)
        return;

    const panelBox = rightPanel.getBoundingClientRect();
    const scale = getCurrentScale();
    aimDragLineAt({
        x: (drag.latestEvent.clientX - panelBox.left) / scale,
        y: (drag.latestEvent.clientY - panelBox.top) / scale,
    });
}

function markTarget(jack) {
    if (jack !== drag.source)
        jack.classList.add("drag-target");
}

// removing an absent class still rewrites the attribute, which a drag frame must not do
function unmarkTarget(jack) {
    if (jack.classList.contains("drag-target"))
        jack.classList.remove("drag-target");
}

// The carried cable reaches for a jack: the line points at it and it shows as the drop target.
export function aimCableAt(jack) {
    for (const target of patchbay.querySelectorAll(".drag-target"))
        unmarkTarget(target);

    markTarget(jack);
    aimDragLineAt(getJackCenter(jack));
}

function endCableDrag() {
    drag.line?.remove();
    drag.line = null;
    drag.active = false;
    drag.byKeyboard = false;
    drag.latestEvent = null;
    drag.source?.setAttribute("aria-pressed", "false");
    drag.source = null;

    for (const jack of patchbay.querySelectorAll(".drag-source, .drag-target"))
        jack.classList.remove("drag-source", "drag-target");
}

export const cancelCable = endCableDrag;

// Patches the carried cable to the target when the pair may be joined; either way the cable
// leaves the hand. Answers whether it was patched.
export function dropCableOn(target) {
    const patched = target !== null && isValidConnection(drag.source, target);

    if (patched)
        patchCable(drag.source, target);

    endCableDrag();
    return patched;
}

const mouseCarries = () => drag.active && ! drag.byKeyboard;

function followJack(jack) {
    jack.addEventListener("mousedown", (event) => {
        if (event.button === 0)
            pressJack(jack, event);
    });

    jack.addEventListener("mouseenter", () => {
        if (mouseCarries())
            markTarget(jack);
    });

    jack.addEventListener("mouseleave", () => unmarkTarget(jack));

    jack.addEventListener("click", () => {
        if (drag.active)
            return;
        jack.classList.add("pulse");
        setTimeout(() => jack.classList.remove("pulse"), 200);
    });
}

// A cable end lying over a jack would swallow every press meant for that jack: such a press starts
// a drag from the jack, and the click that ends it leaves the cable in place.
function letCableEndsPassPressesToJacks() {
    cableLayer.addEventListener("mousedown", (event) => {
        const cable = event.target;
        const jack = jackAt(event.clientX, event.clientY);

        if (cable.classList.contains("cable") && jack !== null && event.button === 0) {
            cablePressedOverJack = cable;
            pressJack(jack, event);
        }
    });

    cableLayer.addEventListener("click", (event) => {
        if (event.target === cablePressedOverJack) {
            cablePressedOverJack = null;
            event.stopPropagation();
        }
    }, { capture: true });
}

export function followCableDrags() {
    for (const jack of patchbay.querySelectorAll(".node-connectable"))
        followJack(jack);

    letCableEndsPassPressesToJacks();

    // Pointer moves arrive faster than frames; only the latest one per frame moves the line.
    document.addEventListener("mousemove", (event) => {
        if (! mouseCarries())
            return;

        drag.latestEvent = event;

        if (! drag.frameRequested) {
            drag.frameRequested = true;
            requestAnimationFrame(moveDragLine);
        }
    });

    document.addEventListener("mouseup", (event) => {
        if (mouseCarries())
            dropCableOn(jackAt(event.clientX, event.clientY));
    });
}
