#include "gui/shell/startup/ServerDirectoryOfServers.h"

#include "base/servers/KezDbServers.h"

namespace kez::shell {

std::wstring CServerDirectoryOfServers::GetDisplayName(unsigned short serverIndex) const
{
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    const CKezDbServer* server = servers ? servers->GetServer(serverIndex) : nullptr;
    return server ? CKezDbServerBase::GetDisplayName(server) : std::wstring();
}

unsigned short CServerDirectoryOfServers::GetServerIdByName(const std::wstring& displayName) const
{
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers && !displayName.empty() ? servers->GetServerIdByName(displayName) : 0;
}

const CKezDbI* CUserTablesServerViewOfServers::GetSession(const CKezDbServerBase& server) const
{
    return server.IsOpen() ? &server : nullptr;
}

std::wstring CUserTablesServerViewOfServers::GetName(const CKezDbServerBase& server, const CUUID& uuid) const
{
    return server.IsOpen() ? server.GetName(uuid) : std::wstring();
}

std::wstring CUserTablesServerViewOfServers::GetDisplayName(const CKezDbServerBase& server) const
{
    return CKezDbServerBase::GetDisplayName(&server);
}

} // namespace kez::shell
