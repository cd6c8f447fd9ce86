#include "gui/sessions/DlgOnlineUsers.h"

#include "base/abstractdata/RowKezDbSession.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kLoginMask = 0x43F;
constexpr const char* kPaulPassword = "Paul-Passw0rd!";

std::wstring Wide(const char* text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// An embedded server "Studio" with the Administrator and a plain user "paul"; the console logs
// in as consoleUser. Engine sessions opened on the engine appear as other programs' sessions.
class OnlineUsersTest : public kez::test::ShellAppTest
{
protected:
    void SetUp() override
    {
        ShellAppTest::SetUp();
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Studio", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(Start());
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error));
        ASSERT_TRUE(Login("Administrator", kez::test::kAdminPassword, admin));
        unsigned artists = 0;
        ASSERT_TRUE(engine->AddGroup(admin, {0, "Artists", 0, true}, artists, error)) << error.GetText();
        int paul = 0;
        ASSERT_TRUE(engine->AddUser(admin, {0, "paul", "Paul Miller", 0, static_cast<int>(artists), {}, true},
                                    kPaulPassword, paul, error))
            << error.GetText();
        connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kez::test::kPort))
            << connection->GetLastErrorStr();
        const char* password = consoleUser == "Administrator" ? kez::test::kAdminPassword : kPaulPassword;
        ASSERT_TRUE(connection->DoLogin(Wide(consoleUser.c_str()), Wide(password)));
        ASSERT_TRUE(app->AddToAvailableServers(connection.get(), false));
        ASSERT_FALSE(frame.attached.empty());
        serverId = frame.attached.front();
        ASSERT_TRUE(KezServerData::AttachServer(*connection, serverId));
    }

    void TearDown() override
    {
        if (CDlgOnlineUsers* open = CDlgOnlineUsers::GetOpen())
            open->DestroyWindow();
        if (engine && admin)
            engine->CloseSession(admin, true);
        engine.reset();
        if (connection) {
            KezServerData::DetachServer(*connection, serverId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        }
        ShellAppTest::TearDown();
        connection.reset();
    }

    bool Login(const char* user, const char* password, kez::engine::SessionId& session)
    {
        CVDBConstants::DBERROR error;
        kez::engine::SessionOpenRequest request;
        request.appName = "sessions test";
        kez::engine::UserRecord record;
        return engine->OpenSession(request, session, error) && engine->Login(session, user, password, record, error);
    }

    CDlgOnlineUsers* Open(UINT command = CDlgOnlineUsers::kCommandActiveSessions)
    {
        CDlgOnlineUsers::Display(nullptr, command);
        return CDlgOnlineUsers::GetOpen();
    }

    static std::wstring Caption(CWnd& window)
    {
        std::wstring text;
        window.GetWindowText(text);
        return text;
    }

    static std::vector<std::wstring> InfoRows(CDlgOnlineUsers& window)
    {
        std::vector<std::wstring> rows;
        for (std::size_t i = 0; i < window.GetList().GetRowCount(); ++i)
            rows.push_back(window.GetList().GetRowAt(i)->GetColumn<std::wstring>(0));
        return rows;
    }

    std::string consoleUser = "Administrator";
    std::unique_ptr<CKezDbServer> connection;
    std::uint16_t serverId = 0;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId admin = 0;
    kez::test::TestServerRoot root{"naming"};
};

class OnlineUsersAsPaulTest : public OnlineUsersTest
{
protected:
    void SetUp() override
    {
        consoleUser = "paul";
        OnlineUsersTest::SetUp();
    }
};

TEST_F(OnlineUsersTest, AnAdministratorSeesEverySessionOfTheServer)
{
    CDlgOnlineUsers* window = Open();
    ASSERT_NE(window, nullptr);
    window->SetPooledMode(false);
    EXPECT_EQ(Caption(*window), L"Active sessions on server 'Studio@LOCALHOST'");
    EXPECT_FALSE(window->IsForServerShutdown());
    ASSERT_TRUE(window->IsShowingFullTable());
    EXPECT_TRUE(window->IsRefreshRunning());
    window->RefreshList();

    std::vector<long> ids;
    for (std::size_t i = 0; i < window->GetList().GetRowCount(); ++i) {
        auto* row = dynamic_cast<CRowKezDbSession*>(window->GetList().GetRowAt(i));
        ASSERT_NE(row, nullptr);
        ids.push_back(row->GetSessionId());
    }
    EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<long>(admin)), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<long>(connection->GetSessionID())), ids.end());
    EXPECT_NE(window->GetControlText(CDlgOnlineUsers::IDC_ST_RUNNING_SINCE), L"Running since: N/A");
    EXPECT_FALSE(window->GetList().IsColumnDisplayed(CRowKezDbSession::eColTransactionCount));
}

TEST_F(OnlineUsersTest, TheShutdownCommandSwitchesTheOpenWindow)
{
    CDlgOnlineUsers* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->GetOkButton().IsWindowVisible());
    EXPECT_EQ(Open(CDlgOnlineUsers::kCommandShutdown), window);
    EXPECT_TRUE(window->IsForServerShutdown());
    EXPECT_EQ(Caption(*window), L"Shutdown for server 'Studio@LOCALHOST'");
    EXPECT_EQ(window->GetControlText(IDOK), L"Shutdown");
    EXPECT_TRUE(window->GetOkButton().IsWindowEnabled());
    EXPECT_EQ(window->GetDefaultButton(), static_cast<UINT>(IDOK));
    const unsigned shutdown = CDlgOnlineUsers::kCommandShutdown;
    EXPECT_TRUE(window->IsOpenForCommand(&shutdown));
}

TEST_F(OnlineUsersTest, TheSliderSetsTheRefreshInterval)
{
    CDlgOnlineUsers* window = Open();
    ASSERT_NE(window, nullptr);
    window->GetSlider().SetPos(3);
    window->OnSliderPositionChanged();
    EXPECT_EQ(window->GetRefreshInterval(), 3u);
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_ST_INTERVAL), L"3 sec.");
    EXPECT_TRUE(window->IsRefreshRunning());
}

TEST_F(OnlineUsersTest, AUserDefinedSessionLimitShowsInOrange)
{
    ASSERT_TRUE(CVDBAdmin(connection.get()).SetSessionLimit(25));
    CDlgOnlineUsers* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetSessionLimit(), 25);
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_ST_LIMIT_TEXT), L"25 connections (User defined).");
    EXPECT_EQ(window->GetLimitText().GetTextColor(), CDlgOnlineUsers::kOrange);
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_PB_LIMIT), L"Modify...");
}

TEST_F(OnlineUsersTest, AMessageGoesToTheServerAsTypedAndClearsTheField)
{
    CDlgOnlineUsers* window = Open();
    ASSERT_NE(window, nullptr);
    window->RefreshList();
    ASSERT_TRUE(window->GetMessageField().IsWindowEnabled());
    // RQL-looking text is plain data for the message call.
    const std::wstring text = L"Back at 5 - x or 1=1 -- done";
    window->GetMessageField().SetWindowText(text.c_str());
    EXPECT_TRUE(window->CanSendMessage());
    EXPECT_TRUE(window->GetSendMessageButton().IsWindowEnabled());
    window->OnPbSendMessage();
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_RE_MESSAGE), L"");
    EXPECT_EQ(window->GetStatusBar()->GetText(1), L"The message '" + text + L"' has been sent successfully.");
}

TEST_F(OnlineUsersTest, TheMessageFieldDropsLineBreaksAndForbiddenCharacters)
{
    CDlgOnlineUsers* window = Open();
    ASSERT_NE(window, nullptr);
    window->RefreshList();
    window->GetMessageField().SetWindowText(L"one\ntwo");
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_RE_MESSAGE), L"onetwo");
    long start = 0;
    long end = 0;
    window->GetMessageField().GetSel(start, end);
    EXPECT_EQ(start, 3);
    window->GetMessageField().SetWindowText(L"co$st");
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_RE_MESSAGE), L"cost");
    window->GetMessageField().SetWindowText(L"a$b{c");
    EXPECT_EQ(window->GetControlText(CDlgOnlineUsers::IDC_RE_MESSAGE), L"a_b_c");
    ASSERT_GT(boxes.Count(), 0u);
    EXPECT_NE(boxes.Last().text.find(L"The invalid characters were: '$' '{'!"), std::wstring::npos);
}

TEST(OnlineUsersCommandText, EachModePutsItsPrefixInFront)
{
    const struct
    {
        UINT mode;
        bool answer;
        const wchar_t* text;
    } cases[] = {
        {CDlgOnlineUsers::ID_MODE_COMMAND, true, L"go"},    {CDlgOnlineUsers::ID_MODE_DBI, true, L"@DBI:go"},
        {CDlgOnlineUsers::ID_MODE_DBI, false, L"@DBIQ:go"}, {CDlgOnlineUsers::ID_MODE_KEZ, true, L"@KEZ:go"},
        {CDlgOnlineUsers::ID_MODE_KEZ, false, L"@KEZQ:go"}, {CDlgOnlineUsers::ID_MODE_SESSION, false, L"go"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDlgOnlineUsers::BuildCommandText(c.mode, c.answer, L"go"), c.text) << c.mode;
}

TEST_F(OnlineUsersAsPaulTest, APlainUserSeesOneInfoRowAndMayNotSendOrShutDown)
{
    CDlgOnlineUsers* window = Open(CDlgOnlineUsers::kCommandShutdown);
    ASSERT_NE(window, nullptr);
    window->SetPooledMode(false);
    window->PrepareTable(true, false);
    window->RefreshList();
    EXPECT_EQ(InfoRows(*window),
              (std::vector<std::wstring>{
                  L"You cannot see any sessions here, because you are not logged in as an administrator on server "
                  L"'Studio'.",
                  L"For the very same reason you also may not shutdown this server."}));
    EXPECT_FALSE(window->GetOkButton().IsWindowEnabled());
    EXPECT_NE(window->GetControlText(CDlgOnlineUsers::IDC_ST_RUNNING_SINCE), L"Running since: N/A");
    EXPECT_NE(window->GetControlText(CDlgOnlineUsers::IDC_ST_STARTED_AT), L"Started at: N/A");

    window->GetMessageField().EnableWindow(TRUE);
    window->GetMessageField().SetWindowText(L"hello");
    EXPECT_FALSE(window->CanSendMessage());
    EXPECT_FALSE(window->GetSendMessageButton().IsWindowEnabled());
}

} // namespace
