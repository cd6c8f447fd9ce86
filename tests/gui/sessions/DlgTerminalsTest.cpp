#include "gui/sessions/DlgTerminals.h"

#include "FakeTerminal.h"
#include "base/abstractdata/RowTerminal.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TCPConnectionHandlerForTCPConnectionContainedInRowTerminal.h"
#include "gui/sessions/DlgTerminalsAdvancedOptions.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/UiTestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kez::sessions::test {
namespace {

using Commands = CKezDbTerminalCommands;
using Handler = CTCPConnectionHandlerForTCPConnectionContainedInRowTerminal;
using kez::ui::test::RunLoopUntil;

Commands::SMainInfos Infos(const std::string& nsHost, bool serverUp)
{
    Commands::SMainInfos infos;
    infos.m_namingServiceHost = nsHost;
    infos.m_namingServicePort = 19395;
    infos.m_namingServiceUp = true;
    infos.m_serverHost = "srv-host";
    infos.m_serverPort = 19396;
    infos.m_serverUp = serverUp;
    infos.m_serverName = "Main";
    return infos;
}

class DlgTerminalsTest : public kez::test::ShellAppTest
{
protected:
    void SetUp() override
    {
        ShellAppTest::SetUp();
        ASSERT_TRUE(Start());
    }
    void TearDown() override
    {
        if (CWnd* open = CVWindowsManager::GetManagedWnd(&IDW_MANAGED_TERMINALS))
            open->DestroyWindow();
        ShellAppTest::TearDown();
    }

    CDlgTerminals* Open()
    {
        CDlgTerminals::Display(nullptr);
        return dynamic_cast<CDlgTerminals*>(CVWindowsManager::GetManagedWnd(&IDW_MANAGED_TERMINALS));
    }

    std::size_t Warnings(const std::wstring& text) const
    {
        std::size_t count = 0;
        for (const auto& box : boxes.Boxes())
            count += box.text == text ? 1 : 0;
        return count;
    }
};

TEST_F(DlgTerminalsTest, WithoutTerminalsTheListIsEmptyAndTheStatusSaysSo)
{
    const TargetTerminals route({kez::net::Ipv4Address(INADDR_LOOPBACK, 9)});
    CDlgTerminals* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetList().GetRowCount(), 0u);
    EXPECT_EQ(window->GetStatusText(),
              L"0 Kez QZ Terminals (found by using UDP-port 19394 with a broadcast receive timeout of 0.50 seconds)");
    EXPECT_FALSE(window->IsSearching());
    EXPECT_EQ(window->GetList().GetColumnCount(), 15);
    EXPECT_FALSE(window->GetList().IsColumnDisplayed(CRowTerminal::eColHostNetworkName));
    // A second Display brings the same window forward.
    CDlgTerminals::Display(nullptr);
    EXPECT_EQ(CVWindowsManager::GetManagedWnd(&IDW_MANAGED_TERMINALS), window);
}

TEST_F(DlgTerminalsTest, StoredPortAboveSixteenBitsIsCutAndWrittenBack)
{
    CRegistryUtilityCU key(GetRegistryRootKeyPath() + CDlgTerminals::kSettingsKey);
    ASSERT_TRUE(key.WriteString(L"PortUDP", L"84930", false, false)); // 65536 + 19394
    ASSERT_TRUE(key.WriteString(L"ReceiveUDPTimeout", L"120", false, false));
    const TargetTerminals route({kez::net::Ipv4Address(INADDR_LOOPBACK, 9)});
    CDlgTerminals* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetSettings().portUDP, 19394u);
    EXPECT_EQ(window->GetSettings().receiveTimeoutMs, 120u);
    EXPECT_EQ(key.GetString(L"PortUDP", L"", false, false, false), L"19394");
}

TEST_F(DlgTerminalsTest, ListsTerminalsAndTakesTheirReports)
{
    FakeTerminal first("T-ONE", "127.0.0.2", Infos("ns-host", false), 2);
    FakeTerminal other("OTHER-PC", "127.0.0.3", Infos("localhost", true));
    std::vector<sockaddr_in> targets = first.Targets();
    for (const sockaddr_in& target : other.Targets())
        targets.push_back(target);
    const TargetTerminals route(targets);
    CDlgTerminals* window = Open();
    ASSERT_NE(window, nullptr);
    // The single-user server on another computer is left out; the two answers of T-ONE give one row.
    ASSERT_EQ(window->GetList().GetRowCount(), 1u);
    CRowTerminal* row = window->GetTerminalAt(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetColumn<std::wstring>(CRowTerminal::eColName), L"T-ONE");
    EXPECT_EQ(row->GetColumn<std::wstring>(CRowTerminal::eColServerInfo), L"Main@srv-host:19396");
    EXPECT_EQ(row->GetColumn<std::wstring>(CRowTerminal::eColHostNetworkIP), L"127.0.0.2");
    EXPECT_EQ(row->GetColumn<unsigned short>(CRowTerminal::eColPort), first.TcpPort());
    EXPECT_EQ(row->GetConnectionStatusText(), L"Connected!");
    EXPECT_EQ(window->GetStatusText().substr(0, 18), L"1 Kez QZ Terminal ");

    // Start server: the command goes out; a refusal warns once, later reports change the row only.
    first.AnswerStartServerWith(Commands::eCommandFromTerminalServerStartFailed,
                                Commands::SServerMainInfo{"srv-host", 70000, false, "Main"});
    window->GetList().SelectRowAt(0, true, false);
    window->OnPbStartServer();
    EXPECT_TRUE(row->IsStartServerPending());
    const std::wstring failed = L"The server on terminal 'T-ONE' could not be started!";
    ASSERT_TRUE(RunLoopUntil([&] { return !row->IsStartServerPending(); }));
    ASSERT_TRUE(RunLoopUntil([&] { return Warnings(failed) == 1; }));
    EXPECT_EQ(row->GetColumn<unsigned short>(CRowTerminal::eColServerPort), 4464);
    first.SendToAll(CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(
        Commands::eCommandFromTerminalServerStartFailed, Commands::SServerMainInfo{"srv-host", 19396, true, "Main"}));
    ASSERT_TRUE(RunLoopUntil([&] { return row->GetColumn<bool>(CRowTerminal::eColServerUp); }));
    EXPECT_EQ(row->GetImageSmall(), 3);
    RunLoopUntil([] { return false; }, 100);
    EXPECT_EQ(Warnings(failed), 1u);

    // Now up: a second start only warns.
    window->OnPbStartServer();
    ASSERT_TRUE(RunLoopUntil([&] { return Warnings(L"The server on terminal 'T-ONE' is already running!") == 1; }));

    // A report for a row that is gone is dropped with its record.
    auto* stale = new Commands::SServerMainInfo{"h", 1, true, "S"};
    window->SendMessage(Handler::GetServerMainInfoMessage(), reinterpret_cast<WPARAM>(window) + 8,
                        reinterpret_cast<LPARAM>(stale));

    // A terminal killed mid-report shows the lost connection.
    first.Stop();
    ASSERT_TRUE(RunLoopUntil([&] { return row->GetConnectionStatusText() == L"Connection lost!"; }));
}

TEST_F(DlgTerminalsTest, CommandsNeedASelection)
{
    const TargetTerminals route({kez::net::Ipv4Address(INADDR_LOOPBACK, 9)});
    CDlgTerminals* window = Open();
    ASSERT_NE(window, nullptr);
    boxes.Clear();
    window->OnPbLogin();
    window->OnPbStartServer();
    window->OnPbStartNamingService();
    ASSERT_EQ(boxes.Count(), 3u);
    for (const auto& box : boxes.Boxes())
        EXPECT_EQ(box.text, L"No terminal selected!");
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(CDlgTerminals::IDR_MENU_TERMINALS));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    window->PrepareContextMenu(*popup);
    EXPECT_EQ(popup->GetMenuState(CDlgTerminals::ID_TERMINALS_REFRESH, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(popup->GetMenuState(CDlgTerminals::ID_TERMINALS_LOGIN, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(popup->GetMenuState(CDlgTerminals::ID_TERMINALS_START_SERVER, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST(DlgTerminalsSingleUserTest, LocalhostOnAnotherComputerIsASingleUserServer)
{
    const std::wstring self = GetLocalComputerName();
    struct Case
    {
        std::wstring host, terminal;
        bool singleUser;
    };
    const std::vector<Case> cases = {
        {L"localhost", L"OTHER-PC", true}, {L"LocalHost", L"OTHER-PC", true}, {L"localhost", self, false},
        {L"srv-host", L"OTHER-PC", false}, {L"", L"OTHER-PC", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDlgTerminals::IsSingleUserServerOnOtherMachine(c.host, c.terminal), c.singleUser)
            << std::string(c.host.begin(), c.host.end());
}

} // namespace
} // namespace kez::sessions::test
