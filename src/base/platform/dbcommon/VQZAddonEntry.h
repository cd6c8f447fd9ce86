#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <cstddef>
#include <string>
#include <vector>

class CVQZTemplateEntry;

// One value of an add-on: the value of the template entry with the same identifier (the entries
// of an add-on stand in the order of the template's), a free-text flag for search criteria, and
// the values of the entry's own sub-entries (the file title and extension of an XML entry).
// Texts are UTF-8. Within one list identifiers are unique and never null.
class CVQZAddonEntry
{
public:
    CVQZAddonEntry() = default;
    explicit CVQZAddonEntry(const CUUID& id, std::string value = {});
    // An empty value of entry: its identifier and, for an XML entry, one sub-entry for each of
    // its sub-entries.
    explicit CVQZAddonEntry(const CVQZTemplateEntry& entry);

    const CUUID& GetID() const noexcept { return m_id; }
    void SetID(const CUUID& id) noexcept { m_id = id; }
    const std::string& GetValue() const noexcept { return m_value; }
    void SetValue(std::string value) { m_value = std::move(value); }
    bool GetIsFreeTextSearch() const noexcept { return m_freeText; }
    void SetIsFreeTextSearch(bool freeText) noexcept { m_freeText = freeText; }

    std::size_t SizeOfSubEntries() const noexcept { return m_subEntries.size(); }
    const std::vector<CVQZAddonEntry>& GetSubEntries() const noexcept { return m_subEntries; }
    // Null when index is out of range.
    const CVQZAddonEntry* GetSubEntry(std::size_t index) const noexcept;
    CVQZAddonEntry* GetSubEntry(std::size_t index) noexcept;
    const CVQZAddonEntry* GetSubEntryByID(const CUUID& id) const noexcept;
    bool GetSubEntryIndex(const CUUID& id, std::size_t& index) const noexcept;
    // Appends; false for a null identifier or one taken.
    bool AddSubEntry(const CVQZAddonEntry& entry);
    // Each answers false when there is no such sub-entry.
    bool SetSubEntryValue(std::size_t index, std::string value);
    bool SetSubEntryValueByID(const CUUID& id, std::string value);
    void RemoveAllSubEntries() noexcept { m_subEntries.clear(); }

    bool operator==(const CVQZAddonEntry& other) const;

private:
    CUUID m_id;
    std::string m_value;
    bool m_freeText = false;
    std::vector<CVQZAddonEntry> m_subEntries;
};
