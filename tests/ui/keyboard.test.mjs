// The patchbay from the keyboard alone, and the names a screen reader gives the faceplate.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { saveScreenshotPath, suite } from "./harness.mjs";

const ui = suite({ before, after });

const cables = (page) => page.page.evaluate(() => [...document.querySelectorAll("#cable-layer path.cable")]
    .map((c) => [c.dataset.source, c.dataset.target, c.getAttribute("class")]));
const status = (page) => page.page.locator("#patchbay-status").textContent();
const carried = (page) => page.page.evaluate(() => ({
    pressed: [...document.querySelectorAll(".jack[aria-pressed='true']")].map((jack) => jack.id),
    source: [...document.querySelectorAll(".drag-source")].map((jack) => jack.id),
    target: [...document.querySelectorAll(".drag-target")].map((jack) => jack.id),
    lines: document.querySelectorAll(".drag-line").length,
}));
const NOTHING_CARRIED = { pressed: [], source: [], target: [], lines: 0 };

// Moves the focus with Tab (Shift+Tab backwards) until it reaches the element, as a keyboard user would.
async function tabTo(page, selector, { backwards = false } = {}) {
    for (let presses = 0; presses < 60; ++presses) {
        if (await page.page.evaluate((s) => document.activeElement?.matches(s), selector))
            return;
        await page.page.keyboard.press(backwards ? "Shift+Tab" : "Tab");
    }
    assert.fail(`Tab never reached ${selector}`);
}

async function press(page, key) {
    await page.page.keyboard.press(key);
    await page.settle();
}

// Opens the patchbay by its own button, reached and pressed from the keyboard.
async function openPatchbayByKeys(options) {
    const page = await ui.open(options);
    await tabTo(page, "#right-toggle");
    await press(page, "Enter");
    await page.page.waitForFunction(() => ! document.getElementById("right-panel").classList.contains("collapsed"));
    await page.animationsDone();
    await page.clearCalls();
    return page;
}

describe("patching from the keyboard", () => {
    test("keys alone patch and unplug a cable and move the guitar's input, with the calls a drag and a click make", async () => {
        const page = await openPatchbayByKeys();

        await tabTo(page, "#node-3");
        await press(page, "Enter");
        assert.deepEqual(await carried(page), { pressed: ["node-3"], source: ["node-3"], target: [], lines: 1 });
        assert.equal(await status(page), "Picked up Node 3 output");

        // the focus carries the cable from jack to jack, and the jack it rests on is the one it would go to
        await tabTo(page, "#node-5");
        assert.deepEqual(await carried(page), { pressed: ["node-3"], source: ["node-3"], target: ["node-5"], lines: 1 });
        await page.page.screenshot({ path: saveScreenshotPath("patchbay-keyboard-carry.png") });
        await press(page, " ");
        assert.deepEqual(await cables(page), [["node-3", "node-5", "cable user-cable connected input-cable"]]);
        assert.deepEqual(await page.calls("setRouting"), [[2, 4, true]]);
        assert.deepEqual(await carried(page), NOTHING_CARRIED);
        assert.equal(await status(page), "Node 3 output patched to Node 5 input");
        assert.equal(await page.page.getAttribute("#cable-layer", "aria-label"), "Cables: Node 3 to Node 5");

        await press(page, "Delete");
        assert.deepEqual(await cables(page), []);
        assert.deepEqual(await page.calls("setRouting"), [[2, 4, true], [2, 4, false]]);
        assert.equal(await status(page), "Unplugged 1 cable from Node 5");
        assert.equal(await page.page.getAttribute("#cable-layer", "aria-label"), "No cables");

        // the guitar enters at LOW, then moves to Node 5, then goes back to the normal input
        await tabTo(page, "#guitar-signal", { backwards: true });
        await press(page, "Enter");
        await tabTo(page, "#node-2");
        await press(page, "Enter");
        await tabTo(page, "#guitar-signal", { backwards: true });
        await press(page, " ");
        await tabTo(page, "#node-5");
        await press(page, "Enter");
        assert.deepEqual(await cables(page), [["guitar-signal", "node-5", "cable user-cable connected guitar-cable"]]);
        assert.equal(await status(page), "Guitar output patched to Node 5 input");
        assert.equal(await page.page.evaluate(() => window.__fakeNative.inputDest), 5);

        await tabTo(page, "#guitar-signal", { backwards: true });
        await press(page, "Backspace");
        assert.deepEqual(await cables(page), []);
        assert.deepEqual(await page.calls("setInputDest"), [[2], [5], [0]]);
        assert.deepEqual(await page.calls("setRouting"), [[2, 4, true], [2, 4, false]]);
        assert.equal(await status(page), "Unplugged 1 cable from Guitar");
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test("Escape, the source jack, a held key's repeats and the focus leaving the patchbay never patch", async () => {
        const cases = [
            { name: "Escape", steps: async (page) => press(page, "Escape"), focus: "#node-4" },
            { name: "the source itself", steps: async (page) => press(page, "Enter"), focus: "#node-4" },
            { name: "Escape after the cable went over other jacks", focus: "#node-6", steps: async (page) => {
                await tabTo(page, "#node-6");
                await press(page, "Escape");
            } },
            { name: "focus leaving for the cabinet row", focus: "#load-ir-btn", steps: async (page) => {
                await tabTo(page, "#load-ir-btn");
                await page.settle();
            } },
            // auto-repeat of the held key would put the cable back as soon as it was picked up
            { name: "a held key", focus: "#node-4", carrying: true, steps: async () => {}, pickUp: async (page) => {
                await page.page.keyboard.down("Space");
                await page.page.keyboard.down("Space");
                await page.page.keyboard.up("Space");
                await page.settle();
            } },
            // a mouse release somewhere is not a drop: only a key drops a cable the keys picked up
            { name: "a mouse click beside the jacks", focus: "body", carrying: true, steps: async (page) => {
                // the empty strip left of the jacks
                const { x, y } = await page.center("#node-3");
                await page.page.mouse.click(x - 60, y);
                await page.settle();
            } },
        ];

        const page = await openPatchbayByKeys();
        for (const c of cases) {
            await tabTo(page, "#node-4");
            await (c.pickUp ?? ((p) => press(p, "Enter")))(page);
            await c.steps(page);

            assert.equal(await page.page.evaluate((s) => document.activeElement.matches(s), c.focus), true, c.name);
            assert.deepEqual(await cables(page), [], c.name);
            assert.deepEqual(await page.callLog(), [], c.name);
            if (c.carrying) {
                assert.deepEqual((await carried(page)).pressed, ["node-4"], c.name);
                await tabTo(page, "#node-4", { backwards: true });
                await press(page, "Escape");
            }
            assert.deepEqual(await carried(page), NOTHING_CARRIED, c.name);
            assert.equal(await status(page), "Node 4 output put back", c.name);
        }
        await page.close();
    });

    test("Delete unplugs every cable at a jack, each as a click on it would, and a bare jack sends nothing", async () => {
        // the patch that plays is drawn when the patchbay opens
        const page = await openPatchbayByKeys({ config: { routing: [[2, 5], [4, 2], [6, 7]], inputDest: 3 } });
        await page.page.waitForFunction(() => document.querySelectorAll("#cable-layer path.cable").length === 4);
        assert.equal(await page.page.getAttribute("#cable-layer", "aria-label"),
                     "Cables: Node 3 to Node 6, Node 5 to Node 3, Node 7 to Node 8, Guitar to Node 3");

        await tabTo(page, "#node-3");
        await press(page, "Delete");
        assert.deepEqual((await page.callLog()).map((c) => [c.name, c.params]), [
            ["setRouting", [2, 5, false]],
            ["setRouting", [4, 2, false]],
            ["setInputDest", [0]],
        ]);
        assert.deepEqual(await cables(page), [["node-7", "node-8", "cable user-cable connected preset-cable"]]);
        assert.equal(await status(page), "Unplugged 3 cables from Node 3");

        await press(page, "Delete");
        assert.equal(await status(page), "No cable at Node 3");
        assert.equal((await page.callLog()).length, 3);
        await page.close();
    });
});

describe("names", () => {
    test("the toolbar, the panel buttons, the patchbay, the gate and the tuner read by name, and a carried cable shows as pressed", async () => {
        const page = await openPatchbayByKeys();
        await tabTo(page, "#node-3");
        await press(page, "Enter");
        await tabTo(page, "#node-5");
        await press(page, "Enter");
        await tabTo(page, "#guitar-signal", { backwards: true });
        await press(page, "Enter");

        assert.equal(await page.page.locator("header.toolbar").ariaSnapshot(), [
            "- banner:",
            "  - slider \"Input trim\"",
            "  - text: IN PRESET",
            "  - button \"Previous preset\"",
            "  - 'button \"Preset: none\"': —",
            "  - button \"Next preset\"",
            "  - button \"Save over the playing preset\" [disabled]",
            "  - button \"Save as a new preset\"",
            "  - button \"Export the settings to a preset file\"",
            "  - button \"Import a preset file\"",
            "  - img \"Corvane Audio\"",
            "  - text: TUBOLIX OVERSAMPLE",
            "  - combobox \"OVERSAMPLE\":",
            "    - option \"1x\" [selected]",
            "    - option \"2x\"",
            "    - option \"4x\"",
            "    - option \"8x\"",
            "  - button \"TUNER\"",
            "  - slider \"Output trim\"",
            "  - text: OUT",
        ].join("\n"));

        assert.equal(await page.page.locator("#center-toggle").ariaSnapshot(),
                     "- button \"Show or hide the circuit mods and power supply\": ⚙");

        assert.equal(await page.page.locator("#right-panel").ariaSnapshot(), [
            "- button \"Show or hide the patchbay and cabinet\" [expanded]: ⚡",
            "- text: BENDING PATCHBAY",
            "- button \"Guitar\" [pressed]",
            "- text: GUITAR",
            "- button \"Node 1 HIGH\"",
            "- text: HIGH",
            "- button \"Node 2 LOW\"",
            "- text: LOW",
            ...[3, 4, 5, 6, 7, 8, 9, 10].flatMap((k) => [`- button "Node ${k}"`, `- text: "${k}"`]),
            "- button \"Cabinet\"",
            "- text: CABINET",
            "- status: Picked up Guitar output",
            "- 'img \"Cables: Node 3 to Node 5\"'",
            "- text: CABINET IR 4 x 12 Cabinet",
            "- button \"Load IR\"",
            "- 'button \"Remove the cabinet: play without an impulse response\"': ✕",
        ].join("\n"));

        assert.equal(await page.page.locator(".gate-block").ariaSnapshot(), [
            "- text: Gate Off -50 -20",
            "- slider \"Gate threshold\"",
            "- text: Thresh 10 250 500",
            "- slider \"Gate release\"",
            "- text: Release",
        ].join("\n"));

        await tabTo(page, "#tuner-btn", { backwards: true });
        await press(page, "Enter");
        assert.equal(await page.page.locator("#tuner-view").ariaSnapshot(), [
            "- dialog \"Tuner\":",
            "  - text: TUNER",
            "  - button \"Close the tuner\": ✕",
            "  - text: – No note A4",
            "  - button \"Lower the reference A4 by 1 Hz\": −",
            "  - spinbutton \"A4\": \"440\"",
            "  - text: Hz",
            "  - button \"Raise the reference A4 by 1 Hz\": +",
            "  - switch \"Mute while tuning\"",
        ].join("\n"));
        await page.close();
    });
});
