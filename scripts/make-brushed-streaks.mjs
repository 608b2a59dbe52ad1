// Renders the front panel's brushed-metal streaks (source/ui/brushed-streaks.png, 1 x 1023,
// translucent) with Debian's chromium through playwright-core.
//
//   node scripts/make-brushed-streaks.mjs [output.png]
//
// Three layers of fine horizontal streaks repeat every 3, 11 and 31 px; 1023 px is where all three
// start again together, so the picture tiles down the panel without a seam. The panel shows it as
// one image: drawn as gradients, the layers cost WebKit several times what the spectrum drawn over
// them costs, on every frame the spectrum moves.

import { chromium } from "playwright-core";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const HEIGHT = 1023;

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const output = path.resolve(process.argv[2] ?? path.join(root, "source/ui/brushed-streaks.png"));

const STREAKS = [
    "repeating-linear-gradient(180deg, rgba(255, 255, 255, 0.10) 0px, rgba(255, 255, 255, 0) 1px, rgba(0, 0, 0, 0.05) 2px, rgba(255, 255, 255, 0) 3px)",
    "repeating-linear-gradient(180deg, rgba(255, 250, 220, 0.07) 0px, rgba(255, 250, 220, 0) 5px, rgba(90, 60, 0, 0.05) 7px, rgba(255, 250, 220, 0) 11px)",
    "repeating-linear-gradient(180deg, rgba(0, 0, 0, 0.04) 0px, rgba(0, 0, 0, 0) 17px, rgba(255, 255, 255, 0.05) 23px, rgba(0, 0, 0, 0) 31px)",
];

const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tubolix-streaks-"));
const browser = await chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    headless: true,
    viewport: { width: 16, height: HEIGHT },
    deviceScaleFactor: 1,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});

try {
    const page = await browser.newPage();
    await page.setContent(`<html><body style="margin:0;background:transparent">
        <div style="width:1px;height:${HEIGHT}px;background:${STREAKS.join(", ")}"></div></body></html>`);
    await page.locator("div").screenshot({ path: output, omitBackground: true });
    console.log(`wrote ${path.relative(root, output)}`);
} finally {
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true, maxRetries: 3 });
}
