/*
 * Accepts TCP connections on a thread of its own and serves each on a further thread, which cuts
 * the byte stream into commands, logs them and sends the answers. The test and these threads share
 * the version, status, rules and log, all guarded by one mutex. A connect command changes the
 * status that later status queries return, so a client can go through a whole login. Clients must
 * close their connections before the object is destroyed, because the destructor waits for their
 * threads.
 */
#pragma once

// A renderer's command port on the loopback address for the re-save cases: it answers one
// connection at a time, NUL-terminated commands in and replies out, and keeps every command
// with the number of the connection it came on. By default it behaves like a renderer that is
// up and connected as the given login; rules replace the answer of the commands that start
// with their prefix (none: the connection is dropped without a reply).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kez::actionlog::test {

class CFakeRendererPort
{
public:
    struct Rule
    {
        std::string prefix;
        std::optional<std::string> reply;
        // Counts down with each use, and a rule at 0 is skipped. With 1, the first matching
        // command gets this reply and the next one falls through to later rules or the default
        // answer.
        int times = -1; // -1: always
    };
    struct Sent
    {
        // Numbered from 1 in the order of acceptance.
        int connection;
        std::string command;
    };

    CFakeRendererPort()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, so parallel runs do not collide; getsockname
        // reads the chosen number back.
        address.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_listen, 8);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CFakeRendererPort()
    {
        // The flag is set before the shutdown, which wakes the thread blocked in accept. Joining
        // then also waits for the client threads, as Serve joins them before it returns.
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }

    std::uint16_t Port() const { return m_port; }

    // The renderer's own state.
    void SetVersion(std::string version)
    {
        std::lock_guard lock(m_lock);
        m_version = std::move(version);
    }
    void SetStatus(std::string status)
    {
        std::lock_guard lock(m_lock);
        m_status = std::move(status);
    }
    std::string Status() const
    {
        std::lock_guard lock(m_lock);
        return m_status;
    }
    void AddRule(Rule rule)
    {
        std::lock_guard lock(m_lock);
        m_rules.push_back(std::move(rule));
    }
    // Empties the log as it reads it, so each call returns only the commands logged since the
    // previous one.
    std::vector<Sent> TakeSent()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_sent, {});
    }
    std::vector<std::string> TakeCommands()
    {
        std::vector<std::string> commands;
        for (Sent& sent : TakeSent())
            commands.push_back(std::move(sent.command));
        return commands;
    }

private:
    // Rules are tried in the order they were added, and the first one with uses left wins. The
    // lock is held throughout, because a use count or the status may change.
    std::optional<std::string> Answer(const std::string& command)
    {
        std::lock_guard lock(m_lock);
        for (Rule& rule : m_rules) {
            // Searching backwards from position 0 is a test for the start of the text; an empty
            // prefix therefore matches every command.
            if (rule.times != 0 && command.rfind(rule.prefix, 0) == 0) {
                if (rule.times > 0)
                    --rule.times;
                return rule.reply;
            }
        }
        if (command == "1 MAIN VERSION")
            return "1 " + m_version;
        if (command == "1 DATABASE STATUS")
            return m_status;
        if (command.rfind("1 DATABASE CONNECT ", 0) == 0) {
            // user[:password] server host port
            std::string rest = command.substr(19);
            const std::size_t colon = rest.find(':');
            const std::size_t blank = rest.find(' ');
            // Only a colon before the first blank separates a password. "alice:pw main HOST 6001"
            // becomes "alice main HOST 6001", so the status does not show the password.
            if (colon != std::string::npos && colon < blank)
                rest.erase(colon, blank - colon);
            m_status = "1 CONNECTED " + rest;
            return "1 connected";
        }
        // Searched anywhere in the command, because an object's id stands in front of it.
        const std::size_t location = command.find("*LOCATION_PATH GET");
        if (location != std::string::npos)
            return "1 SCENE*/work";
        return "1 OK";
    }

    void Serve()
    {
        int number = 0;
        while (!m_stop) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                break;
            // The renderer answers several connections at once.
            m_clients.emplace_back([this, client, n = ++number] { ServeClient(client, n); });
        }
        for (std::thread& thread : m_clients)
            thread.join();
    }

    void ServeClient(int client, int number)
    {
        // Keeps what is left between reads: TCP may split a command over two reads or deliver
        // several in one.
        std::string pending;
        char buffer[512];
        for (;;) {
            const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            pending.append(buffer, static_cast<std::size_t>(got));
            std::size_t end;
            bool open = true;
            while (open && (end = pending.find('\0')) != std::string::npos) {
                const std::string command = pending.substr(0, end);
                pending.erase(0, end + 1);
                {
                    // Logged before the reply goes out, so a client that has its reply can rely on
                    // finding the command in the log. The lock ends with this block because Answer
                    // takes the same mutex, which is not recursive.
                    std::lock_guard lock(m_lock);
                    m_sent.push_back({number, command});
                }
                const std::optional<std::string> reply = Answer(command);
                if (!reply) {
                    open = false;
                    break;
                }
                // The terminator is built by count, since a literal holding just a NUL would
                // append nothing.
                const std::string bytes = *reply + std::string(1, '\0');
                ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            }
            if (!open)
                break;
        }
        ::close(client);
    }

    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::string m_version = "3.2.0.0";
    std::string m_status = "1 DISCONNECTED";
    std::vector<Rule> m_rules;
    std::vector<Sent> m_sent;
    // Touched only by the accept thread, so it needs no lock.
    std::vector<std::thread> m_clients;
    std::thread m_thread;
};

} // namespace kez::actionlog::test
