/*
 * Pairs a Wants filter with an On handler for each changed column, for deletion and for addition.
 * Every call carries the server and the template's stage; all but the two for additions also carry
 * the row's key, a one-column object built from the template UUID. A concrete receiver overrides
 * both halves of the pairs it cares about and inherits the silent defaults for the rest. The
 * arguments arrive by reference or pointer, so a receiver that needs them after the call has to
 * copy them.
 */
#pragma once

// What receivers of the add-on templates cache implement: a filter and a handler per changed
// column, deletion and addition, each given the template's stage. Filters answer false and
// handlers do nothing unless a receiver overrides them.

#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowSysAddOnTemplate.h"
#include "base/abstractdata/ServerObjectKeys.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/servers/VUpdateReceiver.h"

#include <cstdint>
#include <string>

// Key: the template row's own UUID.
class CVRowSysAddOnTemplatePrimaryKey : public CVRowBaseForPrimaryKey
{
public:
    // Column 1 is this key's only column, and GetTemplateID reads the same number, so the two must
    // change together.
    explicit CVRowSysAddOnTemplatePrimaryKey(const CUUID& rowUUID) { AddColumn(1, rowUUID); }
    CVRowSysAddOnTemplatePrimaryKey(const CVRowSysAddOnTemplatePrimaryKey&) = default;
    ~CVRowSysAddOnTemplatePrimaryKey() override = default;
    // Returns a new heap object that the caller owns.
    CRow* Clone() const override { return new CVRowSysAddOnTemplatePrimaryKey(*this); }
    // Makes the same heap copy as Clone, but typed as a key, which spares the caller a cast from
    // CRow.
    CVRowBaseForPrimaryKey* ClonePrimaryKey() const override { return new CVRowSysAddOnTemplatePrimaryKey(*this); }

    // The result is a reference, so copy the UUID if it must outlive the key.
    const CUUID& GetTemplateID() const { return GetColumn<CUUID>(1); }
};

class CVQZServerDataAddOnTemplatesUpdateReceiver : public IVUpdateReceiver
{
public:
    using CKey = CVRowSysAddOnTemplatePrimaryKey;
    using Stage = std::int32_t;

    // The override proves the base destructor virtual, so deleting a receiver through
    // IVUpdateReceiver also runs the destructors of derived classes.
    ~CVQZServerDataAddOnTemplatesUpdateReceiver() override = default;

    virtual bool WantsNameChange(const std::uint16_t& serverId, const Stage& stage, const CKey& key) { return false; }
    virtual bool WantsSortIDChange(const std::uint16_t& serverId, const Stage& stage, const CKey& key) { return false; }
    // Here stage is the filter value common to all these calls; the changed column's value is not
    // known yet and arrives only in OnStageIDChanged.
    virtual bool WantsStageIDChange(const std::uint16_t& serverId, const Stage& stage, const CKey& key)
    {
        return false;
    }
    virtual bool WantsTypeIDChange(const std::uint16_t& serverId, const Stage& stage, const CKey& key) { return false; }
    virtual bool WantsModifiedByChange(const std::uint16_t& serverId, const Stage& stage, const CKey& key)
    {
        return false;
    }
    virtual bool WantsModifiedAtChange(const std::uint16_t& serverId, const Stage& stage, const CKey& key)
    {
        return false;
    }
    virtual bool WantsDataChange(const std::uint16_t& serverId, const Stage& stage, const CKey& key) { return false; }
    virtual bool WantsGroupIDChange(const std::uint16_t& serverId, const Stage& stage, const CKey& key)
    {
        return false;
    }
    virtual bool WantsAdvancedInfoChange(const std::uint16_t& serverId, const Stage& stage, const CKey& key)
    {
        return false;
    }
    virtual bool WantsDeleted(const std::uint16_t& serverId, const Stage& stage, const CKey& key) { return false; }
    // Takes no key, so a receiver can accept or refuse additions by server and stage only; finer
    // choices have to wait for the row in OnAdded.
    virtual bool WantsAdded(const std::uint16_t& serverId, const Stage& stage) { return false; }

    virtual void OnNameChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                               const std::string& name)
    {
    }
    virtual void OnSortIDChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                 const std::int32_t& sortId)
    {
    }
    // Two stage values come in: stage is the 32-bit one given to every handler, stageId the 16-bit
    // value of the changed column.
    virtual void OnStageIDChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                  const std::int16_t& stageId)
    {
    }
    virtual void OnTypeIDChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                 const std::int16_t& typeId)
    {
    }
    virtual void OnModifiedByChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                     const std::int16_t& userId)
    {
    }
    virtual void OnModifiedAtChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                     const CTimeVQZA& time)
    {
    }
    virtual void OnDataChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                               const std::string& xml)
    {
    }
    // group: null when the changed row held no "GroupID".
    virtual void OnGroupIDChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                  const CUUID* group)
    {
    }
    // text: null when the changed row held no "AdvancedInfo".
    virtual void OnAdvancedInfoChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                                       const std::string* text)
    {
    }
    // Passes no row content, so a receiver that needs the name or group of a deleted template must
    // have kept it under this key.
    virtual void OnDeleted(const std::uint16_t& serverId, const Stage& stage, const CKey& key) {}
    // The whole row is passed because, unlike the other handlers, this one gets no separate key.
    virtual void OnAdded(const std::uint16_t& serverId, const Stage& stage, const CRowSysAddOnTemplate& row) {}
};
