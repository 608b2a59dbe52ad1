/*
 * Reads a rectangle of the X root window over a connection opened just for this call and turns it
 * into opaque 0xAARRGGBB pixels, row by row. Gives nothing when the display cannot be opened or
 * the image cannot be read.
 */
#include "ScreenCapture.h"

// Kept apart from everything JUCE: Xlib's macros (None, Status, Bool...) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tubolix::test
{
std::optional<ScreenPixels> captureScreenRegion (int x, int y, int width, int height)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::nullopt;

    XSync (display, False);
    auto* image =
        XGetImage (display, DefaultRootWindow (display), x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        XCloseDisplay (display);
        return std::nullopt;
    }

    // Pixels are appended in row-major order, so pixel (column, row) ends up at index row * width
    // + column.
    ScreenPixels pixels { width, height, {} };
    pixels.argb.reserve ((size_t) width * (size_t) height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const auto value = XGetPixel (image, column, row);
            // The fixed shifts take the masks as sitting at bits 23–16, 15–8 and 7–0; with such
            // masks, a value of 0x336699 gives red 0x33, green 0x66 and blue 0x99.
            const auto red = (value & image->red_mask) >> 16;
            const auto green = (value & image->green_mask) >> 8;
            const auto blue = value & image->blue_mask;
            // The screen has no alpha channel, so every pixel is made fully opaque.
            pixels.argb.push_back (0xff000000u | (std::uint32_t) (red << 16 | green << 8 | blue));
        }

    XDestroyImage (image);
    XCloseDisplay (display);
    return pixels;
}
} // namespace tubolix::test
