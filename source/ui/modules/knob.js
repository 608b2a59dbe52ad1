// A continuous knob bound to a slider relay: drag, wheel, keys, double-click and Ctrl-click reset.
import { AwaitedEchoes } from "./echoes.js";
import { isResetPress, wheelDirection } from "./gestures.js";
import { sliderRelay } from "./bridge.js";
import { byId, clamp } from "./helpers.js";

const DRAG_PER_PIXEL = 0.009;
const FINE_DRAG_PER_PIXEL = 0.002;
const WHEEL_NOTCH = 0.04;
const FINE_WHEEL_NOTCH = 0.01;
const KNOB_SWEEP_DEGREES = 270;

export const knobAngle = (v) => -135 + KNOB_SWEEP_DEGREES * v;

let knobBeingDragged = null;

// The knob keeps its own normalised position: the relay echoes every value back snapped to the
// parameter's step, and a slow or fine drag that read the echo back would stick on one step.
// However late the editor answers, every notch counts.
export class RelayKnob {
    // valueText, when given, words the value for a screen reader (a unit, a word at the bottom).
    constructor(element, relay, min, max, show, { valueText = null } = {}) {
        this.element = element;
        this.relay = relay;
        this.min = min;
        this.max = max;
        this.show = show;
        this.valueText = valueText;
        this.position = 0.5;
        this.echoes = new AwaitedEchoes((a, b) => this.sameValue(a, b));
        this.lastY = 0;

        relay.valueChangedEvent.addListener(() => this.relayChanged());
        element.addEventListener("mousedown", (event) => this.press(event));
        element.addEventListener("dblclick", () => this.sendAsGesture(0.5));
        element.addEventListener("wheel", (event) => this.wheel(event), { passive: false });
        element.addEventListener("keydown", (event) => this.key(event));
    }

    sameValue(a, b) {
        const span = Math.abs(this.relay.properties.end - this.relay.properties.start) || 1;
        return Math.abs(a - b) <= span * 1e-6;
    }

    relayChanged() {
        const echo = this.echoes.take(this.relay.getScaledValue());

        if (echo === "outdated")
            return;

        if (echo === "host" && knobBeingDragged !== this)
            this.position = clamp(this.relay.getNormalisedValue(), 0, 1);

        this.render();
    }

    render() {
        const v = clamp(this.relay.getNormalisedValue(), 0, 1);
        const value = this.min + v * (this.max - this.min);
        this.show(v);
        this.element.setAttribute("aria-valuenow", value.toFixed(1));

        if (this.valueText !== null)
            this.element.setAttribute("aria-valuetext", this.valueText(value));
    }

    send(position) {
        const before = this.relay.getScaledValue();
        this.position = clamp(position, 0, 1);
        this.relay.setNormalisedValue(this.position);
        this.echoes.sent(this.relay.getScaledValue(), before);
        this.render();
    }

    // Single steps still reach the host as one gesture each, so automation records them.
    sendAsGesture(position) {
        this.relay.sliderDragStarted();
        this.send(position);
        this.relay.sliderDragEnded();
    }

    press(event) {
        if (event.button !== 0)
            return;

        event.preventDefault();
        this.element.focus({ preventScroll: true });

        if (isResetPress(event)) {
            this.sendAsGesture(0.5);
            return;
        }

        knobBeingDragged = this;
        this.lastY = event.clientY;
        this.relay.sliderDragStarted();
    }

    drag(event) {
        const perPixel = event.shiftKey ? FINE_DRAG_PER_PIXEL : DRAG_PER_PIXEL;
        const position = this.position + (this.lastY - event.clientY) * perPixel;
        this.lastY = event.clientY;
        this.send(position);
    }

    release() {
        this.relay.sliderDragEnded();
    }

    wheel(event) {
        event.preventDefault();
        const direction = wheelDirection(event);

        if (direction !== 0)
            this.sendAsGesture(this.position + direction * (event.shiftKey ? FINE_WHEEL_NOTCH : WHEEL_NOTCH));
    }

    key(event) {
        const current = parseFloat(this.element.getAttribute("aria-valuenow"));
        const step = (this.max - this.min) * 0.01;
        let next;

        switch (event.key) {
            case "ArrowUp": case "ArrowRight": next = current + step; break;
            case "ArrowDown": case "ArrowLeft": next = current - step; break;
            case "Home": next = this.min; break;
            case "End": next = this.max; break;
            default: return;
        }

        event.preventDefault();
        next = clamp(next, this.min, this.max);

        if (next !== current) {
            this.element.setAttribute("aria-valuenow", String(next));
            this.sendAsGesture((next - this.min) / (this.max - this.min));
        }
    }
}

// A drag goes on wherever the pointer wanders, so the page as a whole follows it.
export function followKnobDrags() {
    document.addEventListener("mousemove", (event) => {
        if (knobBeingDragged !== null)
            knobBeingDragged.drag(event);
    });

    document.addEventListener("mouseup", () => {
        if (knobBeingDragged !== null) {
            const knob = knobBeingDragged;
            knobBeingDragged = null;
            knob.release();
        }
    });
}

// A knob whose face turns with the value from 0 to max, as on the front panel and the bias knob.
export function bindFaceKnob(id, relayName, max) {
    const element = byId(id);
    const relay = sliderRelay(relayName);

    if (element === null || relay === null)
        return;

    const face = element.querySelector(".knob-face");
    new RelayKnob(element, relay, 0, max, (v) => {
        face.style.transform = `rotate(${knobAngle(v)}deg)`;
    });
}
