// Top-level windows of another program on the test's X display.
#include "shell/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace lumenade_test {

namespace {

Display* TheDisplay()
{
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

long WindowPid(Display* display, Window window)
{
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

}  // namespace

unsigned long FindProgramWindow(long pid, const std::string& title)
{
    Display* display = TheDisplay();
    if (!display)
        return 0;
    XSync(display, False);
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name && WindowPid(display, children[i]) == pid)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

void FocusProgramWindow(unsigned long window)
{
    Display* display = TheDisplay();
    if (!display || !window)
        return;
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

bool HasKeyboardFocus(unsigned long window)
{
    Display* display = TheDisplay();
    if (!display || !window)
        return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == window;
}

void CloseProgramWindow(unsigned long window, _XDisplay* on)
{
    Display* display = on ? on : TheDisplay();
    if (!display || !window)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

}  // namespace lumenade_test
