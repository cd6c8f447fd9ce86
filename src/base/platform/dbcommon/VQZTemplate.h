/*
 * Joins a template's values and its entry list in one object and forwards calls to whichever half
 * holds the answer. Identity, name and ordering come from the values; entry lookups and edits go
 * to the data, which enforces unique names and identifiers. Edits report refusal through their
 * bool result, so callers need to check it.
 */
#pragma once

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZTemplateData.h"
#include "base/platform/dbcommon/VQZTemplateValues.h"

#include <cstddef>
#include <cstdint>
#include <string>

// An add-on template: its values and its ordered entries. Ordered by identifier, so a set of
// templates finds an element from a probe that carries only the identifier. The entry operations
// are those of the template's data.
class CVQZTemplate
{
public:
    CVQZTemplate() = default;
    // A probe for look-ups in ordered sets.
    explicit CVQZTemplate(const CUUID& id);
    CVQZTemplate(const CVQZTemplateValues& values, const CVQZTemplateData& data);
    // The caches' constructor: values from the table row; the entries follow from the row's XML.
    CVQZTemplate(const CUUID& id, std::string name, std::int32_t sortId, NVQZAddons::EVStage stage,
                 NVQZAddons::EVTemplateType type, CTimeVQZA modifiedAt, std::int16_t modifiedBy, std::string info,
                 const CUUID& groupId, bool transferByDDC, bool transferByArchive, const CVQZTemplateData& data);

    const CVQZTemplateValues& GetValues() const noexcept { return m_values; }
    // The identifier is the ordering key, so changing it through this reference changes where the
    // template sorts.
    CVQZTemplateValues& GetValues() noexcept { return m_values; }
    void SetValues(const CVQZTemplateValues& values) { m_values = values; }

    const CVQZTemplateData& GetTemplateData() const noexcept { return m_data; }
    CVQZTemplateData& GetTemplateData() noexcept { return m_data; }
    void SetTemplateData(const CVQZTemplateData& data) { m_data = data; }

    const CUUID& GetID() const noexcept { return m_values.GetID(); }
    const std::string& GetName() const noexcept { return m_values.GetName(); }
    const CUUID& GetGroupID() const noexcept { return m_values.GetGroupID(); }
    NVQZAddons::EVStage GetStage() const noexcept { return m_values.GetStage(); }
    NVQZAddons::EVTemplateType GetType() const noexcept { return m_values.GetType(); }
    std::int32_t GetSortID() const noexcept { return m_values.GetSortID(); }

    std::size_t SizeOfSubEntries() const noexcept { return m_data.SizeOfSubEntries(); }
    // The pointer refers into the list's vector; adding, removing or moving entries can invalidate
    // it or leave another entry behind it.
    const CVQZTemplateEntry* GetSubEntry(std::size_t index) const noexcept { return m_data.GetSubEntry(index); }
    const CVQZTemplateEntry* GetSubEntryByID(const CUUID& id) const noexcept { return m_data.GetSubEntryByID(id); }
    // A null id is never found, and index is written only on success.
    bool GetSubEntryIndex(const CUUID& id, std::size_t& index) const noexcept
    {
        return m_data.GetSubEntryIndex(id, index);
    }
    bool ExistsSubEntryName(const std::string& name) const noexcept { return m_data.ExistsSubEntryName(name); }
    // When entry has a null identifier, the stored copy gets the new one and the argument stays
    // unchanged, so read the identifier back from the list.
    bool AddSubEntry(const CVQZTemplateEntry& entry) { return m_data.AddSubEntry(entry); }
    bool InsertSubEntry(std::size_t index, const CVQZTemplateEntry& entry)
    {
        return m_data.InsertSubEntry(index, entry);
    }
    // Matches by identifier, so an entry with a null one is refused.
    bool ReplaceSubEntry(const CVQZTemplateEntry& entry) { return m_data.ReplaceSubEntry(entry); }
    bool ReplaceSubEntryByName(const std::string& name, const CVQZTemplateEntry& entry)
    {
        return m_data.ReplaceSubEntryByName(name, entry);
    }
    bool RemoveSubEntryByID(const CUUID& id) { return m_data.RemoveSubEntryByID(id); }
    void RemoveAllSubEntries() noexcept { m_data.RemoveAllSubEntries(); }
    bool MoveSubEntryTowardsFront(std::size_t index) { return m_data.MoveSubEntryTowardsFront(index); }
    bool MoveSubEntryTowardsBack(std::size_t index) { return m_data.MoveSubEntryTowardsBack(index); }
    // The entries passed over keep their relative order: index 2 in A, B, C gives C, A, B.
    bool MoveSubEntryToFront(std::size_t index) { return m_data.MoveSubEntryToFront(index); }
    bool MoveSubEntryToBack(std::size_t index) { return m_data.MoveSubEntryToBack(index); }

    // Compares all values and entries, unlike operator<: two templates with one identifier but
    // different names are unequal, yet equivalent in a set, which holds just one of them.
    bool operator==(const CVQZTemplate& other) const = default;
    bool operator<(const CVQZTemplate& other) const noexcept { return GetID() < other.GetID(); }

private:
    CVQZTemplateValues m_values;
    // The data is itself an entry with an identifier and name of its own; GetID and GetName of the
    // template read m_values instead.
    CVQZTemplateData m_data;
};
