// `qzserver terminal` as a process of its own: the search, the state reports, the start of its
// root's serve and a console logging in over it, and its faults.

#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"
#include "base/platform/kezdbi/KezDbTerminalCommandInterpreter.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"
#include "base/platform/net/UdpSearch.h"
#include "support/PeerProcess.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "tools/OwnNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Commands = CKezDbTerminalCommands;
using Builder = CKezDbTerminalCommandBuilder;
using Interpreter = CKezDbTerminalCommandInterpreter;
using kez::test::PeerProcess;

namespace {

constexpr const char* kServer = "Served";
constexpr const char* kHost = "qz1.test";
constexpr auto kDeadline = 20s;

std::string Search(std::uint16_t port)
{
    return Builder::BuildCommandUDPToTerminal(Builder::BuildClientInfoPart({"console", port}),
                                              Commands::eCommandUDPToTerminalSearch, Commands::eCommandFromManager) +
           '\0';
}

std::string Request(Commands::ECommandToTerminal command)
{
    return Builder::BuildCommandToTerminal(command, Commands::eCommandFromManager) + '\0';
}

// A console's connection to the terminal, reading its texts as a stream.
class Connection
{
public:
    explicit Connection(std::uint16_t port, std::uint32_t hostOrder = INADDR_LOOPBACK)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = kez::net::Ipv4Address(hostOrder, port);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Connection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool IsOpen() const { return m_fd >= 0; }

    bool Send(const std::string& bytes)
    {
        return m_fd >= 0 &&
               ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // The next text; false on a time-out or when the terminal closed the connection.
    bool Next(std::string& text, std::chrono::milliseconds timeout = kDeadline)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (Interpreter::TakeText(m_pending, text) == Interpreter::ETake::eText)
                return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (m_closed || left.count() <= 0)
                return false;
            pollfd waiting{m_fd, POLLIN, 0};
            if (::poll(&waiting, 1, static_cast<int>(left.count())) != 1)
                return false;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                m_closed = true;
            else
                m_pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Reads until the terminal closes the connection.
    bool WaitClosed(std::chrono::milliseconds timeout = kDeadline)
    {
        std::string text;
        while (Next(text, timeout)) {
        }
        return m_closed;
    }
    const std::string& Pending() const { return m_pending; }

    // A server report of this kind, after reading past other texts.
    bool NextServerReport(std::uint32_t kind, Commands::SServerMainInfo& info)
    {
        for (std::string text; Next(text);) {
            std::uint32_t command = 0;
            std::string rest;
            if (Interpreter::GetCommandFromTerminal(text, command, rest) && command == kind)
                return Interpreter::GetServerMainInfo(rest, info, true);
        }
        return false;
    }
    bool NextNamingServiceReport(std::uint32_t kind, Commands::SNamingServiceMainInfo& info)
    {
        for (std::string text; Next(text);) {
            std::uint32_t command = 0;
            std::string rest;
            if (Interpreter::GetCommandFromTerminal(text, command, rest) && command == kind)
                return Interpreter::GetNamingServiceMainInfo(rest, info, true);
        }
        return false;
    }
    bool MainInfos(Commands::SMainInfos& infos)
    {
        std::string text;
        std::uint32_t command = 0;
        std::string rest;
        return Send(Request(Commands::eCommandToTerminalGetMainInfos)) && Next(text) &&
               Interpreter::GetCommandFromTerminal(text, command, rest) &&
               command == Commands::eCommandFromTerminalMainInfos && Interpreter::GetMainInfos(rest, infos, true);
    }

private:
    int m_fd = -1;
    std::string m_pending;
    bool m_closed = false;
};

int UdpSocket()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    const sockaddr_in local = kez::net::Ipv4Address(INADDR_LOOPBACK, 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    return fd;
}

bool Receive(int fd, std::string& datagram, int waitMs, sockaddr_in* sender = nullptr)
{
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, waitMs) != 1)
        return false;
    char buffer[512];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (sender != nullptr)
        *sender = from;
    if (n <= 0)
        return false;
    datagram.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TerminalProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, failure)) << failure;
        m_folder = kez::test::TestEnvironment::MakeTempDir("terminal");
        kez::rpc::SCertificatePair pair;
        std::string problem;
        ASSERT_TRUE(kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, pair, problem)) << problem;
        ASSERT_TRUE(kez::rpc::WritePair(pair, m_folder / "server.pem", m_folder / "server.key", problem)) << problem;
        m_pem = pair.certificatePem;
    }

    void TearDown() override
    {
        m_terminal.Kill();
        m_serve.Kill();
        StopStartedServes();
    }

    // A serve the terminal started outlives it; it is ended by its mark's process id.
    void StopStartedServes()
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_root.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".serve-", 0) != 0)
                continue;
            const pid_t pid = static_cast<pid_t>(std::atoi(name.substr(7).c_str()));
            if (pid > 0 && ::kill(pid, SIGTERM) == 0) {
                const auto deadline = std::chrono::steady_clock::now() + kDeadline;
                while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(10ms);
            }
        }
    }

    std::string Config(const std::string& extra = {}, const std::string& listen = "listen = 127.0.0.1:0\n") const
    {
        return "# terminal of the case\nroot = " + m_root.Path().string() + "\nserver = " + kServer +
               "\nhost = " + kHost + "\n" + listen +
               "serve.listen = 127.0.0.1:0\nserve.cert = " + (m_folder / "server.pem").string() +
               "\nserve.key = " + (m_folder / "server.key").string() + "\n" + extra;
    }

    std::filesystem::path WriteConfig(const std::string& text, mode_t mode = 0600) const
    {
        const std::filesystem::path path = m_folder / "terminal.conf";
        std::filesystem::remove(path);
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
        return path;
    }

    void StartTerminal(const std::vector<std::string>& extra = {}, const std::string& config = {})
    {
        std::vector<std::string> argv = {KEZ_QZSERVER_BINARY,
                                         "terminal",
                                         "--config",
                                         WriteConfig(config.empty() ? Config() : config).string(),
                                         "--udp",
                                         "0"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ASSERT_TRUE(m_terminal.Start(argv, {}, (m_folder / "terminal.log").string()));
        std::string line;
        ASSERT_TRUE(m_terminal.ReadLine(line, kDeadline)) << ReadFile(m_folder / "terminal.log");
        unsigned tcp = 0;
        unsigned udp = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "listening tcp=%u udp=%u", &tcp, &udp), 2) << line;
        m_tcp = static_cast<std::uint16_t>(tcp);
        m_udp = static_cast<std::uint16_t>(udp);
        ASSERT_NE(m_tcp, 0);
        ASSERT_NE(m_udp, 0);
    }

    // A serve of the root that the case starts itself, without answering naming searches.
    void StartOwnServe()
    {
        ASSERT_TRUE(
            m_serve.Start({KEZ_QZSERVER_BINARY, "serve", "--root", m_root.Path().string(), "--listen", "127.0.0.1:0",
                           "--cert", (m_folder / "server.pem").string(), "--key", (m_folder / "server.key").string()},
                          {}, (m_folder / "serve.log").string()));
        std::string line;
        ASSERT_TRUE(m_serve.ReadLine(line, kDeadline));
        ASSERT_EQ(line.rfind("listening ", 0), 0u) << line;
        m_servePort = static_cast<std::uint16_t>(std::atoi(line.c_str() + 10));
    }

    kez::test::TestServerRoot m_root{"terminal-root"};
    std::filesystem::path m_folder;
    std::string m_pem;
    PeerProcess m_terminal;
    PeerProcess m_serve;
    std::uint16_t m_tcp = 0;
    std::uint16_t m_udp = 0;
    std::uint16_t m_servePort = 0;
};

TEST_F(TerminalProcessTest, RefusesAConfigurationItCannotTrustOrRead)
{
    struct SCase
    {
        const char* what;
        std::string text;
        mode_t mode;
        const char* message;
    };
    const std::vector<SCase> cases = {
        {"readable by others", Config(), 0644, "has mode 0644"},
        {"readable by the group", Config(), 0640, "has mode 0640"},
        {"without a root", "server = S\nlisten = 127.0.0.1:0\n", 0600, "needs \"root = ...\""},
        {"with an unknown key", Config("colour = blue\n"), 0600, "unknown key \"colour\""},
        {"with a listen address no IPv4 one", Config("listen = somewhere:1\n"), 0600, "listen takes ADDR:PORT"},
        {"with a key twice", Config("server = Other\n"), 0600, "\"server\" is given twice"},
        {"with a line without '='", Config("just words\n"), 0600, "\"key = value\" expected"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        PeerProcess terminal;
        const std::filesystem::path log = m_folder / "refused.log";
        ASSERT_TRUE(terminal.Start(
            {KEZ_QZSERVER_BINARY, "terminal", "--config", WriteConfig(c.text, c.mode).string(), "--udp", "0"}, {},
            log.string()));
        const int status = terminal.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_NE(ReadFile(log).find(c.message), std::string::npos) << ReadFile(log);
    }
}

TEST_F(TerminalProcessTest, AnswersTheSearchWithItsHostAndTcpPortOnly)
{
    ASSERT_NO_FATAL_FAILURE(StartTerminal());
    const int fd = UdpSocket();
    const sockaddr_in terminal = kez::net::Ipv4Address(INADDR_LOOPBACK, m_udp);
    const auto send = [&](const std::string& text) {
        return ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&terminal),
                        sizeof terminal) == static_cast<ssize_t>(text.size());
    };
    // Texts that are no terminal search are not answered; the search after them is.
    ASSERT_TRUE(send(Builder::BuildCommandUDPToNamingService({"console", 1}) + '\0'));
    ASSERT_TRUE(send(std::string("\xff\x01garbage\0", 10)));
    ASSERT_TRUE(send(Search(1)));
    std::string datagram;
    ASSERT_TRUE(Receive(fd, datagram, 20000));
    ASSERT_EQ(datagram.back(), '\0');
    std::uint32_t command = 0;
    std::string rest;
    Commands::SHostInfo info;
    ASSERT_TRUE(Interpreter::GetCommandUDPFromTerminal(datagram, command, rest));
    EXPECT_EQ(command, Commands::eCommandUDPFromTerminalAnnounce);
    ASSERT_TRUE(Interpreter::GetHostInfo(rest, info, true));
    EXPECT_EQ(info, (Commands::SHostInfo{kHost, m_tcp}));
    EXPECT_FALSE(Receive(fd, datagram, 200)) << "a second answer";
    ::close(fd);
}

// Texts that break the search's form get no answer, whatever they resemble; the search after
// them does.
TEST_F(TerminalProcessTest, RefusesSearchesThatBreakTheForm)
{
    ASSERT_NO_FATAL_FAILURE(StartTerminal());
    const int fd = UdpSocket();
    const sockaddr_in terminal = kez::net::Ipv4Address(INADDR_LOOPBACK, m_udp);
    const auto send = [&](const std::string& text) {
        return ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&terminal),
                        sizeof terminal) == static_cast<ssize_t>(text.size());
    };
    const std::string good = Search(1);
    const auto withPort = [&good](const std::string& port) {
        std::string text = good;
        text.replace(text.find("port=1"), 6, "port=" + port);
        return text;
    };
    const auto fromSender = [&good](std::uint32_t sender) {
        std::string text = good;
        const std::string manager = std::to_string(Commands::eCommandFromManager);
        text.replace(text.find(manager), manager.size(), std::to_string(sender));
        return text;
    };
    struct SCase
    {
        const char* what;
        std::string text;
    };
    const std::vector<SCase> cases = {
        {"no NUL", good.substr(0, good.size() - 1)},
        {"a NUL inside", good.substr(0, good.size() - 1) + std::string("\0x\0", 3)},
        {"sent by a terminal", fromSender(Commands::eCommandFromTerminal)},
        {"sent by a naming service", fromSender(Commands::eCommandFromNamingService)},
        {"an unknown sender", fromSender(12345)},
        {"port 0", withPort("0")},
        {"port 65536", withPort("65536")},
        {"port 65537", withPort("65537")},
        {"port 4294967297", withPort("4294967297")},
        {"port with a sign", withPort("+1")},
    };
    for (const SCase& entry : cases) {
        SCOPED_TRACE(entry.what);
        ASSERT_TRUE(send(entry.text));
        std::string datagram;
        EXPECT_FALSE(Receive(fd, datagram, 300)) << datagram;
    }
    ASSERT_TRUE(send(withPort("65535")));
    std::string datagram;
    std::uint32_t command = 0;
    std::string rest;
    ASSERT_TRUE(Receive(fd, datagram, 20000));
    ASSERT_TRUE(Interpreter::GetCommandUDPFromTerminal(datagram, command, rest));
    EXPECT_EQ(command, Commands::eCommandUDPFromTerminalAnnounce);
    ::close(fd);
}

// A TCP port free on loopback just now.
std::uint16_t FreeTcpPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = kez::net::Ipv4Address(INADDR_LOOPBACK, 0);
    socklen_t length = sizeof local;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    ::close(fd);
    return ntohs(local.sin_port);
}

// The console connects to the answer's sender at the announced port, so the answer comes from
// the listen address the search came to when it has that port, else from the first one; a
// terminal on every address leaves it to the route.
TEST_F(TerminalProcessTest, AnswersTheSearchFromAnAddressItListensOn)
{
    const std::string port = std::to_string(FreeTcpPort());
    const std::string twoOnOnePort = "listen = 127.0.0.2:" + port + "\nlisten = 127.0.0.3:" + port + "\n";
    struct SCase
    {
        const char* what;
        std::string listen;
        const char* searchTo;
        const char* sender;
    };
    const std::vector<SCase> cases = {
        {"listening only on 127.0.0.2", "listen = 127.0.0.2:0\n", "127.0.0.1", "127.0.0.2"},
        {"listening on two ports", "listen = 127.0.0.3:0\nlisten = 127.0.0.1:0\n", "127.0.0.1", "127.0.0.3"},
        {"searched at its second address of the port", twoOnOnePort, "127.0.0.3", "127.0.0.3"},
        {"searched at an address it does not listen on", twoOnOnePort, "127.0.0.1", "127.0.0.2"},
        {"listening on every address", "listen = 0.0.0.0:0\n", "127.0.0.1", "127.0.0.1"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartTerminal({}, Config({}, c.listen)));
        const int fd = UdpSocket();
        sockaddr_in terminal = kez::net::Ipv4Address(0, m_udp);
        ASSERT_EQ(::inet_pton(AF_INET, c.searchTo, &terminal.sin_addr), 1);
        const std::string search = Search(1);
        ASSERT_EQ(::sendto(fd, search.data(), search.size(), 0, reinterpret_cast<const sockaddr*>(&terminal),
                           sizeof terminal),
                  static_cast<ssize_t>(search.size()));
        std::string datagram;
        sockaddr_in sender{};
        ASSERT_TRUE(Receive(fd, datagram, 20000, &sender)) << ReadFile(m_folder / "terminal.log");
        ::close(fd);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
        EXPECT_STREQ(text, c.sender);
        EXPECT_EQ(ntohs(sender.sin_port), m_udp);
        std::uint32_t command = 0;
        std::string rest;
        Commands::SHostInfo info;
        ASSERT_TRUE(Interpreter::GetCommandUDPFromTerminal(datagram, command, rest));
        ASSERT_TRUE(Interpreter::GetHostInfo(rest, info, true));
        EXPECT_EQ(info.m_port, m_tcp);
        Connection console(info.m_port, ntohl(sender.sin_addr.s_addr));
        Commands::SMainInfos infos;
        EXPECT_TRUE(console.MainInfos(infos)) << "no terminal at the answer's sender";
        m_terminal.Kill();
    }
}

// The start answers with the outcome once serve is ready; other consoles hear the change; a
// console then logs in over the started serve, which outlives the terminal.
TEST_F(TerminalProcessTest, StartsItsRootsServeAndAConsoleLogsInOverIt)
{
    ASSERT_NO_FATAL_FAILURE(StartTerminal());
    Connection starter(m_tcp);
    Connection watcher(m_tcp);
    Commands::SMainInfos infos;
    ASSERT_TRUE(starter.MainInfos(infos));
    EXPECT_EQ(infos, (Commands::SMainInfos{kHost, 0, false, kHost, 0, false, kServer}));
    ASSERT_TRUE(watcher.MainInfos(infos));

    ASSERT_TRUE(starter.Send(Request(Commands::eCommandToTerminalStartServer)));
    Commands::SServerMainInfo server;
    ASSERT_TRUE(starter.NextServerReport(Commands::eCommandFromTerminalServerStarted, server));
    EXPECT_TRUE(server.m_up);
    EXPECT_EQ(server.m_host, kHost);
    EXPECT_EQ(server.m_name, kServer);
    ASSERT_NE(server.m_port, 0u);
    Commands::SNamingServiceMainInfo namingService;
    ASSERT_TRUE(starter.NextNamingServiceReport(Commands::eCommandFromTerminalNamingServiceState, namingService));
    EXPECT_EQ(namingService, (Commands::SNamingServiceMainInfo{kHost, server.m_port, true}));

    Commands::SServerMainInfo heard;
    ASSERT_TRUE(watcher.NextServerReport(Commands::eCommandFromTerminalServerState, heard));
    EXPECT_EQ(heard, server);
    ASSERT_TRUE(watcher.NextNamingServiceReport(Commands::eCommandFromTerminalNamingServiceState, namingService));
    EXPECT_TRUE(namingService.m_up);

    ASSERT_TRUE(starter.MainInfos(infos));
    EXPECT_EQ(infos, (Commands::SMainInfos{kHost, static_cast<std::uint16_t>(server.m_port), true, kHost,
                                           static_cast<std::uint16_t>(server.m_port), true, kServer}));
    // Both run already: the naming-service start tells so at once.
    ASSERT_TRUE(starter.Send(Request(Commands::eCommandToTerminalStartNamingService)));
    ASSERT_TRUE(starter.NextNamingServiceReport(Commands::eCommandFromTerminalNamingServiceStarted, namingService));
    EXPECT_TRUE(namingService.m_up);

    // Once its serve runs, the terminal's port still answers both kinds of unicast search.
    const int fd = UdpSocket();
    const sockaddr_in terminal = kez::net::Ipv4Address(INADDR_LOOPBACK, m_udp);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        for (const bool naming : {false, true}) {
            const std::string text =
                naming ? Builder::BuildCommandUDPToNamingService({"console", 1}) + '\0' : Search(1);
            ASSERT_EQ(::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&terminal),
                               sizeof terminal),
                      static_cast<ssize_t>(text.size()));
            std::string answer;
            ASSERT_TRUE(Receive(fd, answer, 5000)) << (naming ? "naming service" : "terminal");
            Commands::SHostInfo info;
            std::uint32_t command = 0;
            std::string rest;
            if (naming) {
                ASSERT_TRUE(Interpreter::GetNamingServiceAnswer(answer, info)) << answer;
                EXPECT_EQ(info, (Commands::SHostInfo{kHost, static_cast<std::uint16_t>(server.m_port)}));
            } else {
                ASSERT_TRUE(Interpreter::GetCommandUDPFromTerminal(answer, command, rest)) << answer;
                EXPECT_EQ(command, Commands::eCommandUDPFromTerminalAnnounce);
            }
        }
    }
    std::string extra;
    EXPECT_FALSE(Receive(fd, extra, 200)) << "a second answer";
    ::close(fd);

    m_terminal.Signal(SIGTERM);
    EXPECT_EQ(m_terminal.Wait(), 0);

    kez::rpc::SEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = static_cast<std::uint16_t>(server.m_port);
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
    engine->CloseSession(session, error);
}

TEST_F(TerminalProcessTest, ReportsAServeStartedElsewhereAndStartsNoSecondOne)
{
    ASSERT_NO_FATAL_FAILURE(StartTerminal());
    Connection console(m_tcp);
    Commands::SMainInfos infos;
    ASSERT_TRUE(console.MainInfos(infos));

    ASSERT_NO_FATAL_FAILURE(StartOwnServe());
    Commands::SServerMainInfo server;
    ASSERT_TRUE(console.NextServerReport(Commands::eCommandFromTerminalServerState, server));
    EXPECT_EQ(server, (Commands::SServerMainInfo{kHost, m_servePort, true, kServer}));

    // That serve answers no naming searches, and a second one on the root is not started.
    ASSERT_TRUE(console.Send(Request(Commands::eCommandToTerminalStartNamingService)));
    Commands::SNamingServiceMainInfo namingService;
    ASSERT_TRUE(console.NextNamingServiceReport(Commands::eCommandFromTerminalNamingServiceStartFailed, namingService));
    EXPECT_FALSE(namingService.m_up);
    ASSERT_TRUE(console.NextServerReport(Commands::eCommandFromTerminalServerState, server));
    EXPECT_TRUE(server.m_up);

    m_serve.Signal(SIGTERM);
    m_serve.Wait();
    ASSERT_TRUE(console.NextServerReport(Commands::eCommandFromTerminalServerState, server));
    EXPECT_FALSE(server.m_up);
}

TEST_F(TerminalProcessTest, AStartThatFailsIsAnsweredAsFailed)
{
    ASSERT_NO_FATAL_FAILURE(StartTerminal({}, Config() + "\n"));
    std::filesystem::remove(m_folder / "server.pem");
    Connection console(m_tcp);
    ASSERT_TRUE(console.Send(Request(Commands::eCommandToTerminalStartServer)));
    Commands::SServerMainInfo server;
    ASSERT_TRUE(console.NextServerReport(Commands::eCommandFromTerminalServerStartFailed, server));
    EXPECT_FALSE(server.m_up);
    ASSERT_TRUE(console.Send(Request(Commands::eCommandToTerminalStartNamingService)));
    Commands::SNamingServiceMainInfo namingService;
    ASSERT_TRUE(console.NextNamingServiceReport(Commands::eCommandFromTerminalNamingServiceStartFailed, namingService));
    EXPECT_FALSE(namingService.m_up);
}

// A text without its NUL beyond the longest one ends that connection only; garbage and split
// texts keep the framing.
TEST_F(TerminalProcessTest, FaultsAndOverlongTexts)
{
    {
        ASSERT_NO_FATAL_FAILURE(StartTerminal());
        Connection flooding(m_tcp);
        ASSERT_TRUE(flooding.Send(std::string(Commands::kMaxTextLength + 1, 'x')));
        EXPECT_TRUE(flooding.WaitClosed());
        Connection next(m_tcp);
        Commands::SMainInfos infos;
        EXPECT_TRUE(next.MainInfos(infos));
        m_terminal.Kill();
    }
    {
        ASSERT_NO_FATAL_FAILURE(StartTerminal({"--fault", "garbage"}));
        Connection console(m_tcp);
        ASSERT_TRUE(console.Send(Request(Commands::eCommandToTerminalGetMainInfos)));
        std::string text;
        ASSERT_TRUE(console.Next(text));
        std::uint32_t command = 0;
        std::string rest;
        EXPECT_FALSE(Interpreter::GetCommandFromTerminal(text, command, rest)) << text;
        m_terminal.Kill();
    }
    {
        ASSERT_NO_FATAL_FAILURE(StartTerminal({"--fault", "split"}));
        Connection console(m_tcp);
        // The request itself comes in two pieces too.
        const std::string request = Request(Commands::eCommandToTerminalGetMainInfos);
        ASSERT_TRUE(console.Send(request.substr(0, 3)));
        std::this_thread::sleep_for(20ms);
        Commands::SMainInfos infos;
        std::string text;
        std::uint32_t command = 0;
        std::string rest;
        ASSERT_TRUE(console.Send(request.substr(3)));
        ASSERT_TRUE(console.Next(text));
        ASSERT_TRUE(Interpreter::GetCommandFromTerminal(text, command, rest));
        EXPECT_TRUE(Interpreter::GetMainInfos(rest, infos, true));
        m_terminal.Kill();
    }
    {
        ASSERT_NO_FATAL_FAILURE(StartTerminal({"--fault", "silent"}));
        Connection console(m_tcp);
        ASSERT_TRUE(console.Send(Request(Commands::eCommandToTerminalGetMainInfos)));
        std::string text;
        EXPECT_FALSE(console.Next(text, 300ms));
    }
}

// Half a report, then the terminal is killed or closes: no text reaches the console.
TEST_F(TerminalProcessTest, AReportCutByTheTerminalsEndDeliversNoText)
{
    for (const char* fault : {"stop-mid-report", "close-mid-report"}) {
        SCOPED_TRACE(fault);
        ASSERT_NO_FATAL_FAILURE(StartTerminal({"--fault", fault}));
        Connection console(m_tcp);
        Commands::SMainInfos infos;
        ASSERT_TRUE(console.MainInfos(infos));
        ASSERT_NO_FATAL_FAILURE(StartOwnServe());
        if (std::string(fault) == "stop-mid-report") {
            std::string line;
            ASSERT_TRUE(m_terminal.ReadLine(line, kDeadline));
            ASSERT_EQ(line, "stopped mid-report");
            m_terminal.Kill();
        }
        EXPECT_TRUE(console.WaitClosed());
        EXPECT_FALSE(console.Pending().empty());
        EXPECT_EQ(console.Pending().find('\0'), std::string::npos);
        m_terminal.Kill();
        m_serve.Signal(SIGTERM);
        m_serve.Wait();
    }
}

// In a network of its own: the console's broadcast reaches the terminal, and the serve it
// started shares the port and answers the naming-service search of the same broadcast address.
TEST_F(TerminalProcessTest, BroadcastsReachTheTerminalAndItsServe)
{
    const std::string config = Config();
    kez::test::RunInOwnNetwork([&]() -> std::string {
        PeerProcess terminal;
        if (!terminal.Start({KEZ_QZSERVER_BINARY, "terminal", "--config", WriteConfig(config).string()}, {},
                            (m_folder / "ns-terminal.log").string()))
            return "the terminal did not start";
        std::string line;
        unsigned tcp = 0;
        unsigned udp = 0;
        if (!terminal.ReadLine(line, kDeadline) ||
            std::sscanf(line.c_str(), "listening tcp=%u udp=%u", &tcp, &udp) != 2 || udp != 19394)
            return "no readiness line: " + line;
        const int fd = UdpSocket();
        const sockaddr_in broadcast = kez::net::Ipv4Address(0x7FFFFFFFu, 19394);
        const auto ask = [&](const std::string& text, std::string& answer) {
            return ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&broadcast),
                            sizeof broadcast) == static_cast<ssize_t>(text.size()) &&
                   Receive(fd, answer, 20000);
        };
        std::string answer;
        std::uint32_t command = 0;
        std::string rest;
        if (!ask(Search(1), answer) || !Interpreter::GetCommandUDPFromTerminal(answer, command, rest) ||
            command != Commands::eCommandUDPFromTerminalAnnounce)
            return "the terminal did not answer the broadcast: " + answer;
        Connection console(static_cast<std::uint16_t>(tcp));
        Commands::SServerMainInfo server;
        if (!console.Send(Request(Commands::eCommandToTerminalStartServer)) ||
            !console.NextServerReport(Commands::eCommandFromTerminalServerStarted, server))
            return "the serve did not start";
        Commands::SHostInfo namingService;
        if (!ask(Builder::BuildCommandUDPToNamingService({"console", 1}) + '\0', answer) ||
            !Interpreter::GetNamingServiceAnswer(answer, namingService) || namingService.m_port != server.m_port)
            return "the naming-service broadcast was not answered for the started serve: " + answer;
        ::close(fd);
        return {};
    });
}

} // namespace
