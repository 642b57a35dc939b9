// Top-level windows of another program on the test's X display.
#include "shell/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <sstream>

namespace lumenade_test {

namespace {

/// The test's own connection, opened at the first call that finds the
/// server taking connections.
Display* TheDisplay()
{
    // The connection is shared by every function here and is never closed; if opening fails it
    // stays null, so the next call tries again.
    static Display* display = nullptr;
    if (!display)
        display = XOpenDisplay(nullptr);
    return display;
}

long WindowPid(Display* display, Window window)
{
    // The atom is interned once, against the first display passed in; every caller here passes the
    // shared connection.
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = 0;
    // Only a single 32-bit CARDINAL is accepted, which Xlib hands back as an unsigned long; a
    // missing or differently shaped property leaves pid at 0.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

}  // namespace

namespace {

/// The viewable window of process pid titled title among the children of
/// parent, and one level below them when descend is set: a window manager
/// puts each top-level window inside a frame of its own.
unsigned long FindAmongChildren(Display* display, Window parent, long pid, const std::string& title,
                                bool descend)
{
    Window root, above;
    Window* children = nullptr;
    unsigned int count = 0;
    // If the tree cannot be queried, nothing is found and 0 is returned.
    if (!XQueryTree(display, parent, &root, &above, &children, &count))
        return 0;
    unsigned long found = 0;
    // The search stops at the first match; XQueryTree lists children from the bottom of the
    // stacking order up.
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // Windows that are not viewable are skipped together with everything below them.
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        // A named child that does not match is not searched further; only unnamed children, such
        // as window manager frames, are entered, and only one level down, since descend is then
        // false.
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name && WindowPid(display, children[i]) == pid)
                found = children[i];
            XFree(name);
        } else if (descend) {
            found = FindAmongChildren(display, children[i], pid, title, false);
        }
    }
    if (children)
        XFree(children);
    return found;
}

}  // namespace

unsigned long FindProgramWindow(long pid, const std::string& title)
{
    Display* display = TheDisplay();
    if (!display)
        return 0;
    // XSync makes the server finish this connection's earlier requests before the tree is read.
    XSync(display, False);
    return FindAmongChildren(display, DefaultRootWindow(display), pid, title, true);
}

std::string DescribeProgramWindows(long pid)
{
    Display* display = TheDisplay();
    if (!display)
        return "the test has no connection to the X server\n";
    XSync(display, False);
    std::ostringstream out;
    const Window top = DefaultRootWindow(display);
    XWindowAttributes rootAttributes;
    // all_event_masks is the union of every client's event selections on the root, so
    // SubstructureRedirectMask there means some client, normally a window manager, has claimed it.
    if (XGetWindowAttributes(display, top, &rootAttributes) &&
        (rootAttributes.all_event_masks & SubstructureRedirectMask))
        out << "a window manager redirects the root window's children\n";
    int windows = 0;
    // The walk is held in a std::function so the lambda can call itself.
    const std::function<void(Window, int)> walk = [&](Window window, int depth) {
        Window root, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i) {
            // Every window at every depth is counted, not only those of pid.
            ++windows;
            // Matches are reported whether or not they are viewable, unlike FindProgramWindow.
            if (WindowPid(display, children[i]) == pid) {
                XWindowAttributes attributes{};
                XGetWindowAttributes(display, children[i], &attributes);
                char* name = nullptr;
                XFetchName(display, children[i], &name);
                out << "window 0x" << std::hex << children[i] << std::dec << " at depth " << depth << " \""
                    << (name ? name : "") << "\" "
                    << (attributes.map_state == IsViewable ? "viewable" : attributes.map_state == IsUnmapped ? "unmapped" : "unviewable")
                    << "\n";
                if (name)
                    XFree(name);
            }
            walk(children[i], depth + 1);
        }
        if (children)
            XFree(children);
    };
    walk(top, 1);
    out << windows << " windows on the display in all\n";
    return out.str();
}

void FocusProgramWindow(unsigned long window)
{
    Display* display = TheDisplay();
    if (!display || !window)
        return;
    XRaiseWindow(display, window);
    // Focus is set directly on the server, without asking the window manager.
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
    // Exact comparison: focus held by a child of the window counts as false.
    return focus == window;
}

void CloseProgramWindow(unsigned long window, _XDisplay* on)
{
    // A caller may pass its own connection; otherwise the shared one is used.
    Display* display = on ? on : TheDisplay();
    if (!display || !window)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // A WM_PROTOCOLS client message naming WM_DELETE_WINDOW, sent to the window itself with an
    // empty event mask, so it reaches the client that created the window, as its close box would.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

}  // namespace lumenade_test
