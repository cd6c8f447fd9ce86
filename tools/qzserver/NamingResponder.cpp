#include "NamingResponder.h"

#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"
#include "base/platform/kezdbi/KezDbTerminalCommandInterpreter.h"
#include "base/platform/net/UdpSearch.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kez::qzserver {

namespace {
using Commands = CKezDbTerminalCommands;
} // namespace

NamingResponder::~NamingResponder()
{
    Stop();
}

bool NamingResponder::Start(std::uint16_t udpPort, std::string name, std::uint16_t tcpPort, Log log,
                            std::string& problem)
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_socket < 0 || m_wake < 0) {
        problem = std::string("cannot open a UDP socket: ") + std::strerror(errno);
        Stop();
        return false;
    }
    const int on = 1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(udpPort);
    if (::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        problem = "cannot bind UDP port " + std::to_string(udpPort) + ": " + std::strerror(errno);
        Stop();
        return false;
    }
    m_answer = CKezDbTerminalCommandBuilder::BuildCommandUDPFromNamingService({std::move(name), tcpPort});
    m_answer.push_back('\0');
    m_log = std::move(log);
    m_thread = std::thread([this] { Run(); });
    return true;
}

void NamingResponder::Stop()
{
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        while (::write(m_wake, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    for (int* fd : {&m_socket, &m_wake}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void NamingResponder::Run()
{
    // One byte more than a text and its NUL tells a longer datagram.
    std::string buffer(Commands::kMaxTextLength + 2, '\0');
    for (;;) {
        pollfd waiting[2] = {{m_socket, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(waiting, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            m_log("the naming-service searches are no longer answered: " + std::string(std::strerror(errno)));
            return;
        }
        if (waiting[1].revents != 0)
            return;
        if (waiting[0].revents == 0)
            continue;
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        const ssize_t received = ::recvfrom(m_socket, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                                            reinterpret_cast<sockaddr*>(&sender), &length);
        if (received <= 0 || static_cast<std::size_t>(received) > Commands::kMaxTextLength + 1 ||
            length != sizeof sender || sender.sin_family != AF_INET || sender.sin_port == 0)
            continue;
        Commands::SHostInfo console;
        if (!CKezDbTerminalCommandInterpreter::GetNamingServiceSearch(
                buffer.substr(0, static_cast<std::size_t>(received)), console))
            continue;
        if (::sendto(m_socket, m_answer.data(), m_answer.size(), 0, reinterpret_cast<const sockaddr*>(&sender),
                     sizeof sender) != static_cast<ssize_t>(m_answer.size())) {
            m_log("could not answer the naming-service search of " + console.m_host + " from " +
                  kez::net::ToText(sender) + ": " + std::strerror(errno));
            continue;
        }
        m_log("answered the naming-service search of " + console.m_host + " from " + kez::net::ToText(sender));
    }
}

} // namespace kez::qzserver
