#include "base/utilities/VThreadTCPConnection.h"

#include "base/utilities/SocketSend.h"
#include "base/utilities/TCPTextFramer.h"

#include <ace/Log_Msg.h>
#include <ace/OS_NS_sys_socket.h>

#include <cerrno>
#include <memory>
#include <new>
#include <sys/socket.h>
#include <vector>

CVThreadTCPConnection::CVThreadTCPConnection(ACE_HANDLE hSocket, const std::string& strName, CVThreadManager* pManager,
                                             DWORD dwReceiveBufferSize, int iPriorityLevel, DWORD dwStackSize)
    : CVThread(pManager, iPriorityLevel, dwStackSize, strName, false, false), m_dwReceiveBufferSize(dwReceiveBufferSize)
{
    m_stopper.GetStream().set_handle(hSocket);
}

CVThreadTCPConnection::CVThreadTCPConnection(ACE_HANDLE hSocket, CVThreadManager* pManager, DWORD dwReceiveBufferSize,
                                             int iPriorityLevel, DWORD dwStackSize)
    : CVThreadTCPConnection(hSocket, "CVThreadTCPConnection", pManager, dwReceiveBufferSize, iPriorityLevel,
                            dwStackSize)
{
}

CVThreadTCPConnection::~CVThreadTCPConnection()
{
    if (GetManager() == nullptr && !IsSelfDeleting() && IsRunning()) {
        Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), 300000);
    }
}

DWORD CVThreadTCPConnection::DoProcessing()
{
    std::unique_ptr<char[]> buffer;
    if (m_dwReceiveBufferSize > 0)
        buffer.reset(new (std::nothrow) char[m_dwReceiveBufferSize]);
    if (!buffer) {
        ShutDownSocket();
        OnClosed();
        return 0;
    }

    CTCPTextFramer framer(m_maxTextBytes);
    std::vector<std::string> texts;
    DWORD dwExitCode = 0;
    const ACE_HANDLE handle = GetSocketHandle();
    for (;;) {
        const ssize_t received = ACE_OS::recv(handle, buffer.get(), m_dwReceiveBufferSize, 0);
        if (received < 0) {
            const int error = errno;
            if (error == EWOULDBLOCK || error == EAGAIN) {
                Sleep(1);
                continue;
            }
            if (error == EINTR)
                continue;
            dwExitCode = static_cast<DWORD>(error);
            break;
        }
        if (received == 0) {
            dwExitCode = 1;
            break;
        }
        texts.clear();
        const bool framed = framer.Append(buffer.get(), static_cast<std::size_t>(received), texts);
        for (const std::string& text : texts)
            OnReceived(text);
        OnReadDone();
        if (!framed) {
            ACE_ERROR((LM_ERROR, ACE_TEXT("(%P|%t) %C: text longer than %u bytes without its closing NUL, closing\n"),
                       GetName().c_str(), static_cast<unsigned>(m_maxTextBytes)));
            dwExitCode = EMSGSIZE;
            break;
        }
    }
    ShutDownSocket();
    OnClosed();
    return dwExitCode;
}

bool CVThreadTCPConnection::SendText(const std::string& text, const DWORD* pdwTimeoutMs)
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    ACE_SOCK_Stream& stream = m_stopper.GetStream();
    if (m_bClosed || stream.get_handle() == ACE_INVALID_HANDLE)
        return false;
    return kez::utils::SendAllBytes(stream.get_handle(), text.c_str(), text.size() + 1, pdwTimeoutMs);
}

void CVThreadTCPConnection::ShutDownSocket()
{
    // Shut down, not closed: a Stop from another thread may still use the descriptor;
    // the stopper closes it when the object goes.
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_bClosed = true;
    const ACE_HANDLE handle = m_stopper.GetStream().get_handle();
    if (handle != ACE_INVALID_HANDLE)
        ACE_OS::shutdown(handle, ACE_SHUTDOWN_BOTH);
}
