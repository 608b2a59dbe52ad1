// The gold front panel's controls: the tone knobs, BYPASS, the AUTOGAIN switch and its status lamp.
import { toggleRelay } from "./bridge.js";
import { drawOnNextFrame } from "./frame.js";
import { byId } from "./helpers.js";
import { bindFaceKnob } from "./knob.js";
import { bindToggle } from "./toggle.js";

const KNOBS = [
    { id: "bass-knob", relay: "bass", max: 10 },
    { id: "middle-knob", relay: "middle", max: 10 },
    { id: "treble-knob", relay: "treble", max: 10 },
    { id: "presence-knob", relay: "presence", max: 10 },
    { id: "preamp-knob", relay: "preamp_gain", max: 11 },
    { id: "master-knob", relay: "master_volume", max: 11 },
];

export function bindFrontPanel() {
    for (const { id, relay, max } of KNOBS)
        bindFaceKnob(id, relay, max);

    const bypass = toggleRelay("bypass");
    if (bypass !== null)
        bindToggle(byId("bypass-btn"), bypass, { ariaAttribute: "aria-pressed" });

    const autogain = toggleRelay("autogain");
    if (autogain !== null)
        bindToggle(byId("autogain-toggle"), autogain, { ariaAttribute: "aria-checked", withWheel: true });
}

const AUTOGAIN_CALIBRATING = 1;
const AUTOGAIN_LOCKED = 2;
const BLINK_HALF_PERIOD_MS = 250;
const lamp = byId("autogain-status-led");
let wantedAutogainStatus = -1;
let shownAutogainStatus = -1;
let blinkTimer = null;

function blink(on) {
    clearInterval(blinkTimer);
    blinkTimer = null;
    lamp.classList.remove("dim");

    if (on)
        blinkTimer = setInterval(() => lamp.classList.toggle("dim"), BLINK_HALF_PERIOD_MS);
}

function drawAutogainLamp() {
    if (lamp === null || wantedAutogainStatus === shownAutogainStatus)
        return;

    const status = wantedAutogainStatus;
    lamp.classList.toggle("calibrating", status === AUTOGAIN_CALIBRATING);
    lamp.classList.toggle("locked", status === AUTOGAIN_LOCKED);
    blink(status === AUTOGAIN_CALIBRATING);
    shownAutogainStatus = status;
}

// Called by the editor's timer: 0 idle, 1 calibrating, 2 locked.
export function updateAutogainStatus(status) {
    if (status === wantedAutogainStatus)
        return;

    wantedAutogainStatus = status;
    drawOnNextFrame(drawAutogainLamp);
}
