#include "gui/sessions/DlgTerminalsSearch.h"

#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"
#include "base/platform/kezdbi/KezDbTerminalCommandInterpreter.h"
#include "base/platform/net/UdpSearch.h"
#include "base/platform/win/ThreadNames.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
using Commands = CKezDbTerminalCommands;

class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the events until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd waiting{fd, events, 0};
        const int ready = ::poll(&waiting, 1, MsLeft(deadline));
        if (ready > 0)
            return (waiting.revents & (POLLERR | POLLNVAL)) == 0 || (waiting.revents & events) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool Connect(int fd, const sockaddr_in& address, int timeoutMs)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    if (!WaitFor(fd, POLLOUT, Clock::now() + std::chrono::milliseconds(timeoutMs)))
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool SendAll(int fd, const std::string& bytes, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (!WaitFor(fd, POLLOUT, deadline))
            return false;
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// One reply: the bytes up to its NUL, the end of the stream or the buffer's size.
bool ReceiveReply(int fd, int timeoutMs, std::string& text)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[CDlgTerminalsSearch::kBufferSize];
    std::size_t size = 0;
    while (size < sizeof buffer && std::memchr(buffer, '\0', size) == nullptr) {
        if (!WaitFor(fd, POLLIN, deadline))
            break;
        const ssize_t n = ::recv(fd, buffer + size, sizeof buffer - size, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    if (size == 0)
        return false;
    text = CDlgTerminalsSearch::CutText(buffer, size);
    return true;
}

// The exchanges of one search. A terminal (name and TCP port) is asked once; when the
// address of its first answer fails, the addresses of its further answers are tried.
class Exchanges
{
public:
    ~Exchanges() { Join(); }

    void Offer(const Commands::SHostInfo& terminal, const sockaddr_in& sender)
    {
        sockaddr_in address = sender;
        address.sin_port = htons(terminal.m_port);
        const Key key{terminal.m_host, terminal.m_port};
        const std::lock_guard<std::mutex> lock(m_mutex);
        auto known = m_byKey.find(key);
        if (known != m_byKey.end()) {
            m_jobs[known->second]->candidates.push_back(address);
            return;
        }
        auto job = std::make_unique<Job>();
        job->found.terminal = terminal;
        job->candidates.push_back(address);
        Job* raw = job.get();
        m_byKey.emplace(key, m_jobs.size());
        m_jobs.push_back(std::move(job));
        m_threads.emplace_back([this, raw] { Ask(*raw); });
    }

    void Join()
    {
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
        m_threads.clear();
    }

    std::vector<CDlgTerminalsSearch::SFound> Results()
    {
        Join();
        std::vector<CDlgTerminalsSearch::SFound> found;
        for (const auto& job : m_jobs)
            if (job->answered)
                found.push_back(job->found);
        return found;
    }

private:
    using Key = std::pair<std::string, std::uint16_t>;
    struct Job
    {
        CDlgTerminalsSearch::SFound found;
        std::vector<sockaddr_in> candidates; // under m_mutex
        bool answered = false;               // written by its thread, read after the join
    };

    void Ask(Job& job)
    {
        kez::win::SetCurrentThreadName("CDlgTerminals::AskTerminal");
        for (std::size_t next = 0;; ++next) {
            sockaddr_in address{};
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (next >= job.candidates.size())
                    return;
                address = job.candidates[next];
            }
            if (CDlgTerminalsSearch::AskMainInfos(address, job.found.infos)) {
                job.found.address = address;
                job.answered = true;
                return;
            }
        }
    }

    std::mutex m_mutex;
    std::map<Key, std::size_t> m_byKey;
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::vector<std::thread> m_threads;
};

} // namespace

std::string CDlgTerminalsSearch::CutText(const char* data, std::size_t size)
{
    const std::size_t limit = size < kMaxText ? size : kMaxText;
    const void* nul = std::memchr(data, '\0', limit);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : limit;
    return std::string(data, length);
}

bool CDlgTerminalsSearch::AskMainInfos(const sockaddr_in& address, Commands::SMainInfos& infos)
{
    const Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0 || !Connect(socket.Get(), address, kConnectTimeoutMs))
        return false;
    std::string request = CKezDbTerminalCommandBuilder::BuildCommandToTerminal(Commands::eCommandToTerminalGetMainInfos,
                                                                               Commands::eCommandFromManager);
    request.push_back('\0');
    std::string reply;
    if (!SendAll(socket.Get(), request, kRequestTimeoutMs) || !ReceiveReply(socket.Get(), kReplyTimeoutMs, reply))
        return false;
    std::uint32_t command = 0;
    std::string rest;
    Commands::SMainInfos read;
    if (!CKezDbTerminalCommandInterpreter::GetCommandFromTerminal(reply, command, rest) ||
        command != Commands::eCommandFromTerminalMainInfos ||
        !CKezDbTerminalCommandInterpreter::GetMainInfos(rest, read))
        return false;
    infos = read;
    return true;
}

int CDlgTerminalsSearch::Run(std::uint16_t udpPort, unsigned timeoutMs, const std::string& localName,
                             std::vector<SFound>& found)
{
    found.clear();
    Exchanges exchanges;
    std::set<std::pair<std::uint32_t, std::uint16_t>> senders;
    std::size_t answers = 0;
    const auto makeText = [&localName](std::uint16_t localPort) {
        Commands::SHostInfo console;
        console.m_host = localName;
        console.m_port = localPort;
        return CKezDbTerminalCommandBuilder::BuildCommandUDPToTerminal(
            CKezDbTerminalCommandBuilder::BuildClientInfoPart(console), Commands::eCommandUDPToTerminalSearch,
            Commands::eCommandFromManager);
    };
    const auto onDatagram = [&](const std::string& datagram, const sockaddr_in& sender) {
        if (answers >= kMaxAnswers || !senders.emplace(sender.sin_addr.s_addr, sender.sin_port).second)
            return;
        ++answers;
        const std::string text = CutText(datagram.data(), datagram.size());
        std::uint32_t command = 0;
        std::string rest;
        Commands::SHostInfo terminal;
        if (!CKezDbTerminalCommandInterpreter::GetCommandUDPFromTerminal(text, command, rest) ||
            command != Commands::eCommandUDPFromTerminalAnnounce ||
            !CKezDbTerminalCommandInterpreter::GetHostInfo(rest, terminal) || terminal.m_port == 0)
            return;
        exchanges.Offer(terminal, sender);
    };
    const int result = kez::net::Search(udpPort, makeText, timeoutMs, kBufferSize, onDatagram);
    found = exchanges.Results();
    return result;
}
