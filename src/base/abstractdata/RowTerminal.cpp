/*
 * Keeps one terminal's state in row columns and sends it start commands over the row's connection.
 * The constructor fills columns 8 to 17 from the announcement; SetServerInfo and
 * SetNamingServiceInfo later rewrite one half each and read the other half's up flag from the row
 * when the caller gives none. Both halves meet in the small image, whose number comes from
 * GetStateImage. The send methods set the pending flags, which stay set until the matching Clear
 * method is called.
 */
#include "base/abstractdata/RowTerminal.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"
#include "base/utilities/TCPConnectionHandlerForTCPConnectionContainedInRowTerminal.h"
#include "base/utilities/TextConversion.h"

#include <new>

namespace {

using CTerminalHandler = CTCPConnectionHandlerForTCPConnectionContainedInRowTerminal;

// Built and registered with the other start-up statics, before any window exists.
[[maybe_unused]] const CUniqueKeyOfRow& g_rowTerminalKey = CRowTerminal::GetKey();
// The comma expression runs RegisterMessages for its effect and yields true, because a call at
// namespace scope needs a variable to initialise.
[[maybe_unused]] const bool g_terminalMessages = (CTerminalHandler::RegisterMessages(), true);

} // namespace

const CRowTerminal::CKey& CRowTerminal::GetKey()
{
    static const CKey s_key;
    return s_key;
}

CRowTerminal::CRowTerminal(HWND ownerWindow, unsigned int number, const ACE_INET_Addr& address,
                           const std::wstring& name, unsigned short port,
                           const CKezDbTerminalCommands::SMainInfos& infos, bool serverKnown,
                           const std::wstring* hostNetworkIP, ADMT<std::wstring>* hostNetworkName,
                           ADMT<unsigned long>* hostNetworkNameDuration)
    : CRowContainingTCPConnection(ownerWindow, address, name, port, hostNetworkIP, hostNetworkName,
                                  hostNetworkNameDuration),
      CImageableSmall(0)
{
    AddColumn(eColTerminalNumber, number);

    const std::wstring server = kez::utils::Utf8ToWide(infos.m_serverName);
    const std::wstring serverHost = kez::utils::Utf8ToWide(infos.m_serverHost);
    AddColumn(eColServerInfo, BuildServerInfo(server, serverHost, infos.m_serverPort, serverKnown));
    AddColumn(eColServer, server);
    AddColumn(eColServerHost, serverHost);
    AddColumn(eColServerPort, infos.m_serverPort);
    AddColumn(eColServerUp, infos.m_serverUp);
    AddColumn(eColServerKnown, serverKnown);

    const std::wstring namingService = kez::utils::Utf8ToWide(infos.m_namingServiceHost);
    AddColumn(eColNamingServiceInfo, BuildNamingServiceInfo(namingService, infos.m_namingServicePort));
    AddColumn(eColNamingService, namingService);
    AddColumn(eColNamingServicePort, infos.m_namingServicePort);
    AddColumn(eColNamingServiceUp, infos.m_namingServiceUp);

    SetImageSmall(GetStateImage(infos.m_namingServiceUp, infos.m_serverUp));
}

// Leaving this to a base destructor would be too late: by then this class's part is gone and
// virtual calls such as GetRowMessageParam no longer reach it.
CRowTerminal::~CRowTerminal()
{
    // The handler calls this row's own members until the connection is finished.
    FinishTCPConnection();
}

CTCPConnectionHandler* CRowTerminal::CreateTCPConnectionHandler()
{
    // When the allocation fails the caller gets null instead of an exception.
    return new (std::nothrow) CTerminalHandler();
}

int CRowTerminal::GetStateImage(bool namingServiceUp, bool serverUp)
{
    return (namingServiceUp ? 1 : 0) + (serverUp ? 2 : 0);
}

std::wstring CRowTerminal::BuildServerInfo(const std::wstring& server, const std::wstring& host, unsigned short port,
                                           bool serverKnown)
{
    // One missing part drops the whole address: server "a", host "b" and port 0 give "N/A", not
    // "a@b".
    std::wstring info = server.empty() || host.empty() || port == 0
                            ? std::wstring(kNotAvailable)
                            : server + L"@" + host + L":" + std::to_wstring(port);
    // The mark follows the "N/A" text as well, giving "N/A +"; GetServerInfoText adds it to a full
    // address only.
    if (serverKnown)
        info += L" +";
    return info;
}

std::wstring CRowTerminal::BuildNamingServiceInfo(const std::wstring& namingService, unsigned short port)
{
    if (namingService.empty() || port == 0)
        return kNotAvailable;
    return namingService + L":" + std::to_wstring(port);
}

bool CRowTerminal::SendStartServerCommand(int timeoutMs)
{
    const std::string command = CKezDbTerminalCommandBuilder::BuildCommandToTerminal(
        CKezDbTerminalCommands::eCommandToTerminalStartServer, CKezDbTerminalCommands::eCommandFromManager);
    // A failed send leaves the flag as it was, so an earlier start that is still pending is not
    // lost.
    if (!SendCommandToTCPConnection(command, timeoutMs))
        return false;
    m_bStartServerPending = true;
    return true;
}

bool CRowTerminal::SendStartNamingServiceCommand(int timeoutMs)
{
    const std::string command = CKezDbTerminalCommandBuilder::BuildCommandToTerminal(
        CKezDbTerminalCommands::eCommandToTerminalStartNamingService, CKezDbTerminalCommands::eCommandFromManager);
    if (!SendCommandToTCPConnection(command, timeoutMs))
        return false;
    m_bStartNamingServicePending = true;
    return true;
}

bool CRowTerminal::ColumnFlag(unsigned int column) const
{
    // The presence test comes first; a missing column counts as down.
    return HasColumn(column) && GetColumn<bool>(column);
}

bool CRowTerminal::SetServerInfo(const std::wstring& server, const std::wstring& host, unsigned short port, bool up,
                                 bool loggedIn, const bool* namingServiceUp, bool updateImage)
{
    if (updateImage) {
        // A null pointer means the caller has no news of the naming service, so the state stored
        // in column 17 is used. With up true and column 17 false the image becomes 0 + 2 = 2.
        const bool naming = namingServiceUp ? *namingServiceUp : ColumnFlag(eColNamingServiceUp);
        SetImageSmall(GetStateImage(naming, up));
    }
    bool all = SetColumn(eColServerInfo, GetServerInfoText(server, host, port, up, loggedIn));
    // SetColumn stands left of && so that it runs even after an earlier failure; the other way
    // round, one failure would leave the remaining columns with their old values.
    all = SetColumn(eColServer, server) && all;
    all = SetColumn(eColServerHost, host) && all;
    all = SetColumn(eColServerPort, port) && all;
    all = SetColumn(eColServerUp, up) && all;
    all = SetColumn(eColServerKnown, loggedIn) && all;
    return all;
}

bool CRowTerminal::SetNamingServiceInfo(const std::wstring& host, unsigned short port, bool up, const bool* serverUp,
                                        bool updateImage)
{
    if (updateImage) {
        // Column 13 is not written here, so without serverUp the server's part of the image
        // follows the state last stored.
        const bool server = serverUp ? *serverUp : ColumnFlag(eColServerUp);
        SetImageSmall(GetStateImage(up, server));
    }
    bool all = SetColumn(eColNamingServiceInfo, GetNamingServiceInfoText(host, port, up));
    all = SetColumn(eColNamingService, host) && all;
    all = SetColumn(eColNamingServicePort, port) && all;
    all = SetColumn(eColNamingServiceUp, up) && all;
    return all;
}

std::wstring CRowTerminal::GetServerInfoText(const std::wstring& server, const std::wstring& host, unsigned short port,
                                             bool, bool loggedIn)
{
    if (server.empty() || host.empty() || port == 0)
        return kNotAvailable;
    // The up state is not part of the text; it is kept in column 13 and shown by the image.
    return server + L"@" + host + L":" + std::to_wstring(port) + (loggedIn ? L" +" : L"");
}

std::wstring CRowTerminal::GetNamingServiceInfoText(const std::wstring& host, unsigned short port, bool)
{
    return BuildNamingServiceInfo(host, port);
}
