/*
 * Follows the login state of the running console: the menu's login item, the events-log rows for
 * login and logout, and the colours and agent search passed on to the shell. Recorders take the
 * place of the program's global hooks for the length of a test and put the former ones back when
 * they go. The connection recorder passes its rows on, while the shell recorder keeps the calls to
 * itself. Login goes through the real dialog, and notices arrive through a poll, so most checks on
 * rows wait with a time limit.
 */
#include "app/LoginDriver.h"
#include "app/Startup.h"
#include "base/abstractdata/RowLog.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ServerConnectionShell.h"
#include "gui/login/AutoLoginServers.h"
#include "gui/login/DlgLogin.h"
#include "gui/login/LoginApp.h"
#include "gui/preferences/ServerTextColors.h"
#include "gui/shell/frame/MainFrameForApp.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/shell/startup/StartupLogin.h"
#include "support/MessageBoxResponder.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT kLogin = 33013;

// The events-log rows the connections send, kept before they go on to the main frame.
class RecordingConnectionShell : public IServerConnectionShell
{
public:
    // Puts itself in as the receiver and keeps the former one, which the destructor restores. It
    // therefore has to be destroyed before any receiver installed ahead of it goes away.
    RecordingConnectionShell() : m_next(KezServers::SetServerConnectionShell(this)) {}
    ~RecordingConnectionShell() override { KezServers::SetServerConnectionShell(m_next); }
    RecordingConnectionShell(const RecordingConnectionShell&) = delete;
    RecordingConnectionShell& operator=(const RecordingConnectionShell&) = delete;

    // Takes over the row: it goes on to the former receiver or, if there is none, is deleted here
    // with false as the answer. The cause is read first, since the row may not be touched once it
    // has been handed on.
    bool SendLogRowToMainFrame(CRowLog* row) override
    {
        if (row) {
            // Rows may arrive on another thread than the one that counts. The lock covers only the
            // recording, so it is not held while the next receiver works.
            std::lock_guard lock(m_lock);
            m_causes.push_back(row->GetCause());
        }
        return m_next ? m_next->SendLogRowToMainFrame(row) : (delete row, false);
    }
    DBVERSION GetApplicationVersion() const override { return m_next ? m_next->GetApplicationVersion() : DBVERSION(); }

    // Counts rows whose cause equals the text exactly, under the same lock as the recording.
    int Count(const std::wstring& cause)
    {
        std::lock_guard lock(m_lock);
        int count = 0;
        for (const std::wstring& seen : m_causes)
            count += seen == cause ? 1 : 0;
        return count;
    }

private:
    IServerConnectionShell* m_next;
    std::mutex m_lock;
    std::vector<std::wstring> m_causes;
};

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

    // The window goes before ExitInstance, and the seams are removed while the program object
    // still exists, since it is a member and is destroyed later.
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
        // Relies on position: the Server menu is the first of the bar and the login item its first
        // entry. A missing bar or menu gives false, the same answer as a disabled item.
        QMenuBar* bar = app->m_pMainWnd->GetWidget()->findChild<QMenuBar*>();
        QMenu* server = bar && !bar->actions().isEmpty() ? bar->actions().front()->menu() : nullptr;
        if (!server || server->actions().isEmpty())
            return false;
        // The item's state is brought up to date when the menu is about to open, so the signal is
        // sent without showing the menu.
        emit server->aboutToShow();
        return server->actions().front()->isEnabled();
    }

    const std::string password = "login-state-password";
    // Stands before the program among the members, so the server is destroyed after its client.
    kez::test::TestServerRoot root{"naming"};
    kez::test::MessageBoxResponder boxes{IDYES};
    std::unique_ptr<CKezDbManagerShellApp> app;
};

// Goes through shown, hidden and shown again. The item is checked against the dialog's own
// visibility, so a state that is set once and never refreshed fails at the second or third step.
TEST_F(LoginStateTest, LoginItemIsEnabledExactlyWhileTheDialogIsHidden)
{
    kez::shell::IStartupLogin& login = kez::shell::GetStartupLogin();
    ASSERT_TRUE(login.IsLoginDialogVisible());
    EXPECT_FALSE(LoginItemEnabled()) << "shown";
    ASSERT_NO_FATAL_FAILURE(kez::test::LogInThroughTheDialog(L"Studio", L"Administrator", password, kez::test::kPort));
    ASSERT_EQ(CKezDbServers::Instance()->GetNumberOfServers(false, false, false), 1);
    ASSERT_FALSE(login.IsLoginDialogVisible());
    // Lets what the login has posted run before the menu is asked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(LoginItemEnabled()) << "hidden after the first login";
    app->m_pMainWnd->SendMessage(WM_COMMAND, kLogin, 0);
    EXPECT_TRUE(login.IsLoginDialogVisible());
    EXPECT_FALSE(LoginItemEnabled()) << "shown again";
}

TEST_F(LoginStateTest, EventsLogTellsEachLoginAndLogoutOnce)
{
    // Only a failing case waits this long: the events come through the notification poll.
    const int kWaitMs = static_cast<int>(kez::test::kWaitLimit.count());
    // Has to exist before the login, or the login's row could pass unrecorded.
    RecordingConnectionShell rows;
    ASSERT_NO_FATAL_FAILURE(kez::test::LogInThroughTheDialog(L"Studio", L"Administrator", password, kez::test::kPort));
    ASSERT_EQ(CKezDbServers::Instance()->GetNumberOfServers(false, false, false), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows.Count(L"user logged-in") > 0; }, kWaitMs));
    // Late duplicates would come within the notification poll.
    QTest::qWait(1500);
    // The wait above ends at the first row; only the extra pause makes this a check that there is
    // no second one.
    EXPECT_EQ(rows.Count(L"user logged-in"), 1);
    const unsigned short id = app->GetCurrentServerHandle();
    ASSERT_NE(id, 0);
    ASSERT_TRUE(app->GetMainFrame()->LogOffServer(&id, false, false));
    // The logout comes through the notification poll too, later on a busy machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows.Count(L"user logged-out") > 0; }, kWaitMs));
    QTest::qWait(1500);
    EXPECT_EQ(rows.Count(L"user logged-out"), 1);
    // The logout must not have told the login a second time.
    EXPECT_EQ(rows.Count(L"user logged-in"), 1);
}

// The console's own logoff tells the logout even when no notice of it comes before the
// connection's callbacks end (here they are held, and dropped with the connection).
TEST_F(LoginStateTest, OwnLogoffTellsTheLogoutWithoutItsNotice)
{
    const int kWaitMs = static_cast<int>(kez::test::kWaitLimit.count());
    RecordingConnectionShell rows;
    ASSERT_NO_FATAL_FAILURE(kez::test::LogInThroughTheDialog(L"Studio", L"Administrator", password, kez::test::kPort));
    // The login's notice has to be in before notices are held back below, or it would be held as
    // well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows.Count(L"user logged-in") > 0; }, kWaitMs));
    const unsigned short id = app->GetCurrentServerHandle();
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(id);
    ASSERT_NE(server, nullptr);
    // From here on the server's notices are delayed, so a logout row can come only from the logoff
    // itself.
    server->SetNotifyDelayed(true);
    ASSERT_TRUE(app->GetMainFrame()->LogOffServer(&id, false, false));
    // Checked without waiting: the row has to be there when LogOffServer returns.
    EXPECT_EQ(rows.Count(L"user logged-out"), 1);
}

// The explorer's server colours and the running deploy tasks' agent search, recorded.
class RecordingShellSide : public kez::preferences::IServerTextColors, public kez::shell::IDeployAgentSearch
{
public:
    // Installs itself for both hooks and keeps what was set before; the destructor puts both back,
    // so later tests do not call into a destroyed recorder.
    RecordingShellSide()
        : m_colors(kez::preferences::SetServerTextColors(this)), m_search(kez::shell::SetDeployAgentSearch(this))
    {
    }
    ~RecordingShellSide() override
    {
        kez::preferences::SetServerTextColors(m_colors);
        kez::shell::SetDeployAgentSearch(m_search);
    }
    RecordingShellSide(const RecordingShellSide&) = delete;
    RecordingShellSide& operator=(const RecordingShellSide&) = delete;

    // Keeps the id and the colour in call order. The server name is left out, as the test compares
    // ids.
    void SetServerTextColor(unsigned short serverId, const std::wstring&, unsigned long color) override
    {
        colored.emplace_back(serverId, color);
    }
    void SetSearchOnFirstShow() override {}
    void SearchForRunningDeployAgents(bool clean) override { searches.push_back(clean); }

    std::vector<std::pair<unsigned short, unsigned long>> colored;
    std::vector<bool> searches;

private:
    kez::preferences::IServerTextColors* m_colors;
    kez::shell::IDeployAgentSearch* m_search;
};

TEST_F(LoginStateTest, ShellShowsAutoLoginColoursAndSearchesTheAgents)
{
    ASSERT_NO_FATAL_FAILURE(kez::test::LogInThroughTheDialog(L"Studio", L"Administrator", password, kez::test::kPort));
    CAutoLoginServers* servers = CDlgLogin::GetAutoLoginServersOfApp();
    ASSERT_NE(servers, nullptr);
    std::vector<CRowServerCheckable*> rows;
    servers->GetRows(rows, false);
    // The login has put its server into the auto-login list, as the only entry.
    ASSERT_EQ(rows.size(), 1u);
    // A copy of the name, because the rows are deleted next.
    const std::wstring server = rows.front()->GetServer();
    for (CRowServerCheckable* row : rows)
        delete row;

    // Made only after the login, so calls the login itself may cause are not recorded.
    RecordingShellSide shell;
    kez::login::ILoginApp& login = kez::login::GetKezDbManagerApp();
    constexpr unsigned long kColor = 0x00336699;
    // One call has to reach three places: the recorder with the id of the connected server, the
    // list, and the stored copy read below.
    EXPECT_TRUE(login.SetServerTextColor(server, kColor, 0));
    EXPECT_EQ(shell.colored,
              (std::vector<std::pair<unsigned short, unsigned long>>{{app->GetCurrentServerHandle(), kColor}}));
    // Kept in the list and in the registry.
    CAutoLoginServers stored;
    // A new list filled from the store and not from the program's own list, so finding the colour
    // here proves that it was saved.
    stored.Read();
    CRowServerCheckable* entry = stored.Find(server);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(CAutoLoginServers::GetTextColor(*entry), kColor);

    login.SearchForRunningDeployAgents();
    // Comparing the whole vector checks both that there was one search and that it was asked for
    // with the flag set.
    EXPECT_EQ(shell.searches, std::vector<bool>{true});
}

} // namespace
