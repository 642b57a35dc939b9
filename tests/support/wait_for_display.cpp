// Waiting for the X server before the toolkit starts. Kept apart from the
// test sources: Xlib's macros clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <chrono>
#include <unistd.h>

namespace lumenade_test {

// A loaded X server can refuse a connection for a moment while many test
// processes start at once: wait for it (a minute at most) before giving up,
// so a busy machine does not turn into a failed test. The probe connection stays open
// for the life of the process: an X server that loses its last client resets
// itself, and a toolkit connecting during that reset fails to start.
bool WaitForDisplay()
{
    static Display* probe = nullptr;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!probe) {
        probe = XOpenDisplay(nullptr);
        if (!probe && std::chrono::steady_clock::now() >= end)
            return false;
        if (!probe)
            ::usleep(250 * 1000);
    }
    return true;
}

}  // namespace lumenade_test
