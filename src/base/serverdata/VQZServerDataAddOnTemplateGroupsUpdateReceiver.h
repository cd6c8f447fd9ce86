#pragma once

// What receivers of the add-on template groups cache implement: a filter and a handler per
// changed column, deletion and addition. Filters answer false and handlers do nothing unless
// a receiver overrides them.

#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowSysAddOnTemplateGroup.h"
#include "base/abstractdata/ServerObjectKeys.h"
#include "base/servers/VUpdateReceiver.h"

#include <cstdint>
#include <string>

// Key: the group's "GroupID".
class CVRowSysAddOnTemplateGroupPrimaryKey : public CVRowBaseForPrimaryKey
{
public:
    explicit CVRowSysAddOnTemplateGroupPrimaryKey(const CUUID& groupId) { AddColumn(1, groupId); }
    CVRowSysAddOnTemplateGroupPrimaryKey(const CVRowSysAddOnTemplateGroupPrimaryKey&) = default;
    ~CVRowSysAddOnTemplateGroupPrimaryKey() override = default;
    CRow* Clone() const override { return new CVRowSysAddOnTemplateGroupPrimaryKey(*this); }
    CVRowBaseForPrimaryKey* ClonePrimaryKey() const override { return new CVRowSysAddOnTemplateGroupPrimaryKey(*this); }

    const CUUID& GetGroupID() const { return GetColumn<CUUID>(1); }
};

class CVQZServerDataAddOnTemplateGroupsUpdateReceiver : public IVUpdateReceiver
{
public:
    using CKey = CVRowSysAddOnTemplateGroupPrimaryKey;

    ~CVQZServerDataAddOnTemplateGroupsUpdateReceiver() override = default;

    virtual bool WantsNameChange(const std::uint16_t& serverId, const CKey& key) { return false; }
    virtual bool WantsSortIDChange(const std::uint16_t& serverId, const CKey& key) { return false; }
    virtual bool WantsParentIDChange(const std::uint16_t& serverId, const CKey& key) { return false; }
    virtual bool WantsDeleted(const std::uint16_t& serverId, const CKey& key) { return false; }
    virtual bool WantsAdded(const std::uint16_t& serverId) { return false; }
    virtual void OnNameChanged(const std::uint16_t& serverId, const CKey& key, const std::string& name) {}
    virtual void OnSortIDChanged(const std::uint16_t& serverId, const CKey& key, const std::int32_t& sortId) {}
    // parent: null when the changed row held no "ParentID".
    virtual void OnParentIDChanged(const std::uint16_t& serverId, const CKey& key, const CUUID* parent) {}
    virtual void OnDeleted(const std::uint16_t& serverId, const CKey& key) {}
    virtual void OnAdded(const std::uint16_t& serverId, const CRowSysAddOnTemplateGroup& row) {}
};
