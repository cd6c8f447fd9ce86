#pragma once

#include "base/utilities/VThread.h"
#include "base/utilities/VThreadStopperSocket.h"

#include <ace/SOCK_Stream.h>

// WinTypes.h restores the wait limit that ACE defines as 0 on this platform.
#include "base/platform/win/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

// A worker thread that owns a connected socket and hands each received text closed by
// one NUL to OnReceived, in order; a text may span many receives. Stopping shuts the
// socket down, which ends the blocking receive. When the loop ends the socket is shut
// down, OnClosed runs and the exit code tells why: 1 the peer closed (or a stop),
// 0 the buffer could not be allocated, EMSGSIZE a text outgrew the cap, otherwise the
// error number of the failed receive.
class CVThreadTCPConnection : public CVThread<CVThreadDataEmpty, CVThreadStopper<ACE_SOCK_Stream>, CVThreadManager>
{
public:
    // Deploy agents send settings lists as one text; this leaves them ample room.
    static constexpr std::size_t kDefaultMaxTextBytes = 1024 * 1024;

    CVThreadTCPConnection(ACE_HANDLE hSocket, const std::string& strName, CVThreadManager* pManager,
                          DWORD dwReceiveBufferSize, int iPriorityLevel, DWORD dwStackSize);
    // Named "CVThreadTCPConnection".
    CVThreadTCPConnection(ACE_HANDLE hSocket, CVThreadManager* pManager, DWORD dwReceiveBufferSize, int iPriorityLevel,
                          DWORD dwStackSize);
    // A running thread without manager is stopped and waited for here, before the members
    // its loop uses go.
    ~CVThreadTCPConnection() override;

    DWORD DoProcessing() override;

    virtual void OnReceived(const std::string& text) = 0;
    // After the texts one receive completed were handed to OnReceived (also when it completed
    // none).
    virtual void OnReadDone() {}
    virtual void OnClosed() {}

    // Sends the text and its closing NUL, all of it or fail; null waits without limit.
    // Sends from several threads do not interleave. False once the loop has ended.
    bool SendText(const std::string& text, const DWORD* pdwTimeoutMs);

    DWORD GetReceiveBufferSize() const { return m_dwReceiveBufferSize; }
    // Set before Start.
    void SetMaxTextBytes(std::size_t maxTextBytes) { m_maxTextBytes = maxTextBytes; }
    std::size_t GetMaxTextBytes() const { return m_maxTextBytes; }
    ACE_HANDLE GetSocketHandle() { return m_stopper.GetStream().get_handle(); }

private:
    void ShutDownSocket();

    const DWORD m_dwReceiveBufferSize;
    std::size_t m_maxTextBytes = kDefaultMaxTextBytes;
    std::mutex m_sendMutex;
    bool m_bClosed = false;
};
