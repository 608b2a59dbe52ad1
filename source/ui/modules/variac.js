// The variac: a five-way choice behind a slider relay, whose values are the indices 0 to 4.
import { AwaitedEchoes } from "./echoes.js";
import { isResetPress, wheelDirection } from "./gestures.js";
import { clamp } from "./helpers.js";
import { relayHasProperties } from "./bridge.js";

const VARIAC_LABELS = ["90V", "100V", "110V", "115V", "120V"];
const VARIAC_LAST = VARIAC_LABELS.length - 1;
const VARIAC_RESET_INDEX = 2;

export function bindVariac(element, relay) {
    const face = element.querySelector(".knob-face");
    const echoes = new AwaitedEchoes();
    const relayIndex = () => clamp(Math.round(relay.getNormalisedValue() * VARIAC_LAST), 0, VARIAC_LAST);
    const currentIndex = () => echoes.current(relayIndex());

    const show = (index) => {
        face.style.transform = `rotate(${-135 + index * 67.5}deg)`;
        element.setAttribute("aria-valuenow", String(index));
        element.setAttribute("aria-valuetext", VARIAC_LABELS[index]);
    };

    const select = (index) => {
        const before = relayIndex();
        relay.sliderDragStarted();
        relay.setNormalisedValue(index / VARIAC_LAST);
        relay.sliderDragEnded();
        echoes.sent(index, before);
        show(index);
    };

    element.addEventListener("mousedown", (event) => {
        if (event.button !== 0)
            return;
        event.preventDefault();
        element.focus({ preventScroll: true });
        select(isResetPress(event) ? VARIAC_RESET_INDEX : (currentIndex() + 1) % VARIAC_LABELS.length);
    });

    element.addEventListener("wheel", (event) => {
        event.preventDefault();
        const index = clamp(currentIndex() + wheelDirection(event), 0, VARIAC_LAST);
        if (index !== currentIndex())
            select(index);
    }, { passive: false });

    // One key press is one position: a percentage of the range would never reach the next step.
    element.addEventListener("keydown", (event) => {
        const moves = { ArrowUp: 1, ArrowRight: 1, ArrowDown: -1, ArrowLeft: -1 };
        let index;

        if (event.key in moves)
            index = clamp(currentIndex() + moves[event.key], 0, VARIAC_LAST);
        else if (event.key === "Home")
            index = 0;
        else if (event.key === "End")
            index = VARIAC_LAST;
        else
            return;

        event.preventDefault();
        if (index !== currentIndex())
            select(index);
    });

    relay.valueChangedEvent.addListener(() => {
        if (echoes.take(relayIndex()) !== "outdated")
            show(relayIndex());
    });

    if (relayHasProperties(relay))
        show(currentIndex());
}
