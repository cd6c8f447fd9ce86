/*
 * Keeps a value with its nested values in a plain vector, reached by position or by identifier.
 * GetSubEntryIndex is the one linear search behind the by-ID calls and the duplicate check in
 * AddSubEntry.
 */
#include "base/platform/dbcommon/VQZAddonEntry.h"

#include "base/platform/dbcommon/VQZTemplateEntry.h"

CVQZAddonEntry::CVQZAddonEntry(const CUUID& id, std::string value) : m_id(id), m_value(std::move(value)) {}

CVQZAddonEntry::CVQZAddonEntry(const CVQZTemplateEntry& entry) : m_id(entry.GetID())
{
    // The sub-entries of other entries are proposals, not values.
    if (entry.GetType() != NVQZAddons::eDataTypeXML)
        return;
    // AddSubEntry's answer is dropped, so a sub-entry with a null or repeated identifier gets no
    // value.
    for (const CVQZTemplateEntryBase& sub : entry.GetSubEntries())
        AddSubEntry(CVQZAddonEntry(sub.GetID()));
}

const CVQZAddonEntry* CVQZAddonEntry::GetSubEntry(std::size_t index) const noexcept
{
    return index < m_subEntries.size() ? &m_subEntries[index] : nullptr;
}

CVQZAddonEntry* CVQZAddonEntry::GetSubEntry(std::size_t index) noexcept
{
    return index < m_subEntries.size() ? &m_subEntries[index] : nullptr;
}

const CVQZAddonEntry* CVQZAddonEntry::GetSubEntryByID(const CUUID& id) const noexcept
{
    std::size_t index = 0;
    return GetSubEntryIndex(id, index) ? &m_subEntries[index] : nullptr;
}

bool CVQZAddonEntry::GetSubEntryIndex(const CUUID& id, std::size_t& index) const noexcept
{
    // A null identifier matches nothing, not even a default-constructed entry. On false, index
    // keeps the caller's value.
    if (id.IsNull())
        return false;
    for (std::size_t i = 0; i < m_subEntries.size(); ++i) {
        if (m_subEntries[i].m_id == id) {
            index = i;
            return true;
        }
    }
    return false;
}

bool CVQZAddonEntry::AddSubEntry(const CVQZAddonEntry& entry)
{
    std::size_t index = 0;
    if (entry.m_id.IsNull() || GetSubEntryIndex(entry.m_id, index))
        return false;
    // Stores a copy; growing the vector invalidates pointers obtained earlier from GetSubEntry.
    m_subEntries.push_back(entry);
    return true;
}

bool CVQZAddonEntry::SetSubEntryValue(std::size_t index, std::string value)
{
    CVQZAddonEntry* sub = GetSubEntry(index);
    if (sub == nullptr)
        return false;
    sub->m_value = std::move(value);
    return true;
}

bool CVQZAddonEntry::SetSubEntryValueByID(const CUUID& id, std::string value)
{
    std::size_t index = 0;
    // The search must come first: index means something only after a match.
    return GetSubEntryIndex(id, index) && SetSubEntryValue(index, std::move(value));
}

bool CVQZAddonEntry::operator==(const CVQZAddonEntry& other) const
{
    // Sub-entries are compared recursively and in order, so equal values in another order differ.
    return m_id == other.m_id && m_value == other.m_value && m_freeText == other.m_freeText &&
           m_subEntries == other.m_subEntries;
}
