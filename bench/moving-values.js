// The moving values both page benches feed the page, as the editor's timer would while a guitar
// plays: the levels swing through the meters' whole range and their colours, the bands ripple at
// their own speeds. "pixel" is the least any display could cost the engine: one pixel of a canvas
// of its own changes colour at every tick.
window.startBenchTicks = ({ what, tickMs }) => {
    let tick = 0;
    let pixel = null;
    if (what.pixel) {
        const canvas = document.createElement("canvas");
        canvas.width = canvas.height = 1;
        canvas.style.cssText = "position: fixed; left: 0; top: 0; width: 1px; height: 1px; z-index: 1000";
        document.body.append(canvas);
        pixel = canvas.getContext("2d", { alpha: false });
    }
    window.benchTimer = setInterval(() => {
        const t = tick++ * 0.033;
        const level = (phase) => -30 + 28 * Math.sin(2 * Math.PI * 0.7 * t + phase);
        if (what.meters)
            window.updateMeters(level(0), level(1), level(0.3) + 2, level(1.3) + 2);
        if (what.spectrum) {
            window.updateSpectrum(Array.from({ length: 31 }, (_, band) => -35 + 25 * Math.sin(t * (1 + band / 10) + band)));
            window.updateVoltageMeters(120, 450, 25);
            window.updateAutogainStatus(0);
        }
        if (pixel) {
            pixel.fillStyle = tick % 2 ? "#ff0000" : "#00ff00";
            pixel.fillRect(0, 0, 1, 1);
        }
    }, tickMs);
};
