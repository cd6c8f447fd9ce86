#pragma once

// A terminal on loopback for the tests, built on the terminal protocol's codec: it answers the
// search on UDP sockets of its own (one per "interface") and takes connections on a TCP port,
// answering the main-information request and, when told, the start commands with a report.

#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"
#include "base/platform/kezdbi/KezDbTerminalCommandInterpreter.h"
#include "base/platform/net/UdpSearch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kez::sessions::test {

class FakeTerminal
{
public:
    using Commands = CKezDbTerminalCommands;

    // name: the announced host name; host: the loopback address it listens on.
    FakeTerminal(std::string name, const char* host, Commands::SMainInfos infos, int interfaces = 1)
        : m_name(std::move(name)), m_infos(std::move(infos))
    {
        m_tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Address(host, 0);
        const int on = 1;
        ::setsockopt(m_tcp, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::bind(m_tcp, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(m_tcp, 64);
        m_tcpPort = LocalPort(m_tcp);
        for (int i = 0; i < interfaces; ++i) {
            const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in local = Address(host, 0);
            ::bind(udp, reinterpret_cast<const sockaddr*>(&local), sizeof local);
            m_udp.push_back(udp);
        }
        m_thread = std::thread([this] { Run(); });
    }

    ~FakeTerminal() { Stop(); }

    // Ends every connection and stops answering.
    void Stop()
    {
        if (m_stop.exchange(true))
            return;
        m_thread.join();
        for (int fd : m_udp)
            ::close(fd);
        CloseConnections();
        ::close(m_tcp);
    }

    void CloseConnections()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_connections) {
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
        m_connections.clear();
    }

    // The UDP addresses the search is to reach.
    std::vector<sockaddr_in> Targets() const
    {
        std::vector<sockaddr_in> targets;
        for (int fd : m_udp) {
            sockaddr_in address{};
            socklen_t length = sizeof address;
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
            targets.push_back(address);
        }
        return targets;
    }

    // The report a start command gets: its kind and the state it tells.
    void AnswerStartServerWith(Commands::ECommandFromTerminal kind, Commands::SServerMainInfo state)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_startServerReply = CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(kind, state);
    }
    // Sends a text to every open connection.
    void SendToAll(const std::string& text)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_connections)
            SendText(fd, text);
    }
    // Whether a connection is open; with answerRequests false the main-information request
    // gets no answer.
    std::size_t ConnectionCount() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_connections.size();
    }
    std::vector<std::uint32_t> ReceivedCommands() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }
    void SetAnswerRequests(bool answer) { m_answer = answer; }
    std::uint16_t TcpPort() const { return m_tcpPort; }

private:
    static sockaddr_in Address(const char* host, std::uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, host, &address.sin_addr);
        address.sin_port = htons(port);
        return address;
    }
    static std::uint16_t LocalPort(int fd)
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    static void SendText(int fd, const std::string& text)
    {
        const std::string bytes = text + std::string(1, '\0');
        [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    void Run()
    {
        std::vector<std::string> pending;
        while (!m_stop) {
            std::vector<pollfd> fds;
            for (int fd : m_udp)
                fds.push_back({fd, POLLIN, 0});
            fds.push_back({m_tcp, POLLIN, 0});
            std::vector<int> connections;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                connections = m_connections;
            }
            for (int fd : connections)
                fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            for (std::size_t i = 0; i < m_udp.size(); ++i)
                if (fds[i].revents & POLLIN)
                    AnswerSearch(m_udp[i]);
            if (fds[m_udp.size()].revents & POLLIN) {
                const int fd = ::accept4(m_tcp, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_connections.push_back(fd);
                }
            }
            for (std::size_t i = m_udp.size() + 1; i < fds.size(); ++i)
                if (fds[i].revents & (POLLIN | POLLHUP))
                    Serve(fds[i].fd);
        }
    }

    void AnswerSearch(int udp)
    {
        char buffer[600];
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        const ssize_t n = ::recvfrom(udp, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &length);
        if (n <= 0)
            return;
        std::uint32_t command = 0;
        std::string rest;
        if (!CKezDbTerminalCommandInterpreter::GetCommandUDPToTerminal(std::string(buffer, strnlen(buffer, n)), command,
                                                                       rest) ||
            command != Commands::eCommandUDPToTerminalSearch)
            return;
        Commands::SHostInfo self{m_name, m_tcpPort};
        std::string answer = CKezDbTerminalCommandBuilder::BuildCommandUDPFromTerminal(
            CKezDbTerminalCommandBuilder::BuildClientInfoPart(self), Commands::eCommandUDPFromTerminalAnnounce);
        answer.push_back('\0');
        ::sendto(udp, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&sender), sizeof sender);
    }

    void Serve(int fd)
    {
        char buffer[600];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
                if (*it == fd) {
                    ::close(fd);
                    m_connections.erase(it);
                    break;
                }
            return;
        }
        std::size_t begin = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
            if (buffer[i] != '\0')
                continue;
            std::uint32_t command = 0;
            std::string rest;
            if (CKezDbTerminalCommandInterpreter::GetCommandToTerminal(std::string(buffer + begin, i - begin), command,
                                                                       rest)) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_commands.push_back(command);
                if (command == Commands::eCommandToTerminalGetMainInfos && m_answer)
                    SendText(fd, CKezDbTerminalCommandBuilder::BuildCommandFromTerminal(m_infos));
                else if (command == Commands::eCommandToTerminalStartServer && !m_startServerReply.empty())
                    SendText(fd, m_startServerReply);
            }
            begin = i + 1;
        }
    }

    const std::string m_name;
    const Commands::SMainInfos m_infos;
    int m_tcp = -1;
    std::uint16_t m_tcpPort = 0;
    std::vector<int> m_udp;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_answer{true};
    mutable std::mutex m_mutex;
    std::vector<int> m_connections;
    std::vector<std::uint32_t> m_commands;
    std::string m_startServerReply;
};

// Sends every search to the terminals' own UDP sockets while it lives.
class TargetTerminals
{
public:
    explicit TargetTerminals(std::vector<sockaddr_in> targets)
    {
        kez::net::SetBroadcastTargets([targets](std::uint16_t) { return targets; });
    }
    ~TargetTerminals() { kez::net::SetBroadcastTargets({}); }
};

} // namespace kez::sessions::test
