#include "base/platform/net/UdpSearch.h"
#include "gui/platform/ui/UiThread.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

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
        kez::ui::InitializeUiThread();
        // The windows' searches on the network (the login dialog's naming services, the
        // auto-login check) stay on this computer.
        kez::net::SetBroadcastTargets(
            [](std::uint16_t port) { return std::vector<sockaddr_in>{kez::net::Ipv4Address(INADDR_LOOPBACK, port)}; });
    }

private:
    // Kept until exit, as a program's application object is.
    QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new UiTestEnvironment);

} // namespace
