// Renders the Corvane Audio logo (source/ui/corvane-audio-logo.png, 339 x 185, transparent)
// from the SVG below with Debian's chromium through playwright-core.
//
//   node scripts/make-logo.mjs [output.png]
//
// The toolbar shows the image 54 px high with its top 5 px above the page, so the artwork
// keeps clear of the top edge.

import { chromium } from "playwright-core";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const WIDTH = 339;
const HEIGHT = 185;

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const output = path.resolve(process.argv[2] ?? path.join(root, "source/ui/corvane-audio-logo.png"));

// A faceted raven's head in a ring, above the wordmark.
const svg = `
<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}" viewBox="0 0 ${WIDTH} ${HEIGHT}">
  <defs>
    <linearGradient id="gold" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#FBE7A1"/>
      <stop offset="0.45" stop-color="#E8C547"/>
      <stop offset="1" stop-color="#B8860B"/>
    </linearGradient>
    <linearGradient id="ring" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#F6DC82"/>
      <stop offset="1" stop-color="#A8790A"/>
    </linearGradient>
  </defs>

  <g transform="translate(169.5 60)">
    <circle r="40" fill="#151515" stroke="url(#ring)" stroke-width="4"/>
    <circle r="33" fill="none" stroke="#E8C547" stroke-opacity="0.35" stroke-width="1"/>
    <g transform="translate(-35 -30) scale(0.52)">
      <polygon points="30,38 52,22 74,18 90,26 62,44" fill="#F3D36B"/>
      <polygon points="16,64 30,38 62,44 48,70" fill="#D4AF37"/>
      <polygon points="62,44 90,26 100,38 100,62 90,74 48,70" fill="#C9A233"/>
      <polygon points="100,38 137,53 100,62" fill="#F6DC82"/>
      <polygon points="137,53 131,61 100,62" fill="#9C7410"/>
      <polygon points="10,106 16,64 48,70 90,74 80,86 84,93 68,95 70,105 52,103 44,113 30,105" fill="#B8860B"/>
      <polygon points="48,70 90,74 80,86 60,84" fill="#A67C0C"/>
      <circle cx="77" cy="39" r="5" fill="#151515"/>
      <circle cx="78.4" cy="37.6" r="1.5" fill="#FBE7A1"/>
    </g>
  </g>

  <text x="169.5" y="146" text-anchor="middle" font-family="DejaVu Serif, Georgia, serif" font-weight="bold"
        font-size="44" letter-spacing="5" fill="url(#gold)" stroke="#3a2800" stroke-width="0.6">CORVANE</text>
  <line x1="62" y1="160" x2="118" y2="160" stroke="#B8860B" stroke-width="2"/>
  <line x1="221" y1="160" x2="277" y2="160" stroke="#B8860B" stroke-width="2"/>
  <text x="169.5" y="167" text-anchor="middle" font-family="DejaVu Sans, Arial, sans-serif" font-weight="bold"
        font-size="19" letter-spacing="8" fill="#E8C547">AUDIO</text>
</svg>`;

const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tubolix-logo-"));
const browser = await chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    headless: true,
    viewport: { width: WIDTH, height: HEIGHT },
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});

try {
    const page = await browser.newPage();
    await page.setContent(`<html><body style="margin:0;background:transparent">${svg}</body></html>`);
    await page.locator("svg").screenshot({ path: output, omitBackground: true });
    console.log(`wrote ${path.relative(root, output)}`);
} finally {
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true, maxRetries: 3 });
}
