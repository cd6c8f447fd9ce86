#include "FakeDeployTaskWindows.h"
#include "FakeFeatureWindows.h"
#include "FakeStartupLogin.h"
#include "ShellTestConstants.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralLogin.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Menu.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/frame/MainMenuTemplate.h"
#include "gui/shell/frame/ServerLogoutTexts.h"
#include "gui/shell/seams/ChatWindowSeam.h"
#include "gui/shell/seams/ServerWorkSeams.h"
#include "gui/shell/seams/ShellSeams.h"
#include "support/MessageBoxResponder.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kez::shell;
using kez::test::FakeStartupLogin;

using kez::test::shell::kLoginMask;
using kez::test::shell::kMainFrameStyle;

// Work that runs on the servers of the set, one kind at a time.
class CFakeServerWork : public IServerImports, public IAddOnAssignments, public IArchiveTransfers, public IActionLogWork
{
public:
    CFakeServerWork()
    {
        m_previous[0] = SetServerImports(this);
        m_previous[1] = SetAddOnAssignments(this);
        m_previous[2] = SetArchiveTransfers(this);
        m_previous[3] = SetActionLogWork(this);
    }
    ~CFakeServerWork() override
    {
        SetServerImports(static_cast<IServerImports*>(m_previous[0]));
        SetAddOnAssignments(static_cast<IAddOnAssignments*>(m_previous[1]));
        SetArchiveTransfers(static_cast<IArchiveTransfers*>(m_previous[2]));
        SetActionLogWork(static_cast<IActionLogWork*>(m_previous[3]));
    }

    bool IsImportRunningOnServer(unsigned short id) override { return Runs(eLogoutImportRunning, id); }
    bool IsAssigningOnServer(unsigned short id) override { return Runs(eLogoutAddOnsAssigned, id); }
    bool IsFillRunning() override { return false; }
    void StopAssignment() override {}
    void StopFill() override {}
    bool IsArchiveImportRunning(unsigned short id) override { return Runs(eLogoutArchiveImport, id); }
    bool IsArchiveExportRunning(unsigned short id) override { return Runs(eLogoutArchiveExport, id); }
    void DropServer(unsigned short id) override { dropped.push_back(id); }
    bool IsDirectDeployCopyRunning(unsigned short id) override { return Runs(eLogoutDirectDeployCopy, id); }
    bool IsLockRunning(unsigned short id) override { return Runs(eLogoutLocking, id); }
    bool IsUnlockRunning(unsigned short id) override { return Runs(eLogoutUnlocking, id); }
    bool IsArchiveDeletionRunning() override { return false; }

    int kind = eLogoutPossible;
    std::set<unsigned short> servers;
    std::vector<unsigned short> dropped;

private:
    bool Runs(int what, unsigned short id) const { return kind == what && servers.count(id) != 0; }
    void* m_previous[4] = {};
};

TEST(ServerLogoutTexts, OpeningNamesTheServerOrThisOne)
{
    struct Case
    {
        const wchar_t* name;
        bool shutdown;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"", false, L"You cannot logout from this server"},
        {L"", true, L"You cannot shutdown this server"},
        {L"Studio@HOST", false, L"You cannot logout from server 'Studio@HOST'"},
        {L"Studio@HOST", true, L"You cannot shutdown the server 'Studio@HOST'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildCannotLogoutOpening(c.name, c.shutdown), c.expected) << c.name << c.shutdown;
}

TEST(ServerLogoutTexts, RefusedServersAreListedInNameOrder)
{
    const std::map<std::wstring, int> refused = {{L"B@H", eLogoutLocking}, {L"A@H", 42}};
    EXPECT_EQ(BuildRefusedLogoutsText(refused, true),
              L"\nYou cannot logout from server 'A@H'\n    because there currently an unspecified action is running."
              L"\nAnd you also cannot logout from server 'B@H'\n    because there currently objects get locked."
              L"\n\nAre you sure you want to logout from the remaining servers?");
    EXPECT_EQ(BuildRefusedLogoutsText({{L"A@H", eLogoutSessionsBorrowed}}, false),
              L"\nYou cannot logout from server 'A@H'\n    because there currently worker or execute sessions are "
              L"running.\n\nThere are no servers left where you could logout.");
}

// A main frame, login windows with a login dialog, two embedded servers to log in to and
// the per-server data the attach fills.
class MainFrameServersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IsMainMenuRegistered());
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        previousData = KezServerData::SetServersData(&serversData);
        fake.dialog = true;
        for (const char* name : {"Studio", "Vault"}) {
            CVDBConstants::DBERROR error;
            ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
                {"LOCALHOST", name, kez::test::kPort, kez::test::kAdminPassword}, error))
                << error.GetText();
        }
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadMainFrame(kez::shell::kMainFrameResourceId, kMainFrameStyle));
        hFrame = frame->GetSafeHwnd();
    }

    void TearDown() override
    {
        for (auto& connection : connections) {
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        }
        connections.clear();
        if (::IsWindow(hFrame))
            frame->DestroyWindow();
        SetLoginOptions(false, false, false);
        KezServerData::SetServersData(previousData);
        KezDebug::GetRecordingErrorReportUi().SetEcho(true);
    }

    // Logs in and attaches; the id of the server.
    unsigned short LogIn(const wchar_t* name, bool unattended = false)
    {
        auto connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        const std::string password = kez::test::kAdminPassword;
        EXPECT_TRUE(connection->OpenServerAny(name, L"localhost", kez::test::kPort)) << connection->GetLastErrorStr();
        EXPECT_TRUE(connection->DoLogin(L"Administrator", std::wstring(password.begin(), password.end())));
        unsigned short id = CKezDbServers::Instance()->RegisterServer(connection.get());
        EXPECT_NE(id, 0);
        frame->AttachServer(&id, connection.get(), unattended);
        connections.push_back(std::move(connection));
        return id;
    }

    // The connection leaves the test's hands once the frame has logged it off and deleted it.
    void Forget(unsigned short id)
    {
        for (auto& connection : connections)
            if (connection &&
                CKezDbServers::Instance()->GetServerIdByName(CKezDbServerBase::GetDisplayName(connection.get())) == id)
                static_cast<void>(connection.release());
        std::erase(connections, nullptr);
    }

    std::wstring NameOf(unsigned short id) const
    {
        CKezDbServer* server = CKezDbServers::Instance()->GetServer(id);
        return server ? CKezDbServerBase::GetDisplayName(server) : std::wstring();
    }

    bool HasData(unsigned short id) { return serversData.GetServerData(id) != serversData.GetServerData(0); }

    static void SetLoginOptions(bool autoLogin, bool anytime, bool logoffAll)
    {
        CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
        COptionsGeneralLogin login(*options->GetOptionsGeneralLogin());
        login.SetOptionValue<bool>(COptionsGeneralLogin::idAutoLoginEnable, autoLogin);
        login.SetOptionValue<bool>(COptionsGeneralLogin::idEnableAutoLoginAnytime, anytime);
        login.SetOptionValue<bool>(COptionsGeneralLogin::idEnableLogoffAll, logoffAll);
        options->SetOptionsGeneralLogin(login);
    }

    kez::test::TestServerRoot root{"naming"};
    CVQZServersData serversData;
    CVQZServersData* previousData = nullptr;
    FakeStartupLogin fake;
    kez::test::ScopedStartupLogin installed{fake};
    CFakeServerWork work;
    kez::test::MessageBoxResponder boxes;
    CMainFrame* frame = nullptr;
    HWND hFrame = nullptr;
    std::vector<std::unique_ptr<CKezDbServer>> connections;
};

TEST_F(MainFrameServersTest, EachRunningWorkGivesItsReasonAndMessage)
{
    const unsigned short id = LogIn(L"Studio");
    const std::wstring name = NameOf(id);
    struct Case
    {
        int kind;
        bool shutdown;
        int expected;
    };
    const Case cases[] = {
        {eLogoutPossible, false, eLogoutPossible},
        {eLogoutImportRunning, false, eLogoutImportRunning},
        {eLogoutImportRunning, true, eLogoutImportRunning},
        {eLogoutAddOnsAssigned, true, eLogoutAddOnsAssigned},
        {eLogoutArchiveImport, false, eLogoutArchiveImport},
        {eLogoutArchiveExport, false, eLogoutArchiveExport},
        {eLogoutDirectDeployCopy, false, eLogoutDirectDeployCopy},
        {eLogoutLocking, false, eLogoutLocking},
        {eLogoutUnlocking, false, eLogoutUnlocking},
        // A shutdown does not wait for archive transfers and action-log work.
        {eLogoutArchiveImport, true, eLogoutPossible},
        {eLogoutArchiveExport, true, eLogoutPossible},
        {eLogoutDirectDeployCopy, true, eLogoutPossible},
        {eLogoutLocking, true, eLogoutPossible},
        {eLogoutUnlocking, true, eLogoutPossible},
    };
    work.servers = {id};
    for (const Case& c : cases) {
        work.kind = c.kind;
        boxes.Clear();
        EXPECT_EQ(frame->CanLogoutOrShutdown(&id, name, true, c.shutdown, L""), c.expected) << c.kind << c.shutdown;
        if (c.expected == eLogoutPossible) {
            EXPECT_EQ(boxes.Count(), 0u);
            continue;
        }
        ASSERT_EQ(boxes.Count(), 1u) << c.kind;
        EXPECT_EQ(boxes.Last().text, BuildCannotLogoutOpening(name, c.shutdown) + GetLogoutBlockText(c.expected));
        EXPECT_EQ(boxes.Last().caption, L"Info");
        EXPECT_EQ(boxes.Last().type & MB_ICONINFORMATION, static_cast<UINT>(MB_ICONINFORMATION));
        // Another server is not kept by it, and without the message nothing is shown.
        const unsigned short other = id + 1;
        EXPECT_EQ(frame->CanLogoutOrShutdown(&other, L"", false, c.shutdown, L""), eLogoutPossible);
        EXPECT_EQ(boxes.Count(), 1u);
    }
    work.kind = eLogoutLocking;
    boxes.Clear();
    frame->CanLogoutOrShutdown(&id, name, true, false, L"You may not");
    EXPECT_EQ(boxes.Last().text, std::wstring(L"You may not") + GetLogoutBlockText(eLogoutLocking));
}

// The program's two pools, made for one case.
class CTestSessionPools : public ISessionPools
{
public:
    CTestSessionPools() : m_previous(KezServers::SetSessionPools(this)) {}
    ~CTestSessionPools() override { KezServers::SetSessionPools(m_previous); }
    CVExecuteSessions* GetExecuteSessions() const override { return m_execute.get(); }
    CVExecuteSessions* GetWorkSessions() const override { return m_work.get(); }

private:
    std::unique_ptr<CVExecuteSessions> m_execute = std::make_unique<CVExecuteSessions>(4, false, L"test execute");
    std::unique_ptr<CVExecuteSessions> m_work = std::make_unique<CVExecuteSessions>(2, false, L"test work");
    ISessionPools* m_previous;
};

TEST_F(MainFrameServersTest, ABorrowedSessionWithoutAStoppableHolderKeepsTheServer)
{
    CTestSessionPools pools;
    const unsigned short id = LogIn(L"Studio");
    CKezDbServer* connection = CKezDbServers::Instance()->GetServer(id);
    std::uint32_t result = 0;
    CVDBConstants::DBERROR error;
    CKezDbServerBase* session = pools.GetWorkSessions()->Acquire(L"a worker", id, false, connection, nullptr, &result,
                                                                 &error, true, CVExecuteSessions::kNoTryLimit);
    ASSERT_NE(session, nullptr) << result;
    // Both a logout and a shutdown wait for it.
    EXPECT_EQ(frame->CanLogoutOrShutdown(&id, L"", false, false, L""), eLogoutSessionsBorrowed);
    EXPECT_EQ(frame->CanLogoutOrShutdown(&id, L"", false, true, L""), eLogoutSessionsBorrowed);
    EXPECT_FALSE(frame->CanLogoutFromAllServers(nullptr));
    pools.GetWorkSessions()->Release(&session);
    EXPECT_EQ(frame->CanLogoutOrShutdown(&id, L"", false, false, L""), eLogoutPossible);
    Forget(id);
    EXPECT_TRUE(frame->LogOffServer(&id, false, true));
}

TEST_F(MainFrameServersTest, LogOffRefusesUnknownAndBusyServersAndAsks)
{
    const unsigned short id = LogIn(L"Studio");
    const std::wstring name = NameOf(id);
    ASSERT_TRUE(HasData(id));
    for (unsigned short bad : {0, 255, 77})
        EXPECT_FALSE(frame->LogOffServer(&bad, true, true)) << bad;
    EXPECT_FALSE(frame->LogOffServer(nullptr, true, true));
    EXPECT_EQ(boxes.Count(), 0u);

    work.kind = eLogoutUnlocking;
    work.servers = {id};
    EXPECT_FALSE(frame->LogOffServer(&id, true, true));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find(L"unlocking"), std::wstring::npos);

    // Without the busy check the question comes; No keeps the server.
    boxes.Clear();
    boxes.QueueAnswer(IDNO);
    EXPECT_FALSE(frame->LogOffServer(&id, true, false));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Are you sure you want to log off from server '" + name + L"'?");
    EXPECT_EQ(boxes.Last().type & (MB_YESNO | MB_DEFBUTTON2), static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
    EXPECT_NE(CKezDbServers::Instance()->GetServer(id), nullptr);

    work.kind = eLogoutPossible;
    CKezDbServer* connection = CKezDbServers::Instance()->GetServer(id);
    boxes.QueueAnswer(IDYES);
    Forget(id);
    EXPECT_TRUE(frame->LogOffServer(&id, true, true));
    EXPECT_EQ(CKezDbServers::Instance()->GetServer(id), nullptr);
    EXPECT_FALSE(HasData(id)) << "the caches go with the server";
    ASSERT_EQ(fake.detached.size(), 1u);
    EXPECT_EQ(fake.detached.front(), connection);
    EXPECT_EQ(work.dropped, std::vector<unsigned short>{id});
}

TEST_F(MainFrameServersTest, LogoutCommandLogsOffTheChosenServerOnly)
{
    const unsigned short studio = LogIn(L"Studio");
    const unsigned short vault = LogIn(L"Vault");
    fake.chosenServer = NameOf(vault);
    Forget(vault);
    frame->SendMessage(WM_COMMAND, ID_SERVER_LOGOUT, 0);
    EXPECT_EQ(fake.disconnectRuns, 1);
    EXPECT_EQ(boxes.Count(), 0u) << "the chosen server is logged off without the question";
    EXPECT_EQ(CKezDbServers::Instance()->GetServer(vault), nullptr);
    EXPECT_FALSE(HasData(vault));
    EXPECT_NE(CKezDbServers::Instance()->GetServer(studio), nullptr);
    EXPECT_TRUE(HasData(studio));

    // Cancelled: nothing happens.
    fake.chosenServer.clear();
    frame->SendMessage(WM_COMMAND, ID_SERVER_LOGOUT, 0);
    EXPECT_EQ(fake.disconnectRuns, 2);
    EXPECT_TRUE(HasData(studio));
}

TEST_F(MainFrameServersTest, LogoutFromAllListsTheRefusedAndAsksAboutTheRest)
{
    const unsigned short studio = LogIn(L"Studio");
    const unsigned short vault = LogIn(L"Vault");
    work.kind = eLogoutLocking;
    work.servers = {vault};
    EXPECT_FALSE(frame->CanLogoutFromAllServers(nullptr));
    const std::set<std::wstring> keepVault = {NameOf(vault)};
    EXPECT_TRUE(frame->CanLogoutFromAllServers(&keepVault));

    boxes.QueueAnswer(IDNO);
    frame->LogoutFromServers(true, nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, BuildRefusedLogoutsText({{NameOf(vault), eLogoutLocking}}, true));
    EXPECT_NE(boxes.Last().text.find(L"there currently objects get locked."), std::wstring::npos);
    EXPECT_TRUE(HasData(studio));

    boxes.Clear();
    boxes.QueueAnswer(IDYES);
    Forget(studio);
    frame->SendMessage(WM_COMMAND, ID_SERVER_LOGOUT_ALL, 0);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(HasData(studio));
    EXPECT_TRUE(HasData(vault));
    EXPECT_FALSE(frame->IsLogOffInProgress());

    // Only the refused one is left: told, nothing asked.
    boxes.Clear();
    frame->LogoutFromServers(true, nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ((boxes.Last().type & MB_YESNO), 0u);
    EXPECT_TRUE(HasData(vault));

    // The auto-login dialog's form: no question, the kept connections stay.
    work.kind = eLogoutPossible;
    boxes.Clear();
    frame->LogOffAllServersExcept(false, {CKezDbServers::Instance()->GetServer(vault)});
    EXPECT_TRUE(HasData(vault));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(MainFrameServersTest, TheFrameTakesTheServersLeftWithIt)
{
    const unsigned short studio = LogIn(L"Studio");
    const unsigned short vault = LogIn(L"Vault");
    Forget(studio);
    Forget(vault);
    frame->DestroyWindow();
    EXPECT_EQ(CKezDbServers::Instance()->GetNumberOfServers(false, false, false), 0);
    EXPECT_FALSE(HasData(studio));
    EXPECT_FALSE(HasData(vault));
    EXPECT_EQ(fake.detached.size(), 2u) << "the login dialog drops what it held of them";
}

// The deploy-task windows of the fake in the frame's panes.
class MainFrameServersDeployTasksTest : public MainFrameServersTest
{
protected:
    // Installed before the fixture makes the frame.
    kez::test::FakeDeployTaskWindows windows;
};

TEST_F(MainFrameServersDeployTasksTest, TheDeployTaskWindowsFollowTheLoggedInServers)
{
    using Calls = std::vector<std::pair<UINT, std::uint16_t>>;
    // Only the windows made reach their lists; the others fill theirs when they are made.
    frame->GetDeployTasksFinishedPane()->ShowPane(TRUE, FALSE, FALSE);
    frame->GetDeployTasksScheduledPane()->ShowPane(TRUE, FALSE, FALSE);
    const unsigned short id = LogIn(L"Studio");
    const Calls expected = {{IDP_MAIN_DEPLOY_TASKS_FINISHED, id}, {IDP_MAIN_DEPLOY_TASKS_SCHEDULED, id}};
    EXPECT_EQ(windows.attached, expected);
    EXPECT_TRUE(windows.detached.empty());
    Forget(id);
    EXPECT_TRUE(frame->LogOffServer(&id, false, true));
    EXPECT_EQ(windows.detached, expected);
    EXPECT_EQ(windows.attached.size(), 2u);
}

// A chat frame of the fake in the chat pane, told of every server the frame attaches and
// detaches.
class CFakeChatFrame : public CVFrameWndEx<CVPaneNoticeView, CVMainPaneFramePanes>
{
};

class CChatWindowCalls : public kez::shell::IChatWindow
{
public:
    CChatWindowCalls() : m_previous(kez::shell::SetChatWindow(this)) {}
    ~CChatWindowCalls() override { kez::shell::SetChatWindow(m_previous); }
    CVFrameManagerBase* NewFrameManager() override { return new CVFrameManager<CFakeChatFrame>; }
    bool PostMsgAttachServer(CWnd* frame, std::uint16_t serverId, bool select) override
    {
        attached.emplace_back(serverId, select);
        return dynamic_cast<CFakeChatFrame*>(frame) != nullptr;
    }
    void DetachServer(CWnd* frame, std::uint16_t serverId) override
    {
        if (dynamic_cast<CFakeChatFrame*>(frame))
            detached.push_back(serverId);
    }
    bool DisplayChatMessage(CWnd*, const std::wstring&) override { return false; }
    CWnd* GetServersAndUsersView(CWnd*) override { return nullptr; }
    CWnd* GetChatView(CWnd*) override { return nullptr; }

    std::vector<std::pair<std::uint16_t, bool>> attached;
    std::vector<std::uint16_t> detached;

private:
    kez::shell::IChatWindow* m_previous;
};

class MainFrameServersChatTest : public MainFrameServersTest
{
protected:
    // Installed before the fixture makes the frame.
    CChatWindowCalls chat;
};

TEST_F(MainFrameServersChatTest, TheChatFrameGetsEachServerSelectedAndLosesItAtLogoff)
{
    ASSERT_NE(dynamic_cast<CFakeChatFrame*>(frame->GetChatPane()->GetChatFrame()), nullptr);
    const unsigned short studio = LogIn(L"Studio");
    const unsigned short vault = LogIn(L"Vault");
    const std::vector<std::pair<std::uint16_t, bool>> expected = {{studio, true}, {vault, true}};
    EXPECT_EQ(chat.attached, expected);
    EXPECT_TRUE(chat.detached.empty());
    Forget(vault);
    EXPECT_TRUE(frame->LogOffServer(&vault, false, true));
    EXPECT_EQ(chat.detached, std::vector<std::uint16_t>{vault});
}

TEST_F(MainFrameServersTest, WithoutAChatWindowThePaneHoldsItsNotice)
{
    EXPECT_EQ(frame->GetChatPane()->GetChatFrame(), nullptr);
    ASSERT_NE(frame->GetPaneFrame(IDP_MAIN_CHAT), nullptr);
    EXPECT_EQ(frame->GetPaneFrame(IDP_MAIN_CHAT)->GetNotice(), kez::shell::GetMainPaneNotice(IDP_MAIN_CHAT));
}

// The monitor servers window as the frame tells it of logins and logouts.
class CMonitorServersCalls : public kez::shell::IMonitorServersFrame
{
public:
    CMonitorServersCalls() : m_previous(kez::shell::SetMonitorServersFrame(this)) {}
    ~CMonitorServersCalls() override { kez::shell::SetMonitorServersFrame(m_previous); }
    bool IsAvailable() override { return false; }
    CFrameWnd* GetFrame() override { return nullptr; }
    CFrameWnd* CreateFrame(CWnd*) override { return nullptr; }
    void RemoveFrame() override {}
    void AttachServer(std::uint16_t serverId) override { attached.push_back(serverId); }
    void DetachServer(std::uint16_t serverId) override { detached.push_back(serverId); }

    std::vector<std::uint16_t> attached;
    std::vector<std::uint16_t> detached;

private:
    kez::shell::IMonitorServersFrame* m_previous;
};

TEST_F(MainFrameServersTest, TheMonitorServersWindowFollowsTheLoggedInServers)
{
    CMonitorServersCalls monitor;
    const unsigned short id = LogIn(L"Studio");
    EXPECT_EQ(monitor.attached, std::vector<std::uint16_t>{id});
    EXPECT_TRUE(monitor.detached.empty());
    Forget(id);
    EXPECT_TRUE(frame->LogOffServer(&id, false, true));
    EXPECT_EQ(monitor.detached, std::vector<std::uint16_t>{id});
    EXPECT_EQ(monitor.attached.size(), 1u);
}

TEST_F(MainFrameServersTest, UnattendedLoginOpensShutdownOnlyWhenItsWindowExists)
{
    struct Case
    {
        const char* what;
        bool available;
        std::vector<UINT> opened;
        std::wstring status;
    } cases[] = {
        {"the window opens", true, {33020}, L""},
        {"only a status line without it", false, {}, L"'Shutdown' is not available in this version."},
    };
    const wchar_t* names[] = {L"Studio", L"Vault"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        kez::test::FakeFeatureWindows windows;
        windows.available = c.available;
        frame->GetExploreFrame()->GetStatusBar().SetPaneText(0, L"", TRUE);
        boxes.Clear();
        LogIn(names[i], true);
        QCoreApplication::processEvents();
        EXPECT_EQ(windows.Commands(), c.opened);
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(frame->GetExploreFrame()->GetStatusBar().GetPaneText(0), c.status);
    }
}

TEST_F(MainFrameServersTest, NoServerToLogOutFromIsTold)
{
    frame->LogoutFromServers(true, nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"You are not logged in to any server where you could logout.");
    EXPECT_TRUE(frame->CanLogoutFromAllServers(nullptr));
}

struct MenuCase
{
    const char* name;
    bool dialog, visible;
    bool autoLogin, anytime, logoffAll;
    int servers;
    bool loginPopup, loginEnabled, logoutPopup, logoutEnabled;
};

void PrintTo(const MenuCase& c, std::ostream* os)
{
    *os << c.name;
}

class ServerMenuTest : public MainFrameServersTest, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P(ServerMenuTest, LoginAndLogoutItemsFollowTheState)
{
    const MenuCase& c = GetParam();
    fake.dialog = c.dialog;
    fake.visible = c.visible;
    SetLoginOptions(c.autoLogin, c.anytime, c.logoffAll);
    const wchar_t* names[] = {L"Studio", L"Vault"};
    for (int i = 0; i < c.servers; ++i)
        LogIn(names[i]);
    CMenu* server = frame->GetMenu()->GetSubMenu(0);
    ASSERT_NE(server, nullptr);
    // Twice: the second pass must leave the shape as the first made it.
    for (int pass = 0; pass < 2; ++pass) {
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(server->GetSafeHmenu()), 0);
        server->UpdateMenuItems(frame, TRUE);
        CMenu* login = server->GetSubMenu(0);
        CMenu* logout = server->GetSubMenu(1);
        EXPECT_EQ(login != nullptr, c.loginPopup);
        EXPECT_EQ(logout != nullptr, c.logoutPopup);
        EXPECT_EQ((server->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED) == 0, c.loginEnabled);
        EXPECT_EQ((server->GetMenuState(1, MF_BYPOSITION) & MF_GRAYED) == 0, c.logoutEnabled);
        std::wstring text;
        server->GetMenuString(0, text, MF_BYPOSITION);
        EXPECT_EQ(text, c.loginPopup ? L"Log&in" : L"Log&in...\tCtrl+G / F7");
        server->GetMenuString(1, text, MF_BYPOSITION);
        EXPECT_EQ(text, c.logoutPopup ? L"Log&out" : L"Log&out...\tCtrl+O / F8");
        if (login) {
            EXPECT_EQ(login->GetMenuItemID(0), ID_SERVER_LOGIN_ONE);
            EXPECT_EQ(login->GetMenuItemID(1), ID_SERVER_LOGIN_MULTIPLE);
        }
        if (logout) {
            EXPECT_EQ(logout->GetMenuItemID(0), ID_SERVER_LOGOUT_ONE);
            EXPECT_EQ(logout->GetMenuItemID(1), ID_SERVER_LOGOUT_ALL);
        }
        EXPECT_EQ(server->GetMenuItemCount(), 17) << "nothing else of the menu moves";
    }
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetReports().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerMenuTest,
    ::testing::Values(MenuCase{"NoDialog", false, false, false, false, false, 0, false, false, false, false},
                      MenuCase{"DialogHidden", true, false, false, false, false, 1, false, true, false, true},
                      MenuCase{"DialogVisible", true, true, false, false, false, 1, false, false, false, true},
                      MenuCase{"AutoLoginOnly", true, false, true, false, false, 0, false, true, false, false},
                      MenuCase{"AnytimeOnly", true, false, false, true, false, 0, false, true, false, false},
                      MenuCase{"BothLoginOptions", true, false, true, true, false, 0, true, true, false, false},
                      MenuCase{"PopupWithDialogVisible", true, true, true, true, true, 2, true, false, true, true},
                      MenuCase{"LogoffAllWithoutServers", false, false, false, false, true, 0, false, false, true,
                               false},
                      MenuCase{"LogoffAllTwoServers", true, false, false, false, true, 2, false, true, true, true}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(MainFrameServersTest, PopupsTurnBackIntoItemsWhenTheOptionsGoOff)
{
    fake.dialog = true;
    SetLoginOptions(true, true, true);
    CMenu* server = frame->GetMenu()->GetSubMenu(0);
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(server->GetSafeHmenu()), 0);
    ASSERT_NE(server->GetSubMenu(0), nullptr);
    ASSERT_NE(server->GetSubMenu(1), nullptr);
    SetLoginOptions(true, false, false);
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(server->GetSafeHmenu()), 0);
    EXPECT_EQ(server->GetSubMenu(0), nullptr);
    EXPECT_EQ(server->GetMenuItemID(0), ID_SERVER_LOGIN);
    EXPECT_EQ(server->GetSubMenu(1), nullptr);
    EXPECT_EQ(server->GetMenuItemID(1), ID_SERVER_LOGOUT);
}

TEST_F(MainFrameServersTest, MultipleLoginRunsTheAutoLoginOrSwitchesItOff)
{
    struct Case
    {
        const char* name;
        bool autoLogin;
        const wchar_t* password;
        std::size_t runs;
        bool disabled;
    };
    const std::wstring noPassword = COptionsGeneralLogin::GetNoPasswordValue();
    const Case cases[] = {
        {"Off", false, noPassword.c_str(), 0, false},
        {"WithoutPassword", true, noPassword.c_str(), 1, false},
        {"Manipulated", true, L"typed over", 0, true},
    };
    fake.isFrameFlagSet = [this] { return frame->IsAutoLoginRunning(); };
    for (const Case& c : cases) {
        fake.autoLogins.clear();
        fake.passwordsCleared = 0;
        boxes.Clear();
        CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
        COptionsGeneralLogin login(*options->GetOptionsGeneralLogin());
        login.SetOptionValue<bool>(COptionsGeneralLogin::idAutoLoginEnable, c.autoLogin);
        login.SetOptionValue<std::wstring>(COptionsGeneralLogin::idAutoLoginPassword, c.password);
        options->SetOptionsGeneralLogin(login);

        frame->SendMessage(WM_COMMAND, ID_SERVER_LOGIN_MULTIPLE, 0);
        ASSERT_EQ(fake.autoLogins.size(), c.runs) << c.name;
        if (c.runs) {
            EXPECT_TRUE(fake.autoLogins.front().frameFlagSet);
            EXPECT_FALSE(fake.autoLogins.front().passwordSet);
            EXPECT_FALSE(fake.autoLogins.front().startAutomatically) << "the menu always asks";
        }
        EXPECT_FALSE(frame->IsAutoLoginRunning());
        EXPECT_EQ(fake.passwordsCleared, c.disabled ? 1 : 0) << c.name;
        EXPECT_EQ(boxes.Count(), c.disabled ? 1u : 0u) << c.name;
        if (c.disabled) {
            EXPECT_FALSE(options->GetOptionsGeneralLogin()->CopyValue<bool>(COptionsGeneralLogin::idAutoLoginEnable));
        }
    }
}

TEST_F(MainFrameServersTest, LoginCommandsShowTheDialog)
{
    fake.dialog = true;
    frame->SendMessage(WM_COMMAND, ID_SERVER_LOGIN, 0);
    EXPECT_EQ(fake.shown, 1);
    // A visible dialog disables the command.
    frame->SendMessage(WM_COMMAND, ID_SERVER_LOGIN_ONE, 0);
    EXPECT_EQ(fake.shown, 1);
    fake.visible = false;
    frame->SendMessage(WM_COMMAND, ID_SERVER_LOGIN_ONE, 0);
    EXPECT_EQ(fake.shown, 2);
    fake.visible = false;
    fake.dialog = false;
    frame->SendMessage(WM_COMMAND, ID_SERVER_LOGIN, 0);
    EXPECT_EQ(fake.shown, 2);
}

TEST_F(MainFrameServersTest, LoginAndLogoutKeysShowTheirDialogs)
{
    frame->ShowWindow(SW_SHOW);
    QWidget* target = frame->GetExploreFrame()->GetViewWnd()->GetWidget();
    fake.dialog = true;
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_G, Qt::ControlModifier}, std::pair{Qt::Key_F7, Qt::NoModifier}}) {
        fake.visible = false;
        const int shown = fake.shown;
        QTest::keyClick(target, key, modifiers);
        EXPECT_EQ(fake.shown, shown + 1) << key;
    }
    // Without a server the logout keys open nothing; with one, the logout dialog.
    const std::pair<Qt::Key, Qt::KeyboardModifier> logoutKeys[] = {{Qt::Key_O, Qt::ControlModifier},
                                                                   {Qt::Key_F8, Qt::NoModifier}};
    for (const auto& [key, modifiers] : logoutKeys)
        QTest::keyClick(target, key, modifiers);
    EXPECT_EQ(fake.disconnectRuns, 0);
    LogIn(L"Studio");
    for (const auto& [key, modifiers] : logoutKeys)
        QTest::keyClick(target, key, modifiers);
    EXPECT_EQ(fake.disconnectRuns, 2);
}

// A modal dialog over the frame that runs action once its loop is up.
class CModalOverFrame : public CDialog
{
public:
    CModalOverFrame(CWnd* parent, std::function<void(CModalOverFrame&)> run)
        : CDialog(0, parent), action(std::move(run))
    {
    }
    BOOL OnInitDialog() override
    {
        const BOOL result = CDialog::OnInitDialog();
        QTimer::singleShot(0, GetWidget(), [this] { action(*this); });
        return result;
    }
    std::function<void(CModalOverFrame&)> action;
};

TEST_F(MainFrameServersTest, KeysInAModalDialogOpenNothingOfTheFrame)
{
    frame->ShowWindow(SW_SHOW);
    fake.dialog = true;
    fake.visible = false;
    LogIn(L"Studio");
    int shownDuringModal = -1;
    CModalOverFrame modal(frame, [&](CModalOverFrame& dialog) {
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_G, Qt::ControlModifier}, std::pair{Qt::Key_F7, Qt::NoModifier},
              std::pair{Qt::Key_O, Qt::ControlModifier}, std::pair{Qt::Key_F8, Qt::NoModifier}})
            QTest::keyClick(dialog.GetWidget(), key, modifiers);
        // A Login command posted meanwhile, as the start-up posts one.
        frame->PostMessage(WM_COMMAND, ID_SERVER_LOGIN, 0);
        QTest::qWait(300);
        shownDuringModal = fake.shown;
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_EQ(shownDuringModal, 0) << "the login dialog must not open behind a modal one";
    EXPECT_EQ(fake.disconnectRuns, 0);
    // The posted command shows it once the modal dialog is gone.
    EXPECT_TRUE(QTest::qWaitFor([this] { return fake.shown == 1; }, 5000));
}

} // namespace
