// The preset list that opens under the preset's name: the factory presets, then the user presets
// by group, narrowed by the filter as it is typed. The arrow keys move a cursor over the entries
// that can be chosen, Enter chooses and closes, a click chooses and leaves the list open, Escape
// closes. An entry whose file does not read is greyed, says why on hover, and cannot be chosen.
import { byId } from "./helpers.js";

const panel = byId("preset-list-panel");
const filterField = byId("preset-filter");
const listBox = byId("preset-list");
const nameButton = byId("preset-name-btn");

let entries = [];
let playingIndex = -1;
let cursor = -1;
let chosen = () => {};
let cursorMoved = () => {};

const optionId = (index) => `preset-entry-${index}`;
const groupTitle = (entry) => (entry.kind === "factory" ? "Factory" : entry.group === "" ? "User" : entry.group);

function matchesFilter(entry) {
    const filter = filterField.value.trim().toLowerCase();
    return filter === "" || entry.name.toLowerCase().includes(filter) || entry.group.toLowerCase().includes(filter);
}

const choosable = () => entries.filter((entry) => entry.selectable && matchesFilter(entry));

function optionFor(entry) {
    const option = document.createElement("div");
    option.id = optionId(entry.index);
    option.className = "preset-entry";
    option.setAttribute("role", "option");
    option.dataset.index = String(entry.index);
    option.textContent = entry.name;
    option.classList.toggle("playing", entry.index === playingIndex);
    option.setAttribute("aria-selected", String(entry.index === cursor));

    if (! entry.selectable) {
        option.classList.add("unusable");
        option.setAttribute("aria-disabled", "true");
        option.title = entry.reason;
    }
    return option;
}

function render() {
    const groups = new Map();

    for (const entry of entries.filter(matchesFilter)) {
        const title = groupTitle(entry);
        if (! groups.has(title)) {
            const group = document.createElement("div");
            group.className = "preset-group";
            group.setAttribute("role", "group");
            group.setAttribute("aria-label", title);
            const heading = document.createElement("div");
            heading.className = "preset-group-title";
            heading.setAttribute("aria-hidden", "true");
            heading.textContent = title;
            group.append(heading);
            groups.set(title, group);
        }
        groups.get(title).append(optionFor(entry));
    }

    listBox.replaceChildren(...groups.values());
    if (cursor >= 0)
        filterField.setAttribute("aria-activedescendant", optionId(cursor));
    else
        filterField.removeAttribute("aria-activedescendant");
}

function moveCursorTo(index) {
    cursor = index;
    render();
    byId(optionId(cursor))?.scrollIntoView({ block: "nearest" });
    cursorMoved(cursorEntry());
}

// The cursor stays on its entry while the filter keeps it, else it goes to the first one left.
function keepCursorInView() {
    const left = choosable();
    moveCursorTo(left.some((entry) => entry.index === cursor) ? cursor : left[0]?.index ?? -1);
}

function step(direction) {
    const left = choosable();
    if (left.length === 0)
        return;

    const at = left.findIndex((entry) => entry.index === cursor);
    const next = at < 0 ? (direction > 0 ? 0 : left.length - 1) : Math.min(Math.max(at + direction, 0), left.length - 1);
    moveCursorTo(left[next].index);
}

export const isPresetListOpen = () => ! panel.hidden;
export const cursorEntry = () => entries.find((entry) => entry.index === cursor) ?? null;

export function closePresetList({ focusName = false } = {}) {
    if (panel.hidden)
        return;

    panel.hidden = true;
    nameButton.setAttribute("aria-expanded", "false");
    if (focusName)
        nameButton.focus();
}

// A fresh list from the editor, the playing entry marked; the filter stays as typed.
export function showPresetList(listed, playing) {
    entries = listed;
    playingIndex = playing;
    const wasOpen = isPresetListOpen();
    panel.hidden = false;
    nameButton.setAttribute("aria-expanded", "true");

    if (! wasOpen) {
        cursor = playing;
        filterField.focus();
    }
    keepCursorInView();
}

export function followPresetList({ onChosen, onCursorMoved }) {
    chosen = onChosen;
    cursorMoved = onCursorMoved;

    filterField.addEventListener("input", keepCursorInView);
    filterField.addEventListener("keydown", (event) => {
        const actions = {
            ArrowDown: () => step(1),
            ArrowUp: () => step(-1),
            Enter: () => {
                const entry = cursorEntry();
                if (entry !== null && entry.selectable)
                    chosen(entry, { close: true });
            },
            Escape: () => closePresetList({ focusName: true }),
        };

        if (event.key in actions) {
            event.preventDefault();
            actions[event.key]();
        }
    });

    // the keys keep working after a click: the focus stays in the filter
    listBox.addEventListener("mousedown", (event) => event.preventDefault());
    listBox.addEventListener("click", (event) => {
        const option = event.target.closest(".preset-entry");
        const entry = option === null ? undefined : entries.find((e) => e.index === Number(option.dataset.index));

        if (entry === undefined || ! entry.selectable)
            return;

        moveCursorTo(entry.index);
        chosen(entry, { close: false });
    });
}
