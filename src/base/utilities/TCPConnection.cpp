/*
 * Carries NUL-terminated texts over one socket: open starts a thread that runs svc, which repeats
 * ReceivePass until the connection ends; ACE then calls close, which deletes the object. Received
 * bytes pass through m_framer to the handler on that thread, while SendText may run on others. The
 * active flag and handler pointer are atomic; m_bClosed is guarded by m_sendMutex.
 */
#include "base/utilities/TCPConnection.h"

#include "base/platform/win/ThreadNames.h"
#include "base/utilities/SocketSend.h"
#include "base/utilities/TCPConnectionHandler.h"

#include <ace/Log_Msg.h>

#include <cerrno>
#include <sys/socket.h>
#include <vector>

CTCPConnection::CTCPConnection() = default;

CTCPConnection::~CTCPConnection()
{
    delete m_pHandler.exchange(nullptr);
}

int CTCPConnection::open(void*)
{
    // Detached: the thread ends the connection itself and nobody joins it.
    return activate(THR_NEW_LWP | THR_DETACHED, 1, 0, ACE_DEFAULT_THREAD_PRIORITY);
}

int CTCPConnection::svc()
{
    kez::win::SetCurrentThreadName("CTCPConnection");
    // One byte more than a receive takes, for the NUL that ReceivePass writes behind the data.
    char buffer[kReceiveBytes + 1];
    for (;;) {
        if (ReceivePass(buffer, sizeof buffer) == EPass::eEnded)
            return -1;
    }
}

int CTCPConnection::close(u_long)
{
    {
        // Waits for a send in progress and makes later ones fail. The lock is released before the
        // handler is called, so a SendText from OnConnectionClosed returns false instead of
        // blocking on this mutex.
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_bClosed = true;
    }
    if (CTCPConnectionHandler* handler = m_pHandler.load())
        handler->OnConnectionClosed();
    destroy();
    return 0;
}

bool CTCPConnection::SetHandler(CTCPConnectionHandler* handler)
{
    CTCPConnectionHandler* expected = nullptr;
    return m_pHandler.compare_exchange_strong(expected, handler);
}

bool CTCPConnection::SendText(const std::string& text, const DWORD* pdwTimeoutMs)
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    if (m_bClosed || peer().get_handle() == ACE_INVALID_HANDLE)
        return false;
    // The extra byte is the closing NUL: "abc" goes out as 4 bytes.
    return kez::utils::SendAllBytes(peer().get_handle(), text.c_str(), text.size() + 1, pdwTimeoutMs);
}

void CTCPConnection::Deactivate()
{
    // Unbind comes first: once the flag is cleared, the service thread may delete the handler and
    // this object.
    if (CTCPConnectionHandler* handler = m_pHandler.load())
        handler->Unbind();
    m_bActive = false;
}

int CTCPConnection::ReceiveOnce(char* buffer, std::size_t size)
{
    // A one-byte buffer would leave recv a length of 0, and its result 0 would read as a closed
    // peer.
    if (buffer == nullptr || size < 2)
        return -1;
    for (;;) {
        switch (ReceivePass(buffer, size)) {
        case EPass::eReceived:
            return 0;
        case EPass::eEnded:
            return -1;
        case EPass::eTimedOut:
            break;
        }
    }
}

CTCPConnection::EPass CTCPConnection::ReceivePass(char* buffer, std::size_t size)
{
    // Waits by polling rather than through ACE's timed receive, which switches the
    // descriptor to non-blocking and back while a send on another thread may rely on it.
    const int ready = kez::utils::WaitReadable(peer().get_handle(), kReceiveWaitMs);
    if (ready == 0)
        errno = ETIME;
    const ssize_t received = ready > 0 ? peer().recv(buffer, size - 1, MSG_DONTWAIT) : -1;
    if (received < 0) {
        // Readiness may be gone when the non-blocking recv runs; that counts as a time-out, not a
        // failure.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            errno = ETIME;
        if (errno == ETIME || errno == 0 || errno == EINTR)
            return m_bActive ? EPass::eTimedOut : EPass::eEnded;
        ACE_ERROR((LM_ERROR, ACE_TEXT("(%P|%t) %p bad read\n"), ACE_TEXT("client")));
        return EPass::eEnded;
    }
    if (received == 0) {
        ACE_ERROR((LM_ERROR, ACE_TEXT("(%P|%t) closing daemon (fd = %d)\n"), peer().get_handle()));
        return EPass::eEnded;
    }
    buffer[received] = '\0';
    if (!m_bActive)
        return EPass::eEnded;

    std::vector<std::string> texts;
    const bool framed = m_framer.Append(buffer, static_cast<std::size_t>(received), texts);
    for (const std::string& text : texts) {
        // OnReceive or another thread may have called Deactivate since the previous text; the
        // remaining texts are then dropped.
        if (!m_bActive)
            return EPass::eEnded;
        if (CTCPConnectionHandler* handler = m_pHandler.load())
            handler->OnReceive(text);
    }
    // Tested after the loop, so the texts Append did hand out are still delivered.
    if (!framed) {
        ACE_ERROR((LM_ERROR, ACE_TEXT("(%P|%t) text longer than %u bytes without its closing NUL, closing (fd = %d)\n"),
                   static_cast<unsigned>(kMaxTextBytes), peer().get_handle()));
        return EPass::eEnded;
    }
    return EPass::eReceived;
}
