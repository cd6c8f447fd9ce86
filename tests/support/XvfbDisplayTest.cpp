/*
 * Checks X displays from outside as well as through the object that starts them: the cases connect
 * to a display's Unix socket and read what a client process prints. Cases on the fixture expect
 * m_display to be running when they begin, and some start further displays beside it. The last two
 * cases take no fixture, since they cover a display that has no server.
 */
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using kez::test::PeerProcess;
using kez::test::XvfbDisplay;
using namespace std::chrono_literals;

std::string SocketPath(int number)
{
    return "/tmp/.X11-unix/X" + std::to_string(number);
}

// True only when a server is listening: a socket file left behind without one refuses the
// connection. It is also false when no socket can be made here.
bool Accepts(int number)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = SocketPath(number);
    // string::copy writes no terminator; the zeroed address and the byte held back keep the path
    // terminated.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

class XvfbDisplayTest : public kez::test::XvfbTest
{
};

TEST_F(XvfbDisplayTest, TakesAFreeNumberAndAcceptsClientsUntilStopped)
{
    const int number = m_display.Number();
    EXPECT_GE(number, XvfbDisplay::kFirstDisplay);
    EXPECT_LE(number, XvfbDisplay::kLastDisplay);
    EXPECT_EQ(m_display.Name(), ":" + std::to_string(number));
    EXPECT_TRUE(Accepts(number));

    // Displays of tests running beside this one take the lowest free numbers: one near the
    // top of the range is not taken again the moment it is stopped.
    XvfbDisplay high;
    ASSERT_TRUE(high.Start(XvfbDisplay::kLastDisplay - 4, XvfbDisplay::kLastDisplay)) << high.Why();
    const int highNumber = high.Number();
    EXPECT_TRUE(Accepts(highNumber));
    high.Stop();
    EXPECT_FALSE(high.Running());
    EXPECT_FALSE(Accepts(highNumber));
    EXPECT_FALSE(std::filesystem::exists("/tmp/.X" + std::to_string(highNumber) + "-lock"));

    m_display.Stop();
    EXPECT_FALSE(m_display.Running());
}

TEST_F(XvfbDisplayTest, SkipsTakenNumbersAndFailsWhenAllAreTaken)
{
    XvfbDisplay second;
    // The range begins at the number m_display holds, so the first candidate is taken and a higher
    // one must be found.
    ASSERT_TRUE(second.Start(m_display.Number(), XvfbDisplay::kLastDisplay)) << second.Why();
    EXPECT_GT(second.Number(), m_display.Number());
    EXPECT_TRUE(Accepts(second.Number()));

    XvfbDisplay third;
    // A range of one number, which m_display holds, leaves nothing to try.
    EXPECT_FALSE(third.Start(m_display.Number(), m_display.Number()));
    EXPECT_FALSE(third.Running());
    EXPECT_NE(third.Why().find("taken"), std::string::npos) << third.Why();
}

TEST_F(XvfbDisplayTest, ClientsRunOnTheDisplayWithQtsX11Platform)
{
    struct SCase
    {
        std::vector<std::string> extra;
        std::string expected;
    };
    const std::string display = m_display.Name();
    // The shell prints - for KEZ_ROLE when it is unset or empty, hence the first case's ending.
    // The last case shows that an extra entry overrides the xcb platform that clients get
    // otherwise.
    const SCase cases[] = {
        {{}, display + " xcb -"},
        {{"KEZ_ROLE=left"}, display + " xcb left"},
        {{"QT_QPA_PLATFORM=offscreen"}, display + " offscreen -"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.expected);
        PeerProcess client;
        ASSERT_TRUE(m_display.StartClient(
            client, {"/bin/sh", "-c", "echo \"$DISPLAY $QT_QPA_PLATFORM ${KEZ_ROLE:--}\""}, c.extra));
        std::string line;
        ASSERT_TRUE(client.ReadLine(line, 10s));
        EXPECT_EQ(line, c.expected);
        EXPECT_EQ(client.Wait(), 0);
    }
}

TEST(XvfbDisplayMissing, NoServerOnThePathStartsNothingAndSaysWhy)
{
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    ::setenv("PATH", "/nonexistent", 1);
    XvfbDisplay display;
    const bool installed = XvfbDisplay::Installed();
    const bool started = display.Start();
    ::setenv("PATH", saved.c_str(), 1);
    // The checks wait until PATH is back, as it belongs to the whole process and later cases need
    // it.
    EXPECT_FALSE(installed);
    EXPECT_FALSE(started);
    EXPECT_FALSE(display.Running());
    EXPECT_EQ(display.Why(), "Xvfb is not installed");
}

TEST(XvfbDisplayStopped, HasNoDisplayForClients)
{
    XvfbDisplay display;
    PeerProcess client;
    EXPECT_FALSE(display.Running());
    EXPECT_FALSE(display.StartClient(client, {"/bin/true"}));
    display.Stop();
}

} // namespace
