#pragma once

// What windows implement to follow the users, groups, keywords and types caches of a server:
// a filter and a handler per changed column, deletion and addition. Filters answer false and
// handlers do nothing unless a window overrides them.

#include "base/abstractdata/RowDbGroup.h"
#include "base/abstractdata/RowDbKeyword.h"
#include "base/abstractdata/RowDbType.h"
#include "base/abstractdata/RowDbUser.h"
#include "base/abstractdata/ServerObjectKeys.h"
#include "base/servers/VUpdateReceiver.h"

#include <cstdint>
#include <string>

class CVQZServerDataUsersUpdateReceiver : public IVUpdateReceiver
{
public:
    ~CVQZServerDataUsersUpdateReceiver() override = default;

    virtual bool WantsNameChange(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) { return false; }
    virtual bool WantsFullNameChange(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) { return false; }
    virtual bool WantsGroupChange(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) { return false; }
    virtual bool WantsActiveChange(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) { return false; }
    virtual bool WantsRightsChange(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) { return false; }
    virtual bool WantsDeleted(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) { return false; }
    virtual bool WantsAdded(const std::uint16_t& serverId) { return false; }
    virtual void OnNameChanged(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                               const std::wstring* name)
    {
    }
    virtual void OnFullNameChanged(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                                   const std::wstring* fullName)
    {
    }
    virtual void OnGroupChanged(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                                const unsigned short* groupId)
    {
    }
    virtual void OnActiveChanged(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key, const bool* active)
    {
    }
    virtual void OnRightsChanged(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                                 const unsigned short* rights)
    {
    }
    virtual void OnDeleted(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) {}
    virtual void OnAdded(const std::uint16_t& serverId, const CRowDbUser& row) {}
};

class CVQZServerDataGroupsUpdateReceiver : public IVUpdateReceiver
{
public:
    ~CVQZServerDataGroupsUpdateReceiver() override = default;

    virtual bool WantsNameChange(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) { return false; }
    virtual bool WantsActiveChange(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) { return false; }
    virtual bool WantsRightsChange(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) { return false; }
    virtual bool WantsDeleted(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) { return false; }
    virtual bool WantsAdded(const std::uint16_t& serverId) { return false; }
    virtual void OnNameChanged(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                               const std::wstring* name)
    {
    }
    virtual void OnActiveChanged(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key, const bool* active)
    {
    }
    virtual void OnRightsChanged(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                                 const unsigned short* rights)
    {
    }
    virtual void OnDeleted(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) {}
    virtual void OnAdded(const std::uint16_t& serverId, const CRowDbGroup& row) {}
};

// Keywords and types: the name, deletions and additions.
template <class TLoadedRow> class TVQZServerDataNamesUpdateReceiver : public IVUpdateReceiver
{
public:
    ~TVQZServerDataNamesUpdateReceiver() override = default;

    virtual bool WantsNameChange(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) { return false; }
    virtual bool WantsDeleted(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) { return false; }
    virtual bool WantsAdded(const std::uint16_t& serverId) { return false; }
    virtual void OnNameChanged(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                               const std::wstring* name)
    {
    }
    virtual void OnDeleted(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) {}
    virtual void OnAdded(const std::uint16_t& serverId, const TLoadedRow& row) {}
};

using CVQZServerDataKeywordsUpdateReceiver = TVQZServerDataNamesUpdateReceiver<CRowDbKeyword>;
using CVQZServerDataTypesUpdateReceiver = TVQZServerDataNamesUpdateReceiver<CRowDbType>;
