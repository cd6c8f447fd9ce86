#include "RendererServer.h"

#include "FaultRules.h"
#include "PeerTrust.h"
#include "RendererState.h"
#include "base/options/NamingServiceTrust.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/utilities/KezRenderer.h"
#include "peerkit/EventLog.h"
#include "peerkit/Sockets.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

namespace kez::qzpeer {

using peerkit::CEventLog;
using peerkit::SendAll;

namespace {

// A command longer than this drops the connection.
constexpr std::size_t kMaxCommandBytes = std::size_t{64} * 1024;
constexpr int kSplitWrites = 3;
constexpr auto kSplitPause = std::chrono::milliseconds(20);

int g_stopPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
}

bool ParsePort(const std::string& text, std::uint16_t& port)
{
    unsigned value = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || code != std::errc() || end != text.data() + text.size() || value > 0xFFFF)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

class CRendererServer
{
public:
    CRendererServer(CEventLog& log, CFaultRules& faults) : m_log(log), m_faults(faults) {}

    bool Listen(const std::string& address, std::uint16_t port, std::string& problem)
    {
        std::uint16_t bound = 0;
        m_listen = peerkit::ListenOnLoopback(address, port, 16, bound, problem);
        if (m_listen < 0)
            return false;
        m_log.Line("listening " + address + ":" + std::to_string(bound));
        return true;
    }

    // Until the stop pipe is written.
    void Serve()
    {
        for (;;) {
            pollfd entries[2] = {{m_listen, POLLIN, 0}, {g_stopPipe[0], POLLIN, 0}};
            if (::poll(entries, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (entries[1].revents != 0)
                break;
            if ((entries[0].revents & POLLIN) == 0)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::lock_guard lock(m_mutex);
            const unsigned id = ++m_lastId;
            m_open[id] = fd;
            m_threads.emplace_back([this, fd, id] { RunConnection(fd, id); });
        }
        m_log.Line("stopping");
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            for (const auto& [id, fd] : m_open)
                ::shutdown(fd, SHUT_RDWR);
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        ::close(m_listen);
        m_log.Line("stopped");
    }

private:
    void RunConnection(int fd, unsigned id)
    {
        const std::string name = "connection " + std::to_string(id);
        m_log.Line(name + " accepted");
        std::string pending;
        char buffer[4096];
        bool open = true;
        while (open) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t nul; open && (nul = pending.find('\0')) != std::string::npos;) {
                const std::string command = pending.substr(0, nul);
                pending.erase(0, nul + 1);
                open = Handle(fd, name, command);
            }
            if (open && pending.size() > kMaxCommandBytes) {
                m_log.Line(name + " dropped: a command over " + std::to_string(kMaxCommandBytes) + " bytes");
                open = false;
            }
        }
        {
            std::lock_guard lock(m_mutex);
            m_open.erase(id);
        }
        ::close(fd);
        m_log.Line(name + " closed");
    }

    // False when the connection is to end.
    bool Handle(int fd, const std::string& name, const std::string& command)
    {
        m_log.Line(name + " received \"" + CEventLog::Escaped(CRendererState::Redacted(command)) + "\"");
        const std::string keyword = CRendererState::Keyword(command);
        const std::optional<SFaultRule> rule = keyword.empty() ? std::nullopt : m_faults.Take(keyword);
        std::string reply;
        int writes = 1;
        if (rule) {
            m_log.Line(name + " fault " + keyword + "=" + FaultReplyName(rule->reply));
            switch (rule->reply) {
            case EFaultReply::close:
                return false;
            case EFaultReply::hang:
                Hang(fd);
                return false;
            case EFaultReply::error:
                reply = CRendererState::CommandId(command) + " ERROR <fault " + keyword + ">";
                break;
            case EFaultReply::empty:
                break;
            case EFaultReply::wrongId:
                reply = "2 OK";
                break;
            case EFaultReply::garbage:
                reply = "\x01\xFEgarbage\x7F";
                break;
            case EFaultReply::delay:
                if (!Sleep(rule->delay))
                    return false;
                reply = m_state.Answer(command);
                break;
            case EFaultReply::split:
                reply = m_state.Answer(command);
                writes = kSplitWrites;
                break;
            }
        } else {
            reply = m_state.Answer(command);
        }
        const std::string wire = reply + '\0';
        bool sent = true;
        if (writes == 1) {
            sent = SendAll(fd, wire);
        } else {
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            const std::size_t piece = (wire.size() + writes - 1) / writes;
            for (std::size_t at = 0; sent && at < wire.size(); at += piece) {
                if (at > 0 && !Sleep(kSplitPause))
                    return false;
                sent = SendAll(fd, wire.substr(at, piece));
            }
        }
        m_log.Line(name + " sent \"" + CEventLog::Escaped(reply) + "\"" +
                   (writes > 1 ? " in " + std::to_string(writes) + " writes" : std::string()));
        return sent;
    }

    // False when the server stops first.
    bool Sleep(std::chrono::milliseconds duration)
    {
        std::unique_lock lock(m_mutex);
        return !m_wake.wait_for(lock, duration, [this] { return m_stop; });
    }

    // Keeps the connection without answering until the peer closes it or the server stops.
    static void Hang(int fd)
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EINTR))
                return;
        }
    }

    CEventLog& m_log;
    CFaultRules& m_faults;
    CRendererState m_state;
    int m_listen = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    unsigned m_lastId = 0;
    std::map<unsigned, int> m_open;
    std::vector<std::thread> m_threads;
};

const char* Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

void PrintRendererHelp(std::ostream& out)
{
    out << "usage: qzpeer renderer [--port N] [--address A] [--fault RULE]...\n"
           "\n"
           "Answers the renderer's command port: commands and replies are texts ended by one NUL.\n"
           "  --port N       port to listen on (default QZPEER_RENDERER_PORT, else "
        << kez::renderer::kDefaultPort
        << "; 0 takes a free one)\n"
           "  --address A    loopback address to bind (default 127.0.0.1)\n"
           "  --fault RULE   a fault rule, repeatable; QZPEER_RENDERER_FAULTS holds more, ',' separated\n"
           "  --trust HOST=T the trust of a naming service (sha256:<hex> or ca:<file>), repeatable;\n"
           "                 one without is trusted through the system's authorities\n"
           "Prints \"listening A:PORT\" when ready and one line per event, also appended to the\n"
           "file QZPEER_RENDERER_LOG names. Ends on SIGTERM.\n"
           "\n"
           "Fault rules:\n"
           "  KEYWORD=REPLY[:N]     REPLY: error, empty, wrongid, close, hang, split, garbage\n"
           "  KEYWORD=delay:MS[:N]  reply MS milliseconds late\n"
           "  startdelay:MS         listen only after MS milliseconds\n"
           "  refuse                end at once without listening\n"
           "KEYWORD: MAIN VERSION, ONAIR, SWITCH_EXTERNAL, SWITCH_EDIT, DATABASE STATUS,\n"
           "DATABASE CONNECT, LOCATION, GET, SAVE, CLOSE. N: only the first N matching commands.\n"
           "Only delay and split carry the command out.\n";
}

int RunRenderer(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::uint16_t port = kez::renderer::kDefaultPort;
    const std::string portVariable = Environment("QZPEER_RENDERER_PORT");
    if (!portVariable.empty() && !ParsePort(portVariable, port)) {
        err << "qzpeer renderer: QZPEER_RENDERER_PORT is not a port: " << portVariable << '\n';
        return 2;
    }
    std::string address = "127.0.0.1";
    TrustTable trust;
    CFaultRules faults;
    std::string problem;
    if (!faults.Add(Environment("QZPEER_RENDERER_FAULTS"), problem)) {
        err << "qzpeer renderer: QZPEER_RENDERER_FAULTS: " << problem << '\n';
        return 2;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            PrintRendererHelp(out);
            return 0;
        }
        const bool hasValue = i + 1 < arguments.size();
        if (option == "--port" && hasValue && ParsePort(arguments[i + 1], port)) {
            ++i;
        } else if (option == "--address" && hasValue) {
            address = arguments[++i];
        } else if (option == "--fault" && hasValue) {
            if (!faults.Add(arguments[++i], problem)) {
                err << "qzpeer renderer: " << problem << '\n';
                return 2;
            }
        } else if (option == "--trust" && hasValue) {
            if (!AddTrust(arguments[++i], trust, problem)) {
                err << "qzpeer renderer: " << problem << '\n';
                return 2;
            }
        } else {
            err << "qzpeer renderer: bad argument: " << option << " (see --help)\n";
            return 2;
        }
    }

    InstallTrust(trust);
    CEventLog log(Environment("QZPEER_RENDERER_LOG"));
    if (faults.Refuse()) {
        log.Line("refusing to start");
        return 1;
    }
    if (::pipe2(g_stopPipe, O_CLOEXEC) != 0) {
        err << "qzpeer renderer: no pipe\n";
        return 2;
    }
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    if (faults.StartDelay().count() > 0) {
        log.Line("starting in " + std::to_string(faults.StartDelay().count()) + " ms");
        pollfd stop{g_stopPipe[0], POLLIN, 0};
        const auto until = std::chrono::steady_clock::now() + faults.StartDelay();
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            if (::poll(&stop, 1, static_cast<int>(left.count())) > 0) {
                log.Line("stopping");
                return 0;
            }
        }
    }
    CRendererServer server(log, faults);
    if (!server.Listen(address, port, problem)) {
        log.Line(problem);
        err << "qzpeer renderer: " << problem << '\n';
        return 1;
    }
    server.Serve();
    return 0;
}

} // namespace kez::qzpeer
