// The gold front panel's controls: the tone knobs, BYPASS, the AUTOGAIN switch and its status lamp.
import { toggleRelay } from "./bridge.js";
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

let lastAutogainStatus = -1;

// Called by the editor's timer: 0 idle, 1 calibrating, 2 locked.
export function updateAutogainStatus(status) {
    const lamp = byId("autogain-status-led");

    if (lamp === null || status === lastAutogainStatus)
        return;

    lamp.classList.remove("calibrating", "locked");

    if (status === 1)
        lamp.classList.add("calibrating");
    else if (status === 2)
        lamp.classList.add("locked");

    lastAutogainStatus = status;
}
