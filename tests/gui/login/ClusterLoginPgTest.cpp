// The console over a server kept in a PostgreSQL primary with a streaming standby and served by
// two serves (tests/tools/PgFailoverPair.h): logged in through the naming service's serve it is
// on the main server; once its connections followed the promoted standby to the other serve, on
// the replication server, which the login dialog, the server counts and the requirement checks
// then treat as such.

#include "gui/login/DlgLogin.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/platform/win/NameResolution.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/platform/win/Registry.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/KezDbServersNoTS.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/VComboBox.h"
#include "gui/login/FakeLoginApp.h"
#include "gui/login/NamingServiceSearch.h"
#include "support/MessageBoxResponder.h"
#include "support/PgCluster.h"
#include "support/UiTestSupport.h"
#include "support/Wait.h"
#include "tools/PgFailoverPair.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kez::test::CPgFailoverPair;

constexpr const wchar_t* kNamingService = L"STUDIO";
constexpr const wchar_t* kServerName = L"Shared";
constexpr const wchar_t* kAdministrator = L"Administrator";
constexpr const wchar_t* kDisplayName = L"Shared@STUDIO";
constexpr int kWaitMs = 30000;

// No naming service is searched for on the network; the servers are the naming service's own.
class QuietSearch : public kez::login::INamingServiceSearch
{
public:
    QuietSearch() { m_previous = kez::login::SetNamingServiceSearch(this); }
    ~QuietSearch() override { kez::login::SetNamingServiceSearch(m_previous); }
    QuietSearch(const QuietSearch&) = delete;
    QuietSearch& operator=(const QuietSearch&) = delete;

    kezsd::SResult SearchByServiceLocation(std::vector<std::string>&) override { return kezsd::SResult::Ok(); }
    int SearchByBroadcast(std::vector<std::string>&, std::uint16_t, unsigned) override { return 0; }
    std::vector<CVDBServer> ListServers(const std::string& namingService, std::uint16_t port,
                                        std::string& failure) override
    {
        kez::login::INamingServiceSearch* mine = kez::login::SetNamingServiceSearch(nullptr);
        std::vector<CVDBServer> servers =
            kez::login::GetNamingServiceSearch().ListServers(namingService, port, failure);
        kez::login::SetNamingServiceSearch(mine);
        return servers;
    }

private:
    kez::login::INamingServiceSearch* m_previous = nullptr;
};

class ClusterLoginPgTest : public ::testing::Test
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
        kez::rpc::SEndpoint endpoint;
        endpoint.host = "127.0.0.1";
        endpoint.port = m_pair.FirstPort();
        endpoint.rootCertificates.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        ASSERT_FALSE(endpoint.rootCertificates.empty());
        kez::rpc::EngineConnector::SetRoute("STUDIO", endpoint);
        m_routed = true;

        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        m_previousResolver = kez::win::NameResolution::Install(std::make_shared<kez::win::NameResolutionTable>(
            std::vector<kez::win::NameResolutionTable::SHost>{{"localhost", {"127.0.0.1"}, {}}}));
        CKezDbServers::GetInstance();
        m_app.m_mainWindow = &m_mainWindow;
    }

    void TearDown() override
    {
        if (m_dialog)
            m_dialog->CloseOnExit();
        m_dialog = nullptr;
        if (m_sysAdmin)
            m_sysAdmin->Logout();
        m_sysAdmin.reset();
        {
            CVLightLockGuard guard(CKezDbServers::GetLock());
            CKezDbServers::GetTable().Clear();
        }
        if (m_previousResolver)
            kez::win::NameResolution::Install(m_previousResolver);
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
        if (m_routed)
            kez::rpc::EngineConnector::SetRoute("STUDIO", std::nullopt);
        m_pair.Stop();
    }

    // Logs in through the login dialog as the Administrator, with the system-administrator box
    // set as given when it is shown; the connection the application got.
    CKezDbServer* LogInThroughTheDialog(std::optional<bool> asSysAdmin = std::nullopt)
    {
        if (!m_dialog) {
            m_dialog = new CDlgLogin({}, nullptr);
            EXPECT_TRUE(m_dialog->Create(nullptr));
        }
        m_dialog->ShowDialogFor(kNamingService, kServerName, kAdministrator, 0);
        auto& users = Control<CComboBox>(CDlgLogin::IDC_CB_USER);
        const int index = ComboBoxFindStringExactCS(&users, kAdministrator, false);
        EXPECT_GE(index, 0);
        if (index < 0)
            return nullptr;
        if (m_dialog->GetUser() != kAdministrator) {
            users.SetCurSel(index);
            m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgLogin::IDC_CB_USER, CBN_SELCHANGE),
                                  reinterpret_cast<LPARAM>(users.GetSafeHwnd()));
        }
        if (asSysAdmin) {
            auto& box = Control<CCheckButton>(CDlgLogin::IDC_CHK_AS_SYSADMIN);
            EXPECT_TRUE(box.IsWindowVisible());
            box.SetCheck(*asSysAdmin ? BST_CHECKED : BST_UNCHECKED);
        }
        Control<CEdit>(CDlgLogin::IDC_EDT_PASSWORD).SetWindowText(L"failover secret");
        QWidget* widget = m_dialog->GetWidget();
        widget->activateWindow();
        QApplication::setActiveWindow(widget);
        EXPECT_TRUE(QTest::qWaitForWindowActive(widget));
        m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgLogin::IDC_PB_LOGIN, 0), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_dialog->IsLoginRunning(); }, kWaitMs));
        EXPECT_EQ(m_app.m_servers.size(), 1u)
            << m_boxes.Count() << " boxes: " << kez::utils::ToUtf8(m_boxes.Last().text);
        return m_app.m_servers.empty() ? nullptr : m_app.m_servers.back().get();
    }

    // The dialog shown again for the logged-in server: the server type it shows and whether the
    // system-administrator box is shown, and checked.
    struct SShown
    {
        std::wstring typeText;
        int type = 0;
        bool boxShown = false;
        bool boxChecked = false;
        bool operator==(const SShown&) const = default;
        friend void PrintTo(const SShown& shown, std::ostream* out)
        {
            *out << '"' << kez::utils::ToUtf8(shown.typeText) << "\" type " << shown.type << " box "
                 << (shown.boxShown ? "shown" : "hidden") << (shown.boxChecked ? " checked" : "");
        }
    };
    SShown ShowAgain()
    {
        m_dialog->ShowDialogFor(kNamingService, kServerName, kAdministrator, 0);
        SShown shown;
        Control<CStatic>(CDlgLogin::IDC_STC_SERVER_TYPE).GetWindowText(shown.typeText);
        shown.type = m_dialog->GetServerType();
        auto& box = Control<CCheckButton>(CDlgLogin::IDC_CHK_AS_SYSADMIN);
        shown.boxShown = box.IsWindowVisible() != FALSE;
        shown.boxChecked = box.GetCheck() == BST_CHECKED;
        m_dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
        return shown;
    }

    // A connection of the console's kind through the naming service, logged in as the
    // Administrator with the priority given.
    static std::unique_ptr<CKezDbServer> Connect(CVDBConstants::eSessionPriority priority)
    {
        auto connection = std::make_unique<CKezDbServer>(L"", L"", 0, priority, L"NULL", CKezDbI::eAccessReadWrite,
                                                         CKezDbI::eReceiveNone, L"NULL", 15000, true);
        if (!connection->OpenServerAny(kServerName, kNamingService, CPgFailoverPair::kServerPort) ||
            !connection->DoLogin(kAdministrator, L"failover secret")) {
            ADD_FAILURE() << connection->GetLastErrorStr();
            return nullptr;
        }
        return connection;
    }

    // The primary is lost and its standby promoted; true once every connection given moved to
    // the other serve.
    ::testing::AssertionResult FailOver(const std::vector<CKezDbServer*>& connections)
    {
        std::string problem;
        if (!m_pair.Primary().Crash(problem) || !m_pair.Standby().Promote(problem))
            return ::testing::AssertionFailure() << problem;
        return WaitUntilMoved(connections);
    }

    // True once every connection given is logged in at the other serve.
    static ::testing::AssertionResult WaitUntilMoved(const std::vector<CKezDbServer*>& connections)
    {
        const bool moved = QTest::qWaitFor(
            [&] {
                for (CKezDbServer* connection : connections) {
                    if (connection->GetServerType() != CKezDbI::eServerTypeReplication || !connection->IsValid())
                        return false;
                }
                return true;
            },
            kWaitMs);
        return moved ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "not moved in time";
    }

    template <class T> T& Control(int id) { return *dynamic_cast<T*>(m_dialog->GetDlgItem(id)); }

    CPgFailoverPair m_pair;
    bool m_routed = false;
    QuietSearch m_search;
    kez::test::MessageBoxResponder m_boxes;
    CWnd m_mainWindow;
    kez::test::FakeLoginApp m_app;
    CDlgLogin* m_dialog = nullptr;
    std::unique_ptr<CKezDbServer> m_sysAdmin;
    std::shared_ptr<kez::win::INameResolver> m_previousResolver;
};

TEST_F(ClusterLoginPgTest, TheLoginDialogShowsTheReplicationServerAndItsSystemAdministratorBox)
{
    CKezDbServer* console = LogInThroughTheDialog();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(ShowAgain(), (SShown{L"Main server", CDlgLogin::kServerTypeMain, false, false}));

    // The naming service's serve goes and the console moves to the other one; once it serves
    // again the naming service lists the server, and the console stays where it is.
    m_pair.StopFirstServe();
    ASSERT_TRUE(WaitUntilMoved({console}));
    std::string problem;
    ASSERT_TRUE(m_pair.StartFirstServe(problem)) << problem;
    // The Administrator on the replication server sees the box, unchecked: the session does not
    // have the system administrator's priority.
    EXPECT_EQ(ShowAgain(), (SShown{L"Replication server", CDlgLogin::kServerTypeReplication, true, false}));
    EXPECT_EQ(m_boxes.Count(), 0u) << kez::utils::ToUtf8(m_boxes.Last().text);
}

// The box re-creates the connection with the priority chosen; the new one opens at the serve the
// replaced one runs on, so it stays on the replication server the dialog showed.
TEST_F(ClusterLoginPgTest, TheSystemAdministratorBoxLogsInAgainOnTheReplicationServer)
{
    CKezDbServer* console = LogInThroughTheDialog();
    ASSERT_NE(console, nullptr);
    m_pair.StopFirstServe();
    ASSERT_TRUE(WaitUntilMoved({console}));
    std::string problem;
    ASSERT_TRUE(m_pair.StartFirstServe(problem)) << problem;

    struct SStep
    {
        const char* what;
        bool asSysAdmin;
        std::uint32_t priority;
        const wchar_t* status;
    };
    const SStep steps[] = {
        {"ticked", true, CVDBConstants::ePrioritySystemAdministrator,
         L"Status: Logged in at server 'Shared@STUDIO' as user 'Administrator' (as SysDBA)"},
        {"unticked again", false, CVDBConstants::ePriorityHigh,
         L"Status: Logged in at server 'Shared@STUDIO' as user 'Administrator'"},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.what);
        CKezDbServer* session = LogInThroughTheDialog(step.asSysAdmin);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->GetSessionPriority(), step.priority);
        EXPECT_TRUE(session->IsValid());
        EXPECT_EQ(session->GetServerType(), CKezDbI::eServerTypeReplication);
        EXPECT_EQ(session->GetActualPortNumber(), m_pair.SecondPort());
        EXPECT_EQ(CKezDbServerBase::GetDisplayName(session), kDisplayName);
        // The dialog stays with the naming service chosen.
        EXPECT_EQ(m_dialog->GetNamingService(), kNamingService);
        EXPECT_EQ(m_dialog->GetStatusText(), step.status);
        EXPECT_EQ(ShowAgain(),
                  (SShown{L"Replication server", CDlgLogin::kServerTypeReplication, true, step.asSysAdmin}));
    }
    EXPECT_EQ(m_boxes.Count(), 0u) << kez::utils::ToUtf8(m_boxes.Last().text);
}

TEST_F(ClusterLoginPgTest, TheCountsAndTheRequirementsSkipTheReplicationServer)
{
    CKezDbServer* console = LogInThroughTheDialog();
    ASSERT_NE(console, nullptr);
    m_sysAdmin = Connect(CVDBConstants::ePrioritySystemAdministrator);
    ASSERT_NE(m_sysAdmin, nullptr);
    const CKezDbServers& servers = *CKezDbServers::GetInstance();
    struct SPlace
    {
        const char* where;
        std::uint16_t counted;
        bool consolePasses;
    };
    const auto expectPlace = [&](const SPlace& place) {
        SCOPED_TRACE(place.where);
        EXPECT_EQ(servers.GetNumberOfServers(false, false, false), 1u);
        EXPECT_EQ(servers.GetNumberOfServers(true, false, false), place.counted);
        EXPECT_EQ(CKezDbServers::CheckServerRequirements(console, CKezDbServers::kRequireNoReplication),
                  place.consolePasses);
        // A session of the system administrator's priority passes on either server.
        EXPECT_TRUE(CKezDbServers::CheckServerRequirements(m_sysAdmin.get(), CKezDbServers::kRequireNoReplication));
    };
    expectPlace({"on the main server", 1, true});
    ASSERT_TRUE(FailOver({console, m_sysAdmin.get()}));
    expectPlace({"on the replication server", 0, false});
    EXPECT_EQ(m_sysAdmin->GetSessionPriority(), CVDBConstants::ePrioritySystemAdministrator)
        << "the priority moves with the session";
}

} // namespace
