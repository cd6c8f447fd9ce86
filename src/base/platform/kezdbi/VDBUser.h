#pragma once

#include <cstdint>
#include <string>

// A user of a server as the client library hands it out. Texts are UTF-8; a text that is not
// there reads as null. A user is valid when it has an id (1 is the Administrator).
class CVDBUser
{
public:
    CVDBUser() = default;
    CVDBUser(int id, const char* name, std::uint32_t rights, int groupId, const char* fullName, bool active);

    bool IsValid() const noexcept { return m_id != 0; }

    int GetID() const noexcept { return m_id; }
    const char* GetName() const noexcept { return Text(m_name); }
    const char* GetFullName() const noexcept { return Text(m_fullName); }
    std::uint32_t GetRights() const noexcept { return m_rights; }
    int GetGroupID() const noexcept { return m_groupId; }
    const char* GetGroupName() const noexcept { return Text(m_groupName); }
    bool IsActive() const noexcept { return m_active; }

    void SetID(int id) noexcept { m_id = id; }
    void SetName(const char* name) { m_name = name ? name : ""; }
    void SetFullName(const char* fullName) { m_fullName = fullName ? fullName : ""; }
    void SetRights(std::uint32_t rights) noexcept { m_rights = rights; }
    // The group's name is the server's; a new group id leaves it unknown until read back.
    void SetGroup(int groupId);
    void SetGroupName(const char* groupName) { m_groupName = groupName ? groupName : ""; }
    void SetActive(bool active) noexcept { m_active = active; }

    bool operator==(const CVDBUser& other) const = default;

private:
    static const char* Text(const std::string& text) noexcept { return text.empty() ? nullptr : text.c_str(); }

    int m_id = 0;
    std::string m_name;
    std::string m_fullName;
    std::uint32_t m_rights = 0;
    int m_groupId = 0;
    std::string m_groupName;
    bool m_active = false;
};
