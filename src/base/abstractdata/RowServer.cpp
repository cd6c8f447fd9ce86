#include "base/abstractdata/RowServer.h"

namespace {

// Built with the other static key descriptions while the program starts.
[[maybe_unused]] const CUniqueKeyOfRow& g_rowServerKey = CRowServerPrimaryKey::GetKey();

} // namespace

const CRowServerPrimaryKey::CKey& CRowServerPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

CRowServer::CRowServer(const std::wstring& server, const unsigned char& type, const DBVERSION& version,
                       const unsigned short& userId, const std::wstring& userName, const std::wstring& password,
                       const bool& asSysAdmin, const unsigned char& serverId)
{
    SetServerId(serverId);
    SetServer(server);
    SetType(type);
    SetVersion(version);
    SetUserId(userId);
    SetUserName(userName);
    SetPassword(password);
    SetAsSysAdmin(asSysAdmin);
}

CRowServer::CRowServer(const unsigned char& serverId, const std::wstring& server, const unsigned char& type,
                       const DBVERSION& version, const unsigned long* size)
{
    SetServerId(serverId);
    SetServer(server);
    SetType(type);
    SetVersion(version);
    if (size)
        AddColumn(eColSize, *size);
}

CRowServer CRowServer::MakeDefault()
{
    return CRowServer(L"Unknown server", 1, DBVERSION(), 0, L"Unknown user", L"", false, 0);
}

CRow* CRowServer::CreateNew() const
{
    return new CRowServer(MakeDefault());
}

bool CRowServer::SetVersion(const DBVERSION& version)
{
    if (version.IsEmpty())
        return true;
    return AddColumn(eColVersion, version);
}
