// The shutdown of a cluster from the online sessions window over a server kept in a PostgreSQL
// primary with a streaming standby and served by two serves (tests/tools/PgFailoverPair.h): the
// console is on the main server through the naming service's serve and on its partner through
// the other serve. The shutdown logs off from the partner first, ends the sessions at both
// serves, and when it fails logs in to the partner again.

#include "gui/sessions/DlgOnlineUsers.h"

#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "gui/sessions/SessionsFrame.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/PgCluster.h"
#include "support/UiTestSupport.h"
#include "tools/PgFailoverPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kez::sessions::test {
namespace {

using kez::test::CPgFailoverPair;

constexpr const wchar_t* kMainName = L"Shared@STUDIO";
constexpr const wchar_t* kPartnerName = L"Shared@127.0.0.1";
constexpr const char* kPassword = "failover secret";
constexpr int kWaitMs = 30000;

// The main frame as the window asks it: records the log-offs, disconnects and logins again.
class RecordingSessionsFrame : public ISessionsFrame
{
public:
    bool CanLogOffOrShutdown(std::uint16_t, const std::wstring& name, bool shutdown, bool) override
    {
        asked.push_back(name + (shutdown ? L" shutdown" : L" logoff"));
        return true;
    }
    bool LogOffServer(std::uint16_t serverId) override
    {
        loggedOff.push_back(serverId);
        return true;
    }
    void DisconnectServer(CKezDbServer* server) override { disconnected.push_back(server); }
    bool LoginToServerFromData(const SPartnerLogin& login) override
    {
        loginsAgain.push_back(login);
        return true;
    }

    std::vector<std::wstring> asked;
    std::vector<std::uint16_t> loggedOff;
    std::vector<CKezDbServer*> disconnected;
    std::vector<SPartnerLogin> loginsAgain;
};

class ClusterShutdownPgTest : public kez::test::ShellAppTest
{
protected:
    void SetUp() override
    {
        if (!kez::test::PgCluster::BinDir())
            GTEST_SKIP() << "PostgreSQL is not installed";
        // The pair makes its server in a naming root of its own; this program keeps its own.
        const char* root = std::getenv("KEZ_NAMING_ROOT");
        const std::optional<std::string> ownRoot = root ? std::optional<std::string>(root) : std::nullopt;
        CPgFailoverPair::SOptions options;
        options.qzserver = KEZ_QZSERVER_BINARY;
        std::string problem;
        const bool started = m_pair.Start(options, problem);
        if (ownRoot)
            ::setenv("KEZ_NAMING_ROOT", ownRoot->c_str(), 1);
        ASSERT_TRUE(started) << problem;
        std::ifstream file(m_pair.Folder() / "server.pem", std::ios::binary);
        const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(pem.empty());
        // The main server through the naming service's serve, its partner at the other one.
        for (const auto& [naming, port] :
             {std::pair{"STUDIO", m_pair.FirstPort()}, {"127.0.0.1", m_pair.SecondPort()}}) {
            kez::rpc::SEndpoint endpoint;
            endpoint.host = "127.0.0.1";
            endpoint.port = port;
            endpoint.rootCertificates = pem;
            kez::rpc::EngineConnector::SetRoute(naming, endpoint);
            m_routes.push_back(naming);
        }
        m_previousFrame = SetSessionsFrame(&m_frame);

        ShellAppTest::SetUp();
        ASSERT_TRUE(Start());
        m_main = Connect(L"STUDIO");
        ASSERT_NE(m_main, nullptr);
        ASSERT_TRUE(app->AddToAvailableServers(m_main.get(), false));
        ASSERT_FALSE(frame.attached.empty());
        m_mainId = frame.attached.front();
        ASSERT_TRUE(KezServerData::AttachServer(*m_main, m_mainId));
        m_partner = Connect(L"127.0.0.1");
        ASSERT_NE(m_partner, nullptr);
        ASSERT_NE(CKezDbServers::GetInstance()->RegisterServer(m_partner.get()), 0u);
        m_setUp = true;
    }

    void TearDown() override
    {
        if (CDlgOnlineUsers* open = CDlgOnlineUsers::GetOpen())
            open->DestroyWindow();
        if (m_setUp) {
            EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u)
                << kez::utils::WideToUtf8(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.message);
        }
        if (m_partner)
            CKezDbServers::GetInstance()->UnregisterServer(kPartnerName);
        m_partner.reset();
        if (m_main && m_mainId != 0) {
            KezServerData::DetachServer(*m_main, m_mainId);
            CKezDbServers::GetInstance()->UnregisterServer(kMainName);
        }
        m_main.reset();
        if (app)
            ShellAppTest::TearDown();
        SetSessionsFrame(m_previousFrame);
        for (const std::string& naming : m_routes)
            kez::rpc::EngineConnector::SetRoute(naming, std::nullopt);
        m_pair.Stop();
    }

    static std::unique_ptr<CKezDbServer> Connect(const std::wstring& namingService)
    {
        auto connection =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           static_cast<CKezDbI::eReceiveNotification>(0x43F), L"NULL", 15000, true);
        if (!connection->OpenServerAny(L"Shared", namingService, CPgFailoverPair::kServerPort) ||
            !connection->DoLogin(L"Administrator", kez::utils::FromUtf8(kPassword))) {
            ADD_FAILURE() << connection->GetLastErrorStr();
            return nullptr;
        }
        return connection;
    }

    // The shutdown window on the main server, its shutdown confirmed.
    CDlgOnlineUsers* ShutDownTheMainServer()
    {
        CDlgOnlineUsers::Display(nullptr, CDlgOnlineUsers::kCommandShutdown);
        CDlgOnlineUsers* window = CDlgOnlineUsers::GetOpen();
        EXPECT_NE(window, nullptr);
        if (window == nullptr)
            return nullptr;
        boxes.QueueAnswer(IDYES);
        window->OnOK();
        return window;
    }

    CPgFailoverPair m_pair;
    std::vector<std::string> m_routes;
    RecordingSessionsFrame m_frame;
    ISessionsFrame* m_previousFrame = nullptr;
    std::unique_ptr<CKezDbServer> m_main;
    std::uint16_t m_mainId = 0;
    std::unique_ptr<CKezDbServer> m_partner;
    bool m_setUp = false;
};

TEST_F(ClusterShutdownPgTest, TheClusterShutsDownAsAWholeAfterTheLogOffFromThePartner)
{
    ASSERT_EQ(m_main->GetServerType(), CKezDbI::eServerTypeMain);
    CDlgOnlineUsers* window = ShutDownTheMainServer();
    ASSERT_NE(window, nullptr);

    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, L"Shutdown");
    EXPECT_EQ(boxes.Last().text.find(L"Do you really want to shutdown the cluster configured with main server '" +
                                     std::wstring(kMainName) + L"'?"),
              0u)
        << kez::utils::WideToUtf8(boxes.Last().text);
    EXPECT_EQ(m_frame.loggedOff, (std::vector<std::uint16_t>{CKezDbServerList::FindServerId(m_partner.get())}));
    EXPECT_EQ(window->GetStatusBar()->GetText(1), L"The cluster configured with main server '" +
                                                      std::wstring(kMainName) + L"' has been shutdown successfully.");
    EXPECT_EQ(m_frame.disconnected, (std::vector<CKezDbServer*>{m_main.get()}));
    EXPECT_TRUE(m_frame.loginsAgain.empty());
    // The frame here did not log off for real: the shutdown ends the partner's session at the
    // other serve too.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return !m_partner->IsValid(); }, kWaitMs));
}

TEST_F(ClusterShutdownPgTest, AFailedClusterShutdownLogsInToThePartnerAgain)
{
    // The console's session on the main server ends behind its back: the server refuses the
    // shutdown.
    auto administrator = Connect(L"STUDIO");
    ASSERT_NE(administrator, nullptr);
    ASSERT_TRUE(CVDBAdmin(administrator.get()).DisconnectSession(m_main->GetSessionID()));
    CDlgOnlineUsers* window = ShutDownTheMainServer();
    ASSERT_NE(window, nullptr);

    const std::wstring failure =
        L"The cluster configured with main server '" + std::wstring(kMainName) + L"' could NOT be shutdown.";
    EXPECT_EQ(window->GetStatusBar()->GetText(1), failure);
    EXPECT_EQ(boxes.Last().text, failure);
    EXPECT_EQ(m_frame.loggedOff.size(), 1u);
    ASSERT_EQ(m_frame.loginsAgain.size(), 1u);
    const SPartnerLogin& again = m_frame.loginsAgain.front();
    EXPECT_EQ(again.server, kPartnerName);
    EXPECT_EQ(again.userId, m_partner->GetUser().GetID());
    EXPECT_EQ(again.password, kez::utils::FromUtf8(kPassword));
    EXPECT_EQ(again.sysAdminOnReplication,
              CKezDbServers::CheckServerRequirements(m_partner.get(), CKezDbServers::kRequireNoReplication));
    EXPECT_TRUE(m_frame.disconnected.empty());
    EXPECT_TRUE(administrator->IsValid()) << "the cluster still runs";
    administrator->Logout();
}

// The console on the replication server alone (a session opened at the other serve): its
// emergency shutdown ends the server's sessions at that serve, while the main server and its
// session at the naming service's serve go on.
TEST_F(ClusterShutdownPgTest, TheEmergencyShutdownOfTheReplicationServerLeavesTheMainServerRunning)
{
    KezServerData::DetachServer(*m_main, m_mainId);
    CKezDbServers::GetInstance()->UnregisterServer(kMainName);
    m_mainId = 0;
    auto replica =
        std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                       static_cast<CKezDbI::eReceiveNotification>(0x43F), L"NULL", 15000, true);
    ASSERT_TRUE(
        replica->OpenServerAt(L"Shared", L"STUDIO", CPgFailoverPair::kServerPort, "127.0.0.1", m_pair.SecondPort()))
        << replica->GetLastErrorStr();
    ASSERT_TRUE(replica->DoLogin(L"Administrator", kez::utils::FromUtf8(kPassword))) << replica->GetLastErrorStr();
    ASSERT_EQ(replica->GetServerType(), CKezDbI::eServerTypeReplication);
    const std::size_t attachedBefore = frame.attached.size();
    ASSERT_TRUE(app->AddToAvailableServers(replica.get(), false));
    ASSERT_GT(frame.attached.size(), attachedBefore);
    const std::uint16_t replicaId = frame.attached.back();
    ASSERT_TRUE(KezServerData::AttachServer(*replica, replicaId));

    CDlgOnlineUsers* window = ShutDownTheMainServer();
    ASSERT_NE(window, nullptr);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, L"Emergency shutdown");
    const std::wstring status = window->GetStatusBar()->GetText(1);
    EXPECT_EQ(status.find(L"The replication server '"), 0u) << kez::utils::WideToUtf8(status);
    EXPECT_NE(status.find(L"' has been emergency shutdown successfully."), std::wstring::npos)
        << kez::utils::WideToUtf8(status);
    EXPECT_EQ(m_frame.disconnected, (std::vector<CKezDbServer*>{replica.get()}));
    EXPECT_TRUE(m_frame.loggedOff.empty());
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return !replica->IsValid(); }, kWaitMs));
    // The partner's session runs at that serve too; the main server's goes on.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return !m_partner->IsValid(); }, kWaitMs));
    EXPECT_TRUE(m_main->IsValid());
    std::vector<CVDBAdmin::ONLINEUSER> users;
    ASSERT_TRUE(CVDBAdmin(m_main.get()).GetOnlineUser(nullptr, nullptr, &users)) << m_main->GetLastErrorStr();
    EXPECT_TRUE(std::any_of(users.begin(), users.end(), [&](const CVDBAdmin::ONLINEUSER& user) {
        return user.sessionId == m_main->GetSessionID();
    }));

    if (CDlgOnlineUsers* open = CDlgOnlineUsers::GetOpen())
        open->DestroyWindow();
    KezServerData::DetachServer(*replica, replicaId);
    CKezDbServers::GetInstance()->UnregisterServer(kMainName);
}

} // namespace
} // namespace kez::sessions::test
