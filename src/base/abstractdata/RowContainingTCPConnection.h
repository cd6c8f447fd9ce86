#pragma once

#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ADMTString.h"
#include "base/abstractdata/ADMTUInt64.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/RowSpecialized.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/TCPConnectionRow.h"

#include <ace/INET_Addr.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class CTCPConnection;
class CTCPConnectionHandler;

// The row of a machine the console talks to over a TCP text protocol. Besides its columns
// it owns at most one connection: opened on request, handed a receive handler bound to
// this row, used for commands, and forgotten when the peer ends it. Connecting and losing
// the connection are posted to the owner window as GetRedrawMessage() (row, 0).
//
// The connection deletes itself on its own thread right after the bound row reacted to
// its end. The row therefore uses the connection only under its lock, and the reaction
// takes that lock too: a send never reaches a connection that is being destroyed, and a
// finished connection is stopped (its socket shut down) while it still exists. Finishing
// waits until the connection's thread has reacted, so afterwards nothing reaches the row.
// It never waits on the handler's lock, which the reaction runs under; that is why the
// connection's Deactivate, which takes that lock, is not used.
class CRowContainingTCPConnection : public CRowSpecialized, public ITCPConnectionRow
{
public:
    enum EColumn : unsigned int
    {
        eColName = 2,
        eColPort = 3,
        eColConnectionStatus = 4,
        eColHostNetworkIP = 5,
        eColHostNetworkName = 6,         // ADp<ADMT<std::wstring>>, or a null AD<ADMT<std::wstring>>
        eColHostNetworkNameDuration = 7, // ADp<ADMT<unsigned long>>, or a null AD<ADMT<unsigned long>>
    };

    static constexpr const wchar_t* kNotConnected = L"Not connected!";
    static constexpr const wchar_t* kConnected = L"Connected!";
    static constexpr const wchar_t* kConnectionLost = L"Connection lost!";
    // How long a connection attempt may take.
    static constexpr int kConnectTimeoutMs = 1000;

    // The host name and duration are the host registry's values; the row refers to them.
    CRowContainingTCPConnection(HWND ownerWindow, const ACE_INET_Addr& address, const std::wstring& name,
                                unsigned short port, const std::wstring* hostNetworkIP = nullptr,
                                ADMT<std::wstring>* hostNetworkName = nullptr,
                                ADMT<unsigned long>* hostNetworkNameDuration = nullptr);
    CRowContainingTCPConnection(const CRowContainingTCPConnection&) = delete;
    CRowContainingTCPConnection& operator=(const CRowContainingTCPConnection&) = delete;
    // Finishes an open connection first.
    ~CRowContainingTCPConnection() override;

    // True when connected afterwards, also when it already was; false, with status and
    // window untouched, when no connection came about within kConnectTimeoutMs.
    bool EstablishTCPConnection();
    // Stops and forgets an open connection, without a status change or message.
    void FinishTCPConnection();
    // Runs on the connection's thread when it ended; always true.
    bool ReactOnTCPConnectionClosed() override;
    // The command and one NUL within the time-out; false without a connection or when not
    // every byte went out (the connection stays open then).
    bool SendCommandToTCPConnection(const std::string& command, int timeoutMs);
    // Assigns column 4; false when the row has no column 4.
    bool SetConnectionStatusText(const std::wstring& text);
    // Column 5, or null when it is missing or holds no holder.
    AD<std::wstring>* GetHostNetworkIP() const;

    // A new handler for the next connection, neither window nor row set.
    virtual CTCPConnectionHandler* CreateTCPConnectionHandler();
    // Ties the handler the connection holds to this row and the owner window; false (and
    // reported) when it is not a handler of a row.
    virtual bool BindTCPConnectionHandler();

    void SetLastCommandFromTerminal(std::uint32_t command) override { m_uiLastCommand = command; }
    std::uint32_t GetLastCommandFromTerminal() const { return m_uiLastCommand; }
    // The last command code, reset to 0 in the same step.
    std::uint32_t TakeLastCommandFromTerminal() { return m_uiLastCommand.exchange(0); }
    WPARAM GetRowMessageParam() override { return reinterpret_cast<WPARAM>(this); }

    bool IsConnected() const;
    // A copy of column 4 taken under its lock; empty without column 4.
    std::wstring GetConnectionStatusText() const;
    HWND GetOwnerWindow() const { return m_hOwnerWindow; }
    const ACE_INET_Addr& GetRemoteAddress() const { return m_remoteAddress; }

    // "KezDbManagerCRowContainingTCPConnectionRedrawRowBecauseConnectionHasChanged": WPARAM
    // the row, only as the identity of one of the window's rows; LPARAM 0; nothing owned.
    static UINT GetRedrawMessage();

private:
    void PostRedraw();

    const HWND m_hOwnerWindow;
    std::atomic<std::uint32_t> m_uiLastCommand{0};
    const ACE_INET_Addr m_remoteAddress;

    mutable std::mutex m_mutex;
    std::condition_variable m_reacted;
    CTCPConnection* m_pConnection = nullptr;
    // The connection being made; its end while connecting makes the attempt fail.
    bool m_bConnecting = false;
    bool m_bLostWhileConnecting = false;
    // The current connection's thread called ReactOnTCPConnectionClosed.
    bool m_bCloseReacted = true;
};
