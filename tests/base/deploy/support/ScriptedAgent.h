#pragma once

// An in-process deploy agent on a loopback address for the connection tests: it accepts TCP
// connections, opens each with its scripted lines (a handshake request, usually), answers
// each line it receives by a table of scripted replies and records what it received. The
// test can also send raw bytes, to cut messages where it likes, and close the connection.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kez::test {

class ScriptedAgent
{
public:
    // Replies to a received line: the lines to send back (each gets its NUL).
    using Replier = std::function<std::vector<std::string>(const std::string& line)>;

    explicit ScriptedAgent(const char* address = "127.0.0.1", std::uint16_t port = 0)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &local.sin_addr);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::listen(m_listener, 16) != 0) {
            ::close(m_listener);
            m_listener = -1;
            return;
        }
        socklen_t length = sizeof local;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
        ::pipe2(m_wake, O_CLOEXEC);
        m_thread = std::thread([this] { Run(); });
    }

    ~ScriptedAgent()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        if (m_wake[1] >= 0)
            ::write(m_wake[1], "x", 1);
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_listener, m_connection, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
    }

    ScriptedAgent(const ScriptedAgent&) = delete;
    ScriptedAgent& operator=(const ScriptedAgent&) = delete;

    bool IsListening() const { return m_listener >= 0; }
    std::uint16_t Port() const { return m_port; }

    // Lines sent on every accepted connection before anything is read; set before connecting.
    void SetOpening(std::vector<std::string> lines)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_opening = std::move(lines);
    }
    void SetReplier(Replier replier)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replier = std::move(replier);
    }

    // Bytes as they are, on the current connection.
    bool SendRaw(const std::string& bytes)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return SendLocked(bytes);
    }
    // Closes the current connection.
    void CloseConnection()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connection >= 0)
            ::shutdown(m_connection, SHUT_RDWR);
    }

    // Waits until count connections were accepted.
    bool WaitForAccepted(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_accepted >= count; });
    }
    // Waits until count lines were received in all.
    bool WaitForLines(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_lines.size() >= count; });
    }
    // Waits until the console closed the current connection.
    bool WaitForPeerClosed(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_peerClosed; });
    }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    std::size_t Accepted() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_accepted;
    }

private:
    bool SendLocked(const std::string& bytes)
    {
        if (m_connection < 0)
            return false;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t sent = ::send(m_connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            done += static_cast<std::size_t>(sent);
        }
        return true;
    }

    void Run()
    {
        std::string pending;
        for (;;) {
            pollfd fds[3] = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}, {-1, POLLIN, 0}};
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopping)
                    return;
                fds[2].fd = m_connection;
            }
            if (::poll(fds, 3, -1) < 0)
                continue;
            if (fds[0].revents != 0)
                return;
            if (fds[1].revents & POLLIN) {
                const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0)
                    continue;
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_connection >= 0)
                    ::close(m_connection);
                m_connection = fd;
                m_peerClosed = false;
                pending.clear();
                ++m_accepted;
                for (const std::string& line : m_opening)
                    SendLocked(line + '\0');
                m_changed.notify_all();
                continue;
            }
            if (fds[2].fd >= 0 && fds[2].revents != 0) {
                char buffer[4096];
                const ssize_t received = ::recv(fds[2].fd, buffer, sizeof buffer, 0);
                std::lock_guard<std::mutex> lock(m_mutex);
                if (received <= 0) {
                    ::close(m_connection);
                    m_connection = -1;
                    m_peerClosed = true;
                    m_changed.notify_all();
                    continue;
                }
                pending.append(buffer, static_cast<std::size_t>(received));
                for (std::size_t nul; (nul = pending.find('\0')) != std::string::npos;) {
                    const std::string line = pending.substr(0, nul);
                    pending.erase(0, nul + 1);
                    m_lines.push_back(line);
                    if (m_replier)
                        for (const std::string& reply : m_replier(line))
                            SendLocked(reply + '\0');
                }
                m_changed.notify_all();
            }
        }
    }

    int m_listener = -1;
    int m_connection = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_opening;
    Replier m_replier;
    std::vector<std::string> m_lines;
    std::size_t m_accepted = 0;
    bool m_peerClosed = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kez::test
