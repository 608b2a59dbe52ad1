// The noise gate's controls: the threshold, whose bottom switches the gate off, the release, and
// the lamp that is lit while the gate holds the input closed.
import { sliderRelay } from "./bridge.js";
import { drawOnNextFrame } from "./frame.js";
import { byId } from "./helpers.js";
import { knobAngle, RelayKnob } from "./knob.js";

const THRESHOLD_OFF_DB = -80;

const KNOBS = [
    { id: "gate-threshold-knob", relay: "gate_threshold", min: THRESHOLD_OFF_DB, max: -20,
      valueText: (db) => (db <= THRESHOLD_OFF_DB ? "off" : `${db.toFixed(1)} dB`) },
    { id: "gate-release-knob", relay: "gate_release", min: 10, max: 500,
      valueText: (ms) => `${Math.round(ms)} ms` },
];

export function bindGate() {
    for (const { id, relay: relayName, min, max, valueText } of KNOBS) {
        const element = byId(id);
        const relay = sliderRelay(relayName);

        if (relay === null)
            continue;

        const face = element.querySelector(".knob-face");
        new RelayKnob(element, relay, min, max, (v) => {
            face.style.transform = `rotate(${knobAngle(v)}deg)`;
        }, { valueText });
    }
}

const lamp = byId("gate-led");
let wantedClosed = false;
let shownClosed = false;

function drawGateLamp() {
    if (wantedClosed === shownClosed)
        return;

    lamp.classList.toggle("closed", wantedClosed);
    shownClosed = wantedClosed;
}

// Called by the editor's timer whenever the gate opens or closes.
export function updateGateLed(closed) {
    wantedClosed = closed === true;
    drawOnNextFrame(drawGateLamp);
}
