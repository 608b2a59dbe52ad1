// The spectrum strip on the front panel: 31 bars, and the SPECTRUM button that dims it.
import { toggleRelay } from "./bridge.js";
import { byId } from "./helpers.js";
import { dbToPercent } from "./meters.js";
import { bindToggle } from "./toggle.js";

const SPECTRUM_BANDS = 31;
const SPECTRUM_HILL = [5, 8, 12, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 65,
                       60, 55, 50, 45, 40, 35, 30, 25, 20, 18, 15, 12, 10, 8, 5];
const spectrumStrip = byId("spectrum-strip");
const spectrumBars = [];

export function buildSpectrum() {
    if (spectrumStrip !== null) {
        for (let band = 0; band < SPECTRUM_BANDS; ++band) {
            const bar = document.createElement("div");
            bar.className = "spectrum-bar";
            bar.style.height = `${SPECTRUM_HILL[band]}%`;
            spectrumStrip.appendChild(bar);
            spectrumBars.push(bar);
        }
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
        spectrumBars[band].style.height = `${Math.max(5, dbToPercent(bands[band]))}%`;
}
