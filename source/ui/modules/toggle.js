// A switch bound to a toggle relay (the mods' toggles, the AUTOGAIN switch, the BYPASS and SPECTRUM
// buttons): a press flips the parameter; the look follows the relay.
import { AwaitedEchoes } from "./echoes.js";
import { isActivationKey, wheelDirection } from "./gestures.js";

export function bindToggle(element, relay, { ariaAttribute, withWheel = false, onShow = () => {} }) {
    const echoes = new AwaitedEchoes();
    const relayIsOn = () => Boolean(relay.getValue());
    const isOn = () => echoes.current(relayIsOn());

    const show = (on) => {
        element.classList.toggle("active", on);
        element.setAttribute(ariaAttribute, String(on));
        onShow(on);
    };

    const set = (on) => {
        const before = relayIsOn();
        relay.setValue(on);
        echoes.sent(on, before);
        show(on);
    };

    const flip = () => set(! isOn());

    element.addEventListener("pointerdown", (event) => {
        if (event.button === 0)
            flip();
    });

    element.addEventListener("keydown", (event) => {
        if (isActivationKey(event)) {
            event.preventDefault();
            flip();
        }
    });

    if (withWheel) {
        element.addEventListener("wheel", (event) => {
            event.preventDefault();
            const direction = wheelDirection(event);
            const wanted = direction > 0;

            if (direction !== 0 && isOn() !== wanted)
                set(wanted);
        }, { passive: false });
    }

    relay.valueChangedEvent.addListener(() => {
        if (echoes.take(relayIsOn()) !== "outdated")
            show(relayIsOn());
    });
}
