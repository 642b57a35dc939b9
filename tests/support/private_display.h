// An X server of one test's own, for programs the test must keep apart from
// the display every test shares.
#pragma once

#include <string>
#include <sys/types.h>

namespace lumenade_test {

class PrivateDisplay
{
public:
    /// Starts Xvfb with one screen of the given geometry ("WxHxDepth").
    explicit PrivateDisplay(const std::string& screen = "1024x768x24");
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    /// ":N", empty when the server could not start.
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

}  // namespace lumenade_test
