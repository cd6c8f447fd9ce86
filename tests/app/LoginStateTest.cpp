#include "app/LoginDriver.h"
#include "app/Startup.h"
#include "base/servers/KezDbServers.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/shell/startup/StartupLogin.h"
#include "support/MessageBoxResponder.h"
#include "support/TestServerRoot.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr UINT kLogin = 33013;

class LoginStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Studio", failure, password, kez::test::kPort)) << failure;
        app = std::make_unique<CKezDbManagerShellApp>();
        app->AttachToUiThread();
        kez::app::InstallSeams(*app);
        ASSERT_TRUE(app->InitInstance());
        // The Login command the start-up posted.
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        app->ExitInstance();
        kez::app::RemoveSeams();
    }

    // Whether the Server menu's login item is enabled once the menu bar's menu opens.
    bool LoginItemEnabled()
    {
        QMenuBar* bar = app->m_pMainWnd->GetWidget()->findChild<QMenuBar*>();
        QMenu* server = bar && !bar->actions().isEmpty() ? bar->actions().front()->menu() : nullptr;
        if (!server || server->actions().isEmpty())
            return false;
        emit server->aboutToShow();
        return server->actions().front()->isEnabled();
    }

    const std::string password = "login-state-password";
    kez::test::TestServerRoot root{"naming"};
    kez::test::MessageBoxResponder boxes{IDYES};
    std::unique_ptr<CKezDbManagerShellApp> app;
};

TEST_F(LoginStateTest, LoginItemIsEnabledExactlyWhileTheDialogIsHidden)
{
    kez::shell::IStartupLogin& login = kez::shell::GetStartupLogin();
    ASSERT_TRUE(login.IsLoginDialogVisible());
    EXPECT_FALSE(LoginItemEnabled()) << "shown";
    ASSERT_NO_FATAL_FAILURE(kez::test::LogInThroughTheDialog(L"Studio", L"Administrator", password, kez::test::kPort));
    ASSERT_EQ(CKezDbServers::Instance()->GetNumberOfServers(false, false, false), 1);
    ASSERT_FALSE(login.IsLoginDialogVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(LoginItemEnabled()) << "hidden after the first login";
    app->m_pMainWnd->SendMessage(WM_COMMAND, kLogin, 0);
    EXPECT_TRUE(login.IsLoginDialogVisible());
    EXPECT_FALSE(LoginItemEnabled()) << "shown again";
}

} // namespace
