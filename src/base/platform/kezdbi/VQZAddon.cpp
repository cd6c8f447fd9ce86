#include "base/platform/kezdbi/VQZAddon.h"

#include "base/platform/kezdbi/VQZAddonEnums.h"

#include <tuple>

const CVQZAddonEntry* CVQZAddonEntry::GetSubEntryByID(const CUUID& id) const noexcept
{
    if (id.IsNull())
        return nullptr;
    for (const CVQZAddonEntry& entry : m_subEntries)
        if (entry.GetID() == id)
            return &entry;
    return nullptr;
}

bool CVQZAddonEntry::SetSubEntryValue(std::size_t index, std::string value)
{
    CVQZAddonEntry* entry = GetSubEntry(index);
    if (!entry)
        return false;
    entry->SetValue(std::move(value));
    return true;
}

bool CVQZAddonEntry::SetSubEntryValueByID(const CUUID& id, std::string value)
{
    if (id.IsNull())
        return false;
    for (CVQZAddonEntry& entry : m_subEntries) {
        if (entry.GetID() == id) {
            entry.SetValue(std::move(value));
            return true;
        }
    }
    return false;
}

CVQZAddonData::CVQZAddonData(const CVQZTemplateData& data)
{
    SetID(data.GetID());
    for (const CVQZTemplateEntry& templateEntry : data.GetSubEntries()) {
        CVQZAddonEntry entry(templateEntry.GetID());
        // The proposals of other entries are no values of their own.
        if (templateEntry.GetType() == NVQZAddons::eDataTypeXML)
            for (const CVQZTemplateEntryBase& sub : templateEntry.GetSubEntries())
                entry.AddSubEntry(CVQZAddonEntry(sub.GetID()));
        AddSubEntry(entry);
    }
}

CVQZAddon::CVQZAddon(const CUUID& objectId, CVQZTemplateValues values, CVQZAddonData data)
    : m_objectId(objectId), m_values(std::move(values)), m_data(std::move(data))
{
}

CVQZAddon::CVQZAddon(const CUUID& objectId, const CUUID& templateId) : m_objectId(objectId), m_values(templateId) {}

bool CVQZAddon::operator<(const CVQZAddon& other) const noexcept
{
    return std::tie(m_objectId, m_values.GetID()) < std::tie(other.m_objectId, other.m_values.GetID());
}
