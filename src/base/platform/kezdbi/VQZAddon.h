#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VQZTemplateData.h"
#include "base/platform/kezdbi/VQZTemplateValues.h"

#include <cstddef>
#include <string>
#include <vector>

// One value of an add-on: the value of the template entry with the same identifier, as UTF-8
// text, with sub-entries of its own. The data of an add-on is an entry too: its sub-entries are
// the add-on's entries, paired with the template's entries by position.
class CVQZAddonEntry
{
public:
    CVQZAddonEntry() = default;
    explicit CVQZAddonEntry(const CUUID& id, std::string value = {}) : m_id(id), m_value(std::move(value)) {}

    const CUUID& GetID() const noexcept { return m_id; }
    void SetID(const CUUID& id) noexcept { m_id = id; }
    const std::string& GetValue() const noexcept { return m_value; }
    void SetValue(std::string value) { m_value = std::move(value); }
    // A search value matched as free text rather than exactly.
    bool GetIsFreeTextSearch() const noexcept { return m_freeTextSearch; }
    void SetIsFreeTextSearch(bool freeText) noexcept { m_freeTextSearch = freeText; }

    std::size_t SizeOfSubEntries() const noexcept { return m_subEntries.size(); }
    const std::vector<CVQZAddonEntry>& GetSubEntries() const noexcept { return m_subEntries; }
    // Null when index is out of range.
    const CVQZAddonEntry* GetSubEntry(std::size_t index) const noexcept
    {
        return index < m_subEntries.size() ? &m_subEntries[index] : nullptr;
    }
    CVQZAddonEntry* GetSubEntry(std::size_t index) noexcept
    {
        return index < m_subEntries.size() ? &m_subEntries[index] : nullptr;
    }
    // Null for the null identifier and when no sub-entry has it.
    const CVQZAddonEntry* GetSubEntryByID(const CUUID& id) const noexcept;
    void AddSubEntry(const CVQZAddonEntry& entry) { m_subEntries.push_back(entry); }
    // False when index is out of range.
    bool SetSubEntryValue(std::size_t index, std::string value);
    // False when no sub-entry has the identifier.
    bool SetSubEntryValueByID(const CUUID& id, std::string value);

    bool operator==(const CVQZAddonEntry& other) const = default;

private:
    CUUID m_id;
    std::string m_value;
    bool m_freeTextSearch = false;
    std::vector<CVQZAddonEntry> m_subEntries;
};

class CVQZAddonData : public CVQZAddonEntry
{
public:
    CVQZAddonData() = default;
    // One empty value per entry of the template, in order; an XML entry's value carries the
    // entry's file sub-entries (title and extension), empty too.
    explicit CVQZAddonData(const CVQZTemplateData& data);
};

// The add-on of one template on one object. Ordered by object, then template, so a set holds
// one add-on per pair and a probe built from the two identifiers finds it.
class CVQZAddon
{
public:
    CVQZAddon() = default;
    CVQZAddon(const CUUID& objectId, CVQZTemplateValues values, CVQZAddonData data);
    // A probe for look-ups in ordered sets.
    CVQZAddon(const CUUID& objectId, const CUUID& templateId);

    const CUUID& GetObjectID() const noexcept { return m_objectId; }
    void SetObjectID(const CUUID& objectId) noexcept { m_objectId = objectId; }
    const CVQZTemplateValues& GetTemplateValues() const noexcept { return m_values; }
    const CUUID& GetTemplateID() const noexcept { return m_values.GetID(); }
    const CVQZAddonData& GetAddonData() const noexcept { return m_data; }
    CVQZAddonData& GetAddonData() noexcept { return m_data; }

    bool operator==(const CVQZAddon& other) const = default;
    bool operator<(const CVQZAddon& other) const noexcept;

private:
    CUUID m_objectId;
    CVQZTemplateValues m_values;
    CVQZAddonData m_data;
};
