#include "base/platform/kezrpc/EngineConnector.h"
#include "base/platform/net/UdpSearch.h"
#include "gui/platform/ui/UiThread.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The ports the programs serve on by default: deploy agents (19392, 19393), terminals and naming
// services (19394, 19395), servers (19396).
bool IsProgramsPort(std::uint16_t port)
{
    return port >= 19392 && port <= 19396;
}

// A loopback port of this program's own on which nothing answers, for TCP (bound without
// listening: a connection is refused) and UDP (bound and never read), kept until exit.
std::uint16_t SilentLoopbackPort()
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        const int tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = kez::net::Ipv4Address(INADDR_LOOPBACK, 0);
        socklen_t size = sizeof address;
        if (tcp < 0 || ::bind(tcp, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(tcp, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            if (tcp >= 0)
                ::close(tcp);
            continue;
        }
        const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (udp >= 0 && ::bind(udp, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return ntohs(address.sin_port);
        if (udp >= 0)
            ::close(udp);
        ::close(tcp);
    }
    return 0;
}

// The cases of a batch share one process: what a case leaves pending (a window's deferred
// deletion, a posted event, an open popup) is settled at its end, so that it does not reach into
// the next case's event loops.
class SettleBetweenCases : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!QApplication::instance())
            return;
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
};

// One application object for the whole program, on the main thread, on the offscreen
// platform so no display is needed.
class UiTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A screenshot run under Xvfb, and a console a test starts on a display of its own,
        // keep the platform they were given.
        const bool keep =
            !qEnvironmentVariableIsEmpty("KEZ_SCREENSHOT") || !qEnvironmentVariableIsEmpty("KEZ_TEST_ON_DISPLAY");
        if (!keep || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new SettleBetweenCases);
        kez::ui::InitializeUiThread();
        // The windows' searches on the network (the login dialog's naming services, the
        // auto-login check) stay on this computer, and those on the programs' own ports reach
        // none of the agents, terminals or naming services that may run on it.
        const std::uint16_t silent = SilentLoopbackPort();
        ASSERT_NE(silent, 0) << "no loopback port of this program's own";
        kez::net::SetBroadcastTargets([silent](std::uint16_t port) {
            return std::vector<sockaddr_in>{
                kez::net::Ipv4Address(INADDR_LOOPBACK, IsProgramsPort(port) ? silent : port)};
        });
        // A server reached through the computer's own name (the login dialog's check for a local
        // server) is a server of the network, which none of the tests runs there.
        kez::rpc::SEndpoint nobody;
        nobody.host = "127.0.0.1";
        nobody.port = silent;
        if (const std::string name = kez::net::LocalHostName(); !name.empty())
            kez::rpc::EngineConnector::SetRoute(name, nobody);
    }

private:
    // Kept until exit, as a program's application object is.
    QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new UiTestEnvironment);

} // namespace
