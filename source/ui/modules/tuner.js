// The tuner view: the header's TUNER button opens it over the gold panel. It shows the note the
// editor reads from the input (name, octave, cents on a needle, frequency) and sets the reference
// A4 and the "mute while tuning" switch. The editor listens only while the view is open.
import { native } from "./bridge.js";
import { drawOnNextFrame } from "./frame.js";
import { byId, clamp } from "./helpers.js";

const REFERENCE_MIN_HZ = 415;
const REFERENCE_MAX_HZ = 466;
// the dial spans -50 to +50 cents over 90 degrees
const NEEDLE_DEGREES_PER_CENT = 0.9;
const IN_TUNE_CENTS = 2;
const NO_NOTE = "–";

const view = byId("tuner-view");
const openButton = byId("tuner-btn");
const referenceInput = byId("tuner-reference");
const muteSwitch = byId("tuner-mute");
const noteName = byId("tuner-note-name");
const octave = byId("tuner-octave");
const needle = byId("tuner-needle");
const centsText = byId("tuner-cents");
const hzText = byId("tuner-hz");

// A setting the page changes by a native call and the editor pushes when it changes behind the
// page's back. The editor answers calls and sends pushes in the order it handles them, so a push
// that arrives while a call is still unanswered was made before that call: it is older than what
// the page shows and is not shown.
class TunerSetting {
    constructor(call, show) {
        this.call = call;
        this.show = show;
        this.unanswered = 0;
    }

    // Shows the value at once; an answer that is a value is what the editor took, shown once no
    // later call is on its way.
    async set(value) {
        this.show(value);
        ++this.unanswered;

        try {
            const taken = await this.call(value);
            if (this.unanswered === 1 && typeof taken === "number" && Number.isFinite(taken))
                this.show(taken);
        } catch (error) {
            console.error("Tuner: the editor did not take the setting:", error);
        } finally {
            --this.unanswered;
        }
    }

    pushed(value) {
        if (this.unanswered === 0)
            this.show(value);
    }
}

let isOpen = false;
let shownReferenceHz = 440;
// The player is typing a reference not yet committed: what the editor pushes meanwhile must not
// replace their text, or Enter would commit the pushed value instead of theirs.
let typing = false;

const reference = new TunerSetting((hz) => native.setTunerReference(hz), (hz) => {
    shownReferenceHz = hz;
    if (! typing)
        referenceInput.value = String(hz);
});

const mute = new TunerSetting((on) => native.setMuteWhileTuning(on), (on) => {
    muteSwitch.setAttribute("aria-checked", String(on));
});

const openness = new TunerSetting((open) => native.setTunerOpen(open), showOpen);

// What is drawn at the next frame, and what is on screen, so that a reading that repeats writes nothing.
let wantedReading = null;
const drawn = { note: null, octave: null, cents: null, hz: null, angle: null, inTune: null, noNote: null };

function write(key, value, apply) {
    if (drawn[key] !== value) {
        drawn[key] = value;
        apply(value);
    }
}

const centsWording = (cents) => (Math.abs(cents) < 0.05 ? "0.0" : `${cents > 0 ? "+" : ""}${cents.toFixed(1)}`);

function drawReading() {
    const reading = wantedReading;
    const cents = reading === null ? 0 : clamp(reading.cents, -50, 50);

    write("note", reading === null ? NO_NOTE : reading.note, (text) => { noteName.textContent = text; });
    write("octave", reading === null ? "" : String(reading.octave), (text) => { octave.textContent = text; });
    write("cents", reading === null ? "No note" : `${centsWording(reading.cents)} cents`, (text) => { centsText.textContent = text; });
    write("hz", reading === null ? "" : `${reading.hz.toFixed(2)} Hz`, (text) => { hzText.textContent = text; });
    write("angle", cents * NEEDLE_DEGREES_PER_CENT, (angle) => { needle.style.transform = `rotate(${angle}deg)`; });
    write("inTune", reading !== null && Math.abs(reading.cents) <= IN_TUNE_CENTS, (on) => view.classList.toggle("in-tune", on));
    write("noNote", reading === null, (on) => view.classList.toggle("no-note", on));
}

function showReading(reading) {
    wantedReading = reading;
    drawOnNextFrame(drawReading);
}

// Anything but a whole reading is no note.
function readingOf(value) {
    const numbers = value !== null && typeof value === "object"
        && [value.octave, value.cents, value.hz].every((x) => typeof x === "number" && Number.isFinite(x));
    return numbers && typeof value.note === "string" ? value : null;
}

function showOpen(open) {
    if (open === isOpen)
        return;

    isOpen = open;
    const focusWasInside = view.contains(document.activeElement);
    view.hidden = ! open;
    openButton.setAttribute("aria-expanded", String(open));
    // the gold panel's controls under the view can be neither clicked nor tabbed to
    for (const covered of view.parentElement.children) {
        if (covered !== view)
            covered.inert = open;
    }
    // a reading from before the view closed is no reading
    showReading(null);

    if (open)
        view.focus({ preventScroll: true });
    else if (focusWasInside)
        openButton.focus({ preventScroll: true });
}

function setReference(hz) {
    if (! Number.isFinite(hz)) {
        referenceInput.value = String(shownReferenceHz);
        return;
    }

    const wanted = clamp(Math.round(hz), REFERENCE_MIN_HZ, REFERENCE_MAX_HZ);
    if (wanted === shownReferenceHz)
        referenceInput.value = String(wanted);
    else
        reference.set(wanted);
}

// The settings as the editor words them: {"referenceHz":440,"muteWhileTuning":false,"open":false}.
function showSettings(settings) {
    if (settings === null || typeof settings !== "object")
        return;
    if (typeof settings.referenceHz === "number" && Number.isFinite(settings.referenceHz))
        reference.pushed(settings.referenceHz);
    if (typeof settings.muteWhileTuning === "boolean")
        mute.pushed(settings.muteWhileTuning);
    if (typeof settings.open === "boolean")
        openness.pushed(settings.open);
}

async function askForSettings() {
    try {
        showSettings(JSON.parse(await native.getTunerSettings()));
    } catch (error) {
        console.error("Tuner: the settings did not parse:", error);
    }
}

function bindReference() {
    // Typing commits on Enter or when the field is left; the arrow keys and the buttons step at once.
    referenceInput.addEventListener("input", () => { typing = true; });
    referenceInput.addEventListener("change", () => {
        typing = false;
        setReference(referenceInput.valueAsNumber);
    });
    referenceInput.addEventListener("blur", () => {
        if (typing) {
            typing = false;
            setReference(referenceInput.valueAsNumber);
        }
    });
    referenceInput.addEventListener("keydown", (event) => {
        const steps = { ArrowUp: 1, ArrowDown: -1 };
        if (event.key in steps) {
            event.preventDefault();
            setReference(shownReferenceHz + steps[event.key]);
        }
    });
    byId("tuner-reference-down").addEventListener("click", () => setReference(shownReferenceHz - 1));
    byId("tuner-reference-up").addEventListener("click", () => setReference(shownReferenceHz + 1));
}

export function bindTuner() {
    const natives = [native.setTunerOpen, native.setTunerReference, native.setMuteWhileTuning, native.getTunerSettings];
    if (natives.includes(null)) {
        openButton.disabled = true;
        return;
    }

    openButton.addEventListener("click", () => openness.set(! isOpen));
    byId("tuner-close").addEventListener("click", () => openness.set(false));
    muteSwitch.addEventListener("click", () => mute.set(muteSwitch.getAttribute("aria-checked") !== "true"));
    bindReference();

    // Escape closes the view unless something nearer the focus took the key (a carried cable).
    window.addEventListener("keydown", (event) => {
        if (event.key === "Escape" && isOpen && ! event.defaultPrevented)
            openness.set(false);
    });

    askForSettings();
}

// Called by the editor's timer while the view is open: {note, octave, cents, hz}, or null for no note.
export function updateTuner(reading) {
    if (isOpen)
        showReading(readingOf(reading));
}

// Called by the editor's timer when the reference, the switch or the view's state changed behind the page.
export function updateTunerSettings(settings) {
    showSettings(settings);
}
