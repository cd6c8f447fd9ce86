#include "base/abstractdata/RowTerminal.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/utilities/TCPConnectionHandlerForTCPConnectionContainedInRowTerminal.h"
#include "base/utilities/TextConversion.h"

#include <new>

namespace {

using CTerminalHandler = CTCPConnectionHandlerForTCPConnectionContainedInRowTerminal;

// Built and registered with the other start-up statics, before any window exists.
[[maybe_unused]] const CUniqueKeyOfRow& g_rowTerminalKey = CRowTerminal::GetKey();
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

CRowTerminal::~CRowTerminal()
{
    // The handler calls this row's own members until the connection is finished.
    FinishTCPConnection();
}

CTCPConnectionHandler* CRowTerminal::CreateTCPConnectionHandler()
{
    return new (std::nothrow) CTerminalHandler();
}

int CRowTerminal::GetStateImage(bool namingServiceUp, bool serverUp)
{
    return (namingServiceUp ? 1 : 0) + (serverUp ? 2 : 0);
}

std::wstring CRowTerminal::BuildServerInfo(const std::wstring& server, const std::wstring& host, unsigned short port,
                                           bool serverKnown)
{
    std::wstring info = server.empty() || host.empty() || port == 0
                            ? std::wstring(kNotAvailable)
                            : server + L"@" + host + L":" + std::to_wstring(port);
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
