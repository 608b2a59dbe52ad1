// The guitar's front end on the faceplate: the noise gate's knobs and lamp.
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
