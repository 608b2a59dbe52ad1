// Serves the editor page with JUCE's own frontend library and drives it in Debian's chromium.
import { chromium } from "playwright-core";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const uiDir = path.join(repoRoot, "source/ui");
const juceScriptsDir = path.join(process.env.TUBOLIX_JUCE_DIR ?? path.join(repoRoot, ".deps/juce"),
                                 "modules/juce_gui_extra/native/javascript");
const fakeNativeScript = path.join(path.dirname(fileURLToPath(import.meta.url)), "fake-native.js");

export const artifactsDir = path.resolve(repoRoot, process.env.TUBOLIX_ARTIFACTS_DIR ?? "build/ui-artifacts");

// The same paths, types and bytes the editor's resource provider answers: every file under
// source/ui by its path there, JUCE's frontend scripts under /js/juce/, and the page at "/" too.
// The types come from the build's own table.
const MIME_TYPES = Object.fromEntries(fs.readFileSync(path.join(repoRoot, "cmake/EditorPageMimeTypes.txt"), "utf8")
    .split("\n").filter((line) => line.startsWith(".")).map((line) => line.split(/ +/)));
const UTF8_BOM = Buffer.from([0xef, 0xbb, 0xbf]);

function routesOf(folder, prefix) {
    return fs.readdirSync(folder, { recursive: true, withFileTypes: true })
        .filter((entry) => entry.isFile())
        .map((entry) => path.join(entry.parentPath, entry.name))
        .map((file) => [prefix + path.relative(folder, file).split(path.sep).join("/"), file]);
}

const ROUTES = Object.fromEntries([
    ...routesOf(uiDir, "/"),
    ["/", path.join(uiDir, "index.html")],
    ...["index.js", "check_native_interop.js"].map((name) => [`/js/juce/${name}`, path.join(juceScriptsDir, name)]),
].map(([route, file]) => [route, [file, MIME_TYPES[path.extname(file)]]]));

// WebKitGTK reads text without a byte-order mark as windows-1252, so the editor prepends one.
function served(file, mimeType) {
    const bytes = fs.readFileSync(file);
    const text = mimeType.startsWith("text/");
    return text && ! bytes.subarray(0, 3).equals(UTF8_BOM) ? Buffer.concat([UTF8_BOM, bytes]) : bytes;
}

export function startServer() {
    for (const [file, mimeType] of Object.values(ROUTES)) {
        if (mimeType === undefined)
            throw new Error(`no type for ${file}: add its extension to cmake/EditorPageMimeTypes.txt`);
        if (! fs.existsSync(file))
            throw new Error(`missing ${file}: run scripts/bootstrap.sh to unpack JUCE into .deps/juce`);
    }

    const requests = [];
    const server = http.createServer((request, response) => {
        const route = ROUTES[new URL(request.url, "http://127.0.0.1").pathname];
        requests.push(request.url);

        if (route === undefined) {
            response.writeHead(404).end();
            return;
        }

        response.writeHead(200, { "Content-Type": route[1], "Cache-Control": "no-store" });
        response.end(served(route[0], route[1]));
    });

    return new Promise((resolve) => {
        server.listen(0, "127.0.0.1", () => {
            resolve({
                url: `http://127.0.0.1:${server.address().port}/`,
                requests,
                close: () => new Promise((done) => server.close(done)),
            });
        });
    });
}

export async function launchBrowser() {
    const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tubolix-ui-"));
    const context = await chromium.launchPersistentContext(userDataDir, {
        executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
        headless: true,
        viewport: { width: 554, height: 722 },
        args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    });

    return {
        context,
        close: async () => {
            await context.close();
            // a helper process still winding down may write its last state file after the close
            for (let attempt = 0; attempt < 3 && fs.existsSync(userDataDir); ++attempt) {
                fs.rmSync(userDataDir, { recursive: true, force: true, maxRetries: 3 });
                await new Promise((resolve) => setTimeout(resolve, 200));
            }
        },
    };
}

// One suite: a server and a browser shared by its tests, each test on a fresh page.
export function suite(hooks) {
    const shared = {};

    hooks.before(async () => {
        shared.server = await startServer();
        shared.browser = await launchBrowser();
    });

    hooks.after(async () => {
        await shared.browser?.close();
        await shared.server?.close();
    });

    return {
        open: (options) => openPage(shared.browser.context, shared.server.url, options),
    };
}

// Knobs for shaking out timing assumptions: TUBOLIX_UI_CPU_SLOWDOWN=4 runs the page's scripts
// four times slower, TUBOLIX_UI_REPLY_DELAY_MS=25 makes the editor answer 25 ms late.
const cpuSlowdown = Number(process.env.TUBOLIX_UI_CPU_SLOWDOWN ?? 1);
const replyDelayMs = Number(process.env.TUBOLIX_UI_REPLY_DELAY_MS ?? 0);

const delivered = (page) => page.waitForFunction(() => window.__fakeNative.inFlight === 0);
// Every transition has ended (an endless animation never does and is left out): the panels have
// finished sliding, so what is in them stays where it is.
const animationsDone = (page) => page.waitForFunction(() => document.getAnimations()
    .every((animation) => animation.effect?.getTiming().iterations === Infinity));

// Opens the page with a fake native side; resolves once the page has finished starting up.
export async function openPage(context, url, { config = {}, viewport = { width: 554, height: 722 } } = {}) {
    const page = await context.newPage();
    await page.setViewportSize(viewport);
    if (cpuSlowdown > 1)
        await (await context.newCDPSession(page)).send("Emulation.setCPUThrottlingRate", { rate: cpuSlowdown });

    const logs = [];
    const errors = [];
    let started;
    const startedUp = new Promise((resolve) => { started = resolve; });
    page.on("console", (message) => {
        logs.push(message.text());
        // the page's last start-up step: 100 ms in, it asks for its window size
        if (message.text().startsWith("Tubolix: Requesting window resize to"))
            started();
    });
    page.on("pageerror", (error) => errors.push(error));

    // the editor resizes its window when the page asks; the viewport stands in for it
    await page.exposeFunction("__fakeResizeWindow", (width, height) => page.setViewportSize({ width, height }));
    await page.addInitScript(`window.__fakeNativeConfig = ${JSON.stringify({ replyDelayMs, ...config })};`);
    await page.addInitScript({ path: fakeNativeScript });
    await page.goto(url);
    await startedUp;
    await delivered(page);

    const fixture = {
        page,
        logs,
        errors,
        calls: (name) => page.evaluate((n) => window.__fakeNative.calls.filter((c) => ! n || c.name === n).map((c) => c.params), name),
        callLog: () => page.evaluate(() => window.__fakeNative.calls.map((c) => ({ name: c.name, params: c.params, time: c.time }))),
        clearCalls: () => page.evaluate(() => { window.__fakeNative.calls.length = 0; window.__fakeNative.events.length = 0; }),
        // what the page sent on one relay, in order
        relayEvents: (eventId) => page.evaluate((id) => window.__fakeNative.events.filter((e) => e.eventId === id).map((e) => e.payload), eventId),
        parameter: (name) => page.evaluate((n) => {
            const f = window.__fakeNative;
            if (n in f.sliders) return f.sliders[n].value;
            if (n in f.toggles) return f.toggles[n];
            return f.combos[n].index;
        }, name),
        setParameter: (name, value) => page.evaluate(([n, v]) => window.__fakeNative.setParameter(n, v), [name, value]),
        // the scripts the editor's timer and calls push, in their exact text; the displays draw
        // what they were given at the next animation frame, which has passed when this returns
        push: async (script) => {
            await page.evaluate(script);
            await page.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => drawn())));
        },
        // read once the page has stopped moving, so a press lands where it was aimed
        center: async (selector) => {
            await animationsDone(page);
            const box = await page.locator(selector).boundingBox();
            return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
        },
        // the native side's answers, echoes and pushes have all reached the page
        settle: () => delivered(page),
        animationsDone: () => animationsDone(page),
        close: () => page.close(),
    };
    return fixture;
}

// Builders for the editor's pushed scripts, formatted as the native side formats them.
const f6 = (x) => x.toFixed(6);
export const scripts = {
    meters: (a, b, c, d) =>
        `if (typeof window.updateMeters === 'function') { window.updateMeters(${f6(a)}, ${f6(b)}, ${f6(c)}, ${f6(d)}); }`,
    spectrum: (bands) =>
        `if (typeof window.updateSpectrum === 'function') { window.updateSpectrum([${bands.map((x) => Number(x.toPrecision(6))).join(",")}]); }`,
    voltages: (ac, plate, bias) =>
        `if (typeof window.updateVoltageMeters === 'function') { window.updateVoltageMeters(${ac}, ${plate}, ${bias}); }`,
    autogain: (status) =>
        `if (typeof window.updateAutogainStatus === 'function') { window.updateAutogainStatus(${status}); }`,
    irStatus: (loaded, name) =>
        `if (typeof window.updateIRStatus === 'function') { window.updateIRStatus(${loaded}, '${name.replaceAll("'", "\\'")}'); }`,
    presetLoaded: (name) =>
        `if (typeof window.onPresetLoaded === 'function') { window.onPresetLoaded('${name.replaceAll("'", "\\'")}'); }`,
};

export function saveScreenshotPath(name) {
    fs.mkdirSync(artifactsDir, { recursive: true });
    return path.join(artifactsDir, name);
}

// Records DOM mutations in the page until stopped; each is described by its target and kind.
export async function startMutationLog(page) {
    await page.evaluate(() => {
        const describe = (node) => (node.nodeType === Node.ELEMENT_NODE
            ? (node.id ? `#${node.id}` : `${node.tagName.toLowerCase()}.${[...node.classList].join(".")}`)
            : describe(node.parentNode));
        window.__mutations = [];
        window.__recordMutations = (records) => {
            for (const r of records) {
                window.__mutations.push({ type: r.type, target: describe(r.target), attribute: r.attributeName,
                                          added: r.addedNodes.length, removed: r.removedNodes.length });
            }
        };
        window.__mutationObserver = new MutationObserver(window.__recordMutations);
        window.__mutationObserver.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
    });

    return async () => page.evaluate(() => {
        window.__recordMutations(window.__mutationObserver.takeRecords());
        window.__mutationObserver.disconnect();
        return window.__mutations;
    });
}
