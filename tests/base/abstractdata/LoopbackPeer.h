#pragma once

// The far end of a row's TCP connection in tests: a listener on loopback and helpers that
// read from an accepted stream with a deadline.

#include <ace/INET_Addr.h>
#include <ace/SOCK_Acceptor.h>
#include <ace/SOCK_Stream.h>
#include <ace/Time_Value.h>

#include "support/Wait.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace kez::test {

inline constexpr int kPeerWaitSeconds = 10;

class LoopbackListener
{
public:
    LoopbackListener()
    {
        const ACE_INET_Addr any(static_cast<u_short>(0), "127.0.0.1");
        m_bOpen = m_acceptor.open(any, 1) == 0 && m_acceptor.get_local_addr(m_address) == 0;
    }
    ~LoopbackListener() { m_acceptor.close(); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool IsOpen() const { return m_bOpen; }
    const ACE_INET_Addr& GetAddress() const { return m_address; }
    unsigned short GetPort() const { return m_address.get_port_number(); }
    bool Accept(ACE_SOCK_Stream& stream)
    {
        ACE_Time_Value wait(kPeerWaitSeconds);
        return m_acceptor.accept(stream, nullptr, &wait) == 0;
    }
    void Close() { m_acceptor.close(); }

private:
    ACE_SOCK_Acceptor m_acceptor;
    ACE_INET_Addr m_address;
    bool m_bOpen = false;
};

// Exactly count bytes, or fewer when the stream ended or the deadline passed.
inline std::string ReadBytes(ACE_SOCK_Stream& stream, std::size_t count)
{
    std::string bytes(count, '\0');
    ACE_Time_Value wait(kPeerWaitSeconds);
    std::size_t got = 0;
    const ssize_t result = stream.recv_n(bytes.data(), count, &wait, &got);
    bytes.resize(result < 0 ? got : static_cast<std::size_t>(result));
    return bytes;
}

// True once the other side has closed or shut the stream down.
inline bool WaitForEnd(ACE_SOCK_Stream& stream)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kPeerWaitSeconds);
    char buffer[512];
    while (std::chrono::steady_clock::now() < end) {
        ACE_Time_Value wait(0, 100 * 1000);
        const ssize_t result = stream.recv(buffer, sizeof buffer, &wait);
        if (result == 0)
            return true;
        if (result < 0 && errno != ETIME && errno != EWOULDBLOCK && errno != EAGAIN && errno != EINTR)
            return errno == ECONNRESET;
    }
    return false;
}

} // namespace kez::test
