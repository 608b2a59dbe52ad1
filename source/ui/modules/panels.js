// The two side panels that slide open (the mods and the patchbay), and the window's size: the
// page asks the editor for the size its content needs and scales the faceplate to the window.
import { native } from "./bridge.js";
import { byId, sleep } from "./helpers.js";

const container = document.querySelector(".plugin-container");
export const centerPanel = byId("center-panel");
export const rightPanel = byId("right-panel");
const CENTER_PANEL_DIFF = 205;
const RIGHT_PANEL_DIFF = 195;
export const PANEL_ANIMATION_SETTLED_MS = 320;

const openListeners = [];

export const isCollapsed = (panel) => panel.classList.contains("collapsed");
const bothPanelsExpanded = () => ! isCollapsed(centerPanel) && ! isCollapsed(rightPanel);

// Called with the panel each time one opens.
export function onPanelOpened(listener) {
    openListeners.push(listener);
}

export function setPanelCollapsed(panel, collapsed) {
    panel.classList.toggle("collapsed", collapsed);
    panel.querySelector(".panel-toggle").setAttribute("aria-expanded", String(! collapsed));

    if (! collapsed)
        openListeners.forEach((listener) => listener(panel));
}

// The scale transform is lifted for the reading, and a panel still sliding is read at the width
// it is heading for: a frame late under load, the 300 ms animation can outlast the 320 ms wait.
function measureContent() {
    const transform = container.style.transform;
    container.classList.add("measuring");
    container.style.transform = "none";
    void container.offsetWidth;
    const size = { width: container.offsetWidth, height: container.offsetHeight };
    container.style.transform = transform;
    container.classList.remove("measuring");
    return size;
}

export function getCurrentScale() {
    const match = /scale\(([^)]+)\)/.exec(container.style.transform);
    const scale = match ? parseFloat(match[1]) : NaN;
    return Number.isFinite(scale) && scale > 0 ? scale : 1;
}

async function askForWindowSize(width, height, allExpanded) {
    if (native.requestWindowResize === null) {
        console.log("Tubolix: Native resize function not available (browser mode)");
        return;
    }

    try {
        await native.requestWindowResize(width, height, allExpanded);
    } catch (error) {
        console.error("Tubolix: Window resize request failed:", error);
    }
}

export async function requestWindowResize() {
    const { width, height } = measureContent();
    const allExpanded = bothPanelsExpanded();
    console.log(`Tubolix: Requesting window resize to ${width}x${height} (allExpanded=${allExpanded})`);
    await askForWindowSize(width, height, allExpanded);
}

export async function requestWindowResizeToSize(width, height, allExpanded) {
    console.log(`Tubolix: Pre-sizing window to ${width}x${height} (allExpanded=${allExpanded})`);
    await askForWindowSize(width, height, allExpanded);
}

export const FACEPLATE_SCALED = "faceplatescaled";

export function scaleToFit() {
    const windowWidth = window.innerWidth;
    const windowHeight = window.innerHeight;
    const { width, height } = measureContent();

    if (width === 0 || height === 0)
        return;

    const scale = Math.min(windowWidth / width, windowHeight / height);
    container.style.transformOrigin = "0 0";
    container.style.transform = `scale(${scale})`;
    // the displays' canvases follow the drawn size
    container.dispatchEvent(new Event(FACEPLATE_SCALED));
    console.log(`Window: ${windowWidth}x${windowHeight}, Content: ${width}x${height}, Scale: ${scale.toFixed(3)}`);
}

let scaleTimer = null;

function debouncedScaleToFit() {
    clearTimeout(scaleTimer);
    scaleTimer = setTimeout(scaleToFit, 50);
}

// The window grows first, so the panel never opens into a window too small for it.
export async function preSizeForExpansion(panel) {
    const { width, height } = measureContent();
    const extra = panel === centerPanel ? CENTER_PANEL_DIFF : RIGHT_PANEL_DIFF;
    const other = panel === centerPanel ? rightPanel : centerPanel;
    await requestWindowResizeToSize(width + extra, height, ! isCollapsed(other));
}

async function expandPanel(panel) {
    if (! isCollapsed(panel))
        return;

    await preSizeForExpansion(panel);
    setPanelCollapsed(panel, false);
    await sleep(50);
}

export const expandCenterPanel = () => expandPanel(centerPanel);
export const expandRightPanel = () => expandPanel(rightPanel);

export function collapsePanel(panel) {
    setPanelCollapsed(panel, true);
    // measured only once the width animation has ended
    setTimeout(requestWindowResize, PANEL_ANIMATION_SETTLED_MS);
}

async function togglePanel(panel) {
    if (isCollapsed(panel)) {
        await preSizeForExpansion(panel);
        await sleep(50);
        setPanelCollapsed(panel, false);
    } else {
        collapsePanel(panel);
    }
}

// The panels' own toggle buttons, and the faceplate scaled anew whenever the window changes size.
export function bindPanelToggles() {
    byId("center-toggle").addEventListener("click", () => togglePanel(centerPanel));
    byId("right-toggle").addEventListener("click", () => togglePanel(rightPanel));
    window.addEventListener("resize", debouncedScaleToFit);
}
