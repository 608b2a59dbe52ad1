// The preset browser in the toolbar: the name of what plays with its "modified" mark, previous
// and next, the list under the name, and saving, renaming and deleting user presets. What plays
// is the editor's word: it pushes updateCurrentPreset whenever the name or the mark changes.
import { native } from "./bridge.js";
import { byId } from "./helpers.js";
import { followFactoryPresetLayout, followPresetFileCables } from "./preset-layout.js";
import { closePresetList, cursorEntry, followPresetList, isPresetListOpen, showPresetList } from "./preset-list.js";
import { askForName, confirmInPage } from "./preset-prompt.js";

const browser = byId("preset-browser");
const nameButton = byId("preset-name-btn");
const nameText = byId("preset-name");
const modifiedMark = byId("preset-modified");
const message = byId("preset-message");
const saveButton = byId("preset-save-btn");
const saveAsButton = byId("preset-save-as-btn");
const renameButton = byId("preset-rename-btn");
const deleteButton = byId("preset-delete-btn");

let playing = { name: "\u2014", kind: "none", index: -1, modified: false };

const NEEDED = ["listPresets", "loadPresetEntry", "getCurrentPreset"];
const UNREADABLE = { ok: false, reason: "The editor's answer could not be read." };

function parsed(answer, fallback) {
    try {
        return typeof answer === "string" ? JSON.parse(answer) : fallback;
    } catch {
        return fallback;
    }
}

// The same names the editor refuses, refused before asking it.
function problemWithPresetName(typed) {
    const name = typed.trim();
    if (name === "")
        return "The name is empty.";
    if (/^\.+$/.test(name))
        return "A name cannot be only dots.";
    if (name.startsWith("."))
        return "A name cannot start with a dot.";
    if (/[/\\]/.test(name))
        return "A name cannot contain / or \\.";
    if (/[\u0000-\u001f\u007f]/.test(name))
        return "A name cannot contain control characters.";
    return "";
}

function say(text) {
    message.textContent = text;
    message.hidden = text === "";
}

// Runs one of the editor's preset functions; a refusal is shown in the page and answers null.
async function ask(nativeCall, ...args) {
    say("");
    try {
        const outcome = parsed(await nativeCall(...args), UNREADABLE);
        if (! outcome.ok && ! outcome.exists)
            say(outcome.reason ?? UNREADABLE.reason);
        return outcome;
    } catch (error) {
        console.error("[PRESET] browser call failed:", error);
        say(UNREADABLE.reason);
        return UNREADABLE;
    }
}

export function updateCurrentPreset(preset) {
    if (preset === null || typeof preset !== "object" || typeof preset.name !== "string")
        return;

    playing = preset;
    nameText.textContent = preset.name;
    modifiedMark.hidden = preset.modified !== true;
    // a screen reader would read the dash of "—" as punctuation, if at all
    const spoken = preset.kind === "none" ? "none" : preset.name;
    nameButton.setAttribute("aria-label", `Preset: ${spoken}${preset.modified ? ", modified" : ""}`);
    nameButton.title = preset.modified ? `${preset.name} (modified)` : preset.name;
    saveButton.disabled = native.savePreset === null || preset.kind !== "user";
}

async function refreshCurrentPreset() {
    updateCurrentPreset(parsed(await native.getCurrentPreset(), null));
}

async function fetchList() {
    const listed = parsed(await native.listPresets(), null);
    if (! Array.isArray(listed)) {
        say("The preset list could not be read.");
        return null;
    }
    // the numbers are those of the list just read: what plays is looked up in it
    await refreshCurrentPreset();
    return listed;
}

async function openList() {
    const listed = await fetchList();
    if (listed !== null)
        showPresetList(listed, playing.index);
}

// The name and, while it is open, the list follow what the editor did.
async function afterListChange() {
    if (isPresetListOpen())
        await openList();
    else
        await refreshCurrentPreset();
}

async function loadEntry(entry, { close }) {
    const outcome = await ask(native.loadPresetEntry, entry.index);
    if (close)
        closePresetList({ focusName: true });
    if (! outcome.ok)
        return;

    await afterListChange();
    if (entry.kind === "factory")
        await followFactoryPresetLayout(outcome);
    else
        followPresetFileCables();
}

async function stepThroughList(direction) {
    const listed = await fetchList();
    const choosable = (listed ?? []).filter((entry) => entry.selectable);
    if (choosable.length === 0)
        return;

    const after = choosable.filter((entry) => entry.index > playing.index);
    const before = choosable.filter((entry) => entry.index < playing.index);
    const stepped = playing.index < 0 ? (direction > 0 ? choosable[0] : choosable.at(-1))
        : direction > 0 ? after[0] ?? choosable[0] : before.at(-1) ?? choosable.at(-1);
    await loadEntry(stepped, { close: false });
}

async function saveOver() {
    if (await confirmInPage(`Save the settings over "${playing.name}"?`, "Save") === null)
        return;
    if ((await ask(native.savePreset)).ok)
        await refreshCurrentPreset();
}

async function saveAs() {
    const name = await askForName("Save the settings as a new preset named:", "Save",
                                  playing.kind === "user" ? playing.name : "", problemWithPresetName);
    if (name === null)
        return;

    let outcome = await ask(native.savePresetAs, name, false);
    if (! outcome.ok && outcome.exists) {
        if (await confirmInPage(`A preset named "${name}" exists already. Replace it?`, "Replace") === null)
            return;
        outcome = await ask(native.savePresetAs, name, true);
    }
    if (outcome.ok)
        await afterListChange();
}

async function renameAtCursor() {
    const entry = cursorEntry();
    if (entry === null || entry.kind !== "user")
        return;

    const name = await askForName(`Rename "${entry.name}" to:`, "Rename", entry.name, problemWithPresetName);
    if (name === null)
        return;

    const outcome = await ask(native.renamePreset, entry.index, name);
    if (outcome.exists)
        say(outcome.reason);
    if (outcome.ok)
        await afterListChange();
}

async function deleteAtCursor() {
    const entry = cursorEntry();
    if (entry === null || entry.kind !== "user")
        return;
    if (await confirmInPage(`Delete "${entry.name}"? Its file is removed.`, "Delete") === null)
        return;
    if ((await ask(native.deletePreset, entry.index)).ok)
        await afterListChange();
}

function bindButton(button, nativeCall, action) {
    button.hidden = false;
    if (nativeCall === null) {
        button.disabled = true;
        return;
    }
    button.addEventListener("click", action);
}

// Only where the editor lists, loads and names presets; answers whether the browser is shown.
export function bindPresetBrowser() {
    if (NEEDED.some((name) => native[name] === null))
        return false;

    browser.hidden = false;
    document.querySelector("label[for='preset-selector']").htmlFor = nameButton.id;
    followPresetList({
        onChosen: loadEntry,
        onCursorMoved: (entry) => {
            const userEntry = entry !== null && entry.kind === "user";
            renameButton.disabled = native.renamePreset === null || ! userEntry;
            deleteButton.disabled = native.deletePreset === null || ! userEntry;
        },
    });

    nameButton.addEventListener("click", () => (isPresetListOpen() ? closePresetList() : openList()));
    byId("preset-prev-btn").addEventListener("click", () => stepThroughList(-1));
    byId("preset-next-btn").addEventListener("click", () => stepThroughList(1));
    bindButton(saveButton, native.savePreset, saveOver);
    bindButton(saveAsButton, native.savePresetAs, saveAs);
    renameButton.addEventListener("click", renameAtCursor);
    deleteButton.addEventListener("click", deleteAtCursor);

    // a press anywhere else closes the list and puts the last refusal away
    document.addEventListener("pointerdown", (event) => {
        if (browser.contains(event.target))
            return;
        closePresetList();
        say("");
    });

    refreshCurrentPreset();
    return true;
}
