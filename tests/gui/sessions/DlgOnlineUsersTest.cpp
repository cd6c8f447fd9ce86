#include "gui/sessions/OnlineUsersFixture.h"

#include "base/platform/win/Registry.h"
#include "base/servers/SessionPools.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/platform/ui/Resizable.h"

#include <QWidget>

#include <set>
#include <string>

namespace kez::sessions::test {
namespace {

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
        // The spans read as time spans ("0s" for a login of this second).
        for (const std::int32_t column :
             {CRowKezDbSession::eColLoggedInSince, CRowKezDbSession::eColLastActivityBefore}) {
            const SVListCtrlColumn* definition = window->GetList().GetColumn(column);
            ASSERT_NE(definition, nullptr);
            std::wstring text;
            const auto id = static_cast<unsigned>(column);
            definition->m_ValueText.GetText(text, row->FindValue(id), row->HasColumn(id));
            EXPECT_EQ(text.back(), L's') << text;
        }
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

TEST_F(OnlineUsersTest, TheRowsBelowTheListFollowTheModeAtTheOpenedSize)
{
    CDlgOnlineUsers* window = Open();
    ASSERT_NE(window, nullptr);
    const auto rect = [&](int id) { return kez::ui::GetRectInAncestor(*window->GetDlgItem(id), *window); };
    // Without the task row the limit row takes its place, and the list reaches down to it.
    const int rowStep = rect(CDlgOnlineUsers::IDC_PB_SEND_MESSAGE).top - rect(CDlgOnlineUsers::IDC_PB_LIMIT).top;
    const int listToLimit = rect(CDlgOnlineUsers::IDC_PB_LIMIT).top - rect(CDlgOnlineUsers::IDC_LC_SESSIONS).bottom;
    EXPECT_GT(rowStep, 0);
    EXPECT_GE(listToLimit, 0);
    EXPECT_LT(listToLimit, rowStep);

    ASSERT_EQ(Open(CDlgOnlineUsers::kCommandShutdown), window);
    EXPECT_EQ(rect(CDlgOnlineUsers::IDC_PB_SEND_MESSAGE).top - rect(CDlgOnlineUsers::IDC_PB_TASK).top, rowStep);
    EXPECT_EQ(rect(CDlgOnlineUsers::IDC_PB_TASK).top - rect(CDlgOnlineUsers::IDC_PB_LIMIT).top, rowStep);
    EXPECT_EQ(rect(CDlgOnlineUsers::IDC_PB_LIMIT).top - rect(CDlgOnlineUsers::IDC_LC_SESSIONS).bottom, listToLimit);
}

// The first opening is centred over the owner; a later one is where and as large as the
// window was left.
TEST_F(OnlineUsersTest, OpensOverItsOwnerThenWhereItWasLeft)
{
    const std::wstring key = GetRegistryRootKeyPath() + L"\\" + CDlgOnlineUsers::GetWindowStateKey();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_VISIBLE, RECT{20, 10, 520, 410}, nullptr, 0));
    CDlgOnlineUsers::Display(&owner, CDlgOnlineUsers::kCommandActiveSessions);
    CDlgOnlineUsers* window = CDlgOnlineUsers::GetOpen();
    ASSERT_NE(window, nullptr);
    QWidget* widget = window->GetWidget();
    const QPoint opened = widget->pos();
    window->CenterWindow(&owner);
    EXPECT_EQ(widget->pos(), opened);

    const QRect left(widget->x() + 30, widget->y() + 20, widget->width() + 60, widget->height() + 40);
    widget->setGeometry(left);
    window->DestroyWindow();
    CDlgOnlineUsers::Display(&owner, CDlgOnlineUsers::kCommandActiveSessions);
    window = CDlgOnlineUsers::GetOpen();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWidget()->geometry(), left);
    window->DestroyWindow();
    owner.DestroyWindow();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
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
    EXPECT_EQ(boxes.Last().text, L"The message contained 2 characters that are not allowed!\nThey will be "
                                 L"automatically replaced by '_'!\nSend the automatically corrected message now "
                                 L"or\ncorrect it yourself before sending it.\nThe invalid characters were: '$' "
                                 L"'{'!");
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
} // namespace kez::sessions::test

namespace kez::sessions::test {
namespace {

TEST_F(OnlineUsersAsPaulTest, APlainUserInThePooledModeSeesTheConsolesOwnSessions)
{
    CDlgOnlineUsers* window = Open();
    ASSERT_NE(window, nullptr);
    window->SetPooledMode(true);
    window->PrepareTable(true, false);
    window->RefreshList();
    ASSERT_TRUE(window->IsShowingFullTable());

    std::vector<CVDBAdmin::ONLINEUSER> pooled;
    KezServers::AppendOnlineUsersOfPools(serverId, pooled);
    ASSERT_FALSE(pooled.empty()) << "the refresh borrowed a session of the execute pool";
    std::set<long> expected{static_cast<long>(connection->GetSessionID())};
    for (const CVDBAdmin::ONLINEUSER& user : pooled)
        expected.insert(user.sessionId);

    // Each row shows where from and since when as the engine keeps it, not the naming service.
    std::vector<kez::engine::SessionRecord> records;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->ListSessions(admin, records, error)) << error.GetText();
    std::set<long> shown;
    for (std::size_t i = 0; i < window->GetList().GetRowCount(); ++i) {
        const auto* row = dynamic_cast<const CRowKezDbSession*>(window->GetList().GetRowAt(i));
        ASSERT_NE(row, nullptr);
        shown.insert(row->GetSessionId());
        SCOPED_TRACE(row->GetSessionId());
        if (row->GetSessionId() == static_cast<long>(connection->GetSessionID())) {
            EXPECT_EQ(row->GetUserName(), L"paul");
        }
        const auto record = std::find_if(records.begin(), records.end(), [&](const kez::engine::SessionRecord& r) {
            return static_cast<long>(r.id) == row->GetSessionId();
        });
        ASSERT_NE(record, records.end());
        ASSERT_FALSE(record->address.empty());
        EXPECT_EQ(row->GetColumn<std::wstring>(CRowKezDbSession::eColHostAddress), Wide(record->address.c_str()));
        EXPECT_NE(row->GetColumn<std::wstring>(CRowKezDbSession::eColHostAddress), connection->GetHost());
        ASSERT_NE(record->loginTime, 0);
        EXPECT_EQ(row->GetColumn<CTimeVQZA>(CRowKezDbSession::eColLoginTime).GetTime(), record->loginTime);
    }
    EXPECT_EQ(shown, expected);
    // The administrator's engine session is not the console's.
    EXPECT_EQ(shown.count(static_cast<long>(admin)), 0u);
}

} // namespace
} // namespace kez::sessions::test
