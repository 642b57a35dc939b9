// The main window's place under a real window manager, as a user's desktop
// has one: the real lumenade program on an X server of the test's own, with
// openbox managing it. A window manager may put a new window where it likes;
// the program's first window must open centred, and where the user last
// left it at the next start. GTK complains of nothing on its standard error
// meanwhile (a window held back until the manager has told its frame size
// is laid out differently from one shown at once).
#include "shell/x_windows.h"
#include "support/private_display.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using lumenade_test::WaitUntil;

using Clock = std::chrono::steady_clock;

using lumenade_test::ChildProcess;

/// Starts a program with DISPLAY set to the given one, and the folders of
/// `home` when one is given; its standard error goes to `errorFile` if named.
pid_t StartOn(const std::string& display, const std::vector<std::string>& args,
              const lumenade_test::ProgramHome* home = nullptr, const std::string& errorFile = {})
{
    std::vector<std::string> settings{"DISPLAY=" + display};
    if (home)
        settings.insert(settings.end(), home->variables.begin(), home->variables.end());
    return lumenade_test::StartProgram(args, lumenade_test::EnvironmentWith(settings), errorFile);
}

/// The test's own connection to the private display.
class Screen
{
public:
    explicit Screen(const std::string& name) : m_display(XOpenDisplay(name.c_str())) {}
    ~Screen()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool IsOpen() const { return m_display != nullptr; }

    /// Whether a window manager has announced itself on the root window.
    bool IsManaged()
    {
        return !Windows(DefaultRootWindow(m_display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
    }

    /// The managed window of the process with the title, or 0.
    Window ClientOf(pid_t pid, const std::string& title)
    {
        for (Window w : Windows(DefaultRootWindow(m_display), "_NET_CLIENT_LIST", XA_WINDOW)) {
            const std::vector<unsigned long> pids = Cardinals(w, "_NET_WM_PID");
            char* name = nullptr;
            bool match = false;
            if (XFetchName(m_display, w, &name) && name) {
                match = title == name;
                XFree(name);
            }
            if (match && pids.size() == 1 && static_cast<pid_t>(pids[0]) == pid)
                return w;
        }
        return 0;
    }

    /// The window's inside, on the screen.
    XRectangle Inside(Window w)
    {
        XWindowAttributes a{};
        int x = 0, y = 0;
        Window child;
        XSync(m_display, False);
        if (!XGetWindowAttributes(m_display, w, &a) ||
            !XTranslateCoordinates(m_display, w, DefaultRootWindow(m_display), 0, 0, &x, &y, &child))
            return {0, 0, 0, 0};
        return {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(a.width),
                static_cast<unsigned short>(a.height)};
    }

    int Width() { return DisplayWidth(m_display, DefaultScreen(m_display)); }
    int Height() { return DisplayHeight(m_display, DefaultScreen(m_display)); }

    /// Moves the window's frame as a user dragging it would: asked of the
    /// window manager, on the user's behalf.
    void MoveAsTheUser(Window w, int x, int y)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(m_display, "_NET_MOVERESIZE_WINDOW", False);
        e.xclient.format = 32;
        // North-west gravity, x and y given, from a pager (the user).
        e.xclient.data.l[0] = NorthWestGravity | (1 << 8) | (1 << 9) | (2 << 12);
        e.xclient.data.l[1] = x;
        e.xclient.data.l[2] = y;
        XSendEvent(m_display, DefaultRootWindow(m_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(m_display, False);
    }

    /// Asks the window to close, as its close box does.
    void Close(Window w) { lumenade_test::CloseProgramWindow(w, m_display); }

private:
    std::vector<unsigned long> Property(Window w, const char* name, Atom type)
    {
        std::vector<unsigned long> values;
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        XSync(m_display, False);
        if (XGetWindowProperty(m_display, w, XInternAtom(m_display, name, False), 0, 4096, False, type,
                               &actual, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const auto* items = reinterpret_cast<unsigned long*>(data);
            values.assign(items, items + count);
        }
        if (data)
            XFree(data);
        return values;
    }
    std::vector<Window> Windows(Window w, const char* name, Atom type)
    {
        const std::vector<unsigned long> ids = Property(w, name, type);
        return std::vector<Window>(ids.begin(), ids.end());
    }
    std::vector<unsigned long> Cardinals(Window w, const char* name) { return Property(w, name, XA_CARDINAL); }

    Display* m_display;
};

// Until the window has kept its place for a while: the window manager has
// placed it and the program has put it back, so later moves are the user's.
bool WaitForStill(Screen& screen, Window w)
{
    XRectangle last = screen.Inside(w);
    auto since = Clock::now();
    return WaitUntil([&] {
        const XRectangle now = screen.Inside(w);
        if (now.x != last.x || now.y != last.y || now.width != last.width || now.height != last.height) {
            last = now;
            since = Clock::now();
        }
        return Clock::now() - since >= std::chrono::milliseconds(1500);
    });
}

TEST(WindowManagerPlacement, TheFirstWindowOpensCentredAndWhereTheUserLeftIt)
{
    lumenade_test::PrivateDisplay display("1920x1080x24");
    ASSERT_FALSE(display.Name().empty()) << "cannot start Xvfb";
    Screen screen(display.Name());
    ASSERT_TRUE(screen.IsOpen());
    ChildProcess manager(StartOn(display.Name(), {"openbox", "--sm-disable"}));
    ASSERT_GT(manager.Pid(), 0) << "openbox is missing: scripts/setup.sh installs it";
    ASSERT_TRUE(WaitUntil([&] { return screen.IsManaged() || manager.Ended(); }));
    ASSERT_FALSE(manager.Ended()) << "openbox did not start";

    const std::string program = lumenade_test::BinDir() + "/lumenade";
    // Both starts share these settings, and nobody else.
    const lumenade_test::ProgramHome home = lumenade_test::MakeProgramHome();
    const char* title = "Corvane Lumenade";
    const std::string firstErr = home.root + "/first.err", secondErr = home.root + "/second.err";
    XRectangle moved{};
    {
        ChildProcess first(StartOn(display.Name(), {program}, &home, firstErr));
        ASSERT_GT(first.Pid(), 0);
        Window w = 0;
        ASSERT_TRUE(WaitUntil([&] { return (w = screen.ClientOf(first.Pid(), title)) != 0; }));
        ASSERT_TRUE(WaitForStill(screen, w));
        const XRectangle inside = screen.Inside(w);
        const int centreX = inside.x + inside.width / 2, centreY = inside.y + inside.height / 2;
        // Within the title bar's and frame's share of the outer size.
        EXPECT_NEAR(centreX, screen.Width() / 2, 40) << "at " << inside.x << "," << inside.y;
        EXPECT_NEAR(centreY, screen.Height() / 2, 40) << "at " << inside.x << "," << inside.y;

        screen.MoveAsTheUser(w, 200, 150);
        ASSERT_TRUE(WaitUntil([&] { return screen.Inside(w).x != inside.x; }, std::chrono::seconds(10)))
            << "the window manager did not move the window";
        ASSERT_TRUE(WaitForStill(screen, w));
        moved = screen.Inside(w);
        EXPECT_NEAR(moved.x, 200, 40);
        EXPECT_NEAR(moved.y, 150, 60);

        screen.Close(w);
        ASSERT_TRUE(WaitUntil([&] { return first.Ended(); }));
        EXPECT_TRUE(WIFEXITED(first.WaitStatus()) && WEXITSTATUS(first.WaitStatus()) == 0) << first.WaitStatus();
    }
    {
        ChildProcess second(StartOn(display.Name(), {program}, &home, secondErr));
        ASSERT_GT(second.Pid(), 0);
        Window w = 0;
        ASSERT_TRUE(WaitUntil([&] { return (w = screen.ClientOf(second.Pid(), title)) != 0; }));
        ASSERT_TRUE(WaitForStill(screen, w));
        const XRectangle inside = screen.Inside(w);
        EXPECT_NEAR(inside.x, moved.x, 4);
        EXPECT_NEAR(inside.y, moved.y, 4);
        EXPECT_EQ(inside.width, moved.width);
        EXPECT_EQ(inside.height, moved.height);
        screen.Close(w);
        ASSERT_TRUE(WaitUntil([&] { return second.Ended(); }));
    }
    EXPECT_EQ(lumenade_test::GtkComplaints(lumenade_test::ReadFile(firstErr)), "");
    EXPECT_EQ(lumenade_test::GtkComplaints(lumenade_test::ReadFile(secondErr)), "");
}

}  // namespace
