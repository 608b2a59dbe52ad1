// MIDI learn: the context menu of every control (a right click, or the menu key or Shift+F10 on
// the focused control) binds its parameter to the next MIDI controller that moves, or forgets the
// binding; each bound control wears the controller's number, one waiting for a controller "LEARN".
import { native } from "./bridge.js";
import { byId } from "./helpers.js";

const menu = byId("midi-menu");
const learnItem = byId("midi-learn-item");
const cancelItem = byId("midi-cancel-item");
const forgetItem = byId("midi-forget-item");

const NEEDED = ["startMidiLearn", "cancelMidiLearn", "clearMidiBinding", "getMidiBindings"];
let shown = { learning: null, bindings: {} };
let menuParameter = null;
let menuOpener = null;

const controls = () => [...document.querySelectorAll("[data-param]")];

// A trim knob turns as a whole and a selector draws no children: their badge sits on the parent.
const badgeHost = (control) => (control.classList.contains("trim-knob") || control.tagName === "SELECT"
    ? control.parentElement : control);

function showBadge(control, text) {
    const host = badgeHost(control);
    let badge = host.querySelector(":scope > .midi-badge");

    if (text === "") {
        badge?.remove();
        return;
    }
    if (badge === null) {
        // the badge is placed against its host's box, whatever the host's own layout
        host.classList.toggle("midi-badge-host", getComputedStyle(host).position === "static");
        badge = document.createElement("span");
        badge.className = "midi-badge";
        badge.setAttribute("aria-hidden", "true");
        host.append(badge);
    }
    badge.textContent = text;
    badge.classList.toggle("learning", text === "LEARN");
}

function describe(control, text) {
    if (text === "")
        control.removeAttribute("aria-description");
    else
        control.setAttribute("aria-description", text === "LEARN" ? "waiting for a MIDI controller" : `MIDI ${text}`);
}

// Called by the editor whenever the bindings change behind the page's back (a controller learned,
// a state restored); the page asks for them itself after its own calls.
export function onMidiBindingsChanged(bindings) {
    if (bindings === null || typeof bindings !== "object" || typeof bindings.bindings !== "object" || bindings.bindings === null)
        return;

    shown = bindings;
    for (const control of controls()) {
        const parameter = control.dataset.param;
        const controller = shown.bindings[parameter];
        const text = shown.learning === parameter ? "LEARN" : Number.isInteger(controller) ? `CC ${controller}` : "";
        showBadge(control, text);
        describe(control, text);
    }
}

async function refreshBindings() {
    try {
        onMidiBindingsChanged(JSON.parse(await native.getMidiBindings()));
    } catch (error) {
        console.error("[MIDI] Could not read the bindings:", error);
    }
}

function closeMenu({ focusControl = false } = {}) {
    if (menu.hidden)
        return;

    menu.hidden = true;
    if (focusControl)
        menuOpener?.focus();
    menuParameter = null;
    menuOpener = null;
}

function openMenu(control, x, y) {
    menuParameter = control.dataset.param;
    menuOpener = control;
    const controller = shown.bindings[menuParameter];
    const learning = shown.learning === menuParameter;

    learnItem.hidden = learning;
    cancelItem.hidden = ! learning;
    forgetItem.hidden = ! Number.isInteger(controller);
    forgetItem.textContent = `Forget CC ${controller}`;

    menu.hidden = false;
    // kept inside the window
    const box = menu.getBoundingClientRect();
    menu.style.left = `${Math.max(0, Math.min(x, innerWidth - box.width))}px`;
    menu.style.top = `${Math.max(0, Math.min(y, innerHeight - box.height))}px`;
    menu.querySelector("button:not([hidden])").focus();
}

async function act(nativeCall) {
    const parameter = menuParameter;
    closeMenu({ focusControl: true });
    try {
        await nativeCall(parameter);
    } catch (error) {
        console.error("[MIDI] Call failed:", error);
    }
    await refreshBindings();
}

function moveFocusInMenu(step) {
    const items = [...menu.querySelectorAll("button:not([hidden])")];
    const at = items.indexOf(document.activeElement);
    items[(at + step + items.length) % items.length].focus();
}

export function bindMidiLearn() {
    if (NEEDED.some((name) => native[name] === null))
        return;

    document.addEventListener("contextmenu", (event) => {
        const control = event.target.closest("[data-param]");
        if (control !== null)
            openMenu(control, event.clientX, event.clientY);
    });
    document.addEventListener("keydown", (event) => {
        const control = event.target.closest?.("[data-param]");
        if (control === null || control === undefined || ! (event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey)))
            return;

        event.preventDefault();
        const box = control.getBoundingClientRect();
        openMenu(control, box.left + box.width / 2, box.bottom);
    });
    document.addEventListener("pointerdown", (event) => {
        if (! menu.contains(event.target))
            closeMenu();
    });
    menu.addEventListener("keydown", (event) => {
        const actions = {
            Escape: () => closeMenu({ focusControl: true }),
            ArrowDown: () => moveFocusInMenu(1),
            ArrowUp: () => moveFocusInMenu(-1),
            Tab: () => closeMenu({ focusControl: true }),
        };
        if (event.key in actions) {
            event.preventDefault();
            actions[event.key]();
        }
    });

    learnItem.addEventListener("click", () => act(native.startMidiLearn));
    cancelItem.addEventListener("click", () => act(() => native.cancelMidiLearn()));
    forgetItem.addEventListener("click", () => act(native.clearMidiBinding));
    refreshBindings();
}
