// Meters, spectrum, power-supply read-outs, the autogain lamp and the impulse-response row,
// driven by the scripts the editor pushes.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { scripts, startMutationLog, suite } from "./harness.mjs";

const ui = suite({ before, after });

// What a canvas shows in one column of pixels, bottom row first: a lit pixel's colour, or null
// where it is dark (the background, or the graticule over it).
const columnOf = (page, id, x) => page.page.evaluate(([canvasId, share]) => {
    const canvas = document.getElementById(canvasId);
    const column = Math.min(canvas.width - 1, Math.floor(share * canvas.width));
    const data = canvas.getContext("2d").getImageData(column, 0, 1, canvas.height).data;
    const rows = [];
    for (let row = canvas.height - 1; row >= 0; --row) {
        const [r, g, b] = data.slice(row * 4, row * 4 + 3);
        rows.push(Math.max(r, g, b) > 60 ? [r, g, b] : null);
    }
    return rows;
}, [id, x]);

// The lit run that starts at or above a row: where it starts and ends, counted from the bottom,
// and the brightest colour of its top rows (the graticule darkens the rows it crosses; a bar's
// peak line parked at the bottom is under it).
function litRun(rows, from = 0) {
    let start = from;
    while (start < rows.length && rows[start] === null)
        ++start;
    let end = start;
    while (end < rows.length && rows[end] !== null)
        ++end;
    const brightest = rows.slice(Math.max(start, end - 4), end).reduce((a, b) => (a === null || b[0] + b[1] + b[2] > a[0] + a[1] + a[2] ? b : a), null);
    return { start, end, color: brightest === null ? null : `rgb(${brightest.join(", ")})` };
}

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
            for (const [side, meter] of [["input", 0], ["output", 1]]) {
                const id = `#${side}-meter`;
                const rms = [-60, -60];
                const peak = [-60, -60];

                // the bar, its peak line parked at the bottom inside it
                rms[meter] = c.db;
                await page.push(scripts.meters(rms[0], rms[1], peak[0], peak[1]));
                let rows = await columnOf(page, `${side}-meter`, 0.5);
                const pixel = 100 / rows.length;
                const line = 2;
                const bar = litRun(rows);
                assert.ok(Math.abs((100 * bar.end) / rows.length - Math.max(c.percent, line * pixel)) <= pixel,
                          `${id} bar at ${c.db} dB: ${(100 * bar.end) / rows.length} %`);
                if (c.percent > line * pixel)
                    assert.equal(bar.color, c.color, `${id} bar at ${c.db} dB`);

                // the peak line over an empty bar; at 0 dB and above it stays inside the channel
                rms[meter] = -60;
                peak[meter] = c.db;
                await page.push(scripts.meters(rms[0], rms[1], peak[0], peak[1]));
                rows = await columnOf(page, `${side}-meter`, 0.5);
                const drawnLine = litRun(rows);
                assert.equal(drawnLine.end - drawnLine.start, line, `${id} peak line at ${c.db} dB`);
                assert.ok(Math.abs((100 * drawnLine.start) / rows.length - Math.min(c.percent, 100 - line * pixel)) <= pixel,
                          `${id} peak line at ${c.db} dB: ${(100 * drawnLine.start) / rows.length} %`);
                assert.equal(drawnLine.color, c.color, `${id} peak line at ${c.db} dB`);
            }
        }
        assert.deepEqual(page.errors, []);
        await page.close();
    });

    test("a level that moves back and forth leaves nothing of where it was", async () => {
        const page = await ui.open();
        const steps = [[-3, -1], [-40, -30], [-20, -20], [-59, -58], [-10, -2]];
        for (const [rms, peak] of steps)
            await page.push(scripts.meters(rms, -60, peak, -60));

        const rows = await columnOf(page, "input-meter", 0.5);
        const pixel = 100 / rows.length;
        const bar = litRun(rows);
        const line = litRun(rows, bar.end);
        assert.ok(Math.abs((100 * bar.end) / rows.length - dbShare(-10)) <= pixel, `bar ends at ${(100 * bar.end) / rows.length} %`);
        assert.equal(bar.color, YELLOW);
        assert.ok(Math.abs((100 * line.start) / rows.length - dbShare(-2)) <= pixel, `line at ${(100 * line.start) / rows.length} %`);
        assert.equal(line.color, RED);
        assert.equal(litRun(rows, line.end).start, rows.length, "nothing lit above the peak line");
        await page.close();
    });
    test("a window that changes size redraws the still meters and spectrum at their new size, showing the same levels", async () => {
        const page = await ui.open();
        await page.push(scripts.meters(-30, -12, -20, -6));
        await page.push(scripts.spectrum(Array.from({ length: 31 }, (_, band) => -50 + band)));
        const look = () => page.page.evaluate(() => ["input-meter", "output-meter", "spectrum-canvas"].map((id) => {
            const canvas = document.getElementById(id);
            const box = canvas.getBoundingClientRect();
            return { fits: canvas.width === Math.round(box.width) && canvas.height === Math.round(box.height), height: canvas.height };
        }));
        const before = await look();

        // the faceplate is scaled up by half once the window has grown, and nothing moves meanwhile
        await page.page.setViewportSize({ width: 831, height: 1083 });
        await page.page.waitForFunction(() => /scale\(1\.5\)/.test(document.querySelector(".plugin-container").style.transform));
        await page.push("");
        const after = await look();
        assert.deepEqual(after.map((canvas) => canvas.fits), [true, true, true]);
        after.forEach((canvas, index) => assert.ok(Math.abs(canvas.height - before[index].height * 1.5) <= 1, JSON.stringify([before, after])));

        const rows = await columnOf(page, "output-meter", 0.5);
        assert.ok(Math.abs((100 * litRun(rows).end) / rows.length - dbShare(-12)) <= 100 / rows.length);
        assert.equal(litRun(rows).color, YELLOW);
        await page.close();
    });
});

const dbShare = (db) => ((db + 60) / 60) * 100;

describe("spectrum", () => {
    test("31 bars start as a hill and then follow the bands, never below 5 %", async () => {
        const page = await ui.open();
        const heights = async () => {
            const bars = [];
            for (let band = 0; band < 31; ++band) {
                const rows = await columnOf(page, "spectrum-canvas", (band + 0.5) / 31);
                bars.push({ percent: (100 * litRun(rows).end) / rows.length, pixel: 100 / rows.length, gaps: litRun(rows).start });
            }
            return bars;
        };
        const sameHeights = (actual, expected) => actual.length === expected.length
            && actual.every((bar, band) => bar.gaps === 0 && Math.abs(bar.percent - expected[band]) <= bar.pixel);
        const percents = (bars) => bars.map((bar) => bar.percent.toFixed(2)).join(" ");

        const hill = [5, 8, 12, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 65,
                      60, 55, 50, 45, 40, 35, 30, 25, 20, 18, 15, 12, 10, 8, 5];
        await page.push("");
        assert.ok(sameHeights(await heights(), hill), percents(await heights()));

        const bands = Array.from({ length: 31 }, (_, i) => -60 + i * 2);
        bands[0] = -70;
        bands[15] = -30;
        bands[30] = 0;
        // a 32nd value is ignored
        await page.push(scripts.spectrum([...bands, 0]));
        const expected = bands.map((db) => Math.max(5, dbShare(Math.min(db, 0))));
        const after = await heights();
        assert.ok(sameHeights(after, expected), percents(after));

        // a short list moves only the bars it reaches
        await page.push(scripts.spectrum([-1e-05, -23.5649]));
        const partial = await heights();
        assert.ok(sameHeights(partial, [100, dbShare(-23.5649), ...expected.slice(2)]), percents(partial));
        assert.deepEqual(page.errors, []);
        await page.close();
    });
    test("the meters and the spectrum draw nothing for a move smaller than one of their pixels, and draw a move of one", async () => {
        const page = await ui.open();
        // counts the drawing calls on each display's canvas from here on
        const heights = await page.page.evaluate(() => {
            window.__draws = {};
            for (const id of ["input-meter", "spectrum-canvas"]) {
                const context = document.getElementById(id).getContext("2d");
                window.__draws[id] = 0;
                for (const call of ["fillRect", "fill"]) {
                    const drawn = context[call].bind(context);
                    context[call] = (...args) => { ++window.__draws[id]; return drawn(...args); };
                }
            }
            return { meter: document.getElementById("input-meter").height, spectrum: document.getElementById("spectrum-canvas").height };
        });
        // the level whose bar ends exactly on a row, and a fraction of a row above it
        const dbAtRow = (rows, height) => -60 + (60 * rows) / height;
        const draws = async (push) => {
            await page.page.evaluate(() => { for (const id in window.__draws) window.__draws[id] = 0; });
            await page.push(push);
            return page.page.evaluate(() => ({ ...window.__draws }));
        };
        const spectrumAt = (rowsUp) => scripts.spectrum(Array.from({ length: 31 }, (_, band) => dbAtRow(20 + band + rowsUp, heights.spectrum)));
        const metersAt = (rowsUp) => scripts.meters(dbAtRow(300 + rowsUp, heights.meter), -60, dbAtRow(400 + rowsUp, heights.meter), -60);

        await page.push(spectrumAt(0));
        await page.push(metersAt(0));
        assert.deepEqual(await draws(spectrumAt(0.3)), { "input-meter": 0, "spectrum-canvas": 0 });
        assert.deepEqual(await draws(metersAt(0.3)), { "input-meter": 0, "spectrum-canvas": 0 });
        assert.ok((await draws(spectrumAt(1)))["spectrum-canvas"] > 0);
        assert.ok((await draws(metersAt(1)))["input-meter"] > 0);
        await page.close();
    });

    // Every frame of a moving display repaints the faceplate under it. In WebKitGTK's software
    // path a repeating gradient there (one colour stop per stripe, all down the panel) or a blurred
    // shadow (blurred over the whole box it belongs to) costs several times the display itself.
    test("nothing under the meters or the spectrum is a repeating gradient or a blurred shadow, and the pictures there load", async () => {
        const page = await ui.open();
        const { costly, pictures } = await page.page.evaluate(async () => {
            const found = [];
            const urls = new Set();
            const blurred = (shadow) => shadow.split(/,(?![^(]*\))/).some((one) => {
                const lengths = one.replace(/rgba?\([^)]*\)/, "").match(/-?[\d.]+px/g) ?? [];
                return parseFloat(lengths[2] ?? "0") > 0;
            });
            for (const id of ["input-meter", "output-meter", "spectrum-canvas"]) {
                for (let element = document.getElementById(id); element !== null; element = element.parentElement) {
                    for (const pseudo of [null, "::before", "::after"]) {
                        const style = getComputedStyle(element, pseudo);
                        const name = `${id}: ${element.id || element.className}${pseudo ?? ""}`;
                        if (style.backgroundImage.includes("repeating-"))
                            found.push(`${name} background ${style.backgroundImage.slice(0, 60)}`);
                        if (style.boxShadow !== "none" && blurred(style.boxShadow))
                            found.push(`${name} box-shadow ${style.boxShadow}`);
                        for (const [, url] of style.backgroundImage.matchAll(/url\("([^"]+)"\)/g))
                            urls.add(url);
                    }
                }
            }
            const statuses = await Promise.all([...urls].map(async (url) => `${url.split("/").pop()} ${(await fetch(url)).status}`));
            return { costly: found, pictures: statuses };
        });
        assert.deepEqual(costly, []);
        assert.deepEqual(pictures, ["brushed-streaks.png 200"]);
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
