#include "gui/addons/VAssignedAddOn.h"

#include "base/utilities/KezDebug.h"

bool CVAssignedAddOn::AddEntry(const CUUID& entryId, CVAssignedAddOnEntry* entry)
{
    std::unique_ptr<CVAssignedAddOnEntry> owned(entry);
    if (!owned) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    return m_entries.emplace(entryId, std::move(owned)).second;
}

const CVAssignedAddOnEntry* CVAssignedAddOn::FindEntry(const CUUID& entryId) const
{
    const auto found = m_entries.find(entryId);
    return found != m_entries.end() ? found->second.get() : nullptr;
}
