/*
 * Runs one poll loop that tells consoles over UDP and TCP where a root's server and naming service
 * are, and starts a serve process when asked. Each round of Run dispatches the ready descriptors,
 * closes the connections marked for it, ends an overdue start and compares the served state with
 * m_last. Texts for consoles pass through Send into a queue per connection, which OnWritable
 * empties. At most one start is in progress, held in m_start, and further requests wait there for
 * FinishStart. Handlers mark a connection as closing and leave its removal to Run, since callers
 * may be looping over m_clients.
 */
#include "Terminal.h"

#include "Printable.h"
#include "ServedRootMark.h"

#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"
#include "base/platform/kezdbi/KezDbTerminalCommandInterpreter.h"
#include "base/platform/net/UdpSearch.h"
#include "peerkit/ServiceNotify.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace kez::qzserver {

namespace {
using Commands = CKezDbTerminalCommands;
using Builder = CKezDbTerminalCommandBuilder;
using Interpreter = CKezDbTerminalCommandInterpreter;

// Connections marked as closing count too until Run removes them.
constexpr std::size_t kMaxClients = 64;
// Reports wait for a slow console up to this many bytes; then its connection is closed.
constexpr std::size_t kMaxSending = 1024 * 1024;
// A start fails once serve has written more than this without ending a line.
constexpr std::size_t kMaxStartOutput = 4096;
// The longest sleep of the loop, hence about the longest time until a server that came or went by
// itself is noticed.
constexpr int kWatchPeriodMs = 200;
constexpr auto kSplitPause = std::chrono::milliseconds(50);
// Bytes that no reader of the terminal texts takes, framed as a text.
const std::string kGarbage = "\x01garbage\x7f\xff";

// "silent" logs what arrives but sends nothing; "garbage" replaces the bytes of each text sent
// over TCP; "split" sends a text in two halves with a pause between them; "close-mid-report"
// closes the connection after half a report; "stop-mid-report" stops the whole process there. The
// code below asks for these names as literals, so both places must agree.
const char* const kFaults[] = {"silent", "garbage", "split", "close-mid-report", "stop-mid-report"};

// Leaves -1 behind, so closing the same variable again does nothing.
void CloseDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Takes the digits after the last colon and gives 0 for anything that is no port: "host:7001"
// gives 7001, "host:70000" and "host" give 0. The limit of five digits keeps stoul from
// overflowing.
std::uint16_t PortOf(const std::string& listen)
{
    const std::size_t colon = listen.rfind(':');
    unsigned long port = 0;
    if (colon == std::string::npos)
        return 0;
    const std::string digits = listen.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    port = std::stoul(digits);
    return port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
}

// The result only labels log lines; a peer that is already gone gives "?".
std::string PeerOf(int fd)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET)
        return "?";
    return kez::net::ToText(peer);
}

std::string Quoted(const std::string& text)
{
    return "\"" + Printable(text) + "\"";
}

// A console's search as the consoles write it: one text ending in its NUL, sent by a console,
// naming its port (1 to 65535) exactly as the builder writes it; kind is the search's command.
bool ReadSearch(const std::string& datagram, std::uint32_t& kind, Commands::SHostInfo& console)
{
    if (datagram.size() < 2 || datagram.back() != '\0')
        return false;
    // The search is read, written again by the builder and compared byte for byte, so other
    // spellings of the same content are refused. A port of 65537 would be read as 1 and written
    // back as 1, which differs from the datagram.
    std::uint32_t from = 0;
    std::string again;
    if (Interpreter::GetTerminalSearch(datagram, console, &from)) {
        kind = Commands::eCommandUDPToTerminalSearch;
        again =
            Builder::BuildCommandUDPToTerminal(Builder::BuildClientInfoPart(console),
                                               Commands::eCommandUDPToTerminalSearch, Commands::eCommandFromManager);
    } else if (Interpreter::GetNamingServiceSearch(datagram, console, &from)) {
        kind = Commands::eCommandUDPToNamingServiceSearch;
        again = Builder::BuildCommandUDPToNamingService(console, Commands::eCommandFromManager);
    } else {
        return false;
    }
    // The reader cuts a port to 16 bits: the text written again tells a port that was longer.
    return from == Commands::eCommandFromManager && console.m_port != 0 && again + '\0' == datagram;
}
} // namespace

bool TerminalService::IsFault(const std::string& name)
{
    return std::find(std::begin(kFaults), std::end(kFaults), name) != std::end(kFaults);
}

TerminalService::TerminalService(SOptions options, Log log, std::ostream& out)
    : m_options(std::move(options)), m_log(std::move(log)), m_out(out)
{
    // Reported as the port of a server or naming service that is down; 0 when the listen text
    // holds no readable port.
    m_configuredServePort = PortOf(m_options.config.serveListen);
}

TerminalService::~TerminalService()
{
    CloseAll();
}

// Can run twice, after Run and again from the destructor: the containers are emptied and the
// descriptors set to -1, so the second call finds nothing to close. No started serve is signalled
// here; just the pipe to it is closed.
void TerminalService::CloseAll()
{
    for (auto& [fd, client] : m_clients) {
        int descriptor = fd;
        CloseDescriptor(descriptor);
    }
    m_clients.clear();
    for (int& fd : m_listeners)
        CloseDescriptor(fd);
    m_listeners.clear();
    CloseDescriptor(m_udp);
    CloseDescriptor(m_signals);
    if (m_start)
        CloseDescriptor(m_start->output);
}

// Opens the listeners, the UDP socket and the signal descriptor. On false, what was opened so far
// stays in the members and the caller has to call CloseAll, as Run does.
bool TerminalService::Open(std::string& problem)
{
    const int on = 1;
    for (const std::string& text : m_options.config.listen) {
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        if (!ParseIpv4ListenAddress(text, address, port)) {
            problem = "cannot listen on " + Quoted(text) + ": no IPv4 ADDR:PORT";
            return false;
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = address;
        local.sin_port = htons(port);
        if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 || ::listen(fd, 16) != 0) {
            // The error text is taken before close, which may change errno.
            problem = "cannot listen on " + Quoted(text) + ": " + std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        m_listeners.push_back(fd);
        socklen_t length = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        // The port is read back from the socket, so a configured port of 0 becomes the one the
        // system chose. The first listener sets the announced port, and only addresses listening
        // on that port are kept for answers: with A:8000, B:8000 and C:9000, port 8000 is
        // announced and A and B are kept.
        if (m_tcpPort == 0)
            m_tcpPort = ntohs(local.sin_port);
        if (ntohs(local.sin_port) == m_tcpPort)
            m_announced.push_back(address);
    }

    m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in any = kez::net::Ipv4Address(INADDR_ANY, m_options.udpPort);
    // IP_PKTINFO makes each datagram carry the local address it came to, which OnDatagram needs to
    // choose the source of its answer.
    if (m_udp < 0 || ::setsockopt(m_udp, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::setsockopt(m_udp, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
        ::bind(m_udp, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        problem = "cannot bind UDP port " + std::to_string(m_options.udpPort) + ": " + std::strerror(errno);
        return false;
    }
    socklen_t length = sizeof any;
    ::getsockname(m_udp, reinterpret_cast<sockaddr*>(&any), &length);
    // From here on the option holds the port actually bound; StartServe passes it to serve, and
    // OnDatagram compares serves with it.
    m_options.udpPort = ntohs(any.sin_port);

    // The stop signals and the ends of started serves are read from a descriptor; a serve gets
    // the usual mask back when it starts.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGCHLD);
    // The signals must be blocked, otherwise their usual action would take place, and SIGTERM
    // would end the process before the descriptor is read.
    if (::sigprocmask(SIG_BLOCK, &signals, nullptr) != 0 ||
        (m_signals = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK)) < 0) {
        problem = std::string("cannot take the stop signals: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool TerminalService::Run(std::string& problem)
{
    if (!Open(problem)) {
        CloseAll();
        return false;
    }
    // The baseline for Watch: consoles are told of changes from this state on.
    m_last = Observe();
    m_log("terminal of the naming root " + m_options.config.root + " for the server " +
          Quoted(m_options.config.server) + " as " + m_options.config.host + "; server " +
          (m_last.serverUp ? "up" : "down") + ", naming service " + (m_last.namingServiceUp ? "up" : "down"));
    // Written once the sockets are bound, so it shows the real ports even where 0 was configured.
    m_out << "listening tcp=" << m_tcpPort << " udp=" << m_options.udpPort << "\n" << std::flush;
    if (std::string problem; !kez::peerkit::NotifyServiceReady(&problem))
        m_log(problem);

    while (!m_stopped) {
        // Built anew each round, as connections and the start come and go. Handlers may change
        // both while the list is walked, so each entry is looked up again by its descriptor before
        // use.
        std::vector<pollfd> waiting;
        waiting.push_back({m_signals, POLLIN, 0});
        waiting.push_back({m_udp, POLLIN, 0});
        for (const int fd : m_listeners)
            waiting.push_back({fd, POLLIN, 0});
        if (m_start && m_start->output >= 0)
            waiting.push_back({m_start->output, POLLIN, 0});
        const auto now = Clock::now();
        for (const auto& [fd, client] : m_clients) {
            // A chunk that is not yet due does not ask for POLLOUT: a socket is usually writable,
            // and poll would return at once until the pause is over.
            short events = client.closing ? 0 : POLLIN;
            if (!client.sending.empty() && client.sending.front().notBefore <= now)
                events |= POLLOUT;
            waiting.push_back({fd, events, 0});
        }
        const int ready = ::poll(waiting.data(), waiting.size(), PollTimeoutMs());
        // After an interrupted poll the revents are still 0, so the round goes on with its timed
        // work alone.
        if (ready < 0 && errno != EINTR) {
            problem = std::string("cannot wait for the network: ") + std::strerror(errno);
            CloseAll();
            return false;
        }
        for (const pollfd& entry : waiting) {
            if (entry.revents == 0)
                continue;
            if (entry.fd == m_signals) {
                signalfd_siginfo info{};
                // Read until empty, as several signals can be pending at once.
                while (::read(m_signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                    if (info.ssi_signo == SIGCHLD) {
                        OnChildren();
                    } else {
                        m_log(std::string("stopping on ") + (info.ssi_signo == SIGINT ? "SIGINT" : "SIGTERM"));
                        m_stopped = true;
                    }
                }
            } else if (entry.fd == m_udp) {
                OnDatagram();
            } else if (std::find(m_listeners.begin(), m_listeners.end(), entry.fd) != m_listeners.end()) {
                OnAccept(entry.fd);
            } else if (m_start && entry.fd == m_start->output) {
                OnStartOutput();
            } else if (m_clients.count(entry.fd) != 0) {
                if ((entry.revents & POLLOUT) != 0)
                    OnWritable(entry.fd);
                // OnWritable may have marked the connection as closing; OnReadable then returns
                // without reading.
                if (m_clients.count(entry.fd) != 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    OnReadable(entry.fd);
            }
        }
        // The one place that removes connections while the loop runs. Closing waits until all
        // entries of the round are handled, so a descriptor number in the list cannot meanwhile
        // pass to a new connection. Connections dropped further down are removed in the next
        // round.
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            if (it->second.closing && it->second.sending.empty()) {
                m_log("closed the connection of " + it->second.peer);
                ::close(it->first);
                it = m_clients.erase(it);
            } else {
                ++it;
            }
        }
        // Checked after the descriptors, so a readiness line read in this round wins over the
        // deadline.
        if (m_start && Clock::now() >= m_start->deadline)
            FinishStart(false, "serve was not ready within " + std::to_string(m_options.config.startTimeoutMs) + " ms");
        Watch();
    }
    if (!m_started.empty())
        m_log("the serve this terminal started keeps running as the computer's service");
    CloseAll();
    m_log("stopped");
    return true;
}

// Sleeps until the earliest of the watch period, the deadline of a start and the first due chunk
// of each connection. Milliseconds are cut off, so 12.7 ms left become 12, and the added 1 keeps
// poll from waking too early. The clamp also keeps the value from going negative, which poll would
// take as waiting without limit.
int TerminalService::PollTimeoutMs() const
{
    auto next = Clock::now() + std::chrono::milliseconds(kWatchPeriodMs);
    if (m_start)
        next = std::min(next, m_start->deadline);
    for (const auto& [fd, client] : m_clients) {
        if (!client.sending.empty())
            next = std::min(next, client.sending.front().notBefore);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left + 1, 0, kWatchPeriodMs));
}

// The first serve found stands for the server, the first with a UDP port for the naming service.
// With serves on 5001 without a UDP port and on 5002 with one, the server is at 5001 and the
// naming service at 5002. A service not found keeps the configured port and counts as down.
TerminalService::SState TerminalService::Observe() const
{
    SState state;
    state.serverPort = m_configuredServePort;
    state.namingServicePort = m_configuredServePort;
    for (const ServedRootMark::SServe& serve : ServedRootMark::Find(m_options.config.root)) {
        if (!state.serverUp) {
            state.serverUp = true;
            state.serverPort = serve.port;
        }
        if (serve.udpPort != 0 && !state.namingServiceUp) {
            state.namingServiceUp = true;
            state.namingServicePort = serve.port;
        }
    }
    return state;
}

std::string TerminalService::ServerReport(std::uint32_t kind, const SState& state) const
{
    return Builder::BuildCommandFromTerminal(
        static_cast<Commands::ECommandFromTerminal>(kind),
        Commands::SServerMainInfo{m_options.config.host, state.serverPort, state.serverUp, m_options.config.server});
}

std::string TerminalService::NamingServiceReport(std::uint32_t kind, const SState& state) const
{
    return Builder::BuildCommandFromTerminal(
        static_cast<Commands::ECommandFromTerminal>(kind),
        Commands::SNamingServiceMainInfo{m_options.config.host, state.namingServicePort, state.namingServiceUp});
}

void TerminalService::OnDatagram()
{
    // One byte more than a text and its NUL tells a longer datagram.
    std::string buffer(Commands::kMaxTextLength + 2, '\0');
    // At most 64 datagrams per call, so a flood of searches cannot hold up the consoles; the rest
    // make poll return again.
    for (int count = 0; count < 64; ++count) {
        sockaddr_in sender{};
        iovec part{buffer.data(), buffer.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr message{};
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // MSG_TRUNC returns the full length of a datagram even when the buffer cut it, so the test
        // below drops oversized ones before substr uses the length.
        const ssize_t received = ::recvmsg(m_udp, &message, MSG_DONTWAIT | MSG_TRUNC);
        if (received < 0)
            return;
        if (received == 0 || static_cast<std::size_t>(received) > Commands::kMaxTextLength + 1 ||
            message.msg_namelen != sizeof sender || sender.sin_family != AF_INET || sender.sin_port == 0)
            continue;
        // The local address the search came to (an interface's own one for a broadcast).
        std::uint32_t reached = 0;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(header), sizeof info);
                reached = info.ipi_spec_dst.s_addr;
            }
        }
        const std::string text = buffer.substr(0, static_cast<std::size_t>(received));
        Commands::SHostInfo console;
        std::uint32_t kind = 0;
        if (!ReadSearch(text, kind, console))
            continue;
        // This socket answers the naming-service searches of a serve that leaves its port to the
        // terminal (the kernel gives a unicast datagram to one socket of a shared port only).
        std::uint16_t namingServicePort = 0;
        // From here a namingServicePort other than 0 also marks the search as one for the naming
        // service. If no serve uses this UDP port, the search goes unanswered.
        if (kind == Commands::eCommandUDPToNamingServiceSearch) {
            for (const ServedRootMark::SServe& serve : ServedRootMark::Find(m_options.config.root))
                if (serve.udpPort == m_options.udpPort && namingServicePort == 0)
                    namingServicePort = serve.port;
            if (namingServicePort == 0)
                continue;
        }
        m_log(std::string(namingServicePort != 0 ? "naming-service search" : "search") + " from " +
              kez::net::ToText(sender) + ": " + Quoted(text));
        if (Has("silent"))
            continue;
        // The answer goes to the sender, never to an address the text names.
        std::string answer =
            namingServicePort != 0
                ? Builder::BuildCommandUDPFromNamingService({m_options.config.host, namingServicePort})
                : Builder::BuildCommandUDPFromTerminal(Builder::BuildClientInfoPart({m_options.config.host, m_tcpPort}),
                                                       Commands::eCommandUDPFromTerminalAnnounce);
        m_log("answer to " + kez::net::ToText(sender) + ": " + Quoted(answer));
        // Added after logging, so the log shows the text without its end mark.
        answer.push_back('\0');
        if (!SendAnswer(answer, sender, AnswerSource(reached)))
            m_log("could not answer " + kez::net::ToText(sender) + ": " + std::strerror(errno));
    }
}

// With A and B announced, a search that came to B is answered from B, and one that came to an
// unlisted address is answered from A. INADDR_ANY as the result tells SendAnswer to leave the
// choice to the system.
std::uint32_t TerminalService::AnswerSource(std::uint32_t reached) const
{
    // The console connects to the answer's sender at the announced port: the route's choice for
    // a listener on every address, the address the search came to when a listener of that port
    // takes it, else the first listen address.
    for (const std::uint32_t address : m_announced) {
        if (address == INADDR_ANY || address == reached)
            return address;
    }
    return m_announced.empty() ? INADDR_ANY : m_announced.front();
}

// Sets the source address for this one datagram through IP_PKTINFO, since the socket is bound to
// every address. The interface index stays 0, which leaves the interface to the route. The
// const_casts are needed because msghdr serves receiving too; sendmsg does not write through them.
bool TerminalService::SendAnswer(const std::string& answer, const sockaddr_in& to, std::uint32_t source)
{
    iovec part{const_cast<char*>(answer.data()), answer.size()};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    if (source != INADDR_ANY) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst.s_addr = source;
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }
    return ::sendmsg(m_udp, &message, 0) == static_cast<ssize_t>(answer.size());
}

void TerminalService::OnAccept(int listener)
{
    // Takes all pending connections; the listener does not block, so accept4 fails once none is
    // left.
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        const std::string peer = PeerOf(fd);
        if (m_clients.size() >= kMaxClients) {
            m_log("refused the connection of " + peer + ": " + std::to_string(kMaxClients) + " consoles are connected");
            ::close(fd);
            continue;
        }
        // A new entry each time: a descriptor is closed and its entry erased together in Run, so a
        // reused number never meets an old client.
        m_clients[fd].peer = peer;
        m_log("connection from " + peer);
    }
}

// Does one read of at most 4096 bytes, leaving the rest to the next round so that other
// connections get their turn. It then runs each complete text in the buffer; an unfinished one
// stays there until more arrives.
void TerminalService::OnReadable(int fd)
{
    SClient& client = m_clients.at(fd);
    if (client.closing)
        return;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        Drop(fd, n == 0 ? "closed by the console" : std::string("lost: ") + std::strerror(errno));
        return;
    }
    client.received.append(buffer, static_cast<std::size_t>(n));
    for (;;) {
        std::string text;
        const Interpreter::ETake take = Interpreter::TakeText(m_clients.at(fd).received, text);
        if (take == Interpreter::ETake::eNone)
            return;
        if (take == Interpreter::ETake::eTooLong) {
            Drop(fd, "sent more than " + std::to_string(Commands::kMaxTextLength) + " bytes without a NUL");
            return;
        }
        OnCommand(fd, text);
        // A command can end its own connection when the answer does not fit the queue; texts still
        // in the buffer are then not run.
        if (m_clients.count(fd) == 0 || m_clients.at(fd).closing)
            return;
    }
}

void TerminalService::OnCommand(int fd, const std::string& text)
{
    const std::string peer = m_clients.at(fd).peer;
    m_log("received from " + peer + ": " + Quoted(text));
    std::uint32_t command = 0;
    std::string rest;
    if (!Interpreter::GetCommandToTerminal(text, command, rest)) {
        m_log("ignored an unreadable text of " + peer);
        return;
    }
    if (Has("silent"))
        return;
    switch (command) {
    case Commands::eCommandToTerminalGetMainInfos: {
        // During a start the last reported state is given, so that a console does not see a
        // half-started server before FinishStart announces the outcome.
        const SState state = m_start ? m_last : Observe();
        const Commands::SMainInfos infos{m_options.config.host,  state.namingServicePort, state.namingServiceUp,
                                         m_options.config.host,  state.serverPort,        state.serverUp,
                                         m_options.config.server};
        // Sent as no report, so the two mid-report faults leave it whole.
        Send(fd, Builder::BuildCommandFromTerminal(infos), false);
        break;
    }
    case Commands::eCommandToTerminalStartServer:
    case Commands::eCommandToTerminalStartNamingService:
        StartServe(fd, command);
        break;
    default:
        m_log("ignored the unknown command " + std::to_string(command) + " of " + peer);
        break;
    }
}

// Answers at once when nothing needs starting or nothing can be started, otherwise spawns serve
// and leaves the answer to FinishStart. If a start is in progress, the request joins it. With the
// server up and the naming service down, a request for the server succeeds, while one for the
// naming service fails, because a second serve on the same root is not started.
void TerminalService::StartServe(int fd, std::uint32_t command)
{
    if (m_start) {
        m_start->waiting.emplace_back(fd, command);
        return;
    }
    const SState state = Observe();
    if (state.serverUp && (state.namingServiceUp || command == Commands::eCommandToTerminalStartServer)) {
        m_log("the root is served already; nothing started");
        Answer(fd, command, true, state);
        return;
    }
    if (state.serverUp) {
        m_log("the root is served without answering naming-service searches; no second serve is started");
        Answer(fd, command, false, state);
        return;
    }

    const STerminalConfig& config = m_options.config;
    // serve gets this terminal's UDP port along with --udp-by-terminal; the terminal then answers
    // naming-service searches for it in OnDatagram.
    std::vector<std::string> arguments = {m_options.executable,
                                          "serve",
                                          "--root",
                                          config.root,
                                          "--listen",
                                          config.serveListen,
                                          "--cert",
                                          config.serveCert,
                                          "--key",
                                          config.serveKey,
                                          "--udp",
                                          std::to_string(m_options.udpPort),
                                          "--udp-by-terminal",
                                          "--udp-name",
                                          config.host};
    if (!config.serveConfig.empty()) {
        arguments.push_back("--config");
        arguments.push_back(config.serveConfig);
    }
    std::string shown;
    for (const std::string& argument : arguments)
        shown += (shown.empty() ? "" : " ") + Quoted(argument);

    // Carries the output of serve up to its readiness line. Both ends close on exec, so the child
    // keeps only the copy that dup2 makes as its standard output.
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        m_log(std::string("cannot start serve: ") + std::strerror(errno));
        Answer(fd, command, false, state);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child would inherit the mask that Open set, and with SIGTERM blocked FinishStart could
    // not end it that way. SIGPIPE is set back to its default because an ignored signal stays
    // ignored across exec.
    sigset_t none;
    sigemptyset(&none);
    sigset_t usual;
    sigemptyset(&usual);
    sigaddset(&usual, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &usual);
    // Its own session: the service outlives this terminal and the terminal's group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    std::vector<char*> argv;
    // These pointers lead into the strings of arguments, which must not change until posix_spawn
    // returns.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end is closed next; while it stayed open, the read end would
    // never report that serve had closed its output.
    posix_spawnattr_destroy(&attributes);
    ::close(output[1]);
    // posix_spawn returns its error instead of setting errno.
    if (rc != 0) {
        ::close(output[0]);
        m_log("cannot start " + shown + ": " + std::strerror(rc));
        Answer(fd, command, false, state);
        return;
    }
    ::fcntl(output[0], F_SETFL, O_NONBLOCK);
    m_log("started serve (pid " + std::to_string(pid) + "): " + shown);
    // From here the outcome comes from OnStartOutput or from the deadline in Run; both end in
    // FinishStart, which answers everyone in waiting.
    SStart start;
    start.pid = pid;
    start.output = output[0];
    start.deadline = Clock::now() + std::chrono::milliseconds(config.startTimeoutMs);
    start.waiting.emplace_back(fd, command);
    m_start = std::move(start);
}

// Collects the output until the first line end, since a line may arrive in pieces: "listen" and
// then "ing " with the rest. A first line that begins with "listening " means ready. Any other
// line, the end of the output or too much text without a line end fails the start.
void TerminalService::OnStartOutput()
{
    char buffer[512];
    const ssize_t n = ::read(m_start->output, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        FinishStart(false, "serve ended its output before it was ready");
        return;
    }
    m_start->line.append(buffer, static_cast<std::size_t>(n));
    const std::size_t end = m_start->line.find('\n');
    if (end == std::string::npos) {
        if (m_start->line.size() > kMaxStartOutput)
            FinishStart(false, "serve wrote no readiness line");
        return;
    }
    const std::string line = m_start->line.substr(0, end);
    if (line.rfind("listening ", 0) == 0)
        FinishStart(true, line);
    else
        FinishStart(false, "serve wrote " + Quoted(line) + " instead of its readiness line");
}

// Ends the start in progress, whether it worked or not: it closes the pipe, answers the consoles
// that asked and tells the others what changed. m_start is emptied first, so later commands see
// the start as over.
void TerminalService::FinishStart(bool ready, const std::string& reason)
{
    SStart start = std::move(*m_start);
    m_start.reset();
    CloseDescriptor(start.output);
    if (ready) {
        m_started.insert(start.pid);
        m_log("serve (pid " + std::to_string(start.pid) + ") is ready: " + Quoted(reason));
    } else {
        // The pid is -1 if OnChildren has already collected the process. The test for a positive
        // pid below is essential, as kill with -1 reaches every process that the terminal may
        // signal. An ended serve is kept in m_started so that its end is logged.
        m_log("serve (pid " + std::to_string(start.pid) + ") did not start: " + reason);
        // Not ready: it is no service of this computer, so it is ended.
        if (start.pid > 0 && ::kill(start.pid, 0) == 0) {
            ::kill(start.pid, SIGTERM);
            m_started.insert(start.pid);
        }
    }
    const SState state = Observe();
    // The readiness line alone is not enough: the serve must also be found by its mark on the
    // root.
    const bool started = ready && state.serverUp;
    // Consoles that got an answer are left out of the change reports below, as the answer already
    // states both services. A console that asked twice while waiting gets two answers.
    std::set<int> answered;
    for (const auto& [fd, command] : start.waiting) {
        if (m_clients.count(fd) == 0 || m_clients.at(fd).closing)
            continue;
        Answer(fd, command,
               command == Commands::eCommandToTerminalStartServer ? started : started && state.namingServiceUp, state);
        answered.insert(fd);
    }
    if (state != m_last) {
        // Send may drop a connection, but that just marks it, so the loop over the map stays
        // valid.
        for (const auto& [fd, client] : m_clients) {
            if (answered.count(fd) != 0 || client.closing)
                continue;
            if (state.serverUp != m_last.serverUp || state.serverPort != m_last.serverPort)
                Send(fd, ServerReport(Commands::eCommandFromTerminalServerState, state), true);
            if (state.namingServiceUp != m_last.namingServiceUp || state.namingServicePort != m_last.namingServicePort)
                Send(fd, NamingServiceReport(Commands::eCommandFromTerminalNamingServiceState, state), true);
        }
        // Keeps Watch from reporting the same change again.
        m_last = state;
    }
}

// Sends two reports: the outcome for the service asked for, then the plain state of the other one,
// so the console knows both after a single request.
void TerminalService::Answer(int fd, std::uint32_t command, bool started, const SState& state)
{
    if (command == Commands::eCommandToTerminalStartServer) {
        Send(fd,
             ServerReport(started ? Commands::eCommandFromTerminalServerStarted
                                  : Commands::eCommandFromTerminalServerStartFailed,
                          state),
             true);
        Send(fd, NamingServiceReport(Commands::eCommandFromTerminalNamingServiceState, state), true);
    } else {
        Send(fd,
             NamingServiceReport(started ? Commands::eCommandFromTerminalNamingServiceStarted
                                         : Commands::eCommandFromTerminalNamingServiceStartFailed,
                                 state),
             true);
        Send(fd, ServerReport(Commands::eCommandFromTerminalServerState, state), true);
    }
}

void TerminalService::OnChildren()
{
    // Several ended children can share one SIGCHLD, so this collects until waitpid finds no more:
    // it gives 0 while the others still run and -1 when there are none.
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid <= 0)
            return;
        const std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                  : "signal " + std::to_string(WTERMSIG(status));
        if (m_start && pid == m_start->pid) {
            // Its output may still hold the readiness line; the closed pipe decides.
            m_log("serve (pid " + std::to_string(pid) + ") ended with " + how + " while starting");
            // The number may now pass to another process, so it must not be signalled any more; -1
            // tells FinishStart that.
            m_start->pid = -1;
        } else if (m_started.erase(pid) != 0) {
            m_log("serve (pid " + std::to_string(pid) + ") ended with " + how);
        }
    }
}

// Called at the end of each round, and so at least about every 200 ms, to notice serves that start
// or end without this terminal's doing.
void TerminalService::Watch()
{
    // A start in progress tells its outcome itself.
    if (m_start)
        return;
    const SState state = Observe();
    if (state == m_last)
        return;
    m_log(std::string("server ") + (state.serverUp ? "up" : "down") + " on port " + std::to_string(state.serverPort) +
          ", naming service " + (state.namingServiceUp ? "up" : "down"));
    // Compared before m_last is replaced. Each half has its own flag, so a console hears just of
    // the service that changed.
    const bool server = state.serverUp != m_last.serverUp || state.serverPort != m_last.serverPort;
    const bool namingService =
        state.namingServiceUp != m_last.namingServiceUp || state.namingServicePort != m_last.namingServicePort;
    m_last = state;
    for (const auto& [fd, client] : m_clients) {
        if (client.closing)
            continue;
        if (server)
            Send(fd, ServerReport(Commands::eCommandFromTerminalServerState, state), true);
        if (namingService)
            Send(fd, NamingServiceReport(Commands::eCommandFromTerminalNamingServiceState, state), true);
    }
}

// Queues a text with its closing NUL; the bytes leave later in OnWritable. report marks the texts
// that the two mid-report faults apply to. The log shows the intended text even when "garbage"
// replaces it. The connection may be marked as closing on return.
void TerminalService::Send(int fd, const std::string& text, bool report)
{
    SClient& client = m_clients.at(fd);
    if (client.closing || Has("silent"))
        return;
    m_log("send to " + client.peer + ": " + Quoted(text));
    std::string wire = Has("garbage") ? kGarbage : text;
    wire.push_back('\0');
    // With 1,048,500 bytes waiting, a text of 100 bytes would pass the limit of 1,048,576, and the
    // connection is dropped instead.
    if (client.sendingBytes + wire.size() > kMaxSending) {
        Drop(fd, "does not take its reports (" + std::to_string(client.sendingBytes) + " bytes wait)");
        return;
    }
    const auto now = Clock::now();
    // A text is never due before the one queued ahead of it. If a split half is due in 50 ms, a
    // text sent 10 ms from now still waits for it, which keeps the order of the bytes.
    const auto after = client.sending.empty() ? now : std::max(now, client.sending.back().notBefore);
    const std::size_t half = wire.size() / 2;
    if (report && (Has("stop-mid-report") || Has("close-mid-report"))) {
        SChunk first{wire.substr(0, half), after};
        first.stopAfter = Has("stop-mid-report");
        first.closeAfter = !first.stopAfter;
        client.sending.push_back(std::move(first));
        // When the connection is to be closed, the second half is not queued, as it would never be
        // sent.
        if (!Has("close-mid-report"))
            client.sending.push_back({wire.substr(half), after});
    } else if (Has("split") && half > 0) {
        client.sending.push_back({wire.substr(0, half), after});
        client.sending.push_back({wire.substr(half), after + kSplitPause});
    } else {
        client.sending.push_back({std::move(wire), after});
    }
    client.sendingBytes = 0;
    for (const SChunk& chunk : client.sending)
        client.sendingBytes += chunk.bytes.size();
}

// Sends the chunks that are due, in order. A chunk taken in part keeps its rest at the front of
// the queue until the socket is writable again. MSG_NOSIGNAL turns a write to a closed connection
// into an error instead of a SIGPIPE that would end the process.
void TerminalService::OnWritable(int fd)
{
    SClient& client = m_clients.at(fd);
    while (!client.sending.empty() && client.sending.front().notBefore <= Clock::now()) {
        SChunk& chunk = client.sending.front();
        const ssize_t n = ::send(fd, chunk.bytes.data(), chunk.bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (n < 0) {
            Drop(fd, std::string("lost: ") + std::strerror(errno));
            return;
        }
        client.sendingBytes -= static_cast<std::size_t>(n);
        chunk.bytes.erase(0, static_cast<std::size_t>(n));
        if (!chunk.bytes.empty())
            return;
        // Copied first, as pop_front destroys the chunk that the reference names.
        const bool stop = chunk.stopAfter;
        const bool close = chunk.closeAfter;
        client.sending.pop_front();
        if (close) {
            m_log("closing the connection of " + client.peer + " in the middle of a report");
            client.sending.clear();
            client.sendingBytes = 0;
            client.closing = true;
            return;
        }
        if (stop) {
            // The line on m_out comes before the stop, since nothing runs after SIGSTOP until the
            // process is continued; the loop then goes on with the second half.
            m_log("stopping in the middle of a report to " + client.peer);
            m_out << "stopped mid-report\n" << std::flush;
            ::raise(SIGSTOP);
        }
    }
}

// Marks the connection and discards its queue, but neither closes the descriptor nor erases the
// entry, so references and loops of the callers stay valid. Run does both in its next sweep.
// reason continues the sentence in the log.
void TerminalService::Drop(int fd, const std::string& reason)
{
    SClient& client = m_clients.at(fd);
    m_log("the connection of " + client.peer + " " + reason);
    client.sending.clear();
    client.sendingBytes = 0;
    client.closing = true;
}

} // namespace kez::qzserver
