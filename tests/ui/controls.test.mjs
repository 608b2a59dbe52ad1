// Knobs, switches, selectors and their traffic on the parameter relays.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { suite } from "./harness.mjs";

const ui = suite({ before, after });

const sliderEvents = (ui, relay) => ui.relayEvents(`__juce__slider${relay}`);
const sentValues = async (ui, relay) =>
    (await sliderEvents(ui, relay)).filter((e) => e.eventType === "valueChanged").map((e) => e.value);
const rotation = (page, selector) =>
    page.locator(selector).evaluate((element) => element.style.transform);

// The mods panel starts collapsed; its controls are reachable once its width has settled.
async function openModsPanel(ui) {
    await ui.page.click("#center-toggle");
    await ui.page.waitForSelector("#center-panel:not(.collapsed)");
    await ui.animationsDone();
}

async function openWithModsPanel(config) {
    const page = await ui.open({ config });
    await openModsPanel(page);
    return page;
}

// Cases share one page: the host puts the parameter where the case starts.
async function startFrom(page, relay, value) {
    await page.setParameter(relay, value);
    await page.settle();
    await page.clearCalls();
}

async function dragVertically(page, center, distance, { steps = 10, shift = false } = {}) {
    await page.mouse.move(center.x, center.y);
    if (shift)
        await page.keyboard.down("Shift");
    await page.mouse.down();
    for (let i = 1; i <= steps; ++i)
        await page.mouse.move(center.x, center.y - (distance * i) / steps);
    await page.mouse.up();
    if (shift)
        await page.keyboard.up("Shift");
}

describe("knobs", () => {
    test("dragging moves 0.009 of the range per pixel (0.002 with Shift), clamped, inside one host gesture", async () => {
        const cases = [
            { knob: "#bass-knob", relay: "bass", from: 0, distance: 100, expected: 9 },
            { knob: "#preamp-knob", relay: "preamp_gain", from: 0, distance: 100, expected: 9.9 },
            { knob: "#bias-knob", relay: "bias_adjust", from: 0, distance: 100, expected: 90 },
            { knob: "#treble-knob", relay: "treble", from: 0, distance: 100, shift: true, expected: 2 },
            { knob: "#master-knob", relay: "master_volume", from: 5, distance: 100, expected: 11 },
            { knob: "#middle-knob", relay: "middle", from: 5, distance: -100, expected: 0 },
            { knob: "#input-trim-knob", relay: "input_trim", from: 0, distance: 50, expected: 10.8 },
            // from off, the gate's bottom, up to -53 dB
            { knob: "#gate-threshold-knob", relay: "gate_threshold", from: -80, distance: 50, expected: -53 },
            { knob: "#gate-release-knob", relay: "gate_release", from: 10, distance: 100, expected: 451 },
        ];

        const page = await openWithModsPanel();
        for (const c of cases) {
            await startFrom(page, c.relay, c.from);
            await dragVertically(page.page, await page.center(c.knob), c.distance, { shift: c.shift });
            await page.settle();

            assert.ok(Math.abs((await page.parameter(c.relay)) - c.expected) < 1e-6,
                      `${c.knob}: ${await page.parameter(c.relay)} != ${c.expected}`);
            const kinds = (await sliderEvents(page, c.relay)).map((e) => e.eventType);
            assert.equal(kinds[0], "sliderDragStarted", c.knob);
            assert.equal(kinds.at(-1), "sliderDragEnded", c.knob);
            assert.equal(kinds.filter((k) => k === "sliderDragStarted").length, 1, c.knob);
        }
        await page.close();
    });

    test("a slow fine drag keeps moving although each pixel is smaller than the parameter's step", async () => {
        const page = await ui.open({ config: { values: { preamp_gain: 0 } } });
        // 50 single pixels with Shift: 50 x 0.002 of 0..11 is 1.1, each pixel only 0.022
        await dragVertically(page.page, await page.center("#preamp-knob"), 50, { steps: 50, shift: true });
        await page.settle();

        assert.ok(Math.abs((await page.parameter("preamp_gain")) - 1.1) < 1e-6, String(await page.parameter("preamp_gain")));
        await page.close();
    });

    test("wheel notches move 0.04 (0.01 with Shift) whatever the distance, clamped at the ends", async () => {
        const cases = [
            { knob: "#bass-knob", relay: "bass", from: 0, notches: 10, delta: -100, expected: 4 },
            { knob: "#bass-knob", relay: "bass", from: 0, notches: 10, delta: -3, expected: 4 },
            { knob: "#presence-knob", relay: "presence", from: 0, notches: 10, delta: -100, shift: true, expected: 1 },
            { knob: "#preamp-knob", relay: "preamp_gain", from: 0, notches: 10, delta: -100, expected: 4.4 },
            { knob: "#treble-knob", relay: "treble", from: 0, notches: 3, delta: 100, expected: 0 },
            { knob: "#bias-knob", relay: "bias_adjust", from: 98, notches: 2, delta: -100, expected: 100 },
            // 119.6 ms, snapped to the parameter's 1 ms step
            { knob: "#gate-release-knob", relay: "gate_release", from: 100, notches: 1, delta: -100, expected: 120 },
            { knob: "#gate-threshold-knob", relay: "gate_threshold", from: -78, notches: 1, delta: 100, expected: -80 },
        ];

        const page = await openWithModsPanel();
        for (const c of cases) {
            await startFrom(page, c.relay, c.from);
            const center = await page.center(c.knob);
            await page.page.mouse.move(center.x, center.y);
            if (c.shift)
                await page.page.keyboard.down("Shift");
            for (let i = 0; i < c.notches; ++i)
                await page.page.mouse.wheel(0, c.delta);
            if (c.shift)
                await page.page.keyboard.up("Shift");
            await page.settle();

            assert.ok(Math.abs((await page.parameter(c.relay)) - c.expected) < 1e-6,
                      `${JSON.stringify(c)} gave ${await page.parameter(c.relay)}`);
        }
        await page.close();
    });

    test("notches the editor answers late all count: the knob does not fall back to an earlier echo", async () => {
        const page = await ui.open();
        const center = await page.center("#bass-knob");
        await page.page.mouse.move(center.x, center.y);

        // five notches up from 5, the editor's echoes held until all five were sent
        await page.page.evaluate(() => window.__fakeNative.hold("__juce__sliderbass"));
        for (let i = 0; i < 5; ++i)
            await page.page.mouse.wheel(0, -100);
        assert.equal(await page.page.getAttribute("#bass-knob", "aria-valuenow"), "7.0");
        await page.page.evaluate(() => window.__fakeNative.release("__juce__sliderbass"));
        await page.settle();
        assert.equal(await page.page.getAttribute("#bass-knob", "aria-valuenow"), "7.0");

        // the next notch goes on from there
        await page.page.mouse.wheel(0, -100);
        await page.settle();
        assert.ok(Math.abs((await page.parameter("bass")) - 7.4) < 1e-6, String(await page.parameter("bass")));
        assert.equal(await page.page.getAttribute("#bass-knob", "aria-valuenow"), "7.4");
        await page.close();
    });

    test("Ctrl-press and double click return a knob to the middle of its range without starting a drag", async () => {
        const cases = [
            { knob: "#bass-knob", relay: "bass", from: 9, expected: 5 },
            { knob: "#preamp-knob", relay: "preamp_gain", from: 1, expected: 5.5 },
            { knob: "#bias-knob", relay: "bias_adjust", from: 10, expected: 50 },
            { knob: "#output-trim-knob", relay: "output_trim", from: -9, expected: 0 },
            { knob: "#gate-threshold-knob", relay: "gate_threshold", from: -80, expected: -50 },
        ];

        const page = await openWithModsPanel();
        for (const c of cases) {
            await startFrom(page, c.relay, c.from);
            const center = await page.center(c.knob);

            await page.page.keyboard.down("Control");
            await page.page.mouse.move(center.x, center.y);
            await page.page.mouse.down();
            await page.page.mouse.move(center.x, center.y - 60);
            await page.page.mouse.up();
            await page.page.keyboard.up("Control");
            await page.settle();
            assert.ok(Math.abs((await page.parameter(c.relay)) - c.expected) < 1e-6, `ctrl ${c.knob}`);

            await page.setParameter(c.relay, c.from);
            await page.settle();
            await page.page.mouse.dblclick(center.x, center.y);
            await page.settle();
            assert.ok(Math.abs((await page.parameter(c.relay)) - c.expected) < 1e-6, `double click ${c.knob}`);
        }
        await page.close();
    });

    test("arrow keys step 1 % of the range, Home and End jump to the ends", async () => {
        const page = await openWithModsPanel();
        const steps = [
            { knob: "#bass-knob", key: "ArrowUp", relay: "bass", expected: 5.1 },
            { knob: "#bass-knob", key: "ArrowRight", relay: "bass", expected: 5.2 },
            { knob: "#bass-knob", key: "ArrowLeft", relay: "bass", expected: 5.1 },
            { knob: "#bass-knob", key: "End", relay: "bass", expected: 10 },
            { knob: "#bass-knob", key: "ArrowUp", relay: "bass", expected: 10 },
            { knob: "#bass-knob", key: "Home", relay: "bass", expected: 0 },
            { knob: "#preamp-knob", key: "ArrowUp", relay: "preamp_gain", expected: 5.1 },
            { knob: "#preamp-knob", key: "ArrowUp", relay: "preamp_gain", expected: 5.2 },
            { knob: "#bias-knob", key: "ArrowDown", relay: "bias_adjust", expected: 49 },
        ];

        for (const s of steps) {
            await page.page.focus(s.knob);
            await page.page.keyboard.press(s.key);
            await page.settle();
            assert.ok(Math.abs((await page.parameter(s.relay)) - s.expected) < 1e-6,
                      `${s.knob} ${s.key}: ${await page.parameter(s.relay)}`);
            assert.equal(await page.page.getAttribute(s.knob, "aria-valuenow"), s.expected.toFixed(1));
        }

        // at the bottom already: nothing to send
        const before = (await sentValues(page, "bass")).length;
        await page.page.focus("#bass-knob");
        await page.page.keyboard.press("ArrowDown");
        await page.settle();
        assert.equal((await sentValues(page, "bass")).length, before);
        await page.close();
    });

    test("the face turns -135..+135 degrees with the parameter; trim knobs turn whole", async () => {
        const page = await ui.open();
        const cases = [
            { relay: "bass", value: 0, selector: "#bass-knob .knob-face", angle: -135, aria: "#bass-knob", text: "0.0" },
            { relay: "bass", value: 10, selector: "#bass-knob .knob-face", angle: 135, aria: "#bass-knob", text: "10.0" },
            { relay: "preamp_gain", value: 5.5, selector: "#preamp-knob .knob-face", angle: 0, aria: "#preamp-knob", text: "5.5" },
            { relay: "bias_adjust", value: 25, selector: "#bias-knob .knob-face", angle: -67.5, aria: "#bias-knob", text: "25.0" },
            { relay: "input_trim", value: 12, selector: "#input-trim-knob", angle: 135, aria: "#input-trim-knob", text: "12.0" },
            { relay: "output_trim", value: -6, selector: "#output-trim-knob", angle: -67.5, aria: "#output-trim-knob", text: "-6.0" },
            { relay: "gate_threshold", value: -50, selector: "#gate-threshold-knob .knob-face", angle: 0, aria: "#gate-threshold-knob", text: "-50.0" },
            { relay: "gate_release", value: 500, selector: "#gate-release-knob .knob-face", angle: 135, aria: "#gate-release-knob", text: "500.0" },
        ];

        for (const c of cases) {
            await page.setParameter(c.relay, c.value);
            await page.settle();
            const transform = await rotation(page.page, c.selector);
            const angle = parseFloat(/rotate\(([-\d.e]+)deg\)/.exec(transform)[1]);
            assert.ok(Math.abs(angle - c.angle) < 1e-3, `${c.relay}=${c.value}: ${transform}`);
            assert.equal(await page.page.getAttribute(c.aria, "aria-valuenow"), c.text);
        }
        await page.close();
    });

    test("a control whose relay is missing stays inert and the rest still works", async () => {
        const page = await ui.open({ config: { omitSliders: ["bass", "output_trim"] } });
        assert.ok(page.logs.includes("No slider state for trim knob: output_trim"));

        await dragVertically(page.page, await page.center("#bass-knob"), 50);
        await dragVertically(page.page, await page.center("#output-trim-knob"), 50);
        await dragVertically(page.page, await page.center("#treble-knob"), 50);
        await page.settle();

        const sent = (await page.page.evaluate(() => window.__fakeNative.events))
            .filter((e) => e.payload.eventType !== "requestInitialUpdate").map((e) => e.eventId);
        assert.ok(! sent.some((id) => id === "__juce__sliderbass" || id === "__juce__slideroutput_trim"), String(sent));
        assert.ok(Math.abs((await page.parameter("treble")) - 9.5) < 1e-6);
        assert.deepEqual(page.errors, []);
        await page.close();
    });
});

describe("switches", () => {
    test("a press flips the parameter; the look and aria state follow the relay", async () => {
        const cases = [
            { id: "#mod-plexi-mid", relay: "mod_plexi_mid", aria: "aria-checked" },
            { id: "#mod-beef", relay: "mod_beef", aria: "aria-checked" },
            { id: "#mod-tight-bass", relay: "mod_tight_bass", aria: "aria-checked" },
            { id: "#autogain-toggle", relay: "autogain", aria: "aria-checked" },
            { id: "#bypass-btn", relay: "bypass", aria: "aria-pressed" },
        ];
        const page = await ui.open();
        await openModsPanel(page);

        for (const c of cases) {
            await page.page.click(c.id);
            await page.settle();
            assert.equal(await page.parameter(c.relay), true, c.id);
            assert.equal(await page.page.locator(c.id).evaluate((e) => e.classList.contains("active")), true, c.id);
            assert.equal(await page.page.getAttribute(c.id, c.aria), "true", c.id);

            // the host turns it off again: the look follows
            await page.setParameter(c.relay, false);
            await page.settle();
            assert.equal(await page.page.locator(c.id).evaluate((e) => e.classList.contains("active")), false, c.id);

            // Space and Enter act as a press
            await page.page.focus(c.id);
            await page.page.keyboard.press("Space");
            await page.settle();
            assert.equal(await page.parameter(c.relay), true, `${c.id} space`);
            await page.page.keyboard.press("Enter");
            await page.settle();
            assert.equal(await page.parameter(c.relay), false, `${c.id} enter`);
        }
        await page.close();
    });

    test("the wheel sets the mod toggles and the AUTOGAIN switch: up on, down off", async () => {
        const page = await ui.open();
        await openModsPanel(page);

        for (const [id, relay] of [["#mod-beef", "mod_beef"], ["#autogain-toggle", "autogain"]]) {
            const center = await page.center(id);
            await page.page.mouse.move(center.x, center.y);
            for (const [delta, expected] of [[-100, true], [-100, true], [100, false], [100, false]]) {
                await page.page.mouse.wheel(0, delta);
                await page.settle();
                assert.equal(await page.parameter(relay), expected, `${id} ${delta}`);
            }
        }

        // the BYPASS button has no wheel
        const bypass = await page.center("#bypass-btn");
        await page.page.mouse.move(bypass.x, bypass.y);
        await page.page.mouse.wheel(0, -100);
        await page.settle();
        assert.equal(await page.parameter("bypass"), false);
        await page.close();
    });

    test("rotary switches step and wrap on press, clamp on the wheel, and light exactly one lamp", async () => {
        const page = await ui.open();
        await openModsPanel(page);

        const state = (id) => page.page.locator(id).evaluate((element) => ({
            angle: parseFloat(/rotate\(([-\d.]+)deg\)/.exec(element.querySelector(".rotary-pointer").style.transform)[1]),
            lamps: [...element.parentElement.querySelectorAll(".rotary-lamp")].map((l) => l.classList.contains("active")),
        }));

        // INPUT WARMTH: four presses come back to Stock
        const warmthAngles = [-15, 15, 45, -45];
        for (let press = 0; press < 4; ++press) {
            await page.page.click("#mod-input-warmth");
            await page.settle();
            const index = (press + 1) % 4;
            assert.equal(await page.parameter("mod_input_warmth"), index);
            const { angle, lamps } = await state("#mod-input-warmth");
            assert.equal(angle, warmthAngles[press]);
            assert.deepEqual(lamps, [0, 1, 2, 3].map((k) => k === index));
        }

        // a wheel-down at the first position stays there
        const warmth = await page.center("#mod-input-warmth");
        await page.page.mouse.move(warmth.x, warmth.y);
        await page.page.mouse.wheel(0, 100);
        await page.settle();
        assert.equal(await page.parameter("mod_input_warmth"), 0);

        // GAIN BOOST: wheel up three times stops at Insane
        const boost = await page.center("#mod-gain-boost");
        await page.page.mouse.move(boost.x, boost.y);
        for (const expected of [1, 2, 2]) {
            await page.page.mouse.wheel(0, -100);
            await page.settle();
            assert.equal(await page.parameter("mod_gain_boost"), expected);
        }
        assert.deepEqual(await state("#mod-gain-boost"), { angle: 45, lamps: [false, false, true] });

        // a change from the host moves pointer and lamps
        await page.setParameter("mod_gain_boost", 0);
        await page.settle();
        assert.deepEqual(await state("#mod-gain-boost"), { angle: -45, lamps: [true, false, false] });
        await page.close();
    });

    test("the variac steps through its five positions and sends choice indices", async () => {
        const page = await ui.open();
        await openModsPanel(page);
        const angle = async () => parseFloat(/rotate\(([-\d.]+)deg\)/.exec(await rotation(page.page, "#variac-knob .knob-face"))[1]);
        const center = await page.center("#variac-knob");

        assert.equal(await angle(), 135);
        assert.equal(await page.page.getAttribute("#variac-knob", "aria-valuetext"), "120V");

        // at 120V a press wraps to 90V
        await page.page.mouse.click(center.x, center.y);
        await page.settle();
        assert.equal(await page.parameter("variac_voltage"), 0);
        assert.equal(await angle(), -135);
        await page.page.mouse.click(center.x, center.y);
        await page.settle();
        assert.equal(await page.parameter("variac_voltage"), 1);
        assert.equal(await angle(), -67.5);

        // Ctrl-press goes to 110V
        await page.page.keyboard.down("Control");
        await page.page.mouse.click(center.x, center.y);
        await page.page.keyboard.up("Control");
        await page.settle();
        assert.equal(await page.parameter("variac_voltage"), 2);
        assert.equal(await angle(), 0);

        for (const [delta, expected] of [[-100, 3], [-100, 4], [-100, 4], [100, 3]]) {
            await page.page.mouse.wheel(0, delta);
            await page.settle();
            assert.equal(await page.parameter("variac_voltage"), expected);
        }

        // the keyboard moves one position per key
        await page.page.focus("#variac-knob");
        for (const [key, expected] of [["ArrowDown", 2], ["Home", 0], ["ArrowUp", 1], ["End", 4]]) {
            await page.page.keyboard.press(key);
            await page.settle();
            assert.equal(await page.parameter("variac_voltage"), expected, key);
        }

        const sent = await sentValues(page, "variac_voltage");
        assert.ok(sent.every((v) => Number.isInteger(v) && v >= 0 && v <= 4), String(sent));
        await page.close();
    });

    // The editor echoes every value the page sends, later and in order. Here it holds the echoes of
    // three quick presses and lets the first two through before a fourth press: the control must
    // go on from the third position, and never show the first or second again.
    test("quick presses the editor answers late never show a position already left behind", async () => {
        const click = (id) => (page) => page.click(id);
        const key = (id, name) => async (page) => {
            await page.focus(id);
            await page.keyboard.press(name);
        };
        const choose = (id, index) => (page) => page.selectOption(id, String(index));
        const cases = [
            { id: "#mod-beef", relay: "mod_beef", kind: "toggle", shownBy: "aria-checked",
              presses: Array(4).fill(click("#mod-beef")), shown: ["true", "false"], value: false },
            { id: "#autogain-toggle", relay: "autogain", kind: "toggle", shownBy: "aria-checked",
              presses: ["Space", "Enter", "Space", "Enter"].map((name) => key("#autogain-toggle", name)),
              shown: ["true", "false"], value: false },
            { id: "#bypass-btn", relay: "bypass", kind: "toggle", shownBy: "aria-pressed",
              presses: Array(4).fill(click("#bypass-btn")), shown: ["true", "false"], value: false },
            { id: "#mod-input-warmth", relay: "mod_input_warmth", kind: "comboBox", shownBy: "aria-valuenow",
              presses: Array(4).fill(click("#mod-input-warmth")), shown: ["3", "0"], value: 0 },
            { id: "#mod-gain-boost", relay: "mod_gain_boost", kind: "comboBox", shownBy: "aria-valuenow",
              presses: Array(4).fill(key("#mod-gain-boost", "Space")), shown: ["0", "1"], value: 1 },
            { id: "#variac-knob", relay: "variac_voltage", kind: "slider", shownBy: "aria-valuenow",
              presses: Array(4).fill(key("#variac-knob", "ArrowDown")), shown: ["1", "0"], value: 0 },
            { id: "#oversampling-selector", relay: "oversampling", kind: "comboBox", shownBy: "selectedIndex",
              presses: [1, 2, 3, 0].map((index) => choose("#oversampling-selector", index)), shown: ["3", "0"], value: 0 },
        ];
        const page = await ui.open();
        await openModsPanel(page);

        for (const c of cases) {
            const relayId = `__juce__${c.kind}${c.relay}`;
            await page.page.evaluate((id) => window.__fakeNative.hold(id), relayId);
            for (const press of c.presses.slice(0, 3))
                await press(page.page);

            // From here on, every value the control shows, in order: for an attribute, each old
            // value it is replaced from and the one it holds at the end; for the selector, its
            // index after each choice and each write of the page.
            const shown = await page.page.locator(c.id).evaluate((element, shownBy) => {
                if (shownBy === "selectedIndex") {
                    const values = [String(element.selectedIndex)];
                    const own = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "selectedIndex");
                    Object.defineProperty(element, "selectedIndex", {
                        configurable: true,
                        get() { return own.get.call(this); },
                        set(index) { own.set.call(this, index); values.push(String(own.get.call(this))); },
                    });
                    element.addEventListener("change", () => values.push(String(element.selectedIndex)));
                    window.__shownSinceRelease = () => values;
                } else {
                    const olds = [];
                    new MutationObserver((records) => olds.push(...records.map((r) => r.oldValue)))
                        .observe(element, { attributes: true, attributeFilter: [shownBy], attributeOldValue: true });
                    window.__shownSinceRelease = () => [...olds, element.getAttribute(shownBy)];
                }
                return window.__shownSinceRelease()[0];
            }, c.shownBy);
            assert.equal(shown, c.shown[0], `${c.id} before the echoes`);

            await page.page.evaluate((id) => window.__fakeNative.releaseFirst(id, 2), relayId);
            await page.settle();
            await c.presses[3](page.page);
            await page.page.evaluate((id) => window.__fakeNative.release(id), relayId);
            await page.settle();

            const sequence = await page.page.evaluate(() => window.__shownSinceRelease());
            const changes = sequence.filter((value, i) => i === 0 || value !== sequence[i - 1]);
            assert.deepEqual(changes, c.shown, `${c.id} showed ${sequence.join(" -> ")}`);
            assert.equal(await page.parameter(c.relay), c.value, c.id);
        }
        await page.close();
    });

    test("the oversampling selector sends the choice index and follows the parameter", async () => {
        const page = await ui.open();
        await page.page.selectOption("#oversampling-selector", "3");
        await page.settle();
        assert.equal(await page.parameter("oversampling"), 3);

        await page.setParameter("oversampling", 1);
        await page.settle();
        assert.equal(await page.page.locator("#oversampling-selector").evaluate((s) => s.selectedIndex), 1);
        await page.close();
    });
});
