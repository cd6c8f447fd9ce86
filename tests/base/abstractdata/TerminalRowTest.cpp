#include "base/abstractdata/RowTerminal.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/LoopbackPeer.h"
#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TCPConnectionHandlerForTCPConnectionContainedInRowTerminal.h"
#include "base/utilities/TextConversion.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kez::test::LoopbackListener;
using kez::test::RecordingWindowTarget;
using kez::test::WaitUntil;
using Commands = CKezDbTerminalCommands;
using Handler = CTCPConnectionHandlerForTCPConnectionContainedInRowTerminal;

Commands::SMainInfos MakeInfos(const std::string& ns, std::uint16_t nsPort, bool nsUp, const std::string& server,
                               const std::string& host, std::uint16_t port, bool up)
{
    Commands::SMainInfos infos;
    infos.m_namingServiceHost = ns;
    infos.m_namingServicePort = nsPort;
    infos.m_namingServiceUp = nsUp;
    infos.m_serverName = server;
    infos.m_serverHost = host;
    infos.m_serverPort = port;
    infos.m_serverUp = up;
    return infos;
}

TEST(TerminalRowTest, ShowsTheAnnouncementInItsColumnsAndImage)
{
    struct Case
    {
        const char* name;
        Commands::SMainInfos infos;
        bool known;
        std::wstring serverInfo;
        std::wstring namingInfo;
        int image;
    };
    const std::vector<Case> cases = {
        {"all given, both down", MakeInfos("ns-host", 19395, false, "Main", "srv", 19396, false), false,
         L"Main@srv:19396", L"ns-host:19395", 0},
        {"naming service up", MakeInfos("ns-host", 19395, true, "Main", "srv", 19396, false), false, L"Main@srv:19396",
         L"ns-host:19395", 1},
        {"server up and known", MakeInfos("ns-host", 19395, false, "Main", "srv", 19396, true), true,
         L"Main@srv:19396 +", L"ns-host:19395", 2},
        {"both up", MakeInfos("ns-host", 19395, true, "Main", "srv", 19396, true), false, L"Main@srv:19396",
         L"ns-host:19395", 3},
        {"no server name", MakeInfos("ns-host", 19395, false, "", "srv", 19396, false), false, L"N/A", L"ns-host:19395",
         0},
        {"no server host", MakeInfos("ns-host", 19395, false, "Main", "", 19396, false), false, L"N/A",
         L"ns-host:19395", 0},
        {"server port 0, known", MakeInfos("ns-host", 19395, false, "Main", "srv", 0, false), true, L"N/A",
         L"ns-host:19395", 0},
        {"naming service port 0", MakeInfos("ns-host", 0, true, "Main", "srv", 19396, false), false, L"Main@srv:19396",
         L"N/A", 1},
        {"no naming service text", MakeInfos("", 19395, false, "Main", "srv", 19396, false), false, L"Main@srv:19396",
         L"N/A", 0},
        {"wide texts", MakeInfos("n\xC3\xA9", 1, false, "S\xC3\xA9rv", "h\xC3\xB4te", 2, false), false,
         L"S\u00e9rv@h\u00f4te:2", L"n\u00e9:1", 0},
    };
    const ACE_INET_Addr address(static_cast<u_short>(4000), "127.0.0.1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRowTerminal row(nullptr, 42, address, L"term", 4000, c.infos, c.known);
        EXPECT_EQ(row.GetTerminalNumber(), 42u);
        EXPECT_EQ(row.GetColumn<std::wstring>(CRowTerminal::eColName), L"term");
        EXPECT_EQ(row.GetColumn<std::wstring>(CRowTerminal::eColServerInfo), c.serverInfo);
        EXPECT_EQ(row.GetColumn<std::wstring>(CRowTerminal::eColNamingServiceInfo), c.namingInfo);
        // The same texts as a report of that state gives.
        EXPECT_EQ(c.serverInfo, CRowTerminal::GetServerInfoText(kez::utils::Utf8ToWide(c.infos.m_serverName),
                                                                kez::utils::Utf8ToWide(c.infos.m_serverHost),
                                                                c.infos.m_serverPort, c.infos.m_serverUp, c.known));
        EXPECT_EQ(c.namingInfo,
                  CRowTerminal::GetNamingServiceInfoText(kez::utils::Utf8ToWide(c.infos.m_namingServiceHost),
                                                         c.infos.m_namingServicePort, c.infos.m_namingServiceUp));
        EXPECT_EQ(row.GetImageSmall(), c.image);
        // The parts are kept as given, also when the summary says "N/A".
        EXPECT_EQ(row.GetColumn<unsigned short>(CRowTerminal::eColServerPort), c.infos.m_serverPort);
        EXPECT_EQ(row.GetColumn<bool>(CRowTerminal::eColServerUp), c.infos.m_serverUp);
        EXPECT_EQ(row.GetColumn<bool>(CRowTerminal::eColServerKnown), c.known);
        EXPECT_EQ(row.GetColumn<unsigned short>(CRowTerminal::eColNamingServicePort), c.infos.m_namingServicePort);
        EXPECT_EQ(row.GetColumn<bool>(CRowTerminal::eColNamingServiceUp), c.infos.m_namingServiceUp);
        EXPECT_EQ(row.GetConnectionStatusText(), L"Not connected!");
        row.SetImageSmall(7);
        EXPECT_EQ(row.GetImageSmall(), 7);
    }
}

TEST(TerminalRowTest, TerminalsAreToldApartByTheirNumberAlone)
{
    const ACE_INET_Addr address(static_cast<u_short>(4000), "127.0.0.1");
    const Commands::SMainInfos infos = MakeInfos("ns", 1, true, "S", "h", 2, true);
    CRowTerminal first(nullptr, 5, address, L"alpha", 4000, infos, false);
    CRowTerminal same(nullptr, 5, address, L"beta", 4001, infos, true);
    CRowTerminal other(nullptr, 6, address, L"alpha", 4000, infos, false);
    EXPECT_EQ(&first.GetUniqueKey(), &CRowTerminal::GetKey());
    EXPECT_EQ(CRowTerminal::GetKey().GetKeyIds(), std::set<unsigned int>{1});
    EXPECT_TRUE(first.IsEqualInKey(same, first.GetUniqueKey()));
    EXPECT_FALSE(first.IsEqualInKey(other, first.GetUniqueKey()));

    // Copies are plain rows with the columns, without connection or image.
    std::unique_ptr<CRow> clone(first.Clone());
    EXPECT_EQ(dynamic_cast<CRowTerminal*>(clone.get()), nullptr);
    EXPECT_EQ(clone->GetColumn<std::wstring>(CRowTerminal::eColServerInfo), L"S@h:2");
    std::unique_ptr<CRow> fresh(first.CreateNew());
    EXPECT_TRUE(fresh->IsEmpty());
}

TEST(TerminalRowTest, ReportsSetTheirColumnsAndTheImage)
{
    const ACE_INET_Addr address(static_cast<u_short>(4000), "127.0.0.1");
    CRowTerminal row(nullptr, 1, address, L"term", 4000, MakeInfos("ns", 19395, true, "Main", "srv", 19396, false),
                     false);
    ASSERT_EQ(row.GetImageSmall(), 1);

    struct ServerCase
    {
        const char* name;
        std::wstring server, host;
        unsigned short port;
        bool up, loggedIn;
        const bool* namingUp;
        bool updateImage;
        std::wstring info;
        int image;
    };
    const bool no = false;
    const std::vector<ServerCase> serverCases = {
        {"up and logged in", L"Main", L"srv", 19396, true, true, nullptr, true, L"Main@srv:19396 +", 3},
        {"naming flag given", L"Main", L"srv", 19396, true, false, &no, true, L"Main@srv:19396", 2},
        {"no image update", L"Main", L"srv", 19396, false, false, nullptr, false, L"Main@srv:19396", 2},
        {"down", L"Main", L"srv", 4464, false, false, nullptr, true, L"Main@srv:4464", 1},
        {"empty name, logged in", L"", L"srv", 1, true, true, nullptr, true, L"N/A", 3},
        {"empty host", L"Main", L"", 1, true, false, nullptr, true, L"N/A", 3},
        {"port 0, logged in", L"Main", L"srv", 0, false, true, nullptr, true, L"N/A", 1},
    };
    for (const ServerCase& c : serverCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(row.SetServerInfo(c.server, c.host, c.port, c.up, c.loggedIn, c.namingUp, c.updateImage));
        EXPECT_EQ(row.GetColumn<std::wstring>(CRowTerminal::eColServerInfo), c.info);
        EXPECT_EQ(row.GetColumn<std::wstring>(CRowTerminal::eColServer), c.server);
        EXPECT_EQ(row.GetColumn<std::wstring>(CRowTerminal::eColServerHost), c.host);
        EXPECT_EQ(row.GetColumn<unsigned short>(CRowTerminal::eColServerPort), c.port);
        EXPECT_EQ(row.GetColumn<bool>(CRowTerminal::eColServerUp), c.up);
        EXPECT_EQ(row.GetColumn<bool>(CRowTerminal::eColServerKnown), c.loggedIn);
        EXPECT_EQ(row.GetImageSmall(), c.image);
    }

    // The server is down now (last case); the naming service reports follow.
    struct NamingCase
    {
        const char* name;
        std::wstring host;
        unsigned short port;
        bool up;
        const bool* serverUp;
        std::wstring info;
        int image;
    };
    const bool yes = true;
    const std::vector<NamingCase> namingCases = {
        {"down", L"ns", 19395, false, nullptr, L"ns:19395", 0},
        {"up, server flag given", L"ns", 19395, true, &yes, L"ns:19395", 3},
        {"up, server from column", L"ns2", 7, true, nullptr, L"ns2:7", 1},
        {"no host", L"", 7, true, nullptr, L"N/A", 1},
        {"port 0", L"ns", 0, false, nullptr, L"N/A", 0},
    };
    for (const NamingCase& c : namingCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(row.SetNamingServiceInfo(c.host, c.port, c.up, c.serverUp, true));
        EXPECT_EQ(row.GetColumn<std::wstring>(CRowTerminal::eColNamingServiceInfo), c.info);
        EXPECT_EQ(row.GetColumn<std::wstring>(CRowTerminal::eColNamingService), c.host);
        EXPECT_EQ(row.GetColumn<unsigned short>(CRowTerminal::eColNamingServicePort), c.port);
        EXPECT_EQ(row.GetColumn<bool>(CRowTerminal::eColNamingServiceUp), c.up);
        EXPECT_EQ(row.GetImageSmall(), c.image);
    }

    // A row without the columns says so.
    CRowTerminal bare(nullptr, 2, address, L"t", 1, Commands::SMainInfos{}, false);
    bare.RemoveValue(CRowTerminal::eColServerKnown);
    EXPECT_FALSE(bare.SetServerInfo(L"a", L"b", 1, true, false));
}

// A fake terminal on loopback answers the connected row.
class TerminalConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        Handler::RegisterMessages();
        m_target = std::make_shared<RecordingWindowTarget>([this](const MSG& msg) {
            if (msg.message == Handler::GetServerMainInfoMessage()) {
                std::unique_ptr<Commands::SServerMainInfo> record(
                    reinterpret_cast<Commands::SServerMainInfo*>(msg.lParam));
                m_servers.push_back(*record);
            } else if (msg.message == Handler::GetNamingServiceMainInfoMessage()) {
                std::unique_ptr<Commands::SNamingServiceMainInfo> record(
                    reinterpret_cast<Commands::SNamingServiceMainInfo*>(msg.lParam));
                m_namingServices.push_back(*record);
            } else if (msg.message == CRowContainingTCPConnection::GetRedrawMessage()) {
                ++m_redraws;
            }
            m_rows.push_back(msg.wParam);
            return LRESULT(0);
        });
        m_window = kez::win::CreateWindowHandle(m_target);
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(m_listener.IsOpen());
        m_row = std::make_unique<CRowTerminal>(m_window, 1, m_listener.GetAddress(), L"term", m_listener.GetPort(),
                                               Commands::SMainInfos{}, false);
        ASSERT_TRUE(m_row->EstablishTCPConnection());
        ASSERT_TRUE(m_listener.Accept(m_peer));
    }
    void TearDown() override
    {
        m_row.reset();
        m_peer.close();
        kez::win::DestroyWindowHandle(m_window);
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
    }

    void Send(const std::string& text)
    {
        const std::string bytes = text + std::string(1, '\0');
        ASSERT_EQ(m_peer.send_n(bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Delivers posts until the row took the command code.
    bool WaitForCommand(std::uint32_t command)
    {
        return WaitUntil([&] {
            m_target->DeliverAll();
            return m_row->GetLastCommandFromTerminal() == command;
        });
    }
    // The oldest queued report code, once the connection's thread has queued one: it notes
    // the last code before it queues the report.
    std::uint32_t TakeQueuedCommand()
    {
        std::uint32_t command = 0;
        WaitUntil([&] { return (command = m_row->TakeLastCommandFromTerminal()) != 0; });
        return command;
    }

    LoopbackListener m_listener;
    std::shared_ptr<RecordingWindowTarget> m_target;
    HWND m_window = nullptr;
    std::unique_ptr<CRowTerminal> m_row;
    ACE_SOCK_Stream m_peer;
    std::vector<Commands::SServerMainInfo> m_servers;
    std::vector<Commands::SNamingServiceMainInfo> m_namingServices;
    std::vector<WPARAM> m_rows;
    int m_redraws = 0;
};

TEST_F(TerminalConnectionTest, TurnsTheTerminalsReportsIntoMessagesAndReportsTheLoss)
{
    const Commands::SServerMainInfo server{"srv-host", 19396, true, "Main"};
    const Commands::SNamingServiceMainInfo naming{"ns-host", 19395, true};
    struct Case
    {
        const char* name;
        std::string text;
        std::uint32_t command;
        std::size_t servers;
        std::size_t namingServices;
    };
    const std::vector<Case> cases = {
        {"server started",
         CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(Commands::eCommandFromTerminalServerStarted, server), 4,
         1, 0},
        {"main infos only update the code",
         CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(MakeInfos("a", 1, true, "b", "c", 2, true)), 3, 1, 0},
        {"naming service state",
         CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(Commands::eCommandFromTerminalNamingServiceState,
                                                                naming),
         2, 1, 1},
        {"server report that does not parse", "8\t47114712\tport=x", 8, 1, 1},
        {"unknown code", "13\t47114712", 13, 1, 1},
        {"server ended",
         CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(Commands::eCommandFromTerminalServerEnded, server), 8,
         2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send(c.text);
        ASSERT_TRUE(WaitForCommand(c.command));
        ASSERT_TRUE(WaitUntil([&] {
            m_target->DeliverAll();
            return m_servers.size() == c.servers && m_namingServices.size() == c.namingServices;
        }));
    }
    EXPECT_EQ(m_servers.front(), server);
    EXPECT_EQ(m_namingServices.front(), naming);
    for (WPARAM row : m_rows)
        EXPECT_EQ(row, reinterpret_cast<WPARAM>(m_row.get()));
    EXPECT_EQ(m_redraws, 1);

    m_peer.close();
    ASSERT_TRUE(WaitUntil([&] {
        m_target->DeliverAll();
        return m_redraws == 2;
    }));
    EXPECT_EQ(m_row->GetConnectionStatusText(), L"Connection lost!");
    EXPECT_FALSE(m_row->IsConnected());
}

TEST_F(TerminalConnectionTest, StartCommandsGoOutAndArePendingUntilCleared)
{
    EXPECT_FALSE(m_row->IsStartServerPending());
    EXPECT_FALSE(m_row->IsStartNamingServicePending());
    ASSERT_TRUE(m_row->SendStartServerCommand(2000));
    EXPECT_EQ(kez::test::ReadBytes(m_peer, 11), std::string("4\t47114711") + std::string(1, '\0'));
    EXPECT_TRUE(m_row->IsStartServerPending());
    EXPECT_FALSE(m_row->IsStartNamingServicePending());
    ASSERT_TRUE(m_row->SendStartNamingServiceCommand(2000));
    EXPECT_EQ(kez::test::ReadBytes(m_peer, 11), std::string("5\t47114711") + std::string(1, '\0'));
    EXPECT_TRUE(m_row->IsStartNamingServicePending());
    m_row->ClearStartServerPending();
    m_row->ClearStartNamingServicePending();
    EXPECT_FALSE(m_row->IsStartServerPending());
    EXPECT_FALSE(m_row->IsStartNamingServicePending());

    // The last code is taken once.
    Send(CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(Commands::eCommandFromTerminalServerStartFailed,
                                                                Commands::SServerMainInfo{"h", 1, false, "S"}));
    ASSERT_TRUE(WaitForCommand(5));
    EXPECT_EQ(TakeQueuedCommand(), 5u);
    EXPECT_EQ(m_row->TakeLastCommandFromTerminal(), 0u);

    // A start's answer and the state report right behind it keep their own codes, in order;
    // texts that post nothing leave none.
    const std::string answer = CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(
        Commands::eCommandFromTerminalServerStarted, Commands::SServerMainInfo{"h", 1, true, "S"});
    const std::string state = CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(
        Commands::eCommandFromTerminalNamingServiceState, Commands::SNamingServiceMainInfo{"h", 1, true});
    Send(answer + std::string(1, '\0') + "13\t47114712" + std::string(1, '\0') + state);
    ASSERT_TRUE(WaitForCommand(2));
    EXPECT_EQ(TakeQueuedCommand(), 4u);
    EXPECT_EQ(TakeQueuedCommand(), 2u);
    EXPECT_EQ(m_row->TakeLastCommandFromTerminal(), 0u);

    // Without a connection nothing is sent and nothing is pending.
    m_row->FinishTCPConnection();
    EXPECT_FALSE(m_row->SendStartServerCommand(100));
    EXPECT_FALSE(m_row->IsStartServerPending());
}

TEST_F(TerminalConnectionTest, SendsCommandsAndStopsWhenTheRowGoes)
{
    const std::string command = CKezDbTerminalCommandBuilder::BuildCommandToTerminal(
        Commands::eCommandToTerminalGetMainInfos, Commands::eCommandFromManager);
    ASSERT_TRUE(m_row->SendCommandToTCPConnection(command, 1000));
    EXPECT_EQ(kez::test::ReadBytes(m_peer, command.size() + 1), command + std::string(1, '\0'));
    m_row.reset();
    EXPECT_TRUE(kez::test::WaitForEnd(m_peer));
    m_target->DeliverAll();
    EXPECT_EQ(m_redraws, 1);
}

} // namespace
