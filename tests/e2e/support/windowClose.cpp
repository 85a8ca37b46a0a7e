/*
 * Closes a program from outside by sending WM_DELETE_WINDOW messages to its X11 windows.
 * CloseWindowsOf opens its own connection and starts at the root window; CloseOwned walks the tree
 * from there, and OwnedBy picks windows by their _NET_WM_PID property. The number of messages sent
 * travels back up the recursion, and zero becomes false.
 */
#include "e2e/windowClose.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/types.h>

namespace zanE2E {

namespace {

bool OwnedBy(Display *display, Window window, Atom pidAtom, pid_t pid) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const bool read = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                         &count, &after, &data) == Success;
    // Xlib hands over format 32 data as an array of C longs, so the value is read as unsigned long
    // even where that type is 8 bytes wide.
    const bool owned = read && data != nullptr && format == 32 && count == 1 &&
                       static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data)) == pid;
    if (data != nullptr) {
        XFree(data);
    }
    return owned;
}

// Sends the close request to every window of the tree below window that pid owns; how many.
int CloseOwned(Display *display, Window window, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    int closed = 0;
    if (OwnedBy(display, window, pidAtom, pid)) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        closed += XSendEvent(display, window, False, NoEventMask, &event) != 0 ? 1 : 0;
    }
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    // The search goes on below a window whether or not pid owns it, since the root and any wrapper
    // window carry no matching pid.
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count; i++) {
            closed += CloseOwned(display, children[i], pid);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return closed;
}

} // namespace

bool CloseWindowsOf(pid_t pid, const char *displayName) {
    Display *display = XOpenDisplay(displayName);
    if (display == nullptr) {
        return false;
    }
    const int closed = CloseOwned(display, DefaultRootWindow(display), pid);
    // The messages may still sit in Xlib's output buffer; this waits until the server has
    // processed them.
    XSync(display, False);
    XCloseDisplay(display);
    return closed > 0;
}

} // namespace zanE2E
