#pragma once

#include "base/utilities/TCPTextFramer.h"

#include <ace/SOCK_Stream.h>
#include <ace/Svc_Handler.h>
#include <ace/Synch_Traits.h>

// WinTypes.h restores the wait limit that ACE defines as 0 on this platform.
#include "base/platform/win/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

class CTCPConnectionHandler;

// A connected text stream with a service thread of its own: each text closed by one NUL
// that arrives goes to the handler. Made by an ACE_Connector, which connects it and calls
// open; it ends when the peer closes, a receive fails, a text outgrows the cap, or
// Deactivate was called, and then tells the handler and deletes itself (with the handler).
// Its owner therefore keeps no pointer to it once the handler said the connection ended,
// or once it called Deactivate.
class CTCPConnection : public ACE_Svc_Handler<ACE_SOCK_Stream, ACE_NULL_SYNCH>
{
public:
    using Base = ACE_Svc_Handler<ACE_SOCK_Stream, ACE_NULL_SYNCH>;

    // Bytes taken by one receive; also the longest text a peer may send.
    static constexpr std::size_t kReceiveBytes = 51200;
    static constexpr std::size_t kMaxTextBytes = 51200;
    // How often the receive loop looks at the active flag.
    static constexpr DWORD kReceiveWaitMs = 1000;

    // The reactor is ACE_Reactor::instance() until a connector gives its own.
    CTCPConnection();
    ~CTCPConnection() override;
    CTCPConnection(const CTCPConnection&) = delete;
    CTCPConnection& operator=(const CTCPConnection&) = delete;

    // Starts the service thread; -1 when it could not be started.
    int open(void* arg = nullptr) override;
    // The receive loop, on the service thread; -1 when it ends.
    int svc() override;
    // On the service thread once svc returned: tells the handler, then deletes this.
    int close(u_long flags = 0) override;

    // Takes ownership of the handler. Only one handler per connection: false (the caller
    // keeps it) when one is set already. Texts received before a handler is set are dropped.
    bool SetHandler(CTCPConnectionHandler* handler);
    CTCPConnectionHandler* GetHandler() const { return m_pHandler.load(); }

    // Sends the text and its closing NUL, all of it or fail; null waits without limit.
    // Sends from several threads do not interleave. False once the connection has ended.
    bool SendText(const std::string& text, const DWORD* pdwTimeoutMs);

    // Unbinds the handler and ends the receive loop within kReceiveWaitMs; no text is
    // delivered afterwards.
    void Deactivate();
    bool IsActive() const { return m_bActive.load(); }

    // One pass of the receive loop into the caller's buffer (at most size - 1 bytes a
    // receive): waits for bytes in kReceiveWaitMs steps, then delivers each text they
    // close. 0 after a receive, -1 when the connection closed, failed or was deactivated.
    int ReceiveOnce(char* buffer, std::size_t size);

private:
    enum class EPass
    {
        eReceived,
        eTimedOut,
        eEnded,
    };
    EPass ReceivePass(char* buffer, std::size_t size);

    std::atomic<CTCPConnectionHandler*> m_pHandler{nullptr};
    std::atomic<bool> m_bActive{true};
    std::mutex m_sendMutex;
    bool m_bClosed = false;
    CTCPTextFramer m_framer{kMaxTextBytes};
};
