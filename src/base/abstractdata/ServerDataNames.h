#pragma once

// The names the per-server data caches keep (object types, users, keywords), as the
// data layer reads them. The caches implement this and install it at start-up; until
// then no name is known: look-ups find nothing and references are null.

#include "base/abstractdata/ADMT.h"

#include <string>

namespace KezAD {

class IServerDataNames
{
public:
    virtual ~IServerDataNames() = default;

    // The cached name; false when the server or the id is not in the cache.
    virtual bool FindTypeName(unsigned short serverId, unsigned short typeId, std::wstring& name) const = 0;
    virtual bool FindUserName(unsigned short serverId, unsigned short userId, std::wstring& name) const = 0;
    virtual bool FindKeywordName(unsigned short serverId, unsigned short keywordId, std::wstring& name) const = 0;

    // The cached name objects that rows refer to; null for id 0 or an unknown id. They
    // stay alive as long as the server stays attached.
    virtual const ADpMT<std::wstring>* GetpTypeName(unsigned short serverId, unsigned short typeId) const = 0;
    virtual const ADpMT<std::wstring>* GetpUserName(unsigned short serverId, unsigned short userId) const = 0;
    virtual const ADpMT<std::wstring>* GetpKeywordName(unsigned short serverId, unsigned short keywordId) const = 0;
    // The group cache's name object that user rows refer to; null for an unknown group.
    // Caches without groups keep this default.
    virtual const ADpMT<std::wstring>* GetpGroupName(unsigned short serverId, unsigned short groupId) const
    {
        return nullptr;
    }
};

// Installs the process-wide look-up (null removes it); the caller keeps it alive
// until it is removed. Installed once at start-up, before rows are shown.
void SetServerDataNames(const IServerDataNames* names);
const IServerDataNames* GetServerDataNames();

// The texts of the caches' name look-ups: "<No type!>" for type 0, the cached name,
// or the type id in angle brackets; the user's and keyword's name or an empty text
// ("<No keyword!>" for keyword 0).
std::wstring GetTypeName(unsigned short serverId, unsigned short typeId);
std::wstring GetUserName(unsigned short serverId, unsigned short userId);
std::wstring GetKeywordName(unsigned short serverId, unsigned short keywordId);

} // namespace KezAD
