#pragma once

#include "base/platform/dbcommon/VDBConstants.h"

namespace kez::engine {

// Who may call what, enforced by the engine whatever the console checks itself.
//
//   operation            not logged in   user   administrator (group 1)
//   read                 yes             yes    yes     users, groups, keywords, types, sessions
//   writeKeyword         no              yes    yes
//   changeOwnPassword    no              yes    yes     the current password is checked as well
//   sendMessage          no              yes    yes     to a user, a group or every session
//   writeUser            no              no     yes     add, update, delete, another's password
//                                                        (set without the current one)
//   writeGroup           no              no     yes
//   writeObjectType      no              no     yes
//   setSessionLimit      no              no     yes
//   disconnectSession    no              no     yes
//   shutdown             no              no     yes
//   readCredential       no              no     yes     a user's password read back
//   setDiskLimit         no              no     yes
//   serverChecksum       no              no     yes     a checksum over the whole file pool
//   writeAddonTemplate   no              no     yes     add-on templates and their groups
class Rights
{
public:
    enum class EOperation
    {
        read,
        writeKeyword,
        changeOwnPassword,
        sendMessage,
        writeUser,
        writeGroup,
        writeObjectType,
        setSessionLimit,
        disconnectSession,
        shutdown,
        readCredential,
        setDiskLimit,
        serverChecksum,
        writeAddonTemplate,
        readCallCounters,
    };

    struct Caller
    {
        bool loggedIn = false;
        int userId = 0;
        int groupId = 0;
        // Logged in as a user who, or whose group, is no longer active: not logged in.
        bool inactive = false;
    };

    static bool IsAllowed(EOperation operation, const Caller& caller) noexcept;
    // As IsAllowed; a refusal fills error with errAccessDenied.
    static bool Check(EOperation operation, const Caller& caller, CVDBConstants::DBERROR& error);
};

} // namespace kez::engine
