#pragma once

#include "base/abstractdata/ServerDirectory.h"
#include "base/abstractdata/UserTablesPropertiesDisplay.h"

namespace kez::shell {

// The data layer's directory of connected servers over the server registry.
class CServerDirectoryOfServers : public KezAD::IServerDirectory
{
public:
    std::wstring GetDisplayName(unsigned short serverIndex) const override;
    unsigned short GetServerIdByName(const std::wstring& displayName) const override;
};

// The user tables' view of a connected server: its session, object names and display name.
class CUserTablesServerViewOfServers : public KezAD::IUserTablesServerView
{
public:
    const CKezDbI* GetSession(const CKezDbServerBase& server) const override;
    std::wstring GetName(const CKezDbServerBase& server, const CUUID& uuid) const override;
    std::wstring GetDisplayName(const CKezDbServerBase& server) const override;
};

} // namespace kez::shell
