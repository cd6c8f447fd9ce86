#pragma once

#include "support/PeerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kez::test {

// A virtual X server of the test's own, for cases that need real X11 windows (several
// processes on one display, the X clipboard). It takes the first free display number of a
// range, and the destructor always stops it; should the test process die first, the server
// gets SIGTERM from the kernel, so no display outlives a run.
class XvfbDisplay
{
public:
    static constexpr int kFirstDisplay = 90;
    static constexpr int kLastDisplay = 120;

    XvfbDisplay() = default;
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    ~XvfbDisplay() { Stop(); }

    // Whether the Xvfb program is on the PATH.
    static bool Installed();

    // Starts the server on the first display number of [first, last] that it can take and
    // waits until it accepts clients. False, with Why() telling, when none could be started.
    bool Start(int first = kFirstDisplay, int last = kLastDisplay,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

    bool Running() const { return m_pid > 0; }
    int Number() const { return m_number; }
    // ":N", the value of DISPLAY for clients.
    std::string Name() const { return ":" + std::to_string(m_number); }
    const std::string& Why() const { return m_why; }

    // The entries a child needs to open its windows here with Qt's X11 platform.
    std::vector<std::string> ClientEnvironment() const;

    // Starts a program on this display; extraEnvironment comes on top of ClientEnvironment().
    bool StartClient(PeerProcess& client, const std::vector<std::string>& argv,
                     const std::vector<std::string>& extraEnvironment = {}) const;

    // Ends the server and waits for it; nothing when none runs.
    void Stop();

private:
    // 1 started, 0 the number is taken, -1 the server could not run.
    int TryDisplay(const std::string& program, int number, std::chrono::milliseconds timeout);

    pid_t m_pid = -1;
    int m_number = -1;
    std::string m_why;
};

// A test case with a display of its own: skips when Xvfb is not installed, fails when it is but
// no display could be started. The display ends with the fixture, after the case's locals and
// a derived fixture's members, so the clients they hold end first.
class XvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!XvfbDisplay::Installed())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(m_display.Start()) << m_display.Why();
    }

    XvfbDisplay m_display;
};

} // namespace kez::test
