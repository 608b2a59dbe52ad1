// The input and output meters: an RMS bar, a peak line and a graticule every 6 dB, from -60 to
// 0 dB, each meter drawn on one opaque canvas. A moving level repaints that canvas alone, never
// the faceplate under it, and a level that holds still draws nothing.
import { fitCanvas, redrawWhenScaled } from "./canvas-fit.js";
import { drawOnNextFrame } from "./frame.js";
import { byId } from "./helpers.js";

export function dbToPercent(db) {
    return (Math.min(Math.max(db, -60), 0) + 60) / 60 * 100;
}

function getMeterColor(db) {
    if (db >= -6)
        return "#ff0000";
    if (db >= -12)
        return "#ffcc00";
    return "#00ff00";
}

// in the channel's own pixels, before the faceplate's scale
const PEAK_LINE_HEIGHT = 2;
const GRATICULE_STEPS = 10;
const GRATICULE_COLOR = "rgba(0, 0, 0, 0.55)";
const BACKGROUND = "#000000";

// Rows are counted from the top of the canvas, in backing pixels; a span is [top, bottom).
const overlap = (a, b) => [Math.max(a[0], b[0]), Math.min(a[1], b[1])];

class Meter {
    constructor(canvas) {
        this.canvas = canvas;
        this.context = canvas.getContext("2d", { alpha: false });
        this.wanted = { rms: NaN, peak: NaN };
        // what is on the canvas: each part's rows and colour
        this.drawn = null;
    }

    show(rmsDb, peakDb) {
        this.wanted = { rms: rmsDb, peak: peakDb };
    }

    // Where the bar and the peak line fall on a canvas of this height, and in which colour.
    layout() {
        const { height } = this.canvas;
        const pixel = height / this.canvas.offsetHeight;
        const { rms, peak } = this.wanted;
        const parts = { bar: { rows: [height, height], color: "" }, peak: { rows: [height, height], color: "" } };

        if (! Number.isNaN(rms)) {
            const barHeight = Math.round(dbToPercent(rms) / 100 * height);
            parts.bar = { rows: [height - barHeight, height], color: getMeterColor(rms) };
        }
        if (! Number.isNaN(peak)) {
            // the line sits on its level and stays inside the channel at 0 dB
            const lineHeight = Math.max(1, Math.round(PEAK_LINE_HEIGHT * pixel));
            const bottom = Math.min(Math.round(dbToPercent(peak) / 100 * height), height - lineHeight);
            parts.peak = { rows: [height - bottom - lineHeight, height - bottom], color: getMeterColor(peak) };
        }
        return parts;
    }

    // Paints the rows of a span again: the background, the parts that fall in it, the graticule over them.
    paintRows(span, parts) {
        const [top, bottom] = span;
        if (bottom <= top)
            return;

        const { width, height } = this.canvas;
        const g = this.context;
        const fill = (color, rows) => {
            const [from, to] = overlap(rows, span);
            if (to > from) {
                g.fillStyle = color;
                g.fillRect(0, from, width, to - from);
            }
        };

        fill(BACKGROUND, span);
        fill(parts.bar.color, parts.bar.rows);
        fill(parts.peak.color, parts.peak.rows);

        const lineHeight = Math.max(1, Math.round(height / this.canvas.offsetHeight));
        for (let step = 1; step <= GRATICULE_STEPS; ++step) {
            const lineTop = height - Math.round(step / GRATICULE_STEPS * height);
            fill(GRATICULE_COLOR, [lineTop, lineTop + lineHeight]);
        }
    }

    // Only the rows whose look changed are painted, so a small move repaints a few rows.
    draw() {
        const resized = fitCanvas(this.canvas);
        const parts = this.layout();
        const before = this.drawn;
        this.drawn = parts;

        if (resized || before === null) {
            this.paintRows([0, this.canvas.height], parts);
            return;
        }
        for (const name of ["bar", "peak"]) {
            const [was, is] = [before[name], parts[name]];
            if (was.color !== is.color) {
                this.paintRows(was.rows, parts);
                this.paintRows(is.rows, parts);
            } else if (was.rows[0] !== is.rows[0] || was.rows[1] !== is.rows[1]) {
                // the rows between the old and the new edges
                this.paintRows([Math.min(was.rows[0], is.rows[0]), Math.max(was.rows[0], is.rows[0])], parts);
                this.paintRows([Math.min(was.rows[1], is.rows[1]), Math.max(was.rows[1], is.rows[1])], parts);
            }
        }
    }
}

const meters = [new Meter(byId("input-meter")), new Meter(byId("output-meter"))];

function drawMeters() {
    meters.forEach((meter) => meter.draw());
}

// the empty meters with their graticule, until the editor sends levels
drawOnNextFrame(drawMeters);
meters.forEach((meter) => redrawWhenScaled(meter.canvas, drawMeters));

// Called by the editor's timer with the levels in dB.
export function updateMeters(inputRMS, outputRMS, inputPeak, outputPeak) {
    meters[0].show(inputRMS, inputPeak);
    meters[1].show(outputRMS, outputPeak);
    drawOnNextFrame(drawMeters);
}
