#include "app/LoginDriver.h"
#include "app/Startup.h"
#include "base/servers/KezDbServers.h"
#include "gui/login/DlgDisconnect.h"
#include "gui/platform/ui/Button.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "support/MessageBoxResponder.h"
#include "support/TestServerRoot.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The Server menu's "Log&out..." command.
constexpr UINT kLogout = 33014;

// Presses a button of the disconnect dialog once it is shown.
class CDisconnectDialogAnswer
{
public:
    explicit CDisconnectDialogAnswer(int button)
    {
        QObject::connect(&m_ticks, &QTimer::timeout, [this, button] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = dynamic_cast<CDlgDisconnect*>(
                modal ? CWnd::FromHandlePermanent(kez::ui::WindowFromWidget(modal)) : nullptr);
            if (!dialog || !modal->isVisible())
                return;
            ++shown;
            if (auto* pressed = dynamic_cast<CButton*>(dialog->GetDlgItem(button)))
                pressed->Button()->click();
            else
                dialog->EndDialog(IDCANCEL);
        });
        m_ticks.start(10);
    }

    int shown = 0;

private:
    QTimer m_ticks;
};

TEST(LogoutCommand, LogsOffTheServerChosenInTheDisconnectDialog)
{
    const std::string password = "logout-test-password";
    kez::test::TestServerRoot root{"naming"};
    std::string failure;
    ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Studio", failure, password, kez::test::kPort)) << failure;

    auto app = std::make_unique<CKezDbManagerShellApp>();
    app->AttachToUiThread();
    kez::app::InstallSeams(*app);
    kez::test::MessageBoxResponder boxes(IDYES);
    ASSERT_TRUE(app->InitInstance());
    ASSERT_NO_FATAL_FAILURE(kez::test::LogInThroughTheDialog(L"Studio", L"Administrator", password, kez::test::kPort));
    ASSERT_EQ(CKezDbServers::Instance()->GetNumberOfServers(false, false, false), 1);

    struct Case
    {
        const char* name;
        int button;
        int serversAfter;
    };
    // Cancel first: the server stays; then OK logs off the preselected current server.
    for (const Case& c : {Case{"cancel keeps the server", IDCANCEL, 1}, Case{"ok logs it off", IDOK, 0}}) {
        SCOPED_TRACE(c.name);
        CDisconnectDialogAnswer answer(c.button);
        app->m_pMainWnd->SendMessage(WM_COMMAND, kLogout, 0);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(CKezDbServers::Instance()->GetNumberOfServers(false, false, false), c.serversAfter);
    }
    EXPECT_EQ(app->GetCurrentServer(), nullptr);

    app->m_pMainWnd->DestroyWindow();
    app->ExitInstance();
    kez::app::RemoveSeams();
}

} // namespace
