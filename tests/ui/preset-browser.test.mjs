// The preset browser in the toolbar: what plays and its mark, previous and next, the list with its
// filter and keys, a bad file in it, and saving, renaming and deleting with their refusals.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { saveScreenshotPath, suite } from "./harness.mjs";

const ui = suite({ before, after });

// Entries 7..10 once listed: Amber, Broken (does not read), Zed, then Live/Ballad.
const USER_PRESETS = [
    { name: "Zed" },
    { name: "Broken", reason: "not XML: unexpected end of input" },
    { name: "Ballad", group: "Live" },
    { name: "Amber" },
];
const playingFactory = (name) => ({ kind: "factory", name, group: "" });
const playingUser = (name, group = "") => ({ kind: "user", name, group });

const openBrowser = (config = {}) => ui.open({ config: { userPresets: USER_PRESETS, ...config } });

const header = (page) => page.page.evaluate(() => ({
    name: document.getElementById("preset-name").textContent,
    modified: ! document.getElementById("preset-modified").hidden,
    label: document.getElementById("preset-name-btn").getAttribute("aria-label"),
}));
// the list as shown: each entry as "Group/Name", with [x] for one that cannot be chosen and > at the cursor
const shownList = (page) => page.page.evaluate(() => [...document.querySelectorAll("#preset-list .preset-entry")].map((option) => {
    const group = option.closest(".preset-group").getAttribute("aria-label");
    const cursor = option.getAttribute("aria-selected") === "true" ? "> " : "";
    const bad = option.getAttribute("aria-disabled") === "true" ? " [x]" : "";
    return `${cursor}${group}/${option.textContent}${bad}`;
}));
const message = (page) => page.page.evaluate(() => {
    const line = document.getElementById("preset-message");
    return line.hidden ? "" : line.textContent;
});
const promptShown = (page) => page.page.locator("#preset-prompt").isVisible();
const callCount = (page, name) => page.page.evaluate((n) => window.__fakeNative.calls.filter((c) => c.name === n).length, name);
const waitForCall = (page, name, count = 1) => page.page.waitForFunction(
    ([n, k]) => window.__fakeNative.calls.filter((c) => c.name === n).length >= k, [name, count]);
const waitForMark = (page, shown) => page.page.waitForFunction(
    (s) => document.getElementById("preset-modified").hidden !== s, shown);
const waitForName = (page, name) => page.page.waitForFunction(
    (n) => document.getElementById("preset-name").textContent === n, name);

async function openList(page) {
    const listings = await callCount(page, "listPresets");
    await page.page.click("#preset-name-btn");
    await waitForCall(page, "listPresets", listings + 1);
    await page.page.waitForSelector("#preset-list .preset-entry");
    await page.settle();
}

async function answerPrompt(page, { name, ok = true }) {
    await page.page.waitForSelector("#preset-prompt:not([hidden])");
    if (name !== undefined)
        await page.page.fill("#preset-prompt-name", name);
    await page.page.click(ok ? "#preset-prompt-ok" : "#preset-prompt-cancel");
}

describe("what plays", () => {
    test("the header names the playing preset and marks it modified while the sound differs from it", async () => {
        const page = await openBrowser({ playing: playingFactory("High Gain Lead") });
        await waitForName(page, "High Gain Lead");
        assert.deepEqual(await header(page), { name: "High Gain Lead", modified: false, label: "Preset: High Gain Lead" });

        // moved away by the host and back: the editor's pushes set and clear the mark
        await page.setParameter("bass", 7);
        await waitForMark(page, true);
        assert.deepEqual(await header(page), { name: "High Gain Lead", modified: true, label: "Preset: High Gain Lead, modified" });
        await page.setParameter("bass", 5);
        await waitForMark(page, false);

        // a control of the page marks it too
        await page.page.focus("#treble-knob");
        await page.page.keyboard.press("ArrowUp");
        await waitForMark(page, true);

        // a push the page cannot read changes nothing; none playing reads "—"
        await page.push("if (typeof window.updateCurrentPreset === 'function') { window.updateCurrentPreset(null); }");
        assert.equal((await header(page)).name, "High Gain Lead");
        await page.push("if (typeof window.updateCurrentPreset === 'function') { window.updateCurrentPreset("
                        + '{"name":"\\u2014","kind":"none","index":-1,"modified":false}); }');
        assert.deepEqual(await header(page), { name: "\u2014", modified: false, label: "Preset: none" });
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test("without the editor's preset list the browser stays hidden and the factory selector stands in", async () => {
        const page = await ui.open({ config: { omitFunctions: ["listPresets"] } });
        assert.equal(await page.page.locator("#preset-browser").isVisible(), false);
        assert.equal(await page.page.locator("#preset-save-btn").isVisible(), false);
        assert.equal(await page.page.locator("#preset-selector").isVisible(), true);
        assert.equal(await callCount(page, "getCurrentPreset"), 0);
        await page.close();
    });
});

describe("previous and next", () => {
    test("step through the list from what plays, past a bad file, round at the ends", async () => {
        const cases = [
            { from: { kind: "none", name: "\u2014", group: "" }, button: "next", expected: 0, name: "Factory Init" },
            { from: { kind: "none", name: "\u2014", group: "" }, button: "prev", expected: 10, name: "Ballad" },
            { from: playingFactory("Plexi-like"), button: "next", expected: 7, name: "Amber" },
            { from: playingUser("Amber"), button: "next", expected: 9, name: "Zed" },
            { from: playingUser("Zed"), button: "prev", expected: 7, name: "Amber" },
            { from: playingUser("Ballad", "Live"), button: "next", expected: 0, name: "Factory Init" },
            { from: playingFactory("Factory Init"), button: "prev", expected: 10, name: "Ballad" },
            { from: playingFactory("Crunch Classic"), button: "prev", expected: 0, name: "Factory Init" },
        ];

        const page = await openBrowser();
        for (const c of cases) {
            await page.page.evaluate((playing) => { window.__fakeNative.playing = playing; }, c.from);
            await page.clearCalls();
            await page.page.click(`#preset-${c.button}-btn`);
            await waitForName(page, c.name);
            assert.deepEqual(await page.calls("loadPresetEntry"), [[c.expected]], JSON.stringify(c));
        }
        await page.close();
    });
});

describe("the list", () => {
    test("factory presets first, then user presets by group; the list is read again each time it opens", async () => {
        const page = await openBrowser({ playing: playingUser("Amber") });
        await openList(page);

        assert.deepEqual(await shownList(page), [
            "Factory/Factory Init", "Factory/Crunch Classic", "Factory/High Gain Lead", "Factory/Brown Sound",
            "Factory/Feedback Madness", "Factory/Node Chaos", "Factory/Plexi-like",
            "> User/Amber", "User/Broken [x]", "User/Zed", "Live/Ballad",
        ]);
        assert.equal(await page.page.evaluate(() => document.activeElement.id), "preset-filter");
        assert.equal(await page.page.locator("#preset-entry-7").getAttribute("class"), "preset-entry playing");
        await page.page.screenshot({ path: saveScreenshotPath("preset-list.png") });

        // a file copied into the folder while the list was closed
        await page.page.keyboard.press("Escape");
        assert.equal(await page.page.locator("#preset-list-panel").isVisible(), false);
        await page.page.evaluate(() => window.__fakeNative.userPresets.push({ name: "Copied", group: "", reason: "" }));
        await openList(page);
        assert.ok((await shownList(page)).includes("User/Copied"));
        await page.close();
    });

    test("a bad file is greyed with its reason and can be neither clicked nor reached with the keys", async () => {
        const page = await openBrowser({ playing: playingUser("Amber") });
        await openList(page);
        const broken = page.page.locator("#preset-entry-8");
        assert.equal(await broken.getAttribute("title"), "not XML: unexpected end of input");
        assert.equal(await broken.evaluate((e) => getComputedStyle(e).color), "rgb(106, 106, 106)");

        await page.clearCalls();
        await broken.click({ force: true });
        await page.page.keyboard.press("ArrowDown");
        await page.settle();
        assert.deepEqual(await page.calls("loadPresetEntry"), []);
        assert.ok((await shownList(page)).includes("> User/Zed"));
        await page.close();
    });

    test("the filter narrows as it is typed; arrows move within what is left, Enter loads and closes, Escape only closes", async () => {
        const page = await openBrowser({ playing: playingFactory("Factory Init") });
        await openList(page);

        const cases = [
            { typed: "lead", keys: [], shown: ["> Factory/High Gain Lead"] },
            { typed: "LIVE", keys: [], shown: ["> Live/Ballad"] },
            // the cursor starts on the first entry left, skips the bad file and stops at the last
            { typed: "r", keys: ["ArrowDown", "ArrowDown"],
              shown: ["Factory/Factory Init", "Factory/Crunch Classic", "> Factory/Brown Sound", "User/Amber", "User/Broken [x]"] },
            { typed: "r", keys: ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown"],
              shown: ["Factory/Factory Init", "Factory/Crunch Classic", "Factory/Brown Sound", "> User/Amber", "User/Broken [x]"] },
            { typed: "e", keys: ["ArrowUp"], shown: null, cursor: "Factory/Plexi-like" },
            { typed: "nothing like it", keys: ["ArrowDown"], shown: [] },
        ];
        for (const c of cases) {
            await page.page.fill("#preset-filter", "");
            await page.page.type("#preset-filter", c.typed);
            for (const key of c.keys)
                await page.page.keyboard.press(key);
            const shown = await shownList(page);
            if (c.shown !== null)
                assert.deepEqual(shown, c.shown, JSON.stringify(c));
            else
                assert.ok(shown.includes(`> ${c.cursor}`), `${JSON.stringify(c)}: ${shown}`);
        }

        await page.clearCalls();
        await page.page.keyboard.press("Enter");
        await page.page.fill("#preset-filter", "");
        await page.page.type("#preset-filter", "crunch");
        await page.page.keyboard.press("Escape");
        assert.equal(await page.page.locator("#preset-list-panel").isVisible(), false);
        assert.equal(await page.page.evaluate(() => document.activeElement.id), "preset-name-btn");
        assert.deepEqual(await page.calls("loadPresetEntry"), [], "Enter over an empty list or Escape loads nothing");

        await openList(page);
        assert.equal(await page.page.inputValue("#preset-filter"), "crunch", "the filter stays as typed");
        await page.page.keyboard.press("ArrowDown");
        await page.page.keyboard.press("Enter");
        await waitForName(page, "Crunch Classic");
        assert.deepEqual(await page.calls("loadPresetEntry"), [[1]]);
        assert.equal(await page.page.locator("#preset-list-panel").isVisible(), false);
        assert.equal(await page.page.evaluate(() => document.activeElement.id), "preset-name-btn");
        await page.close();
    });

    test("a factory preset from the list opens its panels and draws its patch; a user preset leaves the panels be", async () => {
        const page = await openBrowser();
        await openList(page);
        await page.page.click("#preset-entry-6");
        await page.page.waitForFunction(() => document.querySelector("#cable-layer path.input-cable") !== null);
        assert.equal(await page.page.locator("#center-panel").getAttribute("class"), "side-panel center-panel");
        assert.equal(await page.page.locator("#right-panel").getAttribute("class"), "side-panel right-panel");
        assert.ok(await page.page.locator("#preset-list-panel").isVisible(), "a click leaves the list open");

        // the user preset's answer names no panels: the open ones stay open
        await page.page.evaluate(() => { window.__fakeNative.routing = [[2, 5]]; });
        await page.page.click("#preset-entry-7");
        await waitForName(page, "Amber");
        await page.page.waitForFunction(() => document.querySelector("#cable-layer path.preset-cable") !== null);
        assert.equal(await page.page.locator("#center-panel").getAttribute("class"), "side-panel center-panel");
        await page.close();
    });

    test("a preset the editor cannot load says why in the page and the name stays", async () => {
        const page = await openBrowser({ playing: playingUser("Zed") });
        await openList(page);
        await page.page.evaluate(() => {
            window.__fakeNative.answers.loadPresetEntry = '{"ok":false,"reason":"Amber: the file is empty","exists":false}';
        });
        await page.page.click("#preset-entry-7");
        await page.page.waitForSelector("#preset-message:not([hidden])");
        assert.equal(await message(page), "Amber: the file is empty");
        assert.equal(await page.page.locator("#preset-message").getAttribute("role"), "alert");
        assert.equal((await header(page)).name, "Zed");
        await page.close();
    });
});

describe("saving", () => {
    test("Save asks first and writes over the playing user preset; a failed write is reported; a factory preset cannot be saved over", async () => {
        const page = await openBrowser({ playing: playingUser("Zed") });
        await page.page.waitForSelector("#preset-save-btn:not([disabled])");

        await page.page.click("#preset-save-btn");
        assert.equal(await page.page.textContent("#preset-prompt-text"), "Save the settings over \"Zed\"?");
        await answerPrompt(page, { ok: false });
        assert.equal(await promptShown(page), false);
        assert.equal(await callCount(page, "savePreset"), 0);

        await page.setParameter("bass", 8);
        await waitForMark(page, true);
        await page.page.click("#preset-save-btn");
        await answerPrompt(page, {});
        await waitForMark(page, false);
        assert.equal(await callCount(page, "savePreset"), 1);

        await page.page.evaluate(() => { window.__fakeNative.failWrites = true; });
        await page.page.click("#preset-save-btn");
        await answerPrompt(page, {});
        await page.page.waitForSelector("#preset-message:not([hidden])");
        assert.match(await message(page), /^Could not write the preset .*; the old file is kept\.$/);

        await page.page.evaluate(() => { window.__fakeNative.playing = { kind: "factory", name: "Brown Sound", group: "" }; });
        await page.page.waitForSelector("#preset-save-btn[disabled]", { state: "attached" });
        await page.close();
    });

    test("Save As refuses empty names, only dots, a leading dot and path separators before asking the editor", async () => {
        const cases = [
            { typed: "", problem: "The name is empty." },
            { typed: "   ", problem: "The name is empty." },
            { typed: "..", problem: "A name cannot be only dots." },
            { typed: ".hidden", problem: "A name cannot start with a dot." },
            { typed: "Live/Lead", problem: "A name cannot contain / or \\." },
            { typed: "Live\\Lead", problem: "A name cannot contain / or \\." },
        ];

        const page = await openBrowser({ playing: playingFactory("Brown Sound") });
        await page.page.click("#preset-save-as-btn");
        assert.equal(await page.page.inputValue("#preset-prompt-name"), "", "a factory preset's name is no file name to offer");
        for (const c of cases) {
            await page.page.fill("#preset-prompt-name", c.typed);
            await page.page.press("#preset-prompt-name", "Enter");
            assert.equal(await page.page.textContent("#preset-prompt-problem"), c.problem, JSON.stringify(c));
            assert.ok(await promptShown(page));
        }
        assert.equal(await callCount(page, "savePresetAs"), 0);

        await page.page.fill("#preset-prompt-name", "  Crunchy  ");
        await page.page.press("#preset-prompt-name", "Enter");
        await waitForName(page, "Crunchy");
        assert.deepEqual(await page.calls("savePresetAs"), [["Crunchy", false]]);
        assert.equal(await promptShown(page), false);
        await page.close();
    });

    test("Save As over an existing name replaces it only once confirmed", async () => {
        const page = await openBrowser({ playing: playingFactory("Brown Sound") });

        for (const confirmed of [false, true]) {
            await page.clearCalls();
            await page.page.click("#preset-save-as-btn");
            await answerPrompt(page, { name: "Zed" });
            await page.page.waitForFunction(() => document.getElementById("preset-prompt-text").textContent.includes("exists"));
            assert.equal(await page.page.textContent("#preset-prompt-text"), "A preset named \"Zed\" exists already. Replace it?");
            assert.equal(await message(page), "", "being asked is no error");
            await answerPrompt(page, { ok: confirmed });
            await page.settle();
            assert.deepEqual(await page.calls("savePresetAs"), confirmed ? [["Zed", false], ["Zed", true]] : [["Zed", false]]);
        }
        await waitForName(page, "Zed");
        await page.close();
    });
});

describe("renaming and deleting", () => {
    test("Rename and Delete act on the user preset at the cursor, Delete after asking; the list follows", async () => {
        const page = await openBrowser({ playing: playingUser("Zed") });
        await openList(page);

        // on a factory preset neither applies
        await page.page.click("#preset-entry-2");
        await waitForName(page, "High Gain Lead");
        assert.deepEqual(await page.page.evaluate(() => ["preset-rename-btn", "preset-delete-btn"]
            .map((id) => document.getElementById(id).disabled)), [true, true]);

        await page.page.click("#preset-entry-9");
        await waitForName(page, "Zed");
        await page.page.click("#preset-rename-btn");
        assert.equal(await page.page.inputValue("#preset-prompt-name"), "Zed");
        await answerPrompt(page, { name: "a/b" });
        assert.equal(await page.page.textContent("#preset-prompt-problem"), "A name cannot contain / or \\.");
        await answerPrompt(page, { name: "Amber" });
        await page.page.waitForSelector("#preset-message:not([hidden])");
        assert.equal(await message(page), "A preset named \"Amber\" exists already.");

        await page.page.click("#preset-rename-btn");
        await answerPrompt(page, { name: "Solo" });
        await waitForName(page, "Solo");
        assert.deepEqual(await page.calls("renamePreset"), [[9, "Amber"], [9, "Solo"]]);
        await page.page.waitForFunction(() => document.getElementById("preset-entry-9").textContent === "Solo");

        await page.page.click("#preset-delete-btn");
        assert.equal(await page.page.textContent("#preset-prompt-text"), "Delete \"Solo\"? Its file is removed.");
        await answerPrompt(page, { ok: false });
        assert.equal(await callCount(page, "deletePreset"), 0);
        assert.equal(await page.page.evaluate(() => document.activeElement.id), "preset-delete-btn", "the focus goes back");

        // deleting what plays leaves no name
        await page.page.click("#preset-delete-btn");
        await answerPrompt(page, {});
        await waitForName(page, "\u2014");
        assert.deepEqual(await page.calls("deletePreset"), [[9]]);
        assert.deepEqual((await shownList(page)).slice(7), ["User/Amber", "User/Broken [x]", "> Live/Ballad"]);
        assert.deepEqual(page.errors, []);
        await page.close();
    });
});
