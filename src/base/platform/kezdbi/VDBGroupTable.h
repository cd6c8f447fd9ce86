#pragma once

#include "base/platform/kezdbi/VDBGroup.h"

#include <cstdint>
#include <vector>

class CKezDbI;

// The groups of the server of a session. Reads work on an open session that is not logged in;
// writes need an administrator. Failures leave their reason in the session's last error.
class CVDBGroupTable
{
public:
    explicit CVDBGroupTable(const CKezDbI* session) : m_session(session) {}

    // In the server's order (by id); empty on failure.
    std::vector<CVDBGroup> GetList() const;
    // Invalid when there is no such group.
    CVDBGroup Get(unsigned id, int flags = 0) const;

    // The new group's id, or 0. An id other than 0 in the group is kept.
    unsigned Add(const CVDBGroup& group);
    unsigned Add(unsigned id, const char* name, std::uint32_t rights, bool active);
    // A missing group fails with detail (20, 6, 2, 13).
    bool Update(const CVDBGroup& group);
    // A group with members fails with detail (30, 6, 10, 22); group 1 is never deleted.
    bool Delete(unsigned id);

private:
    const CKezDbI* m_session;
};
