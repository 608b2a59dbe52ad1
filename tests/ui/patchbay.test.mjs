// Cables: drawing by drag, their geometry, removal, the guitar cable, and redrawing from the routing.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startMutationLog, suite } from "./harness.mjs";

const ui = suite({ before, after });

async function openPatchbay(options) {
    const page = await ui.open(options);
    await page.page.evaluate(() => window.expandRightPanel());
    await page.animationsDone();
    await page.clearCalls();
    return page;
}

const cables = (page) => page.page.evaluate(() => [...document.querySelectorAll("#cable-layer path")].map((c) => ({
    source: c.dataset.source, target: c.dataset.target, classes: c.getAttribute("class"), d: c.getAttribute("d"),
    width: getComputedStyle(c).strokeWidth, marker: c.getAttribute("marker-mid"),
})));

async function dragBetween(page, from, to, { steps = 8 } = {}) {
    const a = await page.center(from);
    const b = typeof to === "string" ? await page.center(to) : to;
    await page.page.mouse.move(a.x, a.y);
    await page.page.mouse.down();
    await page.page.mouse.move(b.x, b.y, { steps });
    await page.page.mouse.up();
    // off the new cable, which would otherwise show its hover width
    await page.page.mouse.move(1, 1);
    await page.settle();
}

async function clickCableMiddle(page, index = 0) {
    await page.animationsDone();
    const point = await page.page.evaluate((i) => {
        const cable = document.querySelectorAll("#cable-layer path")[i];
        const middle = cable.getPointAtLength(cable.getTotalLength() / 2);
        const matrix = cable.getScreenCTM();
        return { x: matrix.a * middle.x + matrix.c * middle.y + matrix.e, y: matrix.b * middle.x + matrix.d * middle.y + matrix.f };
    }, index);
    await page.page.mouse.click(point.x, point.y);
    await page.settle();
}

describe("cable geometry", () => {
    test("createCablePath droops by |dx| x 0.35 + 15, at most 100, below the lower end", async () => {
        const page = await ui.open();
        const cases = [
            [[100, 100, 200, 100], "M 100,100 Q 125,150 150,137.5 Q 175,150 200,100"],
            [[73, 100, 73, 400], "M 73,100 Q 73,415 73,411.25 Q 73,415 73,400"],
            [[0, 0, 400, 50], "M 0,0 Q 100,150 200,125 Q 300,150 400,50"],
            [[200, 300, 100, 300], "M 200,300 Q 175,350 150,337.5 Q 125,350 100,300"],
        ];
        for (const [args, expected] of cases)
            assert.equal(await page.page.evaluate((a) => window.createCablePath(...a), args), expected);
        await page.close();
    });

    test("jack centres are in unscaled panel coordinates at any page scale", async () => {
        for (const viewport of [{ width: 954, height: 722 }, { width: 477, height: 361 }]) {
            const page = await openPatchbay({ viewport });
            await page.page.evaluate(() => window.expandCenterPanel());
            await page.page.setViewportSize(viewport);
            await page.page.waitForFunction((s) => window.getCurrentScale() === s, viewport.height / 722);

            const centre = await page.page.evaluate(() => window.getJackCenter(document.getElementById("node-1")));
            assert.deepEqual(centre, { x: 92, y: 119 });

            // a cable between HIGH and LOW has the same path text whatever the scale
            await dragBetween(page, "#node-1", "#node-2");
            const [cable] = await cables(page);
            assert.equal(cable.d, "M 92,119 Q 109.5,158.5 127,148.625 Q 144.5,158.5 162,119");
            await page.close();
        }
    });
});

describe("drawing and removing cables", () => {
    test("a drag from node-3 to node-5 connects 2 to 4 with an arrow towards node-5; a click disconnects", async () => {
        const page = await openPatchbay();
        await dragBetween(page, "#node-3", "#node-5");

        assert.deepEqual(await cables(page), [{
            source: "node-3", target: "node-5", classes: "cable user-cable connected input-cable",
            d: "M 92,184 Q 92,264 92,260.25 Q 92,264 92,249", width: "6px", marker: "url(#cable-arrow)",
        }]);
        assert.deepEqual(await page.calls("setRouting"), [[2, 4, true]]);
        assert.equal(await page.page.evaluate(() => document.querySelectorAll(".drag-line, .drag-source, .drag-target").length), 0);

        await clickCableMiddle(page);
        assert.deepEqual(await cables(page), []);
        assert.deepEqual(await page.calls("setRouting"), [[2, 4, true], [2, 4, false]]);
        await page.close();
    });

    test("what a release sends depends on the pair of jacks", async () => {
        const cases = [
            { from: "#guitar-signal", to: "#node-2", calls: [["setInputDest", [2]]], classes: "cable user-cable connected guitar-cable" },
            // the processor clamps 11 to Node10
            { from: "#guitar-signal", to: "#speaker-out", calls: [["setInputDest", [11]]], classes: "cable user-cable connected guitar-cable" },
            { from: "#speaker-out", to: "#node-1", calls: [["setRouting", [10, 0, true]]], classes: "cable user-cable connected input-cable" },
            { from: "#node-10", to: "#node-6", calls: [["setRouting", [9, 5, true]]], classes: "cable user-cable connected input-cable" },
            { from: "#node-4", to: "#guitar-signal", calls: [], classes: "cable user-cable connected guitar-cable" },
            { from: "#node-4", to: "#node-4", calls: [], classes: null },
            { from: "#node-4", to: { x: 530, y: 600 }, calls: [], classes: null },
        ];

        const page = await openPatchbay({ viewport: { width: 749, height: 722 } });
        for (const c of cases) {
            await dragBetween(page, c.from, c.to);
            const drawn = await cables(page);
            assert.deepEqual(drawn.map((cable) => cable.classes), c.classes === null ? [] : [c.classes], JSON.stringify(c));
            assert.deepEqual((await page.callLog()).map((call) => [call.name, call.params]), c.calls, JSON.stringify(c));

            await page.page.$$eval("#cable-layer path", (paths) => paths.forEach((p) => p.dispatchEvent(new MouseEvent("click"))));
            await page.clearCalls();
        }
        await page.close();
    });

    test("a cable into GUITAR stays drawn and is logged as skipped; the guitar cable clears the input on removal", async () => {
        const page = await openPatchbay();
        await dragBetween(page, "#node-4", "#guitar-signal");
        assert.ok(page.logs.includes("[notifyRoutingChange] Skipped - invalid indices: sourceNode=3, targetNode=-1"));

        await dragBetween(page, "#guitar-signal", "#node-2");
        assert.equal((await cables(page))[1].width, "8px");
        await clickCableMiddle(page, 1);
        assert.deepEqual(await page.calls("setInputDest"), [[2], [0]]);
        await page.close();
    });

    test("one cable per connection and one guitar cable: a new one replaces the old", async () => {
        const page = await openPatchbay();
        await dragBetween(page, "#guitar-signal", "#node-2");
        await dragBetween(page, "#guitar-signal", "#node-5");
        await dragBetween(page, "#node-3", "#node-6");
        await dragBetween(page, "#node-3", "#node-6");

        assert.deepEqual((await cables(page)).map((c) => [c.source, c.target]), [["guitar-signal", "node-5"], ["node-3", "node-6"]]);
        assert.deepEqual(await page.calls("setInputDest"), [[2], [5]]);

        // removing what is drawn undoes what plays, and nothing stays drawn that does not play
        await clickCableMiddle(page, 0);
        await clickCableMiddle(page, 0);
        assert.deepEqual(await cables(page), []);
        assert.deepEqual(await page.calls("setInputDest"), [[2], [5], [0]]);
        assert.deepEqual(await page.calls("setRouting"), [[2, 5, true], [2, 5, true], [2, 5, false]]);
        await page.close();
    });

    test("a press on a cable end lying over a jack starts a new cable from that jack", async () => {
        const page = await openPatchbay();
        await dragBetween(page, "#node-3", "#node-5");
        await dragBetween(page, "#node-3", "#node-6");

        assert.deepEqual((await cables(page)).map((c) => [c.source, c.target]), [["node-3", "node-5"], ["node-3", "node-6"]]);
        assert.deepEqual(await page.calls("setRouting"), [[2, 4, true], [2, 5, true]]);

        // and a plain click on that end removes nothing
        const end = await page.center("#node-3");
        await page.page.mouse.click(end.x, end.y);
        await page.settle();
        assert.equal((await cables(page)).length, 2);
        await page.close();
    });

    test("during a drag only the drag line's transform changes, at most once per frame", async () => {
        const page = await openPatchbay();
        const start = await page.center("#node-1");
        await page.page.mouse.move(start.x, start.y);
        await page.page.mouse.down();
        const lineBefore = await page.page.evaluate(() => document.querySelector(".drag-line").style.cssText);

        // sweep through the empty strip left of the jacks
        const stop = await startMutationLog(page.page);
        const moves = 40;
        for (let i = 1; i <= moves; ++i)
            await page.page.mouse.move(start.x - 60, start.y + i * 8);
        await page.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const mutations = await stop();
        const lineAfter = await page.page.evaluate(() => document.querySelector(".drag-line").style.cssText);
        await page.page.mouse.up();

        assert.ok(mutations.length > 0, "the drag line never moved");
        assert.ok(mutations.length <= moves, `${mutations.length} mutations for ${moves} moves`);
        for (const m of mutations)
            assert.deepEqual([m.type, m.target, m.attribute], ["attributes", "div.drag-line", "style"]);
        const strip = (css) => css.replace(/transform:[^;]*;/, "");
        assert.equal(strip(lineAfter), strip(lineBefore));
        assert.notEqual(lineAfter, lineBefore);

        // a burst of moves within one frame costs one update
        await page.page.mouse.move(start.x, start.y);
        await page.page.mouse.down();
        const stopBurst = await startMutationLog(page.page);
        await page.page.evaluate(([x, y]) => new Promise((resolve) => {
            for (let i = 0; i < 25; ++i)
                document.dispatchEvent(new MouseEvent("mousemove", { clientX: x - 60, clientY: y + i * 4, bubbles: true }));
            requestAnimationFrame(() => requestAnimationFrame(resolve));
        }), [start.x, start.y]);
        const burst = await stopBurst();
        await page.page.mouse.up();
        assert.deepEqual(burst.map((m) => [m.target, m.attribute]), [["div.drag-line", "style"]]);
        await page.close();
    });
});

describe("redrawing from the routing", () => {
    test("syncPatchbayFromRouting opens a closed patchbay, window first, and redraws every pair", async () => {
        const page = await ui.open({ config: { routing: [[2, 5], [10, 3], [4, 4], [11, 0]] } });
        await page.clearCalls();
        await page.page.evaluate(() => window.syncPatchbayFromRouting());

        assert.deepEqual((await page.callLog()).map((c) => [c.name, c.params]), [
            ["getRoutingState", []],
            ["getInputDest", []],
            ["requestWindowResize", [749, 722, false]],
        ]);
        assert.equal(await page.page.locator("#right-panel").evaluate((e) => e.classList.contains("collapsed")), false);
        const drawn = await cables(page);
        assert.deepEqual(drawn.map((c) => [c.source, c.target, c.classes, c.width]), [
            ["node-3", "node-6", "cable user-cable connected preset-cable", "7px"],
            ["node-5", "node-5", "cable user-cable connected preset-cable", "7px"],
            ["speaker-out", "node-4", "cable user-cable connected preset-cable", "7px"],
        ]);
        // a self-connection hangs as a short loop below its jack
        assert.equal(drawn[1].d, "M 92,249 Q 92,264 92,260.25 Q 92,264 92,249");
        assert.ok(page.logs.some((l) => l.startsWith("[PATCHBAY] Invalid node index: 11 0")));

        // a redrawn cable is removed like any other
        await clickCableMiddle(page, 0);
        assert.deepEqual(await page.calls("setRouting"), [[2, 5, false]]);
        await page.close();
    });

    test("an empty routing clears every cable and closes an open patchbay", async () => {
        const page = await openPatchbay();
        await dragBetween(page, "#node-1", "#node-2");
        await page.page.evaluate(() => window.drawGuitarInputCable(4));
        await page.page.evaluate(() => { window.__fakeNative.routing = []; });
        await page.clearCalls();

        await page.page.evaluate(() => window.syncPatchbayFromRouting());
        assert.deepEqual(await cables(page), []);
        assert.equal(await page.page.locator("#right-panel").evaluate((e) => e.classList.contains("collapsed")), true);
        await page.page.waitForFunction(() => window.__fakeNative.calls.some((c) => c.name === "requestWindowResize"));
        assert.deepEqual(await page.calls("requestWindowResize"), [[554, 722, false]]);
        // clearing the drawing is not a change of routing
        assert.deepEqual(await page.calls("setRouting"), []);
        await page.close();
    });

    test("drawGuitarInputCable draws only for Node1..Node10 and the cabinet, opening the patchbay, and its removal clears input_dest", async () => {
        const page = await ui.open();
        for (const destination of [0, 12, -1, 2.5])
            await page.page.evaluate((d) => window.drawGuitarInputCable(d), destination);
        assert.deepEqual(await cables(page), []);

        await page.page.evaluate(() => window.drawGuitarInputCable(3));
        assert.equal(await page.page.locator("#right-panel").evaluate((e) => e.classList.contains("collapsed")), false);
        await page.page.evaluate(() => window.drawGuitarInputCable(11));
        assert.deepEqual((await cables(page)).map((c) => [c.source, c.target]), [["guitar-signal", "speaker-out"]]);
        await page.page.evaluate(() => window.drawGuitarInputCable(7));
        assert.deepEqual((await cables(page)).map((c) => [c.source, c.target, c.classes]),
                         [["guitar-signal", "node-7", "cable user-cable connected input-cable"]]);

        await page.animationsDone();
        await clickCableMiddle(page);
        assert.deepEqual(await cables(page), []);
        assert.deepEqual(await page.calls("setInputDest"), [[0]]);
        await page.close();
    });

    test("a routing answer that does not parse leaves the drawn cables alone", async () => {
        const page = await openPatchbay();
        await dragBetween(page, "#node-1", "#node-2");
        await page.page.evaluate(() => { window.__fakeNative.answers.getRoutingState = "[[1,"; });
        await page.page.evaluate(() => window.syncPatchbayFromRouting());
        assert.ok(page.logs.some((l) => l.startsWith("[PATCHBAY] syncPatchbayFromRouting error:")));
        assert.equal((await cables(page)).length, 1);
        await page.close();
    });

    test("without setRouting a cable is still drawn and the page says why nothing was sent", async () => {
        const page = await openPatchbay({ config: { omitFunctions: ["setRouting", "getRoutingState"] } });
        await dragBetween(page, "#node-1", "#node-2");
        assert.equal((await cables(page)).length, 1);
        assert.ok(page.logs.includes("[ROUTING] setRoutingNative not available"));
        await page.page.evaluate(() => window.syncPatchbayFromRouting());
        assert.ok(page.logs.includes("[PATCHBAY] getRoutingState not available"));
        await page.close();
    });
});

describe("the processor's patch", () => {
    const waitForCables = (page, count) =>
        page.page.waitForFunction((n) => document.querySelectorAll("#cable-layer path.cable").length === n, count, { timeout: 5000 });

    test("the patch that plays is drawn on open, once the patchbay opens, without moving the panels", async () => {
        const page = await ui.open({ config: { routing: [[2, 5], [10, 3]], inputDest: 3 } });
        assert.equal(await page.page.locator("#right-panel").evaluate((e) => e.classList.contains("collapsed")), true);
        assert.deepEqual(await page.calls("requestWindowResize"), [[554, 722, false]]);

        await page.page.click("#right-toggle");
        await waitForCables(page, 3);
        assert.deepEqual((await cables(page)).map((c) => [c.source, c.target, c.classes]), [
            ["node-3", "node-6", "cable user-cable connected preset-cable"],
            ["speaker-out", "node-4", "cable user-cable connected preset-cable"],
            ["guitar-signal", "node-3", "cable user-cable connected input-cable"],
        ]);
        // drawing what plays changes nothing in the processor
        assert.deepEqual([...await page.calls("setRouting"), ...await page.calls("setInputDest")], []);
        await page.close();
    });

    test("a state restored while the page is open replaces the cables and the cabinet's name", async () => {
        const page = await openPatchbay();
        await dragBetween(page, "#node-1", "#node-2");
        await dragBetween(page, "#guitar-signal", "#node-4");
        await page.clearCalls();

        await page.page.evaluate(() => window.__fakeNative.restoreState({
            routing: [[4, 7]], inputDest: 11, ir: { loaded: true, fileName: "Greenback.wav" },
        }));
        await page.page.waitForFunction(() => document.getElementById("ir-filename").textContent === "Greenback", null, { timeout: 5000 });
        await waitForCables(page, 2);
        assert.deepEqual((await cables(page)).map((c) => [c.source, c.target]), [["node-5", "node-8"], ["guitar-signal", "speaker-out"]]);
        assert.deepEqual(await page.callLog(), []);

        // restored while the patchbay is closed: the cables are there when it opens
        await page.page.click("#right-toggle");
        await page.animationsDone();
        await page.page.evaluate(() => window.__fakeNative.restoreState({ routing: [[0, 9]], inputDest: 0, ir: { loaded: false, fileName: "" } }));
        await page.page.waitForFunction(() => document.getElementById("ir-filename").textContent === "NO CABINET", null, { timeout: 5000 });
        await page.page.click("#right-toggle");
        await waitForCables(page, 1);
        assert.deepEqual((await cables(page)).map((c) => [c.source, c.target]), [["node-1", "node-10"]]);
        await page.close();
    });
});
