// The page's displays write the DOM once per animation frame, however often the editor pushes:
// each display asks to be drawn, and the next frame draws every display that asked, once, with
// the latest values. A hidden page has no frames, so it writes nothing until it is shown again.
const pending = new Set();
let requested = false;

function drawPending() {
    requested = false;
    const draws = [...pending];
    pending.clear();
    draws.forEach((draw) => draw());
}

export function drawOnNextFrame(draw) {
    pending.add(draw);

    if (! requested) {
        requested = true;
        requestAnimationFrame(drawPending);
    }
}
