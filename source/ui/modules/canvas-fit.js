// A display canvas keeps one backing pixel per device pixel of its drawn size. The faceplate is
// scaled by a transform that layout never sees, so the size is read from the drawn box.
import { drawOnNextFrame } from "./frame.js";
import { FACEPLATE_SCALED } from "./panels.js";

export function fitCanvas(canvas) {
    const box = canvas.getBoundingClientRect();
    const width = Math.max(1, Math.round(box.width * window.devicePixelRatio));
    const height = Math.max(1, Math.round(box.height * window.devicePixelRatio));

    if (canvas.width === width && canvas.height === height)
        return false;

    // setting the size clears the canvas, so the caller draws everything again
    canvas.width = width;
    canvas.height = height;
    return true;
}

// A display that holds still is drawn again once the faceplate's scale changed, so that its
// canvas is not left stretched until its next update.
export function redrawWhenScaled(canvas, draw) {
    canvas.closest(".plugin-container")?.addEventListener(FACEPLATE_SCALED, () => drawOnNextFrame(draw));
}
