#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/addons/VAssignedAddOnEntry.h"

#include <cstddef>
#include <map>
#include <memory>

// The add-on of one template on one object: its values by entry identifier.
class CVAssignedAddOn
{
public:
    CVAssignedAddOn() = default;
    virtual ~CVAssignedAddOn() = default;
    CVAssignedAddOn(const CVAssignedAddOn&) = delete;
    CVAssignedAddOn& operator=(const CVAssignedAddOn&) = delete;

    // Takes the entry. An identifier already present keeps its entry and the new one is deleted;
    // a null entry is reported as an invalid case value. True when stored.
    bool AddEntry(const CUUID& entryId, CVAssignedAddOnEntry* entry);
    // Null when the add-on has no value for the entry.
    const CVAssignedAddOnEntry* FindEntry(const CUUID& entryId) const;
    std::size_t GetEntryCount() const noexcept { return m_entries.size(); }

private:
    std::map<CUUID, std::unique_ptr<CVAssignedAddOnEntry>> m_entries;
};
