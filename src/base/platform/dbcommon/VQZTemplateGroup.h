#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>

// A group of add-on templates; groups form a tree through their parent. Ordered by identifier, so
// a set of groups finds an element from a probe that carries only the identifier.
class CVQZTemplateGroup
{
public:
    CVQZTemplateGroup() = default;
    explicit CVQZTemplateGroup(const CUUID& id) : m_id(id) {}
    // The caches' constructor; a null parent is a group at the top.
    CVQZTemplateGroup(const CUUID& id, std::string name, std::int32_t sortId, const CUUID& parentId);

    const CUUID& GetID() const noexcept { return m_id; }
    void SetID(const CUUID& id) noexcept { m_id = id; }
    const std::string& GetName() const noexcept { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // Position among the sibling groups.
    std::int32_t GetSortID() const noexcept { return m_sortId; }
    void SetSortID(std::int32_t sortId) noexcept { m_sortId = sortId; }
    const CUUID& GetParentID() const noexcept { return m_parentId; }
    void SetParentID(const CUUID& parentId) noexcept { m_parentId = parentId; }

    // Equality compares every value (the group dialog tells an edited copy from the original).
    bool operator==(const CVQZTemplateGroup& other) const = default;
    bool operator<(const CVQZTemplateGroup& other) const noexcept { return m_id < other.m_id; }

private:
    CUUID m_id;
    std::string m_name;
    std::int32_t m_sortId = 0;
    CUUID m_parentId;
};
