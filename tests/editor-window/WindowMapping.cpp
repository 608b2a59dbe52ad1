#include "WindowMapping.h"

// Kept apart from everything JUCE: Xlib's macros (None, Status, Bool...) clash with its names.
#include <X11/Xlib.h>

namespace tubolix::test
{
bool setWindowMapped (unsigned long window, bool mapped)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    if (mapped)
        XMapWindow (display, window);
    else
        XUnmapWindow (display, window);
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}
} // namespace tubolix::test
