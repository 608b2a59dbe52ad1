// Patching with the mouse: a press on a jack picks up a cable, a line follows the pointer, and a
// release over another jack patches it there.
import { cableLayer, patchCable } from "./cables.js";
import { getCurrentScale, rightPanel } from "./panels.js";
import { getJackCenter, isValidConnection, jackAt } from "./jacks.js";

const DRAG_LINE_LENGTH = 100;
const patchbay = rightPanel.querySelector(".panel-body");
const drag = { source: null, sourcePoint: null, line: null, active: false, latestEvent: null, frameRequested: false };
let cablePressedOverJack = null;

function startCableDrag(jack, event) {
    event.preventDefault();
    event.stopPropagation();

    drag.source = jack;
    drag.sourcePoint = getJackCenter(jack);
    drag.active = true;
    drag.latestEvent = null;
    jack.classList.add("drag-source");

    const line = document.createElement("div");
    line.className = "drag-line";
    line.style.left = `${drag.sourcePoint.x}px`;
    line.style.top = `${drag.sourcePoint.y - 3}px`;
    line.style.transform = "scaleX(0)";
    patchbay.appendChild(line);
    drag.line = line;
}

function moveDragLine() {
    drag.frameRequested = false;

    if (! drag.active || drag.latestEvent === null)
        return;

    const panelBox = rightPanel.getBoundingClientRect();
    const scale = getCurrentScale();
    const dx = (drag.latestEvent.clientX - panelBox.left) / scale - drag.sourcePoint.x;
    const dy = (drag.latestEvent.clientY - panelBox.top) / scale - drag.sourcePoint.y;
    drag.line.style.transform = `rotate(${Math.atan2(dy, dx)}rad) scaleX(${Math.hypot(dx, dy) / DRAG_LINE_LENGTH})`;
}

function endCableDrag() {
    drag.line?.remove();
    drag.line = null;
    drag.active = false;
    drag.source = null;
    drag.latestEvent = null;

    for (const jack of patchbay.querySelectorAll(".drag-source, .drag-target"))
        jack.classList.remove("drag-source", "drag-target");
}

function releaseCableDrag(event) {
    const target = jackAt(event.clientX, event.clientY);

    if (target !== null && isValidConnection(drag.source, target))
        patchCable(drag.source, target);

    endCableDrag();
}

function followJack(jack) {
    jack.addEventListener("mousedown", (event) => {
        if (event.button === 0)
            startCableDrag(jack, event);
    });

    jack.addEventListener("mouseenter", () => {
        if (drag.active && jack !== drag.source)
            jack.classList.add("drag-target");
    });

    // removing an absent class still rewrites the attribute, which a drag frame must not do
    jack.addEventListener("mouseleave", () => {
        if (jack.classList.contains("drag-target"))
            jack.classList.remove("drag-target");
    });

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
            startCableDrag(jack, event);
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
        if (! drag.active)
            return;

        drag.latestEvent = event;

        if (! drag.frameRequested) {
            drag.frameRequested = true;
            requestAnimationFrame(moveDragLine);
        }
    });

    document.addEventListener("mouseup", (event) => {
        if (drag.active)
            releaseCableDrag(event);
    });
}
