// A rotary selector bound to a choice relay: a press or the activation keys step round its
// positions, the wheel moves one position and stops at either end; its lamps show the position.
import { AwaitedEchoes } from "./echoes.js";
import { isActivationKey, wheelDirection } from "./gestures.js";
import { clamp } from "./helpers.js";

export function bindRotarySwitch(element, relay, { positions, angle }) {
    const pointer = element.querySelector(".rotary-pointer");
    const lamps = [...element.parentElement.querySelectorAll(".rotary-lamp")];
    const last = positions.length - 1;
    const echoes = new AwaitedEchoes();
    const relayIndex = () => (relay.properties.choices.length > 0 ? clamp(relay.getChoiceIndex(), 0, last) : 0);
    const currentIndex = () => echoes.current(relayIndex());

    const show = (index) => {
        pointer.style.transform = `rotate(${angle(index)}deg)`;
        lamps.forEach((lamp, position) => lamp.classList.toggle("active", position === index));
        element.setAttribute("aria-valuenow", String(index));
        element.setAttribute("aria-valuetext", positions[index]);
    };

    // Until the choices arrive the library would send every index as 0.
    const select = (index) => {
        if (relay.properties.choices.length === 0 || index === currentIndex())
            return;
        const before = relayIndex();
        relay.setChoiceIndex(index);
        echoes.sent(index, before);
        show(index);
    };

    element.addEventListener("mousedown", (event) => {
        if (event.button === 0)
            select((currentIndex() + 1) % positions.length);
    });

    element.addEventListener("keydown", (event) => {
        if (isActivationKey(event)) {
            event.preventDefault();
            select((currentIndex() + 1) % positions.length);
        }
    });

    element.addEventListener("wheel", (event) => {
        event.preventDefault();
        select(clamp(currentIndex() + wheelDirection(event), 0, last));
    }, { passive: false });

    relay.valueChangedEvent.addListener(() => {
        if (echoes.take(relayIndex()) !== "outdated")
            show(relayIndex());
    });
    show(currentIndex());
}
