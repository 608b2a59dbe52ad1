// The mods panel: the circuit mods' switches and selectors, the variac, the bias knob and the
// supply read-outs.
import { comboRelay, sliderRelay, toggleRelay } from "./bridge.js";
import { drawOnNextFrame } from "./frame.js";
import { byId } from "./helpers.js";
import { bindFaceKnob } from "./knob.js";
import { bindRotarySwitch } from "./rotary-switch.js";
import { bindToggle } from "./toggle.js";
import { bindVariac } from "./variac.js";

const ROTARY_SWITCHES = [
    { id: "mod-gain-boost", positions: ["Off", "Moderate", "Insane"], angle: (index) => index * 45 - 45 },
    { id: "mod-input-warmth", positions: ["Stock", "Classic", "Dark", "VeryDark"], angle: (index) => index * 30 - 45 },
];

export function bindModsPanel() {
    bindFaceKnob("bias-knob", "bias_adjust", 100);

    for (const id of ["mod-plexi-mid", "mod-beef", "mod-tight-bass"]) {
        const element = byId(id);
        const relay = toggleRelay(element.dataset.param);

        if (relay !== null)
            bindToggle(element, relay, { ariaAttribute: "aria-checked", withWheel: true });
    }

    for (const { id, positions, angle } of ROTARY_SWITCHES) {
        const element = byId(id);
        const relay = comboRelay(element.dataset.param);

        if (relay !== null)
            bindRotarySwitch(element, relay, { positions, angle });
    }

    const variac = sliderRelay("variac_voltage");
    if (variac !== null)
        bindVariac(byId("variac-knob"), variac);
}

const supplyReadouts = [
    { element: byId("ac-voltage"), unit: "V", wanted: -1, shown: -1 },
    { element: byId("plate-voltage"), unit: "V", wanted: -1, shown: -1 },
    { element: byId("bias-current"), unit: "mA", wanted: -1, shown: -1 },
];

// The glowing read-outs are costly to repaint: only a changed value is written.
function drawSupplyReadouts() {
    for (const readout of supplyReadouts) {
        if (readout.element === null || readout.wanted === readout.shown)
            continue;

        readout.element.textContent = `${readout.wanted}${readout.unit}`;
        readout.shown = readout.wanted;
    }
}

// Called by the editor's timer.
export function updateVoltageMeters(acVoltage, plateVoltage, biasCurrent) {
    [acVoltage, plateVoltage, biasCurrent].forEach((value, index) => { supplyReadouts[index].wanted = value; });

    if (supplyReadouts.some((readout) => readout.wanted !== readout.shown))
        drawOnNextFrame(drawSupplyReadouts);
}
