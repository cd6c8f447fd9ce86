#include "base/abstractdata/RowContainingTCPConnection.h"

#include "base/abstractdata/ADMTSnapshot.h"
#include "base/abstractdata/ADMTString.h"
#include "base/abstractdata/ADMTUInt64.h"
#include "base/abstractdata/ADUShort.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TCPConnection.h"
#include "base/utilities/TCPConnectionHandlerDefaultForTCPConnectionContainedInRow.h"

#include <ace/Connector.h>
#include <ace/Reactor.h>
#include <ace/SOCK_Connector.h>

#include <new>
#include <sys/socket.h>

namespace {

// Registered while the program starts, before any window exists.
[[maybe_unused]] const UINT g_redrawMessage = CRowContainingTCPConnection::GetRedrawMessage();

} // namespace

CRowContainingTCPConnection::CRowContainingTCPConnection(HWND ownerWindow, const ACE_INET_Addr& address,
                                                         const std::wstring& name, unsigned short port,
                                                         const std::wstring* hostNetworkIP,
                                                         ADMT<std::wstring>* hostNetworkName,
                                                         ADMT<unsigned long>* hostNetworkNameDuration)
    : m_hOwnerWindow(ownerWindow), m_remoteAddress(address)
{
    AddColumn(eColName, name);
    AddColumn(eColPort, port);
    // The connection's thread rewrites the status while the list draws it.
    InsertValue(eColConnectionStatus, new ADMTSnapshot<std::wstring>(AD<std::wstring>(std::wstring(kNotConnected))));
    if (hostNetworkIP != nullptr)
        AddColumn(eColHostNetworkIP, *hostNetworkIP);
    else
        AddNullColumn<std::wstring>(eColHostNetworkIP);
    if (hostNetworkName != nullptr)
        AddHolder(eColHostNetworkName, ADp<ADMT<std::wstring>>(hostNetworkName));
    else
        AddNullColumn<ADMT<std::wstring>>(eColHostNetworkName);
    if (hostNetworkNameDuration != nullptr)
        AddHolder(eColHostNetworkNameDuration, ADp<ADMT<unsigned long>>(hostNetworkNameDuration));
    else
        AddNullColumn<ADMT<unsigned long>>(eColHostNetworkNameDuration);
}

CRowContainingTCPConnection::~CRowContainingTCPConnection()
{
    FinishTCPConnection();
}

UINT CRowContainingTCPConnection::GetRedrawMessage()
{
    static const UINT message = kez::win::RegisterWindowMessageOwned(
        L"KezDbManagerCRowContainingTCPConnectionRedrawRowBecauseConnectionHasChanged", kez::win::EParamOwner::None,
        nullptr);
    return message;
}

CTCPConnectionHandler* CRowContainingTCPConnection::CreateTCPConnectionHandler()
{
    return new (std::nothrow) CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow();
}

bool CRowContainingTCPConnection::BindTCPConnectionHandler()
{
    CTCPConnection* connection = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connection = m_pConnection;
    }
    auto* handler = dynamic_cast<CTCPConnectionHandlerDefaultForTCPConnectionContainedInRow*>(
        connection != nullptr ? connection->GetHandler() : nullptr);
    if (handler == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
        return false;
    }
    handler->SetOwnerWindow(m_hOwnerWindow);
    handler->SetRow(this);
    return true;
}

bool CRowContainingTCPConnection::EstablishTCPConnection()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pConnection != nullptr)
            return true;
    }

    // The handler is bound before the connection opens: a peer that closes at once then
    // still reaches the row, which would otherwise keep a pointer to a deleted connection.
    auto* connection = new (std::nothrow) CTCPConnection();
    if (connection == nullptr)
        return false;
    CTCPConnectionHandler* handler = CreateTCPConnectionHandler();
    if (handler == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    else if (!connection->SetHandler(handler))
        delete handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pConnection = connection;
        m_bConnecting = true;
        m_bLostWhileConnecting = false;
        m_bCloseReacted = false;
    }
    if (!BindTCPConnectionHandler()) {
        // Nothing would tell the row that this connection ended, so it is not opened.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pConnection = nullptr;
            m_bConnecting = false;
            m_bCloseReacted = true;
        }
        delete connection;
        return false;
    }

    // A failed attempt closes the connection, which deletes it after this row reacted
    // (on this thread, while connecting).
    ACE_Connector<CTCPConnection, ACE_SOCK_Connector> connector(ACE_Reactor::instance());
    const ACE_Synch_Options options(ACE_Synch_Options::USE_TIMEOUT, ACE_Time_Value(0, kConnectTimeoutMs * 1000));
    CTCPConnection* made = connection;
    const int result = connector.connect(made, m_remoteAddress, options);

    std::lock_guard<std::mutex> lock(m_mutex);
    m_bConnecting = false;
    if (result == -1 || m_bLostWhileConnecting) {
        m_pConnection = nullptr;
        m_bCloseReacted = true;
        return false;
    }
    SetConnectionStatusText(kConnected);
    PostRedraw();
    return true;
}

void CRowContainingTCPConnection::FinishTCPConnection()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    CTCPConnection* connection = m_pConnection;
    if (connection == nullptr || m_bConnecting)
        return;
    m_pConnection = nullptr;
    // The connection lives until its thread has reacted, which takes this lock, so its
    // socket is still its own here. Shutting it down ends the receive loop at once.
    ::shutdown(connection->peer().get_handle(), SHUT_RDWR);
    m_reacted.wait(lock, [this] { return m_bCloseReacted; });
}

bool CRowContainingTCPConnection::ReactOnTCPConnectionClosed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bConnecting) {
        m_bLostWhileConnecting = true;
    } else if (m_pConnection != nullptr) {
        m_pConnection = nullptr;
        SetConnectionStatusText(kConnectionLost);
        PostRedraw();
    }
    m_bCloseReacted = true;
    m_reacted.notify_all();
    return true;
}

bool CRowContainingTCPConnection::SendCommandToTCPConnection(const std::string& command, int timeoutMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pConnection == nullptr || m_bConnecting)
        return false;
    const DWORD timeout = timeoutMs < 0 ? 0 : static_cast<DWORD>(timeoutMs);
    return m_pConnection->SendText(command, &timeout);
}

void CRowContainingTCPConnection::AddReportCommandFromTerminal(std::uint32_t command)
{
    const std::lock_guard<std::mutex> lock(m_reportCommandsMutex);
    if (m_reportCommands.size() >= kMaxReportCommands)
        m_reportCommands.pop_front();
    m_reportCommands.push_back(command);
}

std::uint32_t CRowContainingTCPConnection::TakeLastCommandFromTerminal()
{
    const std::lock_guard<std::mutex> lock(m_reportCommandsMutex);
    if (m_reportCommands.empty())
        return 0;
    const std::uint32_t command = m_reportCommands.front();
    m_reportCommands.pop_front();
    return command;
}

bool CRowContainingTCPConnection::SetConnectionStatusText(const std::wstring& text)
{
    KezAD::ADBase* holder = FindValue(eColConnectionStatus);
    if (holder == nullptr)
        return false;
    holder->Assign(AD<std::wstring>(text));
    return true;
}

std::wstring CRowContainingTCPConnection::GetConnectionStatusText() const
{
    const KezAD::ADBase* holder = FindValue(eColConnectionStatus);
    if (const auto* locked = dynamic_cast<const ADMTSnapshot<std::wstring>*>(holder))
        return locked->GetCopy();
    std::wstring text;
    return KezAD::GetText(holder, text);
}

AD<std::wstring>* CRowContainingTCPConnection::GetHostNetworkIP() const
{
    KezAD::ADBase* holder = FindValue(eColHostNetworkIP);
    if (holder == nullptr)
        return nullptr;
    AD<std::wstring>* text = KezAD::ADCast<std::wstring>(holder);
    if (text == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    return text;
}

bool CRowContainingTCPConnection::IsConnected() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pConnection != nullptr && !m_bConnecting;
}

void CRowContainingTCPConnection::PostRedraw()
{
    if (m_hOwnerWindow != nullptr)
        PostMessageW(m_hOwnerWindow, GetRedrawMessage(), GetRowMessageParam(), 0);
}
