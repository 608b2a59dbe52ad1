#!/usr/bin/env node
// What the editor page costs the browser while it plays: the page is opened in Debian's chromium
// with the page tests' fake native side, its update functions are called every 33 ms with moving
// values, as the editor's timer calls them, and the renderer process's CPU time over each run is
// printed as a percentage of one core. The machine is shared, so each figure is the lowest of a
// few runs.
//
// usage: node bench/page_cpu.mjs [--seconds N] [--runs N] [--screenshot PREFIX]
import { chromium } from "playwright-core";
import { readFile } from "node:fs/promises";
import { parseArgs } from "node:util";
import { openPage, startServer } from "../tests/ui/harness.mjs";

const { values: options } = parseArgs({
    options: {
        seconds: { type: "string", default: "10" },
        runs: { type: "string", default: "3" },
        screenshot: { type: "string" },
    },
});
const seconds = Number(options.seconds);
const runs = Number(options.runs);

const TICK_MS = 33;
const movingValues = await readFile(new URL("./moving-values.js", import.meta.url), "utf8");

const CASES = [
    { name: "idle", what: {} },
    { name: "one pixel", what: { pixel: true } },
    { name: "meters", what: { meters: true } },
    { name: "meters and spectrum", what: { meters: true, spectrum: true } },
];

async function rendererCpuSeconds(browserSession) {
    const { processInfo } = await browserSession.send("SystemInfo.getProcessInfo");
    return processInfo.filter((p) => p.type === "renderer").reduce((sum, p) => sum + p.cpuTime, 0);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The renderer's CPU over the next few seconds, once the first frames and any start-up work passed.
async function rendererCpuPercent(browserSession) {
    await sleep(1000);
    const cpuBefore = await rendererCpuSeconds(browserSession);
    const wallBefore = performance.now();
    await sleep(seconds * 1000);
    const cpu = (await rendererCpuSeconds(browserSession)) - cpuBefore;
    return (100 * cpu) / ((performance.now() - wallBefore) / 1000);
}

async function measure(browserSession, page, what) {
    await page.evaluate(movingValues);
    await page.evaluate((options) => window.startBenchTicks(options), { what, tickMs: TICK_MS });
    const percent = await rendererCpuPercent(browserSession);
    await page.evaluate(() => clearInterval(window.benchTimer));
    return percent;
}

function report(name, figures) {
    console.log(`${name.padEnd(22)}${Math.min(...figures).toFixed(1).padStart(6)} %   (runs: ${figures.map((f) => f.toFixed(1)).join(", ")})`);
}

const server = await startServer();
const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});

try {
    const browserSession = await browser.newBrowserCDPSession();
    const context = await browser.newContext({ viewport: { width: 554, height: 722 } });
    console.log(`renderer process CPU, % of one core (lowest of ${runs} runs of ${seconds} s, update functions every ${TICK_MS} ms)`);

    for (const { name, what } of CASES) {
        const figures = [];
        for (let run = 0; run < runs; ++run) {
            const fixture = await openPage(context, server.url);
            // both side panels open: the whole faceplate is on screen
            await fixture.page.evaluate(async () => { await window.expandCenterPanel(); await window.expandRightPanel(); });
            await fixture.animationsDone();
            figures.push(await measure(browserSession, fixture.page, what));
            if (options.screenshot && run === 0 && what.spectrum) {
                await fixture.page.evaluate((options) => window.startBenchTicks(options), { what, tickMs: TICK_MS });
                await sleep(500);
                await fixture.page.screenshot({ path: `${options.screenshot}-playing.png` });
                await fixture.page.evaluate(() => clearInterval(window.benchTimer));
            }
            await fixture.close();
        }
        report(name, figures);
    }
} finally {
    await browser.close();
    await server.close();
}
