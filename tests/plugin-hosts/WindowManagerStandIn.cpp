// Does the two things a window manager does that the Standalone's test needs, on an X server that
// runs no window manager:
//   tubolix-wm-stand-in start
//       interns the window-manager protocol atoms, as a window manager does when it starts. JUCE
//       only looks these atoms up (it never creates them) and, finding none, would ignore every
//       close request.
//   tubolix-wm-stand-in close PID TITLE
//       asks the top-level window of that title and process id (_NET_WM_PID) to close, as a close
//       button does: with the WM_DELETE_WINDOW protocol message, so the program closes itself the
//       way a user makes it. Both must match: a program's helper processes (the embedded
//       browser's, for one) open windows of the same title.
// Exit status 0 on success, 1 when no such window was found, 2 on a usage or display error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Compares the raw WM_NAME bytes: JUCE stores the title as UTF8_STRING, which XFetchName skips.
bool hasTitle (Display* display, Window window, const char* title)
{
    XTextProperty name {};
    if (XGetTextProperty (display, window, &name, XA_WM_NAME) == 0 || name.value == nullptr)
        return false;
    const bool matches =
        name.format == 8 && name.nitems == std::strlen (title) && std::memcmp (name.value, title, name.nitems) == 0;
    XFree (name.value);
    return matches;
}

bool belongsTo (Display* display, Window window, unsigned long pid)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const auto pidAtom = XInternAtom (display, "_NET_WM_PID", True);
    if (pidAtom == None
        || XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                               &data)
               != Success)
        return false;
    const bool matches = data != nullptr && type == XA_CARDINAL && format == 32 && count == 1
                         && *reinterpret_cast<unsigned long*> (data) == pid;
    if (data != nullptr)
        XFree (data);
    return matches;
}

Window findWindow (Display* display, Window window, unsigned long pid, const char* title)
{
    if (hasTitle (display, window, title) && belongsTo (display, window, pid))
        return window;

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    Window found = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &numChildren) != 0)
    {
        for (unsigned int i = 0; i < numChildren && found == 0; ++i)
            found = findWindow (display, children[i], pid, title);
        if (children != nullptr)
            XFree (children);
    }
    return found;
}
} // namespace

int main (int argc, char** argv)
{
    const bool start = argc == 2 && std::strcmp (argv[1], "start") == 0;
    const bool close = argc == 4 && std::strcmp (argv[1], "close") == 0;
    if (! start && ! close)
    {
        std::fprintf (stderr, "usage: tubolix-wm-stand-in start | close PID TITLE\n");
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "tubolix-wm-stand-in: cannot open the X display\n");
        return 2;
    }

    const auto protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const auto deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    XInternAtom (display, "WM_TAKE_FOCUS", False);
    XInternAtom (display, "_NET_WM_PING", False);
    XInternAtom (display, "_NET_WM_PID", False);

    Window window = 0;
    if (close)
    {
        window = findWindow (display, DefaultRootWindow (display), std::strtoul (argv[2], nullptr, 10), argv[3]);
        if (window != 0)
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) deleteWindow;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, window, False, NoEventMask, &event);
        }
    }

    XSync (display, False);
    XCloseDisplay (display);
    return start || window != 0 ? 0 : 1;
}
