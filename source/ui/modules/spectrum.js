// The spectrum strip on the front panel: 31 gold bars on one opaque canvas, and the SPECTRUM
// button that dims it. A moving band repaints the canvas alone, never the faceplate around it,
// and bands that hold still draw nothing.
import { toggleRelay } from "./bridge.js";
import { fitCanvas, redrawWhenScaled } from "./canvas-fit.js";
import { drawOnNextFrame } from "./frame.js";
import { byId } from "./helpers.js";
import { dbToPercent } from "./meters.js";
import { bindToggle } from "./toggle.js";

const SPECTRUM_BANDS = 31;
// what the strip shows until the editor sends its first bands
const SPECTRUM_HILL = [5, 8, 12, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 65,
                       60, 55, 50, 45, 40, 35, 30, 25, 20, 18, 15, 12, 10, 8, 5];
const SPECTRUM_FLOOR_PERCENT = 5;
// in the strip's own pixels, before the faceplate's scale
const BAR_GAP = 2;
const BAR_MAX_WIDTH = 10;
const BACKGROUND = "#1a1a1a";
const BAR_BOTTOM_COLOR = "#DAA520";
const BAR_TOP_COLOR = "#FFD700";

const spectrumStrip = byId("spectrum-strip");
const canvas = byId("spectrum-canvas");
const context = canvas?.getContext("2d", { alpha: false });
const wantedPercents = [...SPECTRUM_HILL];
// each bar's height in backing pixels as drawn, so that a move smaller than a pixel draws nothing
let drawnHeights = [];
let barFill = null;

// The whole strip is painted again when a bar's height moved by a pixel: WebKit repaints one
// rectangle faster than many small ones, and nearly every band moves while the guitar plays.
function drawSpectrum() {
    const resized = fitCanvas(canvas);
    const { width, height } = canvas;
    const heights = wantedPercents.map((percent) => Math.round(percent / 100 * height));
    if (! resized && heights.every((barHeight, band) => barHeight === drawnHeights[band]))
        return;
    drawnHeights = heights;

    if (resized || barFill === null) {
        barFill = context.createLinearGradient(0, height, 0, 0);
        barFill.addColorStop(0, BAR_BOTTOM_COLOR);
        barFill.addColorStop(1, BAR_TOP_COLOR);
    }

    context.fillStyle = BACKGROUND;
    context.fillRect(0, 0, width, height);

    // each band has an equal slot across the strip, its bar centred in it
    const pixel = width / canvas.offsetWidth;
    const slot = width / SPECTRUM_BANDS;
    const barWidth = Math.round(Math.max(1, Math.min(BAR_MAX_WIDTH * pixel, slot - BAR_GAP * pixel)));
    context.fillStyle = barFill;
    context.beginPath();
    heights.forEach((barHeight, band) => {
        context.rect(Math.round(band * slot + (slot - barWidth) / 2), height - barHeight, barWidth, barHeight);
    });
    context.fill();
}

export function buildSpectrum() {
    if (context) {
        drawOnNextFrame(drawSpectrum);
        redrawWhenScaled(canvas, drawSpectrum);
    }

    const relay = toggleRelay("spectrum_viz");
    if (relay !== null) {
        bindToggle(byId("spectrum-toggle"), relay, {
            ariaAttribute: "aria-pressed",
            onShow: (on) => {
                if (spectrumStrip !== null)
                    spectrumStrip.style.opacity = on ? "1" : "0.3";
            },
        });
    }
}

// Called by the editor's timer with each band's level in dB, lowest band first.
export function updateSpectrum(bands) {
    if (! context)
        return;

    const count = Math.min(bands.length, SPECTRUM_BANDS);
    for (let band = 0; band < count; ++band)
        wantedPercents[band] = Math.max(SPECTRUM_FLOOR_PERCENT, dbToPercent(bands[band]));

    drawOnNextFrame(drawSpectrum);
}
