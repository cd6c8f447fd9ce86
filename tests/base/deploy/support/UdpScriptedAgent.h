#pragma once

// An in-process deploy agent's UDP side for the check and search tests: a socket on a
// loopback address that answers each datagram it receives with scripted datagrams, sent
// from its own socket or from a second one on another address (a stranger).

#include "base/platform/net/UdpSearch.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kez::test {

class UdpScriptedAgent
{
public:
    struct Reply
    {
        std::string datagram;
        bool fromStranger = false;
    };
    using Replier = std::function<std::vector<Reply>(const std::string& datagram)>;

    // address and strangerAddress in host order.
    UdpScriptedAgent(std::uint32_t address, std::uint16_t port, Replier replier,
                     std::uint32_t strangerAddress = 0x7F000063u)
        : m_replier(std::move(replier))
    {
        m_socket = Open(address, port);
        m_stranger = Open(strangerAddress, 0);
        ::pipe2(m_wake, O_CLOEXEC);
        if (m_socket >= 0)
            m_thread = std::thread([this] { Run(); });
    }
    ~UdpScriptedAgent()
    {
        ::write(m_wake[1], "x", 1);
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_socket, m_stranger, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
    }
    UdpScriptedAgent(const UdpScriptedAgent&) = delete;
    UdpScriptedAgent& operator=(const UdpScriptedAgent&) = delete;

    bool IsOpen() const { return m_socket >= 0 && m_stranger >= 0; }
    std::size_t Received() const { return m_received.load(); }

private:
    static int Open(std::uint32_t address, std::uint16_t port)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in local = net::Ipv4Address(address, port);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    void Run()
    {
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {m_socket, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[0].revents != 0)
                return;
            std::string buffer(4096, '\0');
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n =
                ::recvfrom(m_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0)
                continue;
            buffer.resize(static_cast<std::size_t>(n));
            ++m_received;
            for (const Reply& reply : m_replier(buffer))
                ::sendto(reply.fromStranger ? m_stranger : m_socket, reply.datagram.data(), reply.datagram.size(), 0,
                         reinterpret_cast<const sockaddr*>(&from), length);
        }
    }

    Replier m_replier;
    int m_socket = -1;
    int m_stranger = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<std::size_t> m_received{0};
    std::thread m_thread;
};

} // namespace kez::test
