// Waiting for the X server before the toolkit starts. Kept apart from the
// test sources: Xlib's macros clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <unistd.h>

namespace lumenade_test {

// A loaded X server can refuse a connection for a moment while many test
// processes start at once: wait for it a little before giving up, so a busy
// machine does not turn into a failed test.
bool WaitForDisplay()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (Display* d = XOpenDisplay(nullptr)) {
            XCloseDisplay(d);
            return true;
        }
        ::usleep(250 * 1000);
    }
    return false;
}

}  // namespace lumenade_test
