// The terminals window against `qzserver terminal` processes on this computer: the search
// broadcast on loopback, the rows of their reports, a server started from the window that a
// console then logs in to, and a terminal that dies in the middle of a report.

#include "gui/sessions/DlgTerminals.h"

#include "FakeTerminal.h"
#include "base/abstractdata/RowTerminal.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/PeerProcess.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kez::sessions::test {
namespace {

using namespace std::chrono_literals;
using kez::test::PeerProcess;
using kez::ui::test::RunLoopUntil;

// The same limit in two forms, a duration for the process waits and milliseconds for
// `RunLoopUntil`. They have to be changed together.
constexpr auto kDeadline = 20s;
constexpr int kDeadlineMs = 20000;
constexpr const char* kServer = "Served";

// A file that cannot be opened gives an empty string, so a missing log does not disturb the
// failure message it is meant for.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A row without the column gives a visible marker, so a comparison fails with a readable text and
// the absent column is never read.
std::wstring Text(const CRowTerminal& row, unsigned column)
{
    return row.HasColumn(column) ? row.GetColumn<std::wstring>(column) : L"<missing>";
}

// An absent column counts as false, so only a true result proves that the row has the column.
bool Flag(const CRowTerminal& row, unsigned column)
{
    return row.HasColumn(column) && row.GetColumn<bool>(column);
}

// One `qzserver terminal` of a naming root of its own. It names itself and its serve by host,
// a loopback address other than 127.0.0.1 that both listen on alone.
class Terminal
{
public:
    // `host` is used for the folder before it is moved from. This holds because members are
    // initialised in the order of their declaration, and `m_folder` comes before `m_host`.
    Terminal(const std::filesystem::path& folder, std::string host, std::filesystem::path root)
        : m_folder(folder / host), m_host(std::move(host)), m_root(std::move(root))
    {
        std::filesystem::create_directories(m_folder);
    }
    // The terminal is killed first, so it cannot start another serve while the ones it left are
    // being ended.
    ~Terminal()
    {
        m_process.Kill();
        StopStartedServes();
    }
    // A copy would end the same process and the same serves a second time.
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Starts it on the UDP port (0: a free one) and waits for its "listening" line.
    void Start(std::uint16_t udp, const std::filesystem::path& cert, const std::filesystem::path& key,
               const std::vector<std::string>& faults = {})
    {
        const std::filesystem::path config = m_folder / "terminal.conf";
        // The temporary stream closes the file at the end of the statement, so the configuration
        // is complete before the process reads it. Port 0 lets the system choose a free TCP port
        // for the terminal and for its serve.
        std::ofstream(config) << "root = " << m_root.string() << "\nserver = " << kServer << "\nhost = " << m_host
                              << "\nlisten = " << m_host << ":0\nserve.listen = " << m_host
                              << ":0\nserve.cert = " << cert.string() << "\nserve.key = " << key.string() << "\n";
        ::chmod(config.c_str(), 0600);
        std::vector<std::string> argv = {KEZ_QZSERVER_BINARY, "terminal", "--config",
                                         config.string(),     "--udp",    std::to_string(udp)};
        for (const std::string& fault : faults) {
            argv.push_back("--fault");
            argv.push_back(fault);
        }
        // A failed `ASSERT` leaves only this function, which is why the tests wrap `Start` in
        // `ASSERT_NO_FATAL_FAILURE`.
        ASSERT_TRUE(m_process.Start(argv, {}, (m_folder / "terminal.log").string()));
        std::string line;
        ASSERT_TRUE(m_process.ReadLine(line, kDeadline)) << ReadFile(m_folder / "terminal.log");
        unsigned tcp = 0;
        unsigned port = 0;
        // A line such as "listening tcp=40001 udp=40002" fills both numbers and gives 2. Any other
        // line fails the start and is shown. These are the ports really in use, also where 0 was
        // asked for.
        ASSERT_EQ(std::sscanf(line.c_str(), "listening tcp=%u udp=%u", &tcp, &port), 2) << line;
        m_tcp = static_cast<std::uint16_t>(tcp);
        m_udp = static_cast<std::uint16_t>(port);
    }

    // A serve the terminal started outlives it; it is ended by its mark's process id.
    void StopStartedServes()
    {
        // With the error code, a root that cannot be opened gives an empty loop instead of an
        // exception, which must not leave the destructor.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_root, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".serve-", 0) != 0)
                continue;
            // The name ".serve-1234" gives the process id 1234, since the prefix has seven
            // characters. `atoi` gives 0 where no digits follow, and ids of 0 or below are skipped
            // because `kill` would signal a whole group of processes.
            const pid_t pid = static_cast<pid_t>(std::atoi(name.substr(7).c_str()));
            if (pid > 0 && ::kill(pid, SIGTERM) == 0) {
                const auto deadline = std::chrono::steady_clock::now() + kDeadline;
                // Signal 0 is not delivered; it only asks whether the process still exists. The
                // wait ends when the serve is gone or the deadline has passed.
                while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(10ms);
            }
        }
    }

    PeerProcess& Process() { return m_process; }
    const std::string& Host() const { return m_host; }
    std::wstring Name() const { return kez::utils::Utf8ToWide(m_host); }
    // This and the UDP port are 0 until `Start` has read them from the process.
    std::uint16_t TcpPort() const { return m_tcp; }
    std::uint16_t UdpPort() const { return m_udp; }
    std::string Log() const { return ReadFile(m_folder / "terminal.log"); }

private:
    std::filesystem::path m_folder;
    std::string m_host;
    std::filesystem::path m_root;
    PeerProcess m_process;
    std::uint16_t m_tcp = 0;
    std::uint16_t m_udp = 0;
};

class DlgTerminalsProcessTest : public kez::test::ShellAppTest
{
protected:
    void SetUp() override
    {
        ShellAppTest::SetUp();
        ASSERT_TRUE(Start());
        m_folder = kez::test::TestEnvironment::MakeTempDir("terminals");
        kez::rpc::SCertificatePair pair;
        std::string problem;
        // The certificate names both loopback hosts the terminals use, so a server started by
        // either can be reached under its own address.
        ASSERT_TRUE(kez::rpc::MakeSelfSigned({"localhost", "127.0.0.2", "127.0.0.3"}, 2, pair, problem)) << problem;
        ASSERT_TRUE(kez::rpc::WritePair(pair, Cert(), Key(), problem)) << problem;
        // The certificate is self-signed, so it is its own root: the console is given this text to
        // verify the server.
        m_pem = pair.certificatePem;
    }

    void TearDown() override
    {
        // The window goes first, while the search route and the shell it runs in still exist. The
        // lookup gives null if the test opened none or has closed it.
        if (CWnd* open = CVWindowsManager::GetManagedWnd(&IDW_MANAGED_TERMINALS))
            open->DestroyWindow();
        // Later windows of the run search with the defaults again.
        CRegistryUtilityCU key(GetRegistryRootKeyPath() + CDlgTerminals::kSettingsKey);
        key.WriteString(L"PortUDP", std::to_wstring(CDlgTerminals::kDefaultPortUDP), false, false);
        key.WriteString(L"ReceiveUDPTimeout", std::to_wstring(CDlgTerminals::kDefaultReceiveTimeoutMs), false, false);
        m_route.reset();
        ShellAppTest::TearDown();
    }

    std::filesystem::path Cert() const { return m_folder / "server.pem"; }
    std::filesystem::path Key() const { return m_folder / "server.key"; }

    // The window searching on udp (its stored setting) with the broadcast on loopback only.
    CDlgTerminals* Open(std::uint16_t udp)
    {
        // The settings are stored before `Display`, because the window takes its port and timeout
        // from there. The short timeout keeps each search brief.
        CRegistryUtilityCU key(GetRegistryRootKeyPath() + CDlgTerminals::kSettingsKey);
        key.WriteString(L"PortUDP", std::to_wstring(udp), false, false);
        key.WriteString(L"ReceiveUDPTimeout", L"300", false, false);
        // The route replaces the targets of the search. It notes the port asked for and returns
        // just the loopback network's broadcast address, which reaches terminals on any loopback
        // host. It captures `this`, so `TearDown` resets it while the fixture is still whole.
        m_route.emplace(kez::net::BroadcastTargets([this](std::uint16_t port) {
            m_searchedPorts.push_back(port);
            return std::vector<sockaddr_in>{kez::net::Ipv4Address(0x7FFFFFFFu, port)};
        }));
        CDlgTerminals::Display(nullptr);
        return dynamic_cast<CDlgTerminals*>(CVWindowsManager::GetManagedWnd(&IDW_MANAGED_TERMINALS));
    }

    // The terminals may answer in any order, so a row is looked up by its terminal's name. Null
    // means that no row has it.
    static CRowTerminal* RowOf(CDlgTerminals& window, const std::wstring& name)
    {
        for (std::size_t i = 0; i < window.GetList().GetRowCount(); ++i) {
            CRowTerminal* row = window.GetTerminalAt(i);
            if (row && Text(*row, CRowTerminal::eColName) == name)
                return row;
        }
        return nullptr;
    }

    // Counts only boxes with exactly this text, so a test can wait for one message whatever else
    // was shown.
    std::size_t Boxes(const std::wstring& text) const
    {
        std::size_t count = 0;
        for (const auto& box : boxes.Boxes())
            count += box.text == text ? 1 : 0;
        return count;
    }

    std::filesystem::path m_folder;
    std::string m_pem;
    std::vector<std::uint16_t> m_searchedPorts;
    std::optional<TargetTerminals> m_route;
};

TEST_F(DlgTerminalsProcessTest, FindsTwoTerminalsAndStartsAServerAConsoleLogsInTo)
{
    // The first terminal's root holds the server; the second one's root is empty.
    kez::test::TestServerRoot served{"terminal-served"};
    std::string failure;
    // `CreateServer` is static and takes no path, so `served` has to be set up before it.
    ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, failure)) << failure;
    Terminal first(m_folder, "127.0.0.2", served.Path());
    Terminal second(m_folder, "127.0.0.3", kez::test::TestEnvironment::MakeTempDir("terminal-empty"));
    ASSERT_NO_FATAL_FAILURE(first.Start(0, Cert(), Key()));
    // The second terminal takes the UDP port that the first one got, so one broadcast reaches
    // both. They can share the number because each listens on its own address.
    ASSERT_NO_FATAL_FAILURE(second.Start(first.UdpPort(), Cert(), Key()));

    CDlgTerminals* window = Open(first.UdpPort());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(m_searchedPorts, std::vector<std::uint16_t>{first.UdpPort()});
    // The rows are read at once, with no run loop in between, so the search has to be finished
    // when `Open` returns.
    ASSERT_EQ(window->GetList().GetRowCount(), 2u) << first.Log() << second.Log();
    for (Terminal* terminal : {&first, &second}) {
        SCOPED_TRACE(terminal->Host());
        CRowTerminal* row = RowOf(*window, terminal->Name());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetColumn<unsigned short>(CRowTerminal::eColPort), terminal->TcpPort());
        // The answer came from the address the terminal listens on, which the row connected to.
        EXPECT_EQ(Text(*row, CRowTerminal::eColHostNetworkIP), terminal->Name());
        EXPECT_EQ(Text(*row, CRowTerminal::eColServer), L"Served");
        EXPECT_EQ(Text(*row, CRowTerminal::eColServerHost), terminal->Name());
        EXPECT_FALSE(Flag(*row, CRowTerminal::eColServerUp));
        EXPECT_FALSE(Flag(*row, CRowTerminal::eColNamingServiceUp));
        // A server that is down has no port yet.
        EXPECT_EQ(Text(*row, CRowTerminal::eColServerInfo), L"N/A");
        // Image 0 is the picture for neither the server nor the naming service running; after the
        // start it is 3, for both.
        EXPECT_EQ(row->GetImageSmall(), 0);
        EXPECT_EQ(row->GetConnectionStatusText(), L"Connected!");
    }

    CRowTerminal* row = RowOf(*window, first.Name());
    ASSERT_NE(row, nullptr);
    std::uint64_t index = 0;
    // The start command works on the selected row and selection goes by index, so the row's
    // current index is looked up first.
    ASSERT_TRUE(window->GetList().FindRowIndexByPointer(row, index));
    window->GetList().SelectRowAt(index, true, false);
    window->OnPbStartServer();
    EXPECT_TRUE(row->IsStartServerPending());
    ASSERT_TRUE(RunLoopUntil([&] { return !row->IsStartServerPending(); }, kDeadlineMs)) << first.Log();
    // The end of the pending start and the naming service's state are waited for separately, so
    // the test does not depend on both arriving with one report.
    ASSERT_TRUE(RunLoopUntil([&] { return Flag(*row, CRowTerminal::eColNamingServiceUp); }, kDeadlineMs));
    EXPECT_TRUE(Flag(*row, CRowTerminal::eColServerUp));
    EXPECT_EQ(row->GetImageSmall(), 3);
    // The serve was configured with port 0, so its real port is known only from the row once the
    // server is up.
    const auto port = row->GetColumn<unsigned short>(CRowTerminal::eColServerPort);
    ASSERT_NE(port, 0);
    EXPECT_EQ(Text(*row, CRowTerminal::eColServerInfo), L"Served@127.0.0.2:" + std::to_wstring(port));
    EXPECT_EQ(boxes.Count(), 0u);
    // The other terminal's row is untouched.
    const CRowTerminal* other = RowOf(*window, second.Name());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(Flag(*other, CRowTerminal::eColServerUp));

    // A console logs in to the server at the row's host and port.
    kez::rpc::SEndpoint endpoint;
    // Host and port come from the row, which proves that what the window shows is enough to log
    // in.
    endpoint.host = kez::utils::ToUtf8(Text(*row, CRowTerminal::eColServerHost));
    endpoint.port = port;
    endpoint.rootCertificates = m_pem;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(kez::rpc::RemoteServerEngine::Connect(endpoint, kServer, kez::test::kPort, engine, error))
        << error.GetText();
    kez::engine::SessionOpenRequest request;
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(engine->OpenSession(request, session, error)) << error.GetText();
    kez::engine::UserRecord user;
    EXPECT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error)) << error.GetText();
    // The session is closed while the engine connection still exists; the reset then gives up that
    // connection.
    engine->CloseSession(session, error);
    engine.reset();

    // Started again, the server only warns.
    window->OnPbStartServer();
    EXPECT_TRUE(RunLoopUntil([&] { return Boxes(L"The server on terminal '127.0.0.2' is already running!") == 1; }));
}

TEST_F(DlgTerminalsProcessTest, ATerminalKilledMidReportShowsItsConnectionLost)
{
    Terminal terminal(m_folder, "127.0.0.2", kez::test::TestEnvironment::MakeTempDir("terminal-broken"));
    // Without its certificate serve cannot start: the answer is a report, cut in half.
    ASSERT_NO_FATAL_FAILURE(terminal.Start(0, m_folder / "missing.pem", Key(), {"stop-mid-report"}));
    CDlgTerminals* window = Open(terminal.UdpPort());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetList().GetRowCount(), 1u) << terminal.Log();
    CRowTerminal* row = window->GetTerminalAt(0);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetConnectionStatusText(), L"Connected!");

    window->GetList().SelectRowAt(0, true, false);
    window->OnPbStartServer();
    ASSERT_TRUE(row->IsStartServerPending());
    std::string line;
    // The line tells that the terminal has stopped in the middle of its report. Killing it sooner
    // could end the connection before any part of the report was sent.
    ASSERT_TRUE(terminal.Process().ReadLine(line, kDeadline)) << terminal.Log();
    ASSERT_EQ(line, "stopped mid-report");
    terminal.Process().Kill();

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunLoopUntil([&] { return row->GetConnectionStatusText() == L"Connection lost!"; }, kDeadlineMs));
    // The wait above allows 20 seconds so that a slow run ends in a clear failure, but the loss
    // has to show within 2. The window must therefore react to the closed connection and not to
    // some long timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // Half a report is no report: the start stays pending, nothing is warned.
    EXPECT_TRUE(row->IsStartServerPending());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_FALSE(window->IsSearching());
    // The window still takes commands: a refresh finds nobody.
    window->OnPbRefresh();
    // The refresh has removed the dead terminal's row, so `row` must not be used from here on.
    EXPECT_EQ(window->GetList().GetRowCount(), 0u);
}

} // namespace
} // namespace kez::sessions::test
