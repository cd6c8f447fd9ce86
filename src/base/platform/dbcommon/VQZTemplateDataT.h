#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VQZTemplateEntryBase.h"
#include "base/platform/win/Uuid.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

// An entry with an ordered list of sub-entries: a template entry with its proposals, or a
// template's data with its entries. Within one list names are unique (exact comparison) and every
// sub-entry has an identifier of its own: one added without an identifier gets a new one, so
// windows and add-on values can key sub-entries by identifier. Every operation that would break
// these rules refuses and leaves the list as it was.
template <class TSub> class CVQZTemplateDataT : public CVQZTemplateEntryBase
{
public:
    CVQZTemplateDataT() = default;
    explicit CVQZTemplateDataT(const CVQZTemplateEntryBase& own) : CVQZTemplateEntryBase(own) {}

    std::size_t SizeOfSubEntries() const noexcept { return m_subEntries.size(); }
    const std::vector<TSub>& GetSubEntries() const noexcept { return m_subEntries; }

    // Null when index is out of range.
    const TSub* GetSubEntry(std::size_t index) const noexcept
    {
        return index < m_subEntries.size() ? &m_subEntries[index] : nullptr;
    }
    TSub* GetSubEntry(std::size_t index) noexcept
    {
        return index < m_subEntries.size() ? &m_subEntries[index] : nullptr;
    }
    const TSub* GetSubEntryByID(const CUUID& id) const noexcept
    {
        std::size_t index = 0;
        return GetSubEntryIndex(id, index) ? &m_subEntries[index] : nullptr;
    }

    bool GetSubEntryIndex(const CUUID& id, std::size_t& index) const noexcept
    {
        if (id.IsNull())
            return false;
        for (std::size_t i = 0; i < m_subEntries.size(); ++i) {
            if (m_subEntries[i].GetID() == id) {
                index = i;
                return true;
            }
        }
        return false;
    }
    bool GetSubEntryIndexByName(const std::string& name, std::size_t& index) const noexcept
    {
        for (std::size_t i = 0; i < m_subEntries.size(); ++i) {
            if (m_subEntries[i].GetName() == name) {
                index = i;
                return true;
            }
        }
        return false;
    }
    bool ExistsSubEntryName(const std::string& name) const noexcept
    {
        std::size_t index = 0;
        return GetSubEntryIndexByName(name, index);
    }

    // Appends; false when the name or the identifier is taken.
    bool AddSubEntry(const TSub& entry) { return InsertSubEntry(m_subEntries.size(), entry); }

    // Inserts before the sub-entry at index (at the end when index is the size); false when index
    // is beyond the end or the name or the identifier is taken.
    bool InsertSubEntry(std::size_t index, const TSub& entry)
    {
        if (index > m_subEntries.size() || !IsFree(entry, m_subEntries.size()))
            return false;
        TSub added(entry);
        if (added.GetID().IsNull() && !AssignNewID(added))
            return false;
        m_subEntries.insert(m_subEntries.begin() + static_cast<std::ptrdiff_t>(index), std::move(added));
        return true;
    }

    // Replaces the sub-entry with the identifier of entry; false when there is none or another
    // sub-entry has the new name.
    bool ReplaceSubEntry(const TSub& entry)
    {
        std::size_t index = 0;
        if (!GetSubEntryIndex(entry.GetID(), index) || !IsFree(entry, index))
            return false;
        m_subEntries[index] = entry;
        return true;
    }

    // Replaces the sub-entry named name (a rename when entry has another name). The replaced
    // sub-entry's identifier stays when entry has none; false when no sub-entry has that name or
    // another sub-entry has the new name or identifier.
    bool ReplaceSubEntryByName(const std::string& name, const TSub& entry)
    {
        std::size_t index = 0;
        if (!GetSubEntryIndexByName(name, index) || !IsFree(entry, index))
            return false;
        const CUUID id = m_subEntries[index].GetID();
        m_subEntries[index] = entry;
        if (entry.GetID().IsNull())
            m_subEntries[index].SetID(id);
        return true;
    }

    bool RemoveSubEntryByID(const CUUID& id)
    {
        std::size_t index = 0;
        if (!GetSubEntryIndex(id, index))
            return false;
        m_subEntries.erase(m_subEntries.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }
    void RemoveAllSubEntries() noexcept { m_subEntries.clear(); }

    // Each move answers false when index is out of range or the sub-entry is already at that end.
    bool MoveSubEntryTowardsFront(std::size_t index) { return MoveSubEntry(index, index == 0 ? 0 : index - 1); }
    bool MoveSubEntryTowardsBack(std::size_t index) { return MoveSubEntry(index, index + 1); }
    bool MoveSubEntryToFront(std::size_t index) { return MoveSubEntry(index, 0); }
    bool MoveSubEntryToBack(std::size_t index)
    {
        return MoveSubEntry(index, m_subEntries.empty() ? 0 : m_subEntries.size() - 1);
    }

    bool operator==(const CVQZTemplateDataT& other) const
    {
        return static_cast<const CVQZTemplateEntryBase&>(*this) == static_cast<const CVQZTemplateEntryBase&>(other) &&
               m_subEntries == other.m_subEntries;
    }

private:
    // Whether entry's name and identifier are free among the sub-entries other than the one at
    // skip (pass the size to check against all of them).
    bool IsFree(const TSub& entry, std::size_t skip) const noexcept
    {
        for (std::size_t i = 0; i < m_subEntries.size(); ++i) {
            if (i == skip)
                continue;
            if (m_subEntries[i].GetName() == entry.GetName())
                return false;
            if (!entry.GetID().IsNull() && m_subEntries[i].GetID() == entry.GetID())
                return false;
        }
        return true;
    }

    bool AssignNewID(TSub& entry) const
    {
        // A random identifier that collides with a sibling is drawn again.
        for (int attempt = 0; attempt < 4; ++attempt) {
            UUID raw{};
            if (UuidCreate(&raw) != RPC_S_OK)
                return false;
            const CUUID id(raw);
            if (id.IsNull())
                continue;
            entry.SetID(id);
            if (IsFree(entry, m_subEntries.size()))
                return true;
        }
        return false;
    }

    bool MoveSubEntry(std::size_t from, std::size_t to)
    {
        if (from >= m_subEntries.size() || to >= m_subEntries.size() || from == to)
            return false;
        const auto begin = m_subEntries.begin();
        if (from < to)
            std::rotate(begin + static_cast<std::ptrdiff_t>(from), begin + static_cast<std::ptrdiff_t>(from) + 1,
                        begin + static_cast<std::ptrdiff_t>(to) + 1);
        else
            std::rotate(begin + static_cast<std::ptrdiff_t>(to), begin + static_cast<std::ptrdiff_t>(from),
                        begin + static_cast<std::ptrdiff_t>(from) + 1);
        return true;
    }

    std::vector<TSub> m_subEntries;
};
