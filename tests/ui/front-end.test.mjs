// The guitar's front end: the noise gate's knobs and lamp on the gold panel, and the tuner view.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startMutationLog, suite } from "./harness.mjs";

const ui = suite({ before, after });

const spoken = (page, selector) => page.page.locator(selector).evaluate((e) => [e.getAttribute("aria-valuenow"), e.getAttribute("aria-valuetext")]);

describe("gate", () => {
    test("the threshold starts off and reads off at its bottom, dB above it; the release reads ms", async () => {
        const page = await ui.open();
        assert.deepEqual(await spoken(page, "#gate-threshold-knob"), ["-80.0", "off"]);
        assert.deepEqual(await spoken(page, "#gate-release-knob"), ["100.0", "100 ms"]);

        // from the host, then from the keys: every way to the bottom is off, and the step above it is not
        const moves = [
            { host: ["gate_threshold", -42.5], knob: "#gate-threshold-knob", spoken: ["-42.5", "-42.5 dB"] },
            { key: "Home", knob: "#gate-threshold-knob", value: -80, spoken: ["-80.0", "off"] },
            { key: "ArrowUp", knob: "#gate-threshold-knob", value: -79.4, spoken: ["-79.4", "-79.4 dB"] },
            { key: "ArrowDown", knob: "#gate-threshold-knob", value: -80, spoken: ["-80.0", "off"] },
            { key: "End", knob: "#gate-threshold-knob", value: -20, spoken: ["-20.0", "-20.0 dB"] },
            { host: ["gate_threshold", -80], knob: "#gate-threshold-knob", spoken: ["-80.0", "off"] },
            // 1 % of 10..500 ms is 4.9 ms, snapped to the parameter's 1 ms
            { key: "ArrowUp", knob: "#gate-release-knob", value: 105, spoken: ["105.0", "105 ms"] },
            { key: "Home", knob: "#gate-release-knob", value: 10, spoken: ["10.0", "10 ms"] },
            { host: ["gate_release", 250], knob: "#gate-release-knob", spoken: ["250.0", "250 ms"] },
        ];
        for (const m of moves) {
            if (m.host) {
                await page.setParameter(...m.host);
            } else {
                await page.page.focus(m.knob);
                await page.page.keyboard.press(m.key);
            }
            await page.settle();

            const name = JSON.stringify(m);
            assert.deepEqual(await spoken(page, m.knob), m.spoken, name);
            if (m.value !== undefined) {
                const relay = m.knob === "#gate-threshold-knob" ? "gate_threshold" : "gate_release";
                assert.ok(Math.abs((await page.parameter(relay)) - m.value) < 1e-4, `${name}: ${await page.parameter(relay)}`);
            }
        }
        await page.close();
    });

    test("the lamp lights while the editor says the gate is closed, and a repeated state writes nothing", async () => {
        const page = await ui.open();
        const lit = () => page.page.locator("#gate-led").evaluate((e) => e.classList.contains("closed"));
        const lampTold = (closed) => page.page.evaluate((c) => { window.__fakeNative.gateClosed = c; }, closed);
        const lampIs = (closed) => page.page.waitForFunction(
            (c) => document.getElementById("gate-led").classList.contains("closed") === c, closed);

        assert.equal(await lit(), false);
        await lampTold(true);
        await lampIs(true);
        await lampTold(false);
        await lampIs(false);
        await lampTold(true);
        await lampIs(true);

        const stop = await startMutationLog(page.page);
        for (let tick = 0; tick < 5; ++tick)
            await page.push("if (typeof window.updateGateLed === 'function') { window.updateGateLed(true); }");
        assert.deepEqual((await stop()).filter((m) => m.target === "#gate-led"), []);
        assert.equal(await lit(), true);
        assert.deepEqual(page.errors, []);
        await page.close();
    });
});

const TUNER_FUNCTIONS = ["setTunerOpen", "setTunerReference", "setMuteWhileTuning", "getTunerSettings"];
const viewOpen = (page) => page.page.evaluate(() => ({
    shown: ! document.getElementById("tuner-view").hidden && document.getElementById("tuner-view").checkVisibility(),
    expanded: document.getElementById("tuner-btn").getAttribute("aria-expanded"),
    // the gold panel's controls under the view are out of reach
    knobsReachable: ! document.getElementById("bass-knob").closest("[inert]"),
}));
const OPEN = { shown: true, expanded: "true", knobsReachable: false };
const CLOSED = { shown: false, expanded: "false", knobsReachable: true };
const focused = (page) => page.page.evaluate(() => document.activeElement?.id);
const tunerCalls = async (page) => (await page.callLog()).filter((c) => TUNER_FUNCTIONS.includes(c.name))
    .map((c) => [c.name, ...c.params]);

async function press(page, key) {
    await page.page.keyboard.press(key);
    await page.settle();
}

describe("tuner view", () => {
    test("the header button, the close button and Escape open and close it over the gold panel and tell the editor", async () => {
        const page = await ui.open();
        assert.deepEqual(await viewOpen(page), CLOSED);
        await page.clearCalls();

        await page.page.click("#tuner-btn");
        await page.settle();
        assert.deepEqual(await viewOpen(page), OPEN);
        assert.equal(await focused(page), "tuner-view");
        assert.equal(await page.page.evaluate(() => window.__fakeNative.tuner.open), true);

        await press(page, "Escape");
        assert.deepEqual(await viewOpen(page), CLOSED);
        assert.equal(await focused(page), "tuner-btn");

        // from the keyboard: Enter on the header button, the close button, the header button again
        await press(page, "Enter");
        assert.deepEqual(await viewOpen(page), OPEN);
        await page.page.focus("#tuner-close");
        await press(page, "Space");
        assert.deepEqual(await viewOpen(page), CLOSED);
        assert.equal(await focused(page), "tuner-btn");
        await page.page.click("#tuner-btn");
        await page.page.click("#tuner-btn");
        await page.settle();
        assert.deepEqual(await viewOpen(page), CLOSED);

        // Escape with the view closed calls nothing
        await press(page, "Escape");
        assert.deepEqual(await tunerCalls(page), [
            ["setTunerOpen", true], ["setTunerOpen", false], ["setTunerOpen", true], ["setTunerOpen", false],
            ["setTunerOpen", true], ["setTunerOpen", false],
        ]);
        assert.equal(await page.page.evaluate(() => window.__fakeNative.tuner.open), false);
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test("Escape puts a carried cable back first and closes the view only at the next press", async () => {
        const page = await ui.open();
        await page.page.evaluate(() => window.expandRightPanel());
        await page.animationsDone();
        await page.page.click("#tuner-btn");
        await page.page.focus("#node-3");
        await press(page, "Enter");
        assert.equal(await page.page.textContent("#patchbay-status"), "Picked up Node 3 output");

        await press(page, "Escape");
        assert.equal(await page.page.textContent("#patchbay-status"), "Node 3 output put back");
        assert.deepEqual(await viewOpen(page), OPEN);
        await press(page, "Escape");
        assert.deepEqual(await viewOpen(page), CLOSED);
        await page.close();
    });

    test("a reading shows note, octave, cents on the needle and frequency; null and a reading that does not parse show no note", async () => {
        const page = await ui.open();
        const shown = () => page.page.evaluate(() => ({
            text: ["tuner-note-name", "tuner-octave", "tuner-cents", "tuner-hz"].map((id) => document.getElementById(id).textContent),
            needle: document.getElementById("tuner-needle").style.transform,
            look: ["in-tune", "no-note"].filter((c) => document.getElementById("tuner-view").classList.contains(c)),
        }));
        // the editor's next tick pushes it, the next frame draws it
        const hearing = async (reading) => {
            const tick = await page.page.evaluate((r) => {
                window.__fakeNative.tuner.reading = r;
                return window.__fakeNative.ticks;
            }, reading);
            await page.page.waitForFunction((t) => window.__fakeNative.ticks > t, tick);
            await page.settle();
            await page.push("");
        };
        const NO_NOTE = { text: ["–", "", "No note", ""], needle: "rotate(0deg)", look: ["no-note"] };

        await page.page.click("#tuner-btn");
        await page.settle();
        assert.deepEqual(await shown(), NO_NOTE);

        const cases = [
            [{ note: "E", octave: 2, cents: -13.1, hz: 81.66 }, { text: ["E", "2", "-13.1 cents", "81.66 Hz"], needle: "rotate(-11.79deg)", look: [] }],
            [{ note: "A#", octave: 4, cents: 40, hz: 476.79 }, { text: ["A#", "4", "+40.0 cents", "476.79 Hz"], needle: "rotate(36deg)", look: [] }],
            // within 2 cents it is in tune
            [{ note: "B", octave: 0, cents: 1.5, hz: 30.9 }, { text: ["B", "0", "+1.5 cents", "30.90 Hz"], needle: "rotate(1.35deg)", look: ["in-tune"] }],
            [{ note: "A", octave: 4, cents: -0, hz: 440 }, { text: ["A", "4", "0.0 cents", "440.00 Hz"], needle: "rotate(0deg)", look: ["in-tune"] }],
            [null, NO_NOTE],
            [{ note: "E", octave: 2, cents: -3.1 }, NO_NOTE],
            [{ note: "E", octave: 2, cents: -3.1, hz: 82.26 }, { text: ["E", "2", "-3.1 cents", "82.26 Hz"], needle: "rotate(-2.79deg)", look: [] }],
        ];
        for (const [reading, expected] of cases) {
            await hearing(reading);
            const drawnNow = await shown();
            drawnNow.needle = drawnNow.needle.replace(/(-?\d+\.\d{2})\d+/, "$1");
            assert.deepEqual(drawnNow, expected, JSON.stringify(reading));
        }

        // the same reading tick after tick writes nothing
        const stop = await startMutationLog(page.page);
        await page.page.waitForTimeout(200);
        assert.deepEqual((await stop()).filter((m) => m.target !== "body"), []);

        // closed, a late reading is not drawn, and the view opens again on no note
        await page.page.click("#tuner-close");
        await page.push("if (typeof window.updateTuner === 'function') { window.updateTuner({\"note\":\"G\",\"octave\":3,\"cents\":5,\"hz\":197.4}); }");
        await page.page.evaluate(() => { window.__fakeNative.tuner.reading = null; });
        await page.page.click("#tuner-btn");
        await page.push("");
        assert.deepEqual(await shown(), NO_NOTE);
        await page.close();
    });

    test("the reference A4 and the mute switch start as the editor has them, send what is set and show what the editor took", async () => {
        const page = await ui.open({ config: { tuner: { referenceHz: 442, muteWhileTuning: true } } });
        const settings = () => page.page.evaluate(() => ({
            referenceHz: document.getElementById("tuner-reference").value,
            mute: document.getElementById("tuner-mute").getAttribute("aria-checked"),
        }));
        const editorHas = () => page.page.evaluate(() => {
            const { referenceHz, muteWhileTuning } = window.__fakeNative.tuner;
            return { referenceHz: String(referenceHz), mute: String(muteWhileTuning) };
        });

        assert.deepEqual(await page.calls("getTunerSettings"), [[]]);
        await page.page.click("#tuner-btn");
        await page.settle();
        assert.deepEqual(await settings(), { referenceHz: "442", mute: "true" });
        await page.clearCalls();

        const type = (text) => async () => {
            await page.page.fill("#tuner-reference", text);
            await page.page.press("#tuner-reference", "Enter");
        };
        const key = (name) => async () => {
            await page.page.focus("#tuner-reference");
            await page.page.keyboard.press(name);
        };
        const click = (selector) => () => page.page.click(selector);
        const steps = [
            { act: click("#tuner-reference-up"), sent: 443 },
            { act: key("ArrowDown"), sent: 442 },
            { act: key("ArrowDown"), sent: 441 },
            { act: type("432"), sent: 432 },
            // held within 415..466 and rounded to whole hertz
            { act: type("500"), sent: 466, shown: "466" },
            { act: click("#tuner-reference-up"), sent: null, shown: "466" },
            { act: type("414.6"), sent: 415, shown: "415" },
            { act: click("#tuner-reference-down"), sent: null, shown: "415" },
            { act: type("440.4"), sent: 440, shown: "440" },
            // what does not read as a number puts the shown reference back
            { act: type(""), sent: null, shown: "440" },
        ];
        for (const s of steps) {
            await page.clearCalls();
            await s.act();
            // Playwright's key press can resolve before the page has handled the change it makes,
            // so the step waits for what it should lead to: the call, then the reference shown.
            const shown = s.shown ?? String(s.sent);
            if (s.sent !== null)
                await page.page.waitForFunction(() => window.__fakeNative.calls.some((c) => c.name === "setTunerReference"));
            await page.page.waitForFunction((hz) => document.getElementById("tuner-reference").value === hz, shown);
            await page.settle();
            const name = `${s.act} -> ${s.sent}`;
            assert.deepEqual(await page.calls("setTunerReference"), s.sent === null ? [] : [[s.sent]], name);
            assert.equal((await settings()).referenceHz, shown, name);
            assert.deepEqual((await settings()).referenceHz, (await editorHas()).referenceHz, name);
        }

        // the mute switch, pressed and from the keyboard
        await page.clearCalls();
        await page.page.click("#tuner-mute");
        await page.page.focus("#tuner-mute");
        await press(page, "Space");
        await press(page, "Enter");
        await page.page.waitForFunction(() => window.__fakeNative.calls.filter((c) => c.name === "setMuteWhileTuning").length >= 3);
        await page.settle();
        assert.deepEqual(await page.calls("setMuteWhileTuning"), [[false], [true], [false]]);
        assert.deepEqual(await settings(), { referenceHz: "440", mute: "false" });
        assert.equal((await editorHas()).mute, "false");

        // a restored state moves both
        await page.page.evaluate(() => Object.assign(window.__fakeNative.tuner, { referenceHz: 435, muteWhileTuning: true }));
        await page.page.waitForFunction(() => document.getElementById("tuner-reference").value === "435");
        assert.deepEqual(await settings(), { referenceHz: "435", mute: "true" });

        // the editor's answer is what it took, whatever was asked
        await page.page.evaluate(() => { window.__fakeNative.answers.setTunerReference = 450; });
        await page.page.click("#tuner-reference-up");
        await page.settle();
        assert.equal((await settings()).referenceHz, "450");
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test("a reference the player is typing is not replaced by a setting the editor pushes meanwhile", async () => {
        const page = await ui.open();
        await page.page.click("#tuner-btn");
        await page.settle();
        await page.clearCalls();

        await page.page.fill("#tuner-reference", "432");
        // the editor's echo of an earlier value arrives while the player types
        await page.push(`if (typeof window.updateTunerSettings === 'function') { window.updateTunerSettings({"referenceHz":441,"muteWhileTuning":false,"open":true}); }`);
        assert.equal(await page.page.inputValue("#tuner-reference"), "432");
        await page.page.press("#tuner-reference", "Enter");
        await page.page.waitForFunction(() => window.__fakeNative.calls.some((c) => c.name === "setTunerReference"));
        await page.settle();
        assert.deepEqual(await page.calls("setTunerReference"), [[432]]);
        assert.equal(await page.page.inputValue("#tuner-reference"), "432");

        // leaving the field commits what was typed, as Enter does
        await page.clearCalls();
        await page.page.fill("#tuner-reference", "450");
        await page.page.click("#tuner-reference-down");
        await page.settle();
        assert.deepEqual(await page.calls("setTunerReference"), [[450], [449]]);
        assert.equal(await page.page.inputValue("#tuner-reference"), "449");
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test("settings the editor pushed before it took the page's own call never show over the page's value", async () => {
        const page = await ui.open();
        const referenceShown = () => page.page.inputValue("#tuner-reference");
        const pushSettings = (referenceHz, open) => page.push(
            `if (typeof window.updateTunerSettings === 'function') { window.updateTunerSettings({"referenceHz":${referenceHz},"muteWhileTuning":false,"open":${open}}); }`);

        await page.page.click("#tuner-btn");
        await page.settle();
        await page.page.evaluate(() => window.__fakeNative.hold("setTunerReference"));
        await page.page.click("#tuner-reference-up");
        await page.page.click("#tuner-reference-up");
        // pushed before the editor handled the two calls
        await pushSettings(440, true);
        assert.equal(await referenceShown(), "442");
        await page.page.evaluate(() => window.__fakeNative.releaseFirst("setTunerReference", 1));
        await page.settle();
        await pushSettings(441, true);
        assert.equal(await referenceShown(), "442");
        await page.page.evaluate(() => window.__fakeNative.release("setTunerReference"));
        await page.settle();
        assert.equal(await referenceShown(), "442");

        // nothing on its way: a push is the editor's news
        await page.page.evaluate(() => { window.__fakeNative.tuner.referenceHz = 438; });
        await page.page.waitForFunction(() => document.getElementById("tuner-reference").value === "438");

        // likewise the view: closed by the page, an older push saying open does not open it again
        await page.page.evaluate(() => window.__fakeNative.hold("setTunerOpen"));
        await page.page.click("#tuner-close");
        await pushSettings(438, true);
        assert.deepEqual(await viewOpen(page), CLOSED);
        await page.page.evaluate(() => window.__fakeNative.release("setTunerOpen"));
        await page.settle();
        assert.deepEqual(await viewOpen(page), CLOSED);
        await page.close();
    });

    test("a page loaded while the editor's tuner is open shows the view; without the tuner's functions the button is off", async () => {
        const reloaded = await ui.open({ config: { tuner: { open: true } } });
        await reloaded.page.waitForFunction(() => ! document.getElementById("tuner-view").hidden);
        assert.deepEqual(await viewOpen(reloaded), OPEN);
        await reloaded.close();

        const browser = await ui.open({ config: { omitFunctions: TUNER_FUNCTIONS } });
        assert.equal(await browser.page.locator("#tuner-btn").isDisabled(), true);
        assert.deepEqual(browser.errors, []);
        await browser.close();
    });
});
