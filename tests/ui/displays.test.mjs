// Meters, spectrum, power-supply read-outs, the autogain lamp and the impulse-response row,
// driven by the scripts the editor pushes.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { scripts, startMutationLog, suite } from "./harness.mjs";

const ui = suite({ before, after });

// Where a bar's top or a peak line stands, as a percentage of the box it moves in (its parent's
// content box), read from what is drawn, and the colour it is drawn in.
const drawnOf = (page, selector) => page.page.locator(selector).evaluate((e) => {
    const box = e.parentElement;
    const style = getComputedStyle(box);
    const outer = box.getBoundingClientRect();
    const scale = outer.height / box.offsetHeight;
    const inset = (side) => (parseFloat(style[`border${side}Width`]) + parseFloat(style[`padding${side}`])) * scale;
    const bottom = outer.bottom - inset("Bottom");
    const height = outer.height - inset("Top") - inset("Bottom");
    const drawn = e.getBoundingClientRect();
    return {
        height: (100 * drawn.height) / height,
        bottom: (100 * (bottom - drawn.bottom)) / height,
        color: getComputedStyle(e).backgroundColor,
    };
});
// within a hundredth of a pixel on the meters' 600 pixels
const closeTo = (actual, expected) => Math.abs(actual - expected) < 2e-3;

const RED = "rgb(255, 0, 0)";
const YELLOW = "rgb(255, 204, 0)";
const GREEN = "rgb(0, 255, 0)";

describe("level meters", () => {
    test("bars and peak lines map -60..0 dB to 0..100 % with red from -6 dB and yellow from -12 dB", async () => {
        const page = await ui.open();
        const cases = [
            { db: -60, percent: 0, color: GREEN },
            { db: -80, percent: 0, color: GREEN },
            { db: -6, percent: 90, color: RED },
            { db: -12, percent: 80, color: YELLOW },
            { db: -6.5, percent: (53.5 / 60) * 100, color: YELLOW },
            { db: -12.5, percent: (47.5 / 60) * 100, color: GREEN },
            { db: 0, percent: 100, color: RED },
            { db: 3, percent: 100, color: RED },
        ];

        for (const c of cases) {
            // each value in its own slot, the others parked at -60
            const slots = [[c.db, -60, -60, -60], [-60, c.db, -60, -60], [-60, -60, c.db, -60], [-60, -60, -60, c.db]];
            const views = [
                ["#input-meter-bar", "height"], ["#output-meter-bar", "height"],
                ["#input-meter-peak", "bottom"], ["#output-meter-peak", "bottom"],
            ];

            for (let slot = 0; slot < 4; ++slot) {
                await page.push(scripts.meters(...slots[slot]));
                const [selector, property] = views[slot];
                const style = await drawnOf(page, selector);
                assert.ok(closeTo(style[property], c.percent), `${selector} at ${c.db} dB: ${style[property]}`);
                assert.equal(style.color, c.color, `${selector} at ${c.db} dB`);
            }
        }
        await page.close();
    });
});

describe("spectrum", () => {
    test("31 bars start as a hill and then follow the bands, never below 5 %", async () => {
        const page = await ui.open();
        const heights = () => page.page.$$eval("#spectrum-strip .spectrum-bar", (bars) => bars.map((bar) => {
            const strip = bar.parentElement;
            const scale = strip.getBoundingClientRect().height / strip.offsetHeight;
            const style = getComputedStyle(strip);
            const content = strip.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
            return (100 * bar.getBoundingClientRect().height) / (content * scale);
        }));
        const sameHeights = (actual, expected) => actual.length === expected.length
            && actual.every((height, band) => closeTo(height, expected[band]));

        const hill = [5, 8, 12, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 65,
                      60, 55, 50, 45, 40, 35, 30, 25, 20, 18, 15, 12, 10, 8, 5];
        assert.ok(sameHeights(await heights(), hill), String(await heights()));

        const bands = Array.from({ length: 31 }, (_, i) => -60 + i * 2);
        bands[0] = -70;
        bands[15] = -30;
        bands[30] = 0;
        // a 32nd value is ignored
        await page.push(scripts.spectrum([...bands, 0]));
        const after = await heights();
        assert.equal(after.length, 31);
        assert.ok(closeTo(after[0], 5), String(after[0]));
        assert.ok(closeTo(after[1], 5), String(after[1]));
        assert.ok(closeTo(after[15], 50), String(after[15]));
        assert.ok(closeTo(after[30], 100), String(after[30]));
        assert.ok(closeTo(after[10], (20 / 60) * 100), String(after[10]));

        // a short list moves only the bars it reaches
        await page.push(scripts.spectrum([-1e-05, -23.5649]));
        const partial = await heights();
        assert.ok(closeTo(partial[1], ((60 - 23.5649) / 60) * 100), String(partial[1]));
        assert.ok(closeTo(partial[0], 100), String(partial[0]));
        assert.ok(sameHeights(partial.slice(2), after.slice(2)));
        await page.close();
    });

    test("the SPECTRUM button flips spectrum_viz and dims the frozen display while off", async () => {
        const page = await ui.open();
        const look = () => page.page.evaluate(() => ({
            active: document.getElementById("spectrum-toggle").classList.contains("active"),
            pressed: document.getElementById("spectrum-toggle").getAttribute("aria-pressed"),
            opacity: document.getElementById("spectrum-strip").style.opacity,
        }));

        await page.page.click("#spectrum-toggle");
        await page.settle();
        assert.equal(await page.parameter("spectrum_viz"), false);
        assert.deepEqual(await look(), { active: false, pressed: "false", opacity: "0.3" });

        await page.setParameter("spectrum_viz", true);
        await page.settle();
        assert.deepEqual(await look(), { active: true, pressed: "true", opacity: "1" });
        await page.close();
    });
});

describe("read-outs and autogain lamp", () => {
    test("read-outs show their values with units and the lamp shows off, calibrating and locked", async () => {
        const page = await ui.open();
        const readouts = () => page.page.evaluate(() => ["ac-voltage", "plate-voltage", "bias-current"]
            .map((id) => document.getElementById(id).textContent));
        const lamp = () => page.page.locator("#autogain-status-led").evaluate((e) => ({
            classes: [...e.classList].filter((c) => c !== "status-led" && c !== "dim"),
            animations: e.getAnimations().filter((a) => a.effect.getTiming().iterations === Infinity).length,
        }));
        const lampOpacity = (opacity) => page.page.waitForFunction(
            (o) => getComputedStyle(document.getElementById("autogain-status-led")).opacity === o, opacity);

        assert.deepEqual(await readouts(), ["120V", "450V", "25mA"]);
        await page.push(scripts.voltages(120, 480, 32));
        assert.deepEqual(await readouts(), ["120V", "480V", "32mA"]);
        await page.push(scripts.voltages(98, 392, 0));
        assert.deepEqual(await readouts(), ["98V", "392V", "0mA"]);

        assert.deepEqual(await lamp(), { classes: [], animations: 0 });
        // calibrating, it blinks by the page's timer, not by an animation that runs every frame
        await page.push(scripts.autogain(1));
        assert.deepEqual(await lamp(), { classes: ["calibrating"], animations: 0 });
        await lampOpacity("0.4");
        await lampOpacity("1");
        await lampOpacity("0.4");
        await page.push(scripts.autogain(2));
        assert.deepEqual(await lamp(), { classes: ["locked"], animations: 0 });
        await lampOpacity("1");
        const stop = await startMutationLog(page.page);
        await page.page.waitForTimeout(600);
        assert.deepEqual((await stop()).filter((m) => m.target === "#autogain-status-led"), [], "locked, the blinking stops");
        await page.push(scripts.autogain(7));
        assert.deepEqual((await lamp()).classes, []);
        await page.push(scripts.autogain(0));
        assert.deepEqual((await lamp()).classes, []);
        await page.close();
    });

    test("pushes that repeat the shown values leave the read-outs and the lamp untouched", async () => {
        const page = await ui.open();
        await page.push(scripts.voltages(115, 470, 30));
        await page.push(scripts.autogain(2));

        const stop = await startMutationLog(page.page);
        for (let tick = 0; tick < 10; ++tick) {
            await page.push(scripts.voltages(115, 470, 30));
            await page.push(scripts.autogain(2));
        }
        // a change of one value rewrites that read-out alone
        await page.push(scripts.voltages(115, 471, 30));
        const mutations = await stop();

        const touched = mutations.filter((m) => /^#(ac-voltage|plate-voltage|bias-current|autogain-status-led)$/.test(m.target));
        assert.ok(touched.length > 0 && touched.every((m) => m.target === "#plate-voltage"), JSON.stringify(touched));
        assert.equal(await page.page.textContent("#plate-voltage"), "471V");
        await page.close();
    });
});

describe("impulse-response row", () => {
    test("names are shown as text without their audio extension; no cabinet is never shown as one", async () => {
        const page = await ui.open();
        await page.page.evaluate(() => window.expandRightPanel());
        const row = () => page.page.evaluate(() => ({
            text: document.getElementById("ir-filename").textContent,
            loaded: document.getElementById("ir-filename").classList.contains("loaded"),
            off: document.getElementById("ir-filename").classList.contains("off"),
            clear: document.getElementById("clear-ir-btn").style.display,
            builtIn: document.getElementById("builtin-ir-btn").style.display,
        }));
        // loaded, name: label, whether it says no cabinet plays, clear button, built-in button
        const cases = [
            [true, "MyCab.WAV", "MyCab", false, "inline", "inline"],
            [true, "Room.Mic.aiff", "Room.Mic", false, "inline", "inline"],
            [true, "v30.aif", "v30", false, "inline", "inline"],
            [true, "notes.wav.txt", "notes.wav.txt", false, "inline", "inline"],
            [true, "Bob's 2x12.wav", "Bob's 2x12", false, "inline", "inline"],
            [true, "4 x 12 Cabinet", "4 x 12 Cabinet", false, "inline", "none"],
            [true, "", "4 x 12\" CABINET", false, "none", "none"],
            [false, "Ignored.wav", "NO CABINET", true, "none", "inline"],
            [false, "", "NO CABINET", true, "none", "inline"],
            [true, "<img src=x onerror=\"window.injected=1\">.wav", "<img src=x onerror=\"window.injected=1\">", false, "inline", "inline"],
        ];

        for (const [loaded, name, text, off, clear, builtIn] of cases) {
            await page.push(scripts.irStatus(loaded, name));
            assert.deepEqual(await row(), { text, loaded: true, off, clear, builtIn }, name);
            assert.ok(page.logs.includes(`[IR] Status update: ${loaded} ${name}`));
        }
        assert.equal(await page.page.evaluate(() => document.querySelectorAll(".ir-row img").length + (window.injected ?? 0)), 0);
        await page.close();
    });

    test("the start-up status is shown; one that does not parse leaves the default", async () => {
        const loaded = await ui.open({ config: { ir: { loaded: true, fileName: "Greenback.wav" } } });
        await loaded.page.waitForFunction(() => document.getElementById("ir-filename").textContent === "Greenback");
        await loaded.close();

        // the native side inserts the name unescaped, so a quote breaks the text
        const broken = await ui.open({ config: { ir: { loaded: true, fileName: "My \"Cab\".wav" } } });
        assert.ok(broken.logs.some((l) => l.startsWith("[IR] Failed to parse status:")));
        assert.equal(await broken.page.textContent("#ir-filename"), "4 x 12\" CABINET");
        await broken.close();
    });

    test("Load IR opens the dialog, the clear button takes the cabinet out, and 4x12 brings the built-in back", async () => {
        const page = await ui.open({ config: { ir: { loaded: true, fileName: "Greenback.wav" } } });
        await page.page.evaluate(() => window.expandRightPanel());
        await page.animationsDone();

        await page.page.click("#load-ir-btn");
        await page.page.waitForFunction(() => window.__fakeNative.calls.some((c) => c.name === "showLoadIRDialog"));
        assert.ok(page.logs.includes("[IR] Load button clicked"));

        assert.equal(await page.page.locator("#builtin-ir-btn").isVisible(), true);
        await page.page.click("#clear-ir-btn");
        await page.page.waitForFunction(() => window.__fakeNative.calls.some((c) => c.name === "clearIR"));
        await page.settle();
        assert.ok(page.logs.includes("[IR] Clear button clicked"));
        // no cabinet plays now, and the label must not name one
        assert.equal(await page.page.textContent("#ir-filename"), "NO CABINET");
        assert.equal(await page.page.locator("#clear-ir-btn").isVisible(), false);

        await page.page.click("#builtin-ir-btn");
        await page.page.waitForFunction(() => document.getElementById("ir-filename").textContent === "4 x 12 Cabinet");
        assert.ok(page.logs.includes("[IR] Built-in button clicked"));
        assert.deepEqual(await page.calls("loadDefaultIR"), [[]]);
        assert.equal(await page.page.locator("#builtin-ir-btn").isVisible(), false);
        assert.equal(await page.page.locator("#clear-ir-btn").isVisible(), true);
        await page.close();
    });
});
