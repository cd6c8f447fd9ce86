#pragma once

#include "base/platform/kezarchive/AUser.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The users of the archive (id -> name).
class CAUserTable
{
public:
    CAUserTable() = default;
    // A copy holds users of its own that belong to no archive.
    CAUserTable(const CAUserTable& other) { *this = other; }
    CAUserTable& operator=(const CAUserTable& other)
    {
        if (this != &other) {
            Clear();
            for (const CAUser* user : other.m_view)
                Add(user->GetRecord(), nullptr);
        }
        return *this;
    }

    std::size_t size() const noexcept { return m_users.size(); }
    // Null when the archive has no user with that id.
    CAUser* GetUser(std::uint32_t id) const noexcept;
    // Every user in stored order.
    const std::vector<CAUser*>& Unsorted() const noexcept { return m_view; }

    CAUser* Add(const kez::kza::UserRecord& record, CVDBArchive* archive);
    void Clear() noexcept;

private:
    std::vector<std::unique_ptr<CAUser>> m_users;
    std::vector<CAUser*> m_view;
    std::map<std::uint32_t, CAUser*> m_byId;
};
