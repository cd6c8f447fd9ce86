#include "AgentServer.h"

#include "AgentCommands.h"
#include "AgentRecordsText.h"
#include "base/deploy/protocol/DeployAgentCodec.h"
#include "base/deploy/protocol/DeployAgentResults.h"
#include "base/utilities/TextConversion.h"
#include "peerkit/ServiceNotify.h"
#include "peerkit/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace kez::qzagent {

namespace {

using peerkit::CEventLog;
using peerkit::SendAll;

constexpr int kSplitWrites = 3;
constexpr auto kSplitPause = std::chrono::milliseconds(20);
constexpr std::size_t kUdpChunk = 2048;
const std::string kGarbage = "\x01\x02garbage\xff";
constexpr const char* kUnknownTcpLine = "399 1";
constexpr const char* kUnknownUdpLine = "3 1";

std::string AddressText(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// The handshake reply as logged: the value it proves with is not written out.
// The line as logged: a handshake reply (code 100, before the handshake or after it, in any
// form) without its parameters, which carry the digest.
std::string LoggedLine(const std::string& line)
{
    const std::size_t space = line.find(' ');
    const std::string code = line.substr(0, space);
    const std::size_t digits = code.find_first_not_of('0');
    if (space == std::string::npos || digits == std::string::npos || code.substr(digits) != "100" ||
        code.find_first_not_of("0123456789") != std::string::npos)
        return line;
    return code + " <redacted>";
}

// The broadcast address of the interface that holds address, if any.
std::optional<in_addr> BroadcastOf(in_addr address)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<in_addr> found;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_netmask == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* own = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        const auto* mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
        const std::uint32_t bits = ntohl(mask->sin_addr.s_addr);
        if ((ntohl(own->sin_addr.s_addr) & bits) != (ntohl(address.s_addr) & bits))
            continue;
        in_addr broadcast{};
        broadcast.s_addr = htonl((ntohl(address.s_addr) & bits) | ~bits);
        found = broadcast;
        break;
    }
    ::freeifaddrs(list);
    return found;
}

// shared: others may bind the same address and port (the broadcast address that every agent of
// a network takes); a TCP port may always be taken again while old connections linger.
int BoundSocket(int type, const sockaddr_in& address, std::string& problem, bool shared = false)
{
    const bool stream = type == SOCK_STREAM;
    const int fd = peerkit::BoundSocket(type, address, shared || stream, !stream, 64);
    if (fd < 0)
        problem = std::string(stream ? "tcp " : "udp ") + AddressText(address) + ": " + std::strerror(errno);
    return fd;
}

std::uint16_t BoundPort(int fd)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// "CODE tid TID" of a task event (600 to 604, the TID their first field), none for another line.
std::optional<std::string> TaskEventTag(const std::string& line)
{
    if (line.size() < 5 || line[3] != ' ' || line.compare(0, 2, "60") != 0 || line[2] < '0' || line[2] > '4')
        return std::nullopt;
    const std::size_t end = line.find_first_not_of("0123456789", 4);
    if (end == 4)
        return std::nullopt;
    return line.substr(0, 3) + " tid " + line.substr(4, end == std::string::npos ? std::string::npos : end - 4);
}

std::int64_t MonotonicMicroseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

std::string SearchAnswer(const SInitializeInfo& info, unsigned form)
{
    return kez::deploy::ConvertTextToWire(kez::deploy::MakeLine(2, InitializeInfoText(info, form)));
}

class CAgentServer
{
public:
    CAgentServer(CAgentState& state, CAgentFaults& faults, CEventLog& log, const HandshakeCheck& handshake, int stopFd)
        : m_state(state), m_faults(faults), m_log(log), m_handshake(handshake), m_stopFd(stopFd)
    {
        m_state.SetEventSink([this](const std::vector<std::string>& events) { SendEvents(events); });
    }

    ~CAgentServer()
    {
        m_state.SetEventSink({});
        for (const int fd : {m_listen, m_udp, m_udpBroadcast, m_stopPipe[0], m_stopPipe[1]})
            if (fd >= 0)
                ::close(fd);
    }

    bool Open(const SListenSpec& spec, std::string& problem)
    {
        if (::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
            problem = std::strerror(errno);
            return false;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, spec.address.c_str(), &address.sin_addr);
        m_address = address.sin_addr;
        address.sin_port = htons(spec.tcpPort);
        m_listen = BoundSocket(SOCK_STREAM, address, problem);
        if (m_listen < 0)
            return false;
        address.sin_port = htons(spec.udpPort);
        m_udp = BoundSocket(SOCK_DGRAM, address, problem);
        if (m_udp < 0)
            return false;
        const std::uint16_t udpPort = BoundPort(m_udp);
        // Bound to one address, the unicast socket misses broadcasts: a second socket takes them.
        if (address.sin_addr.s_addr != htonl(INADDR_ANY)) {
            if (const std::optional<in_addr> broadcast = BroadcastOf(address.sin_addr)) {
                sockaddr_in broadcastAddress = address;
                broadcastAddress.sin_addr = *broadcast;
                broadcastAddress.sin_port = htons(udpPort);
                m_udpBroadcast = BoundSocket(SOCK_DGRAM, broadcastAddress, problem, true);
                if (m_udpBroadcast < 0)
                    return false;
            }
        }
        m_state.SetListening(BoundPort(m_listen), udpPort);
        m_log.Line("agent " + m_state.Name() + " on " + spec.address +
                   (m_udpBroadcast >= 0 ? " and its broadcasts" : std::string()));
        const std::string listening =
            "listening tcp=" + std::to_string(BoundPort(m_listen)) + " udp=" + std::to_string(udpPort);
        m_log.Line(listening);
        if (!m_log.Echoes())
            std::cout << listening << std::endl;
        if (std::string problem; !kez::peerkit::NotifyServiceReady(&problem))
            m_log.Line(problem);
        return true;
    }

    void Serve()
    {
        std::thread udp([this] { ServeUdp(); });
        for (;;) {
            pollfd entries[3] = {{m_listen, POLLIN, 0}, {m_stopFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
            if (::poll(entries, 3, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (entries[1].revents != 0 || entries[2].revents != 0)
                break;
            if ((entries[0].revents & POLLIN) == 0)
                continue;
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            const int fd = ::accept4(m_listen, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // Lines are short and answered at once: no waiting to fill segments.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            auto connection = std::make_shared<SConnection>();
            connection->fd = fd;
            std::lock_guard lock(m_mutex);
            connection->id = ++m_lastId;
            m_connections[connection->id] = connection;
            m_log.Line("tcp " + std::to_string(connection->id) + " accepted " + AddressText(peer));
            ++m_active;
            std::thread([this, connection] { RunConnection(connection); }).detach();
        }
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_stopPipe[1], &byte, 1);
        {
            std::unique_lock lock(m_mutex);
            for (const auto& [id, connection] : m_connections)
                ::shutdown(connection->fd, SHUT_RDWR);
            m_ended.wait(lock, [this] { return m_active == 0; });
        }
        udp.join();
        m_log.Line("stopped");
    }

private:
    struct SConnection
    {
        unsigned id = 0;
        SConnection() = default;
        SConnection(const SConnection&) = delete;
        SConnection& operator=(const SConnection&) = delete;
        // The socket stays open while another thread may still send an event on it.
        ~SConnection()
        {
            if (fd >= 0)
                ::close(fd);
        }

        int fd = -1;
        std::mutex sendMutex;
        std::atomic<bool> validated{false};
        std::atomic<bool> events{false};
        std::atomic<bool> closed{false};
    };
    using ConnectionPtr = std::shared_ptr<SConnection>;

    std::string Name(const SConnection& connection) const { return "tcp " + std::to_string(connection.id); }

    void Close(SConnection& connection, const std::string& why)
    {
        if (connection.closed.exchange(true))
            return;
        ::shutdown(connection.fd, SHUT_RDWR);
        m_log.Line(Name(connection) + " closed (" + why + ")");
    }

    bool Sleep(std::chrono::milliseconds time) const
    {
        pollfd entry = {m_stopPipe[0], POLLIN, 0};
        return ::poll(&entry, 1, static_cast<int>(time.count())) == 0;
    }

    // Sends one line, or what the fault rule puts in its place. False when the connection ended.
    bool SendLine(SConnection& connection, const std::string& line, const std::optional<peerkit::SFaultRule>& rule,
                  const std::string& shown = {})
    {
        const std::string logged = shown.empty() ? line : shown;
        std::string bytes = line + '\0';
        if (rule) {
            m_log.Line(Name(connection) + " fault " + rule->keyword + "=" + m_faults.ReplyName(rule->reply) +
                       " for \"" + CEventLog::Escaped(logged) + "\"");
            switch (rule->reply) {
            case eFaultClose:
                Close(connection, "fault");
                return false;
            case eFaultSilence:
                return true;
            case eFaultDelay:
                if (!Sleep(rule->Delay()))
                    return false;
                break;
            case eFaultGarbage:
                bytes = kGarbage + '\0';
                break;
            case eFaultUnknown:
                bytes = std::string(kUnknownTcpLine) + '\0';
                break;
            case eFaultMalformed:
                bytes = line.substr(0, line.find(' ')) + " \"malformed" + '\0';
                break;
            case eFaultTwice:
                bytes += bytes;
                break;
            default:
                break;
            }
        }
        std::lock_guard lock(connection.sendMutex);
        bool sent = true;
        if (rule && rule->reply == eFaultSplit) {
            const std::size_t piece = std::max<std::size_t>(1, bytes.size() / kSplitWrites);
            for (std::size_t done = 0; sent && done < bytes.size(); done += piece) {
                sent = SendAll(connection.fd, bytes.substr(done, piece));
                if (done + piece < bytes.size())
                    std::this_thread::sleep_for(kSplitPause);
            }
        } else {
            sent = SendAll(connection.fd, bytes);
        }
        if (sent)
            m_log.Line(Name(connection) + " sent \"" + CEventLog::Escaped(bytes.substr(0, bytes.size() - 1)) + "\"" +
                       (shown.empty() ? "" : " (" + CEventLog::Escaped(logged) + ")"));
        return sent;
    }

    std::optional<peerkit::SFaultRule> RuleFor(int code)
    {
        if (std::optional<peerkit::SFaultRule> rule = m_faults.Take(std::to_string(code)))
            return rule;
        return m_faults.Take(kFaultAnyCommand);
    }

    void SendEvents(const std::vector<std::string>& events)
    {
        std::vector<ConnectionPtr> receivers;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [id, connection] : m_connections)
                if (connection->validated && connection->events && !connection->closed)
                    receivers.push_back(connection);
        }
        for (const std::string& event : events) {
            const std::optional<std::string> task = TaskEventTag(event);
            for (const ConnectionPtr& connection : receivers) {
                const std::int64_t stamp = MonotonicMicroseconds();
                if (SendLine(*connection, event, std::nullopt) && task)
                    m_log.Line(Name(*connection) + " event " + *task + " monotonic_us " + std::to_string(stamp));
            }
        }
    }

    // True when the console may go on.
    bool Handshake(SConnection& connection, std::uint32_t challenge, const std::string& line,
                   const std::optional<peerkit::SFaultRule>& rule)
    {
        CAgentCommandInterpreter reply;
        const std::wstring* value =
            reply.Interpret(line) == eCommandHandshakeReply ? reply.GetValue<std::wstring>(0) : nullptr;
        bool accepted =
            value != nullptr && !value->empty() && m_handshake && m_handshake(kez::utils::ToUtf8(*value), challenge);
        if (rule && rule->reply == eFaultRefuse) {
            m_log.Line(Name(connection) + " fault HANDSHAKE=refuse");
            accepted = false;
        }
        if (!SendLine(connection,
                      "101 " + std::to_string(accepted ? eValidateHandshakeOk : eValidateHandshakeWrongValue),
                      std::nullopt))
            return false;
        if (!accepted) {
            m_log.Line(Name(connection) + " handshake refused");
            Close(connection, "handshake refused");
            return false;
        }
        connection.validated = true;
        m_log.Line(Name(connection) + " handshake accepted");
        if (rule && rule->reply == eFaultClose) {
            m_log.Line(Name(connection) + " fault HANDSHAKE=close");
            Close(connection, "fault");
            return false;
        }
        return true;
    }

    void HandleCommand(SConnection& connection, const std::string& line)
    {
        const SCommandOutcome outcome = m_state.Handle(line);
        if (outcome.code < 0 || (outcome.answers.empty() && outcome.events.empty())) {
            m_log.Line(Name(connection) + " ignored (" + (outcome.note.empty() ? "no answer" : outcome.note) + ")");
            return;
        }
        if (!outcome.note.empty())
            m_log.Line(Name(connection) + " refused (" + outcome.note + ")");
        if (outcome.receiveEvents)
            connection.events = *outcome.receiveEvents;
        for (const std::string& answer : outcome.answers)
            if (!SendLine(connection, answer, RuleFor(outcome.code)))
                return;
        SendEvents(outcome.events);
        if (outcome.stopService) {
            m_log.Line(Name(connection) + " stops the service");
            const char byte = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_stopPipe[1], &byte, 1);
        }
    }

    void RunConnection(const ConnectionPtr& connection)
    {
        Connection(*connection);
        Close(*connection, "ended");
        std::lock_guard lock(m_mutex);
        m_connections.erase(connection->id);
        // The last thing this thread does with the server.
        --m_active;
        m_ended.notify_all();
    }

    void Connection(SConnection& connection)
    {
        std::uint32_t challenge = 0;
        const std::optional<peerkit::SFaultRule> rule = m_faults.Take(kFaultHandshake);
        bool asked = true;
        if (rule && rule->reply == eFaultSilence) {
            m_log.Line(Name(connection) + " fault HANDSHAKE=silence");
            asked = false;
        } else {
            std::random_device random;
            challenge = std::uniform_int_distribution<std::uint32_t>(0, 2147483646u)(random);
            if (!SendLine(connection, "100 " + std::to_string(challenge), std::nullopt))
                return;
        }
        const auto started = std::chrono::steady_clock::now();
        std::string pending;
        char buffer[4096];
        for (;;) {
            int wait = -1;
            if (!connection.validated) {
                const auto spent =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                        .count();
                if (spent >= kHandshakeTimeoutMs) {
                    Close(connection, "no handshake");
                    return;
                }
                wait = static_cast<int>(kHandshakeTimeoutMs - spent);
            }
            pollfd entries[2] = {{connection.fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
            if (::poll(entries, 2, wait) < 0 && errno != EINTR)
                return;
            if (entries[1].revents != 0 || connection.closed)
                return;
            if (entries[0].revents == 0)
                continue;
            const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = pending.find('\0')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                const bool reply = !connection.validated && line.rfind("100 ", 0) == 0;
                m_log.Line(Name(connection) + " received \"" + CEventLog::Escaped(LoggedLine(line)) + "\"");
                if (connection.validated)
                    HandleCommand(connection, line);
                else if (!asked || !reply)
                    m_log.Line(Name(connection) + " ignored (before the handshake)");
                else if (!Handshake(connection, challenge, line, rule))
                    return;
                if (connection.closed)
                    return;
            }
            if (pending.size() > kMaxLineBytes) {
                Close(connection, "line longer than " + std::to_string(kMaxLineBytes) + " bytes");
                return;
            }
        }
    }

    void ServeUdp()
    {
        char buffer[kUdpChunk + 1];
        for (;;) {
            pollfd entries[3] = {{m_stopPipe[0], POLLIN, 0}, {m_udp, POLLIN, 0}, {m_udpBroadcast, POLLIN, 0}};
            if (::poll(entries, m_udpBroadcast >= 0 ? 3 : 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (entries[0].revents != 0)
                return;
            for (int i = 1; i < 3; ++i) {
                if ((entries[i].revents & POLLIN) == 0)
                    continue;
                sockaddr_in peer{};
                socklen_t size = sizeof peer;
                const ssize_t n =
                    ::recvfrom(entries[i].fd, buffer, kUdpChunk, 0, reinterpret_cast<sockaddr*>(&peer), &size);
                if (n < 0)
                    continue;
                const std::string datagram(buffer, static_cast<std::size_t>(n));
                m_log.Line("udp received \"" + CEventLog::Escaped(datagram) + "\" from " + AddressText(peer));
                if (datagram.substr(0, datagram.find('\0')) != "2") {
                    m_log.Line("udp ignored (no search)");
                    continue;
                }
                AnswerSearch(peer);
            }
        }
    }

    void SendDatagram(int fd, const sockaddr_in& peer, const std::string& bytes)
    {
        const ssize_t n =
            ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
        if (n == static_cast<ssize_t>(bytes.size()))
            m_log.Line("udp sent \"" + CEventLog::Escaped(bytes) + "\" to " + AddressText(peer));
        else
            m_log.Line("udp send to " + AddressText(peer) + " failed: " + std::strerror(errno));
    }

    void AnswerSearch(const sockaddr_in& peer)
    {
        const std::optional<peerkit::SFaultRule> rule = m_faults.Take(kFaultUdp);
        const unsigned form = rule && rule->reply == eFaultForm ? rule->number : 14;
        std::string line = SearchAnswer(m_state.InitializeInfo(), form);
        if (rule)
            m_log.Line(std::string("udp fault UDP=") + m_faults.ReplyName(rule->reply) +
                       (rule->reply == eFaultForm || rule->reply == eFaultDelay || rule->reply == eFaultLate
                            ? ":" + std::to_string(rule->number)
                            : std::string()));
        if (!rule || rule->reply == eFaultForm) {
            SendDatagram(m_udp, peer, line + '\0');
            return;
        }
        switch (rule->reply) {
        case eFaultSilence:
            return;
        case eFaultDelay:
            if (Sleep(rule->Delay()))
                SendDatagram(m_udp, peer, line + '\0');
            return;
        case eFaultTwice:
            SendDatagram(m_udp, peer, line + '\0' + line + '\0');
            return;
        case eFaultGarbage:
            SendDatagram(m_udp, peer, kGarbage + '\0');
            return;
        case eFaultUnknown:
            SendDatagram(m_udp, peer, std::string(kUnknownUdpLine) + '\0');
            return;
        case eFaultSplit:
        case eFaultLate: {
            // One line over two datagrams, the first of the full size without a NUL.
            SInitializeInfo info = m_state.InitializeInfo();
            info.text1.append(kUdpChunk, L'x');
            line = SearchAnswer(info, 14);
            SendDatagram(m_udp, peer, line.substr(0, kUdpChunk));
            if (rule->reply == eFaultLate && !Sleep(rule->Delay()))
                return;
            SendDatagram(m_udp, peer, line.substr(kUdpChunk) + '\0');
            return;
        }
        case eFaultOther: {
            sockaddr_in own{};
            own.sin_family = AF_INET;
            own.sin_addr = m_address;
            std::string problem;
            const int other = BoundSocket(SOCK_DGRAM, own, problem);
            if (other >= 0) {
                SendDatagram(other, peer, line + '\0');
                ::close(other);
            }
            return;
        }
        default:
            SendDatagram(m_udp, peer, line + '\0');
            return;
        }
    }

    CAgentState& m_state;
    CAgentFaults& m_faults;
    CEventLog& m_log;
    const HandshakeCheck& m_handshake;
    const int m_stopFd;
    int m_stopPipe[2] = {-1, -1};
    int m_listen = -1;
    int m_udp = -1;
    int m_udpBroadcast = -1;
    in_addr m_address{};
    std::mutex m_mutex;
    unsigned m_lastId = 0;
    std::map<unsigned, ConnectionPtr> m_connections;
    // Connection threads run detached; Serve waits for them at its end.
    unsigned m_active = 0;
    std::condition_variable m_ended;
};

} // namespace

int ServeAgent(const SListenSpec& spec, CAgentState& state, CAgentFaults& faults, CEventLog& log,
               const HandshakeCheck& handshake, int stopFd)
{
    CAgentServer server(state, faults, log, handshake, stopFd);
    std::string problem;
    if (!server.Open(spec, problem)) {
        std::cerr << "qzagent: cannot listen: " << problem << '\n';
        log.Line("cannot listen: " + problem);
        return 1;
    }
    server.Serve();
    return 0;
}

} // namespace kez::qzagent
