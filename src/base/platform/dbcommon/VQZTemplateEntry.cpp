/*
 * Builds template entries from bare fields or from fields with sub-entries, and sets up and
 * recognises the fixed pair of file sub-entries that XML entries carry.
 */
#include "base/platform/dbcommon/VQZTemplateEntry.h"

#include "base/platform/dbcommon/VQZAddonTokens.h"

CVQZTemplateEntry::CVQZTemplateEntry(const CVQZTemplateEntryBase& own) : CVQZTemplateDataT<CVQZTemplateEntryBase>(own)
{
}

CVQZTemplateEntry::CVQZTemplateEntry(const CVQZTemplateDataT<CVQZTemplateEntryBase>& data)
    : CVQZTemplateDataT<CVQZTemplateEntryBase>(data)
{
}

void CVQZTemplateEntry::SetXMLFileSubEntries()
{
    // Clearing first frees the names and identifiers; with the pair already present, AddSubEntry
    // would refuse both additions.
    RemoveAllSubEntries();
    AddSubEntry(CVQZTemplateEntryBase(CVQZAddonTokens::GetFileTitleName(), CVQZAddonTokens::GetFileTitleID(),
                                      NVQZAddons::eDataTypeString));
    AddSubEntry(CVQZTemplateEntryBase(CVQZAddonTokens::GetFileExtensionName(), CVQZAddonTokens::GetFileExtensionID(),
                                      NVQZAddons::eDataTypeString));
}

bool CVQZTemplateEntry::HasXMLFileSubEntries() const noexcept
{
    const CVQZTemplateEntryBase* title = GetSubEntry(0);
    const CVQZTemplateEntryBase* extension = GetSubEntry(1);
    // The size test must come first: GetSubEntry returns null for a missing index, and && stops
    // before either pointer is dereferenced.
    return SizeOfSubEntries() == 2 && title->GetID() == CVQZAddonTokens::GetFileTitleID() &&
           title->GetName() == CVQZAddonTokens::GetFileTitleName() &&
           extension->GetID() == CVQZAddonTokens::GetFileExtensionID() &&
           extension->GetName() == CVQZAddonTokens::GetFileExtensionName();
}
