// MIDI learn from the page: the context menu of a control learns, cancels and forgets; the
// controller's number shows on the bound control, whoever bound it.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { suite } from "./harness.mjs";

const ui = suite({ before, after });

const MIDI_FUNCTIONS = ["startMidiLearn", "cancelMidiLearn", "clearMidiBinding", "getMidiBindings"];

// every badge in the page as "host id or class: text"
const badges = (page) => page.page.evaluate(() => [...document.querySelectorAll(".midi-badge")]
    .map((badge) => `${badge.parentElement.id || badge.parentElement.className.split(" ")[0]}: ${badge.textContent}`).sort());
const menuItems = (page) => page.page.evaluate(() => {
    const menu = document.getElementById("midi-menu");
    return menu.hidden ? null : [...menu.querySelectorAll("button:not([hidden])")].map((item) => item.textContent);
});
const waitForBadges = (page, count) => page.page.waitForFunction((n) => document.querySelectorAll(".midi-badge").length === n, count);

async function openModsPanel(page) {
    await page.page.click("#center-toggle");
    await page.page.waitForSelector("#center-panel:not(.collapsed)");
    await page.animationsDone();
}

describe("MIDI learn", () => {
    test("every kind of control learns the next controller from its context menu and shows it", async () => {
        const cases = [
            { control: "#bass-knob", parameter: "bass", controller: 1, host: "bass-knob" },
            { control: "#input-trim-knob", parameter: "input_trim", controller: 2, host: "trim-well" },
            { control: "#bypass-btn", parameter: "bypass", controller: 3, host: "bypass-btn" },
            { control: "#oversampling-selector", parameter: "oversampling", controller: 4, host: "preset-block" },
            { control: "#mod-gain-boost", parameter: "mod_gain_boost", controller: 5, host: "mod-gain-boost" },
            { control: "#mod-beef", parameter: "mod_beef", controller: 6, host: "mod-beef" },
            { control: "#variac-knob", parameter: "variac_voltage", controller: 7, host: "variac-knob" },
        ];

        const page = await ui.open();
        await openModsPanel(page);
        const expected = [];
        for (const c of cases) {
            await page.clearCalls();
            const before = await page.parameter(c.parameter);
            await page.page.click(c.control, { button: "right" });
            assert.deepEqual(await menuItems(page), ["Learn MIDI CC"], c.control);
            await page.page.click("#midi-learn-item");
            await page.page.waitForFunction((h) => [...document.querySelectorAll(".midi-badge.learning")]
                .some((b) => b.parentElement.id === h || b.parentElement.classList.contains(h)), c.host);
            assert.deepEqual(await page.calls("startMidiLearn"), [[c.parameter]], c.control);
            // the right press is no gesture on the control: it stays where it was
            assert.equal(await page.parameter(c.parameter), before, c.control);

            await page.page.evaluate((n) => window.__fakeNative.moveController(n), c.controller);
            expected.push(`${c.host}: CC ${c.controller}`);
            await page.page.waitForFunction((n) => document.querySelectorAll(".midi-badge:not(.learning)").length === n, expected.length);
            assert.deepEqual(await badges(page), expected.slice().sort(), c.control);
            assert.equal(await page.page.getAttribute(c.control, "aria-description"), `MIDI CC ${c.controller}`);
        }
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test("a bound control forgets its controller and a learning one cancels, each from its menu", async () => {
        const page = await ui.open({ config: { midiBindings: { master_volume: 7, treble: 11 } } });
        await waitForBadges(page, 2);
        assert.deepEqual(await badges(page), ["master-knob: CC 7", "treble-knob: CC 11"]);

        await page.page.click("#master-knob", { button: "right" });
        assert.deepEqual(await menuItems(page), ["Learn MIDI CC", "Forget CC 7"]);
        await page.page.click("#midi-forget-item");
        await waitForBadges(page, 1);
        assert.deepEqual(await page.calls("clearMidiBinding"), [["master_volume"]]);
        assert.equal(await page.page.getAttribute("#master-knob", "aria-description"), null);

        // learning again over a binding, then thinking better of it: the old binding stays
        await page.page.click("#treble-knob", { button: "right" });
        await page.page.click("#midi-learn-item");
        await page.page.waitForSelector("#treble-knob > .midi-badge.learning");
        await page.page.click("#treble-knob", { button: "right" });
        assert.deepEqual(await menuItems(page), ["Cancel learning", "Forget CC 11"]);
        await page.page.click("#midi-cancel-item");
        await page.page.waitForSelector("#treble-knob > .midi-badge:not(.learning)");
        assert.deepEqual(await badges(page), ["treble-knob: CC 11"]);
        assert.deepEqual(await page.calls("cancelMidiLearn"), [[]]);

        // a right click on no control opens nothing; a press elsewhere closes the menu
        await page.page.click(".panel-brand", { button: "right" });
        assert.equal(await menuItems(page), null);
        await page.page.click("#bass-knob", { button: "right" });
        await page.page.mouse.click(5, 400);
        assert.equal(await menuItems(page), null);
        assert.deepEqual(await page.calls("startMidiLearn"), [["treble"]]);
        await page.close();
    });

    test("from the keyboard: Shift+F10 on the focused control opens the menu, arrows and Enter choose, Escape goes back", async () => {
        const page = await ui.open({ config: { midiBindings: { presence: 64 } } });
        await waitForBadges(page, 1);
        await page.page.focus("#presence-knob");
        await page.page.keyboard.press("Shift+F10");
        assert.deepEqual(await menuItems(page), ["Learn MIDI CC", "Forget CC 64"]);
        assert.equal(await page.page.evaluate(() => document.activeElement.id), "midi-learn-item");
        await page.page.keyboard.press("Escape");
        assert.equal(await menuItems(page), null);
        assert.equal(await page.page.evaluate(() => document.activeElement.id), "presence-knob");

        await page.page.keyboard.press("Shift+F10");
        await page.page.keyboard.press("ArrowDown");
        await page.page.keyboard.press("Enter");
        await waitForBadges(page, 0);
        assert.deepEqual(await page.calls("clearMidiBinding"), [["presence"]]);
        assert.equal(await page.page.evaluate(() => document.activeElement.id), "presence-knob");
        await page.close();
    });

    test("bindings the editor pushes (a restored state) are shown; without the MIDI functions there is no menu", async () => {
        const page = await ui.open();
        await page.push("if (typeof window.onMidiBindingsChanged === 'function') { "
                        + 'window.onMidiBindingsChanged({"learning":null,"bindings":{"output_trim":21,"autogain":64}}); }');
        assert.deepEqual(await badges(page), ["autogain-toggle: CC 64", "trim-well: CC 21"]);
        await page.push("if (typeof window.onMidiBindingsChanged === 'function') { window.onMidiBindingsChanged(null); }");
        assert.equal((await badges(page)).length, 2, "an unreadable push changes nothing");
        await page.close();

        const bare = await ui.open({ config: { omitFunctions: MIDI_FUNCTIONS } });
        await bare.page.click("#bass-knob", { button: "right" });
        assert.equal(await menuItems(bare), null);
        assert.deepEqual(bare.errors, []);
        await bare.close();
    });
});
