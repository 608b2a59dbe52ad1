// The spectrum strip on the front panel: 31 bars, and the SPECTRUM button that dims it. Each bar
// fills the strip on a layer of its own and is scaled down from the bottom, so a moving band
// never lays out or repaints the strip or the faceplate around it.
import { toggleRelay } from "./bridge.js";
import { drawOnNextFrame } from "./frame.js";
import { byId } from "./helpers.js";
import { dbToPercent } from "./meters.js";
import { bindToggle } from "./toggle.js";

const SPECTRUM_BANDS = 31;
const SPECTRUM_HILL = [5, 8, 12, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 65,
                       60, 55, 50, 45, 40, 35, 30, 25, 20, 18, 15, 12, 10, 8, 5];
const SPECTRUM_FLOOR_PERCENT = 5;
const spectrumStrip = byId("spectrum-strip");
const spectrumBars = [];
const shownTransforms = [];
const wantedPercents = [];

const barTransform = (percent) => `scaleY(${percent / 100})`;

function drawSpectrum() {
    wantedPercents.forEach((percent, band) => {
        const transform = barTransform(percent);

        if (transform !== shownTransforms[band]) {
            spectrumBars[band].style.transform = transform;
            shownTransforms[band] = transform;
        }
    });
}

export function buildSpectrum() {
    if (spectrumStrip !== null) {
        for (let band = 0; band < SPECTRUM_BANDS; ++band) {
            const bar = document.createElement("div");
            bar.className = "spectrum-bar";
            spectrumStrip.appendChild(bar);
            spectrumBars.push(bar);
            wantedPercents.push(SPECTRUM_HILL[band]);
        }
        drawSpectrum();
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
    const count = Math.min(bands.length, spectrumBars.length);

    for (let band = 0; band < count; ++band)
        wantedPercents[band] = Math.max(SPECTRUM_FLOOR_PERCENT, dbToPercent(bands[band]));

    drawOnNextFrame(drawSpectrum);
}
