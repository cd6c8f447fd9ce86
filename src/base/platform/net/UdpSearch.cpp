/*
 * Broadcasts a text over UDP and collects the answers that reach the same socket before a
 * deadline, with helpers for host names and IPv4 addresses. Search takes its destinations from
 * GetBroadcastTargets, which uses an installed function or, without one, the machine's interfaces.
 * That installed function is the state shared between calls, and a mutex guards it. Answers go to
 * the caller's callback on the thread that called Search, which blocks until the time is up.
 */
#include "base/platform/net/UdpSearch.h"

#include "base/platform/win/Clock.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <mutex>
#include <utility>

namespace kez::net {

namespace {

// Guards g_targets; held just for a swap or a copy, not while the targets function runs.
std::mutex g_targetsMutex;
BroadcastTargets g_targets;

// Closes the socket when the search ends.
class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

bool IsLabelCharacter(char c)
{
    // Plain ranges keep the locale out of it and refuse bytes beyond ASCII.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

BroadcastTargets SetBroadcastTargets(BroadcastTargets targets)
{
    const std::lock_guard<std::mutex> lock(g_targetsMutex);
    // After the swap the parameter holds the former function, which the caller can install again
    // later.
    std::swap(g_targets, targets);
    return targets;
}

std::vector<sockaddr_in> GetBroadcastTargets(std::uint16_t port)
{
    // Works on a copy outside the lock, so a targets function may itself call SetBroadcastTargets
    // without a deadlock.
    BroadcastTargets targets;
    {
        const std::lock_guard<std::mutex> lock(g_targetsMutex);
        targets = g_targets;
    }
    return targets ? targets(port) : InterfaceBroadcastTargets(port);
}

std::vector<sockaddr_in> InterfaceBroadcastTargets(std::uint16_t port)
{
    std::vector<sockaddr_in> targets;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) == 0) {
        for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
            const unsigned flags = entry->ifa_flags;
            // An interface may have no address at all, and ifa_broadaddr holds a broadcast address
            // only when IFF_BROADCAST is set, hence the flag test before it.
            if ((flags & IFF_UP) == 0 || (flags & IFF_BROADCAST) == 0 || entry->ifa_addr == nullptr ||
                entry->ifa_addr->sa_family != AF_INET || entry->ifa_broadaddr == nullptr ||
                entry->ifa_broadaddr->sa_family != AF_INET)
                continue;
            sockaddr_in target = *reinterpret_cast<const sockaddr_in*>(entry->ifa_broadaddr);
            target.sin_port = htons(port);
            // Comparing the address is enough, since all targets carry the same port. Two
            // interfaces on one subnet would otherwise get the text sent twice.
            const bool listed = std::any_of(targets.begin(), targets.end(), [&](const sockaddr_in& known) {
                return known.sin_addr.s_addr == target.sin_addr.s_addr;
            });
            if (!listed)
                targets.push_back(target);
        }
        ::freeifaddrs(interfaces);
    }
    // Also reached when getifaddrs fails, so the result is not empty; 0x7FFFFFFF is
    // 127.255.255.255.
    if (targets.empty())
        targets.push_back(Ipv4Address(0x7FFFFFFFu, port));
    return targets;
}

int Search(std::uint16_t port, const std::function<std::string(std::uint16_t localPort)>& makeText, unsigned timeoutMs,
           std::size_t maxDatagram,
           const std::function<void(const std::string& datagram, const sockaddr_in& sender)>& onDatagram,
           unsigned sendAttempts)
{
    const Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0)
        return eSearchNoSocket;
    const int on = 1;
    // Port 0 lets the kernel pick a free port; getsockname then reads it back into local for
    // makeText.
    sockaddr_in local = Ipv4Address(INADDR_ANY, 0);
    socklen_t length = sizeof local;
    if (::setsockopt(socket.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return eSearchNoSocket;

    const auto start = kez::win::CurrentClock().SteadyNow();
    // Set before makeText and the sending, so the time they take is part of timeoutMs.
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    std::string text = makeText(ntohs(local.sin_port));
    text.push_back('\0');
    bool sent = false;
    // sendAttempts of 0 counts as 1. A round goes through all its targets even after one has
    // succeeded, and one complete send is enough to end the attempts.
    for (unsigned attempt = 0; !sent && attempt < std::max(sendAttempts, 1u); ++attempt) {
        for (const sockaddr_in& target : GetBroadcastTargets(port)) {
            if (::sendto(socket.Get(), text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                         sizeof target) == static_cast<ssize_t>(text.size()))
                sent = true;
        }
    }
    if (!sent)
        return eSearchNotSent;

    // One byte more than the longest datagram taken tells a longer one.
    std::string buffer(maxDatagram + 1, '\0');
    for (;;) {
        const auto now = kez::win::CurrentClock().SteadyNow();
        if (now >= deadline)
            break;
        // Rounded up, so 0.4 ms left waits 1 ms; rounded down it would be 0 and the loop would
        // spin until the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        pollfd waiting{socket.Get(), POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        // A time-out or an interrupting signal leads back to the clock check, which alone ends the
        // loop.
        if (ready <= 0)
            continue;
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        // MSG_TRUNC makes the result the datagram's real length, even beyond the buffer: with
        // maxDatagram 100, one of 300 bytes gives 300 and is dropped. MSG_DONTWAIT matters because
        // poll may announce a datagram that the kernel then discards, and a blocking read would
        // outlast the deadline.
        const ssize_t received = ::recvfrom(socket.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                                            reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (received < 0 || static_cast<std::size_t>(received) > maxDatagram || sender.sin_family != AF_INET)
            continue;
        // An empty datagram is passed on too, as an empty string.
        onDatagram(buffer.substr(0, static_cast<std::size_t>(received)), sender);
    }
    // Tells that the text went out, not that anyone answered.
    return eSearchOk;
}

bool IsHostName(std::string_view name) noexcept
{
    if (name.empty() || name.size() > 253)
        return false;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t dot = name.find('.', begin);
        // For the last label npos serves as the length and takes the rest. begin is at most
        // name.size(), so substr cannot throw: "a." ends with an empty label and is refused, as is
        // "a..b".
        const std::string_view label = name.substr(begin, dot == std::string_view::npos ? dot : dot - begin);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(), IsLabelCharacter))
            return false;
        if (dot == std::string_view::npos)
            return true;
        begin = dot + 1;
    }
}

std::string LocalHostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less than the zeroed array is offered, so a name cut short still ends in NUL.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

sockaddr_in Ipv4Address(std::uint32_t hostOrder, std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(hostOrder);
    address.sin_port = htons(port);
    return address;
}

std::string ToText(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) == nullptr)
        return "?";
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

} // namespace kez::net
