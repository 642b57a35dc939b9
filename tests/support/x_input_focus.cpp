// Gives a top-level window the X keyboard focus from a connection of the
// test's own, for tests that press keys through the X server.
#include "support/keyboard.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <cctype>
#include <string>

#include <X11/Xlib.h>

namespace lumenade_test {

namespace {

int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

namespace {

Display* TestDisplay()
{
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

}  // namespace

bool GiveXInputFocus(wxWindow* window, bool onlyCheck)
{
    // GTK's own functions, found at run time: the tests are not built
    // against GTK's headers.
    using WidgetWindow = void* (*)(void*);
    using WindowXid = unsigned long (*)(void*);
    static auto widgetWindow =
        reinterpret_cast<WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static auto windowXid =
        reinterpret_cast<WindowXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    Display* display = TestDisplay();
    if (!widgetWindow || !windowXid || !display || !window->GetHandle())
        return false;
    void* gdkWindow = widgetWindow(window->GetHandle());
    if (!gdkWindow)
        return false;
    const Window xid = windowXid(gdkWindow);
    // CurrentTime: a focus change that another test's window made later
    // than our last event does not make this one void. A window that is not
    // viewable yet refuses; the caller tries again.
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    if (!onlyCheck)
        XSetInputFocus(display, xid, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    XSetErrorHandler(previous);
    return focus == xid;
}

XKeyboardLock::XKeyboardLock()
{
    // One lock file per X display, shared by every test process on it.
    const char* display = std::getenv("DISPLAY");
    std::string name = "/tmp/lumenade-test-keys";
    for (const char* c = display ? display : ""; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    m_fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX);
}

XKeyboardLock::~XKeyboardLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

}  // namespace lumenade_test
