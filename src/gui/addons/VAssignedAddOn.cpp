/*
 * Stores the values of one add-on in a map that owns them, and forms the display name of an XML
 * document from its two sub-entries.
 */
#include "gui/addons/VAssignedAddOn.h"

#include "base/platform/dbcommon/VQZAddonEntry.h"
#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/utilities/KezDebug.h"

bool CVAssignedAddOn::AddEntry(const CUUID& entryId, CVAssignedAddOnEntry* entry)
{
    // Ownership is taken before the first check, so the entry is deleted on a refused duplicate as
    // well. The caller must not use its pointer after false.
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

std::string CVAssignedAddOnEntryXML::DisplayNameOf(const CVQZAddonEntry& value)
{
    const CVQZAddonEntry* title = value.GetSubEntryByID(CVQZAddonTokens::GetFileTitleID());
    const CVQZAddonEntry* extension = value.GetSubEntryByID(CVQZAddonTokens::GetFileExtensionID());
    if (!title || !extension)
        return {};
    // Title "report" and extension "xml" give "report.xml"; an empty title gives "xml" without a
    // leading dot.
    std::string name = title->GetValue();
    if (!name.empty())
        name += '.';
    return name + extension->GetValue();
}
