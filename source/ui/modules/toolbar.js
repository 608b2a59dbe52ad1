// The toolbar's controls besides the presets: the input and output trims and the oversampling selector.
import { AwaitedEchoes } from "./echoes.js";
import { comboRelay, relayHasProperties, sliderRelay } from "./bridge.js";
import { byId, clamp } from "./helpers.js";
import { knobAngle, RelayKnob } from "./knob.js";

function bindTrimKnob(id, relayName) {
    const element = byId(id);
    const relay = sliderRelay(relayName);

    if (relay === null) {
        console.warn("No slider state for trim knob:", relayName);
        return;
    }

    const knob = new RelayKnob(element, relay, -12, 12, (v) => {
        element.style.transform = `rotate(${knobAngle(v)}deg)`;
    });

    if (relayHasProperties(relay))
        knob.render();
}

export function bindOversamplingSelector() {
    const selector = byId("oversampling-selector");
    const relay = comboRelay("oversampling");

    if (relay === null)
        return;

    const echoes = new AwaitedEchoes();

    selector.addEventListener("change", () => {
        if (relay.properties.choices.length > 0) {
            const before = relay.getChoiceIndex();
            relay.setChoiceIndex(selector.selectedIndex);
            echoes.sent(selector.selectedIndex, before);
        }
    });
    relay.valueChangedEvent.addListener(() => {
        if (echoes.take(relay.getChoiceIndex()) !== "outdated")
            selector.selectedIndex = clamp(relay.getChoiceIndex(), 0, selector.options.length - 1);
    });
}

export function bindTrimKnobs() {
    bindTrimKnob("input-trim-knob", "input_trim");
    bindTrimKnob("output-trim-knob", "output_trim");
}
