#pragma once

// qzagent as a process of its own for the tests: its folder with the configuration and
// credentials files, its log, and a console side that speaks the agent protocol over TCP and
// UDP on loopback. The handshake setting is the tests' own, in a local machine folder that
// this process and the agent share.

#include "base/deploy/protocol/DeployAgentHandshake.h"
#include "base/deploy/protocol/DeployAgentHandshakeSetting.h"
#include "support/PeerProcess.h"
#include "support/TestEnvironment.h"
#include "tools/LogFileLines.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Every test source that includes this header names KEZ_QZAGENT_BINARY, which CMake defines in
// the sources that use it.
#ifndef KEZ_QZAGENT_BINARY
#error "name KEZ_QZAGENT_BINARY in the test source"
#endif

namespace kez::test::agent {

using namespace std::chrono_literals;

inline constexpr auto kDeadline = 20s;

// The tests' handshake values, not the defaults.
inline SDeployAgentHandshakeSetting TestHandshakeSetting()
{
    SDeployAgentHandshakeSetting setting;
    setting.fixedTextA = "0123abcd-4567-89ab-cdef0123456789ab-";
    setting.fixedTextB = "-fedcba98-7654-3210-aaaa-bbbbccccdddd";
    setting.variant1 = 11;
    setting.variant2 = 22;
    setting.variant3 = 33;
    return setting;
}

// The local machine folder of this process (and of the agents it starts), holding the tests'
// handshake setting.
inline const std::filesystem::path& LocalMachineFolder()
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path made = TestEnvironment::MakeTempDir("agent-machine");
        ::setenv("KEZ_LOCAL_MACHINE_DIR", made.c_str(), 1);
        StoreDeployAgentHandshakeSetting(TestHandshakeSetting());
        return made;
    }();
    return folder;
}

inline sockaddr_in Address(const std::string& host, std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    return address;
}

// A console's TCP connection: NUL-terminated lines both ways.
class AgentConnection
{
public:
    AgentConnection() = default;
    AgentConnection(const AgentConnection&) = delete;
    AgentConnection& operator=(const AgentConnection&) = delete;
    ~AgentConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool Connect(const std::string& host, std::uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Address(host, port);
        return m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }

    bool SendBytes(const std::string& bytes) const
    {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    bool Send(const std::string& line) const { return SendBytes(line + '\0'); }

    // The next line without its NUL; nullopt when the agent closed or nothing came in time.
    std::optional<std::string> Read(std::chrono::milliseconds timeout = kDeadline)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const std::size_t end = m_pending.find('\0');
            if (end != std::string::npos) {
                std::string line = m_pending.substr(0, end);
                m_pending.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd entry = {m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                m_closed = true;
                return std::nullopt;
            }
            m_pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // True when the agent closed the connection (reading whatever still came).
    bool WaitClosed()
    {
        while (!m_closed && Read().has_value()) {
        }
        return m_closed;
    }

    // Reads the challenge and replies with the value of setting's console variant; the result
    // of 101, or nullopt when the exchange broke off.
    std::optional<std::string> Handshake(const SDeployAgentHandshakeSetting& setting = TestHandshakeSetting())
    {
        const std::optional<std::string> request = Read();
        if (!request || request->rfind("100 ", 0) != 0)
            return std::nullopt;
        const auto challenge = static_cast<std::uint32_t>(std::stoul(request->substr(4)));
        if (!Send(BuildHandshakeReply(challenge, GetConsoleHandshakeVariant(setting), 1, setting)))
            return std::nullopt;
        return Read();
    }

    // A command and the answer line.
    std::optional<std::string> Ask(const std::string& command)
    {
        if (!Send(command))
            return std::nullopt;
        return Read();
    }

private:
    int m_fd = -1;
    std::string m_pending;
    bool m_closed = false;
};

// The agent process.
class AgentProcess
{
public:
    AgentProcess() : m_folder(TestEnvironment::MakeTempDir("qzagent"))
    {
        LocalMachineFolder();
        WriteFile(m_folder / "DeployAgentConfig.cfg", "$TOKEN_FILE_VERSION$=\"1\"\n$DataDirectory$=\"/srv/agent\"\n");
        WriteFile(m_folder / "credentials", "server ns1 Main agent s3cret-pw\n", 0600);
    }

    const std::filesystem::path& Folder() const { return m_folder; }
    std::filesystem::path Config() const { return m_folder / "DeployAgentConfig.cfg"; }
    std::filesystem::path Credentials() const { return m_folder / "credentials"; }
    std::filesystem::path Log() const { return m_folder / "agent.log"; }

    static void WriteFile(const std::filesystem::path& path, const std::string& text, mode_t mode = 0644)
    {
        std::ofstream(path, std::ios::trunc) << text;
        ::chmod(path.c_str(), mode);
    }

    // The command line without the program; the defaults bind 127.0.0.1 with free ports.
    std::vector<std::string> Arguments(const std::vector<std::string>& extra = {}) const
    {
        std::vector<std::string> arguments = {"--config",      Config().string(),
                                              "--credentials", Credentials().string(),
                                              "--bind",        m_host,
                                              "--tcp-port",    "0",
                                              "--udp-port",    "0",
                                              "--name",        "Agent1",
                                              "--log",         Log().string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }

    void SetHost(const std::string& host) { m_host = host; }
    const std::string& Host() const { return m_host; }

    // Starts it with Arguments(extra) and waits for "listening tcp=PORT udp=PORT".
    bool Start(const std::vector<std::string>& extra = {}) { return StartWith(Arguments(extra)); }

    bool StartWith(const std::vector<std::string>& arguments)
    {
        if (!Launch(arguments))
            return false;
        for (std::string line; m_process.ReadLine(line, kDeadline);) {
            unsigned tcp = 0;
            unsigned udp = 0;
            if (std::sscanf(line.c_str(), "listening tcp=%u udp=%u", &tcp, &udp) == 2) {
                m_tcpPort = static_cast<std::uint16_t>(tcp);
                m_udpPort = static_cast<std::uint16_t>(udp);
                return true;
            }
        }
        return false;
    }

    // Runs it to its end: the exit code, or -1 when it did not exit by itself.
    int RunToEnd(const std::vector<std::string>& arguments)
    {
        if (!Launch(arguments))
            return -1;
        const int status = m_process.Wait();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string ErrorText() const
    {
        std::ifstream in(m_folder / "stderr.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::uint16_t TcpPort() const { return m_tcpPort; }
    std::uint16_t UdpPort() const { return m_udpPort; }
    PeerProcess& Process() { return m_process; }

    std::vector<std::string> LogLines() const { return kez::test::FileLines(Log()); }
    bool Logged(const std::string& line) const { return kez::test::HasLine(Log(), line); }
    // Waits for the line, which the agent writes on its own threads.
    bool WaitLogged(const std::string& line) const { return kez::test::WaitForLine(Log(), line, kDeadline); }

    // A connection that passed the handshake.
    bool Open(AgentConnection& connection) const
    {
        return connection.Connect(m_host, m_tcpPort) && connection.Handshake() == std::optional<std::string>("101 0");
    }

    // Starts it with Arguments(extra) and opens console.
    testing::AssertionResult StartAndOpen(AgentConnection& console, const std::vector<std::string>& extra = {})
    {
        if (!Start(extra))
            return testing::AssertionFailure() << "the agent did not start: " << ErrorText();
        if (!Open(console))
            return testing::AssertionFailure() << "the console's handshake failed";
        return testing::AssertionSuccess();
    }

    // Ends it with SIGTERM; its exit code.
    int Stop()
    {
        m_process.Signal(SIGTERM);
        const int status = m_process.Wait();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    bool Launch(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv = {KEZ_QZAGENT_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return m_process.Start(argv, {"KEZ_LOCAL_MACHINE_DIR=" + LocalMachineFolder().string()},
                               (m_folder / "stderr.txt").string());
    }

    PeerProcess m_process;
    std::filesystem::path m_folder;
    std::string m_host = "127.0.0.1";
    std::uint16_t m_tcpPort = 0;
    std::uint16_t m_udpPort = 0;
};

// Starts agents on 127.0.0.2 and 127.0.0.3 that share one UDP port, the one the first takes;
// nameByHost names each "agent-<host>". Empty, or what failed.
inline std::string StartAgentsSharingUdpPort(std::vector<std::unique_ptr<AgentProcess>>& agents, std::uint16_t& port,
                                             bool nameByHost = false)
{
    port = 0;
    for (const char* host : {"127.0.0.2", "127.0.0.3"}) {
        agents.push_back(std::make_unique<AgentProcess>());
        agents.back()->SetHost(host);
        std::vector<std::string> arguments = agents.back()->Arguments();
        for (std::size_t i = 0; nameByHost && i + 1 < arguments.size(); ++i)
            if (arguments[i] == "--name")
                arguments[i + 1] = std::string("agent-") + host;
        if (port != 0)
            arguments.insert(arguments.end(), {"--udp-port", std::to_string(port)});
        if (!agents.back()->StartWith(arguments))
            return std::string("agent on ") + host + " did not start";
        port = agents.back()->UdpPort();
    }
    return {};
}

// The datagrams that answer one search datagram sent to host:port: count of them, or fewer
// when wait passes without one.
inline std::vector<std::string> Search(const std::string& host, std::uint16_t port, std::size_t count = 1,
                                       std::chrono::milliseconds wait = kDeadline, std::uint16_t* senderPort = nullptr,
                                       const std::string& datagram = std::string("2", 2))
{
    std::vector<std::string> answers;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    const sockaddr_in target = Address(host, port);
    ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    while (answers.size() < count) {
        pollfd entry = {fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(std::chrono::milliseconds(wait).count())) <= 0)
            break;
        char buffer[4096];
        sockaddr_in sender{};
        socklen_t size = sizeof sender;
        const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &size);
        if (n < 0)
            break;
        answers.emplace_back(buffer, static_cast<std::size_t>(n));
        if (senderPort != nullptr)
            *senderPort = ntohs(sender.sin_port);
    }
    ::close(fd);
    return answers;
}

} // namespace kez::test::agent
