// A display canvas keeps one backing pixel per device pixel of its drawn size. The faceplate is
// scaled by a transform that layout never sees, so the size is read from the drawn box.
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
