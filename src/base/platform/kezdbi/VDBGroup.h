#pragma once

#include <cstdint>
#include <string>

// A group of a server as the client library hands it out; group 1 holds the administrators.
// A group is valid when it has an id; a name that is not there reads as null.
class CVDBGroup
{
public:
    CVDBGroup() = default;
    CVDBGroup(const char* name, unsigned id, std::uint32_t rights, bool active);

    bool IsValid() const noexcept { return m_id != 0; }

    const char* GetName() const noexcept { return m_name.empty() ? nullptr : m_name.c_str(); }
    unsigned GetID() const noexcept { return m_id; }
    std::uint32_t GetRights() const noexcept { return m_rights; }
    bool IsActive() const noexcept { return m_active; }

    void SetName(const char* name) { m_name = name ? name : ""; }
    void SetID(unsigned id) noexcept { m_id = id; }
    void SetRights(std::uint32_t rights) noexcept { m_rights = rights; }
    void SetActive(bool active) noexcept { m_active = active; }

    bool operator==(const CVDBGroup& other) const = default;

private:
    std::string m_name;
    unsigned m_id = 0;
    std::uint32_t m_rights = 0;
    bool m_active = false;
};
