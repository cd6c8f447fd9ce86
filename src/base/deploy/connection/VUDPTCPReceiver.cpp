#include "base/deploy/connection/VUDPTCPReceiver.h"

#include "base/platform/win/Kernel.h"

#include <ace/Time_Value.h>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <vector>

CVUDPTCPReceiver::~CVUDPTCPReceiver() = default;

bool CVUDPTCPReceiver::HandleReceived(ssize_t length, const char* buffer, std::size_t bufferSize,
                                      const ACE_INET_Addr& sender, const bool* broadcast, const std::wstring* host,
                                      int* error)
{
    if (length < 0) {
        int code = errno;
        if (code == 0)
            code = static_cast<int>(GetLastError());
        if (code == EWOULDBLOCK || code == EAGAIN) {
            if (error != nullptr)
                *error = code;
            Sleep(1);
            return true;
        }
        // A time-out that cut an answer line short: the rest came too late.
        if ((code == ETIME || code == ETIMEDOUT) && !m_strPending.empty())
            code = kErrorAnswerTooLate;
        if (error != nullptr)
            *error = code;
        m_strPending.clear();
        m_bDiscarding = false;
        return false;
    }
    if (length == 0) {
        m_strPending.clear();
        m_bDiscarding = false;
        return false;
    }

    std::size_t size = static_cast<std::size_t>(length);
    const bool goesOn = size == bufferSize && buffer[size - 1] != '\0';
    if (m_bDiscarding) {
        // The rest of a line that outgrew the cap: skip it up to its NUL.
        const char* nul = static_cast<const char*>(std::memchr(buffer, '\0', size));
        if (nul == nullptr) {
            m_bDiscarding = goesOn;
            return true;
        }
        m_bDiscarding = false;
        size -= static_cast<std::size_t>(nul + 1 - buffer);
        buffer = nul + 1;
    }
    m_strPending.append(buffer, size);
    if (m_strPending.size() > kMaxLineBytes) {
        // A line that never ends would grow without limit: it is dropped, with what shares
        // its last datagram.
        m_strPending.clear();
        m_bDiscarding = goesOn;
        return true;
    }
    if (goesOn)
        return true;

    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nul = m_strPending.find('\0', start);
        const std::size_t end = nul == std::string::npos ? m_strPending.size() : nul;
        if (end == start)
            break;
        lines.emplace_back(m_strPending, start, end - start);
        if (nul == std::string::npos)
            break;
        start = nul + 1;
    }
    m_strPending.clear();
    for (const std::string& line : lines)
        OnUDPAnswer(line, sender, broadcast, host);
    return true;
}

void CVUDPTCPReceiver::ReceiveAnswers(ACE_SOCK_Dgram& socket, DWORD timeoutMs, const ACE_INET_Addr* onlyFrom,
                                      bool broadcast, const std::wstring& host, int& error,
                                      const std::function<bool()>& stopRequested)
{
    char buffer[kDatagramBytes + 1] = {};
    error = 0;
    ACE_Time_Value timeout;
    timeout.msec(static_cast<long>(timeoutMs));
    for (;;) {
        ACE_INET_Addr sender;
        errno = 0;
        const ssize_t received = socket.recv(buffer, kDatagramBytes, sender, 0, &timeout);
        if (received >= 0 && onlyFrom != nullptr && sender.get_port_number() != onlyFrom->get_port_number())
            continue;
        if (!HandleReceived(received, buffer, kDatagramBytes, sender, &broadcast, &host, &error))
            break;
        if (stopRequested && stopRequested())
            break;
    }
}

std::string BuildSearchDatagram()
{
    return "2";
}

bool SendDatagram(ACE_SOCK_Dgram& socket, const std::string& text, const ACE_INET_Addr& target, int attempts,
                  const std::function<bool()>& afterAttempt)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const ssize_t sent = socket.send(text.c_str(), text.size() + 1, target);
        if (sent == static_cast<ssize_t>(text.size() + 1))
            return true;
        if (afterAttempt && !afterAttempt())
            return false;
        sched_yield();
    }
    return false;
}
