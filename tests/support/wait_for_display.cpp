// Waiting for the X server before the toolkit starts. Kept apart from the
// test sources: Xlib's macros clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <unistd.h>

namespace lumenade_test {

// A loaded X server can refuse a connection for a moment while many test
// processes start at once: wait for it a little before giving up, so a busy
// machine does not turn into a failed test. The probe connection stays open
// for the life of the process: an X server that loses its last client resets
// itself, and a toolkit connecting during that reset fails to start.
bool WaitForDisplay()
{
    static Display* probe = nullptr;
    for (int attempt = 0; !probe && attempt < 20; ++attempt) {
        probe = XOpenDisplay(nullptr);
        if (!probe)
            ::usleep(250 * 1000);
    }
    return probe != nullptr;
}

}  // namespace lumenade_test
