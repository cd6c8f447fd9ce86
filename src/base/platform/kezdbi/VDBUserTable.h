#pragma once

#include "base/platform/kezdbi/VDBUser.h"

#include <cstdint>
#include <vector>

class CKezDbI;

// The users of the server of a session. Reads work on an open session that is not logged in
// (the login dialog lists the users); writes need an administrator, except that a user may
// change the own password. Failures leave their reason in the session's last error.
class CVDBUserTable
{
public:
    explicit CVDBUserTable(const CKezDbI* session) : m_session(session) {}

    // Every user in id order; empty on failure. The flag means nothing to this library.
    std::vector<CVDBUser> GetList(bool flag) const;
    // Invalid when there is no such user.
    CVDBUser Get(int id, int flags = 0) const;
    // 0 when there is no user of that (exact) name.
    int GetUserID(const char* name) const;

    // The new user's id, or 0. An id other than 0 in the user is kept.
    int Add(const CVDBUser& user, const char* password);
    int Add(const char* name, const char* password, std::uint32_t rights, std::uint32_t groupId, const char* fullName,
            bool active, std::uint32_t userId);
    // A null password leaves the password unchanged; a missing user fails with detail (4, 5, 3, 9).
    bool Update(const CVDBUser& user, const char* password);
    bool Delete(int id);
    // SetNewPassword's answer when the server refused the current password.
    static constexpr int kWrongCurrentPassword = -1;

    // 0 when changed; the server checks the current password, except when an administrator
    // sets another user's (then it may be empty): kWrongCurrentPassword when it is wrong,
    // another non-zero code for any other failure.
    int SetNewPassword(int id, const char* newPassword, const char* currentPassword);

private:
    const CKezDbI* m_session;
};
