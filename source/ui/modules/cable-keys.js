// Patching from the keyboard: Enter or Space on a jack picks a cable up there and, on another jack,
// patches it there, as a mouse drag between the two would; Delete or Backspace unplugs every cable
// at a jack; Escape puts a carried cable back. A live region says what happened, since a cable
// cannot be heard.
import { aimCableAt, cableSource, cancelCable, dropCableOn, pickUpCable } from "./cable-drag.js";
import { unplugJack } from "./cables.js";
import { isActivationKey } from "./gestures.js";
import { byId } from "./helpers.js";
import { jackName } from "./jacks.js";
import { rightPanel } from "./panels.js";

const patchbayStatus = byId("patchbay-status");
const isJack = (element) => element instanceof Element && element.classList.contains("node-connectable");
const isUnplugKey = (event) => event.key === "Delete" || event.key === "Backspace";

function announce(text) {
    patchbayStatus.textContent = text;
}

function putBack() {
    const source = cableSource();
    cancelCable();
    announce(`${jackName(source)} output put back`);
}

function pickUpOrDrop(jack) {
    const source = cableSource();

    if (source === null) {
        pickUpCable(jack);
        announce(`Picked up ${jackName(jack)} output`);
        return;
    }

    if (dropCableOn(jack))
        announce(`${jackName(source)} output patched to ${jackName(jack)} input`);
    else
        announce(`${jackName(source)} output put back`);
}

function unplug(jack) {
    const count = unplugJack(jack);
    announce(count === 0 ? `No cable at ${jackName(jack)}`
                         : `Unplugged ${count} ${count === 1 ? "cable" : "cables"} from ${jackName(jack)}`);
}

function followJackKeys(jack) {
    jack.addEventListener("keydown", (event) => {
        if (event.altKey || event.ctrlKey || event.metaKey)
            return;

        // the button's own click would follow the key and count as a press
        if (isActivationKey(event)) {
            event.preventDefault();
            if (! event.repeat)
                pickUpOrDrop(jack);
        } else if (isUnplugKey(event)) {
            event.preventDefault();
            unplug(jack);
        }
    });

    jack.addEventListener("focus", () => {
        if (cableSource() !== null)
            aimCableAt(jack);
    });
}

export function followCableKeys() {
    for (const jack of rightPanel.querySelectorAll(".node-connectable"))
        followJackKeys(jack);

    document.addEventListener("keydown", (event) => {
        // the key is taken: the tuner view, if open, stays open
        if (event.key === "Escape" && cableSource() !== null) {
            event.preventDefault();
            putBack();
        }
    });

    // A cable carried out of the patchbay would stay picked up with no jack to drop it on; a
    // window that merely loses the focus keeps it in hand.
    rightPanel.addEventListener("focusout", (event) => {
        if (cableSource() !== null && event.relatedTarget !== null && ! isJack(event.relatedTarget))
            putBack();
    });
}
