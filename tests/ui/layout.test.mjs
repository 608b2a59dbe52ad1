// Start-up, the two collapsing panels with their window-size requests, scaling, and the preset selector.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { saveScreenshotPath, suite } from "./harness.mjs";

const ui = suite({ before, after });

const collapsed = (page, id) => page.page.locator(`#${id}`).evaluate((e) => e.classList.contains("collapsed"));
const scaleOf = (page) => page.page.evaluate(() => window.getCurrentScale());
const cables = (page) => page.page.evaluate(() => [...document.querySelectorAll("#cable-layer path.cable")]
    .map((c) => ({ source: c.dataset.source, target: c.dataset.target, classes: c.getAttribute("class") })));
const waitForCall = (page, name, count = 1) => page.page.waitForFunction(
    ([n, k]) => window.__fakeNative.calls.filter((c) => c.name === n).length >= k, [name, count]);

describe("start-up", () => {
    test("the page starts with both panels collapsed, 554 x 722, and asks for that window size once", async () => {
        const page = await ui.open({ viewport: { width: 554, height: 722 } });

        assert.equal(await page.page.title(), "Tubolix - Marshall JCM800 Circuit Bending");
        assert.equal(await collapsed(page, "center-panel"), true);
        assert.equal(await collapsed(page, "right-panel"), true);
        assert.deepEqual(await page.calls("requestWindowResize"), [[554, 722, false]]);
        assert.ok(page.logs.includes("Tubolix: Requesting window resize to 554x722 (allExpanded=false)"));
        assert.ok(page.logs.includes("Window: 554x722, Content: 554x722, Scale: 1.000"));
        assert.deepEqual(await page.calls("getIRStatus"), [[]]);

        const calls = await page.callLog();
        const firstResize = calls.find((c) => c.name === "requestWindowResize");
        // call times count from the start of navigation
        assert.ok(firstResize.time >= 100, `asked after ${firstResize.time} ms`);

        const logo = await page.page.locator(".toolbar-logo img").evaluate((img) => ({
            alt: img.alt, naturalWidth: img.naturalWidth, naturalHeight: img.naturalHeight, height: img.getBoundingClientRect().height,
        }));
        assert.deepEqual(logo, { alt: "Corvane Audio", naturalWidth: 339, naturalHeight: 185, height: 54 });

        // no cables whatever the routing, and no stray page errors
        assert.deepEqual(await cables(page), []);
        assert.deepEqual(page.errors, []);
        await page.page.screenshot({ path: saveScreenshotPath("startup-554x722.png") });
        await page.close();
    });

    test("the fully expanded faceplate is 954 x 722", async () => {
        const page = await ui.open({ viewport: { width: 954, height: 722 }, config: { routing: [[2, 5], [9, 0]] } });
        await page.page.evaluate(() => window.expandCenterPanel());
        await page.animationsDone();
        await page.page.evaluate(() => window.expandRightPanel());
        await page.animationsDone();
        await page.page.evaluate(() => window.syncPatchbayFromRouting());
        await page.page.evaluate(() => window.drawGuitarInputCable(1));
        await page.push("if (typeof window.updateMeters === 'function') { window.updateMeters(-14.000000, -8.000000, -9.000000, -3.000000); }");
        await page.animationsDone();

        assert.deepEqual(await page.page.evaluate(() => {
            const c = document.querySelector(".plugin-container");
            return [c.offsetWidth, c.offsetHeight];
        }), [954, 722]);
        assert.deepEqual(await page.page.evaluate(() => ["center-toggle", "right-toggle"]
            .map((id) => document.getElementById(id).getAttribute("aria-expanded"))), ["true", "true"]);
        await page.page.screenshot({ path: saveScreenshotPath("expanded-954x722.png") });
        await page.close();
    });
});

describe("panels", () => {
    test("expanding asks for the larger window first and opens 50 ms after the answer; collapsing asks 320 ms later", async () => {
        const page = await ui.open();
        await page.clearCalls();
        await page.page.evaluate(() => window.__fakeNative.hold("requestWindowResize"));

        await page.page.click("#center-toggle");
        await waitForCall(page, "requestWindowResize");
        assert.deepEqual(await page.calls("requestWindowResize"), [[759, 722, false]]);
        assert.ok(page.logs.includes("Tubolix: Pre-sizing window to 759x722 (allExpanded=false)"));
        // the answer is held: however long it takes, the panel waits for it
        await page.page.waitForTimeout(150);
        assert.equal(await collapsed(page, "center-panel"), true, "opened before the window was sized");

        await page.page.evaluate(() => window.__fakeNative.release("requestWindowResize"));
        await page.page.waitForSelector("#center-panel:not(.collapsed)");
        assert.equal(await page.page.getAttribute("#center-toggle", "aria-expanded"), "true");
        await page.animationsDone();

        // the other panel now opens with both expanded
        await page.page.click("#right-toggle");
        await page.page.waitForSelector("#right-panel:not(.collapsed)");
        assert.deepEqual((await page.calls("requestWindowResize")).at(-1), [954, 722, true]);
        await page.animationsDone();

        // collapsing: the class goes at once, the measured size follows after the animation
        await page.clearCalls();
        await page.page.evaluate(() => document.addEventListener("click", () => { window.clickedAt = performance.now(); }, true));
        await page.page.click("#center-toggle");
        assert.equal(await collapsed(page, "center-panel"), true);
        assert.equal(await page.page.getAttribute("#center-toggle", "aria-expanded"), "false");
        const clickedAt = await page.page.evaluate(() => window.clickedAt);
        await waitForCall(page, "requestWindowResize");
        const [call] = await page.callLog();
        assert.deepEqual(call.params, [749, 722, false]);
        assert.ok(call.time - clickedAt >= 300, `asked ${call.time - clickedAt} ms after the click`);
        await page.close();
    });

    test("expandCenterPanel and expandRightPanel do nothing when the panel is open", async () => {
        const page = await ui.open();
        await page.page.evaluate(() => window.expandRightPanel());
        assert.equal(await collapsed(page, "right-panel"), false);
        await page.clearCalls();
        await page.page.evaluate(() => window.expandRightPanel());
        assert.deepEqual(await page.calls("requestWindowResize"), []);
        await page.close();
    });

    test("without the native resize function the panels still work and the page says so", async () => {
        const page = await ui.open({ config: { omitFunctions: ["requestWindowResize"] } });
        assert.ok(page.logs.includes("Tubolix: Native resize function not available (browser mode)"));
        await page.page.click("#right-toggle");
        await page.page.waitForSelector("#right-panel:not(.collapsed)");
        await page.close();
    });
});

describe("scaling", () => {
    test("scaleToFit takes the smaller of the two ratios and pins the content top left", async () => {
        const page = await ui.open();
        const cases = [
            { width: 277, height: 361, scale: 0.5 },
            { width: 1108, height: 722, scale: 1 },     // twice as wide: height-limited, space on the right
            { width: 554, height: 361, scale: 0.5 },
            { width: 831, height: 1083, scale: 1.5 },
        ];

        for (const c of cases) {
            await page.page.setViewportSize({ width: c.width, height: c.height });
            await page.page.waitForFunction((s) => window.getCurrentScale() === s, c.scale);
            const box = await page.page.locator(".plugin-container").boundingBox();
            assert.deepEqual([box.x, box.y], [0, 0]);
            assert.ok(Math.abs(box.width - 554 * c.scale) < 0.01 && Math.abs(box.height - 722 * c.scale) < 0.01, JSON.stringify(box));
            assert.ok(page.logs.includes(`Window: ${c.width}x${c.height}, Content: 554x722, Scale: ${c.scale.toFixed(3)}`));
        }
        await page.close();
    });
});

describe("toolbar", () => {
    // The page decodes its own screenshot, so the test needs no image library.
    const iconPixels = (page, selector) => page.page.locator(selector).screenshot().then((png) => page.page.evaluate(async (data) => {
        const image = new Image();
        image.src = `data:image/png;base64,${data}`;
        await image.decode();
        const canvas = Object.assign(document.createElement("canvas"), { width: image.width, height: image.height });
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        const { data: rgba } = context.getImageData(0, 0, image.width, image.height);
        const lit = [];
        // the icon is drawn in the toolbar's gold; the button behind it is dark grey
        for (let i = 0; i < rgba.length; i += 4)
            lit.push(rgba[i] > 150 && rgba[i + 1] > 120 && rgba[i + 2] < 160 ? 1 : 0);
        return lit;
    }, png.toString("base64")));

    test("the preset buttons draw their own icons, needing no symbol font, and keep their titles", async () => {
        // a user preset plays, so that Save is on and drawn at full strength
        const page = await ui.open({ config: { userPresets: [{ name: "Lead" }], playing: { kind: "user", name: "Lead", group: "" } } });
        await page.page.waitForSelector("#preset-save-btn:not([disabled])");
        const buttons = [
            { id: "preset-save-btn", title: "Save over the playing preset" },
            { id: "preset-save-as-btn", title: "Save as a new preset" },
            { id: "save-preset-btn", title: "Export the settings to a preset file" },
            { id: "load-preset-btn", title: "Import a preset file" },
        ];
        const drawn = [];

        for (const { id, title } of buttons) {
            const button = await page.page.locator(`#${id}`).evaluate((element) => {
                const box = element.getBoundingClientRect();
                const icon = element.querySelector("svg")?.getBoundingClientRect();
                return {
                    title: element.title,
                    text: element.textContent.trim(),
                    icon: icon && { width: icon.width, height: icon.height,
                                    inside: icon.left >= box.left && icon.right <= box.right && icon.top >= box.top && icon.bottom <= box.bottom },
                };
            });
            // no text at all: a glyph would need a font the machine may not have
            assert.deepEqual({ title: button.title, text: button.text }, { title, text: "" }, id);
            assert.ok(button.icon?.inside && button.icon.width >= 12 && button.icon.height >= 12, `${id}: ${JSON.stringify(button.icon)}`);

            const pixels = await iconPixels(page, `#${id}`);
            const count = pixels.reduce((sum, lit) => sum + lit, 0);
            assert.ok(count >= 40, `${id}: only ${count} icon pixels`);
            drawn.push(pixels.join(""));
        }

        assert.equal(new Set(drawn).size, drawn.length, "two preset buttons look alike");
        await page.page.locator(".preset-block").first().screenshot({ path: saveScreenshotPath("toolbar-preset-buttons.png") });
        await page.close();
    });
});

// An editor without the preset browser's functions: the factory preset selector stands in for it.
const WITHOUT_BROWSER = ["listPresets", "loadPresetEntry", "getCurrentPreset", "savePreset", "savePresetAs", "renamePreset",
    "deletePreset"];
const openWithSelector = (config = {}) => ui.open({ config: { omitFunctions: WITHOUT_BROWSER, ...config } });

describe("preset selector", () => {
    test("Plexi-like opens both panels, window first, then draws the guitar cable to LOW", async () => {
        const page = await openWithSelector();
        await page.clearCalls();
        await page.page.selectOption("#preset-selector", "6");
        await page.page.waitForFunction(() => document.querySelector("#cable-layer path.cable") !== null);
        await waitForCall(page, "getInputDest");

        // the cables are drawn anew from the processor once the panels are open
        const calls = (await page.callLog()).map((c) => [c.name, c.params]);
        assert.deepEqual(calls, [
            ["loadPreset", [6]],
            ["requestWindowResize", [759, 722, false]],
            ["requestWindowResize", [954, 722, true]],
            ["getRoutingState", []],
            ["getInputDest", []],
        ]);
        assert.equal(await collapsed(page, "center-panel"), false);
        assert.equal(await collapsed(page, "right-panel"), false);
        assert.deepEqual(await cables(page), [
            { source: "guitar-signal", target: "node-2", classes: "cable user-cable connected input-cable" },
        ]);
        await page.close();
    });

    test("a preset that opens the patchbay leaves no cable of the preset before", async () => {
        const page = await openWithSelector();
        await page.page.selectOption("#preset-selector", "5");
        await page.page.waitForFunction(() => document.querySelectorAll("#cable-layer path.preset-cable").length === 2, null, { timeout: 5000 });

        await page.clearCalls();
        await page.page.selectOption("#preset-selector", "6");
        await waitForCall(page, "getInputDest");
        await page.settle();
        assert.deepEqual(await cables(page), [
            { source: "guitar-signal", target: "node-2", classes: "cable user-cable connected input-cable" },
        ]);
        await page.close();
    });

    test("a preset without panels closes open ones, resizes, then redraws its routing", async () => {
        const page = await openWithSelector();
        await page.page.evaluate(async () => {
            await window.expandCenterPanel();
            await window.expandRightPanel();
            await window.drawGuitarInputCable(3);
        });
        await page.animationsDone();
        await page.clearCalls();

        await page.page.selectOption("#preset-selector", "4");
        // the panels close as the preset's answer arrives
        await waitForCall(page, "loadPreset");
        await page.settle();
        assert.equal(await collapsed(page, "center-panel"), true);
        assert.equal(await collapsed(page, "right-panel"), true);

        await page.page.waitForFunction(() => document.querySelector("#cable-layer path.preset-cable") !== null);
        const calls = (await page.callLog()).map((c) => [c.name, c.params]);
        assert.deepEqual(calls, [
            ["loadPreset", [4]],
            ["requestWindowResize", [554, 722, false]],
            ["getRoutingState", []],
            ["getInputDest", []],
            ["requestWindowResize", [749, 722, false]],
        ]);
        const log = await page.callLog();
        assert.ok(log[2].time - log[1].time >= 400, "routing redrawn 400 ms after the resize");
        assert.deepEqual(await cables(page), [
            { source: "node-10", target: "node-6", classes: "cable user-cable connected preset-cable" },
        ]);
        await page.close();
    });

    test("unparsable hints count as none; a preset loaded from file redraws the cables", async () => {
        const page = await openWithSelector({ routing: [[0, 3]] });
        await page.page.evaluate(() => { window.__fakeNative.answers.loadPreset = "not json"; });
        // the start-up asked for the routing too: only the preset's own request counts
        await page.clearCalls();
        await page.page.selectOption("#preset-selector", "1");
        await waitForCall(page, "getRoutingState");
        assert.ok(page.logs.some((l) => l.startsWith("[PRESET] Could not parse UI hints:")));
        await page.page.waitForFunction(() => document.querySelectorAll("#cable-layer path.cable").length === 1);

        await page.page.evaluate(() => Object.assign(window.__fakeNative, { routing: [[1, 2], [10, 0]], inputDest: 4 }));
        await page.push("if (typeof window.onPresetLoaded === 'function') { window.onPresetLoaded('Bob\\'s crunch'); }");
        await page.page.waitForFunction(() => document.querySelectorAll("#cable-layer path.cable").length === 3);
        assert.ok(page.logs.includes("[PRESET] Preset loaded: Bob's crunch"));
        assert.deepEqual((await cables(page)).map((c) => [c.source, c.target]),
                         [["node-2", "node-3"], ["speaker-out", "node-1"], ["guitar-signal", "node-4"]]);
        await page.close();
    });

    test("the save and load buttons open the native dialogs; without loadPreset the selector is off", async () => {
        const page = await openWithSelector();
        await page.page.click("#save-preset-btn");
        await page.page.click("#load-preset-btn");
        await waitForCall(page, "showLoadPresetDialog");
        assert.deepEqual(await page.calls("showSavePresetDialog"), [[]]);
        await page.close();

        const bare = await openWithSelector({ omitFunctions: [...WITHOUT_BROWSER, "loadPreset"] });
        assert.equal(await bare.page.locator("#preset-selector").isDisabled(), true);
        assert.ok(bare.logs.includes("[PRESET] Preset selector or loadPresetNative not available"));
        await bare.close();
    });
});
