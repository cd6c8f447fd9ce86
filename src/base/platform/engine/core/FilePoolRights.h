#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/Rights.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/GroupRecord.h"

#include <cstdint>
#include <string>

// Rights of the file pool, on top of those of Rights:
//
//   operation                         not logged in   user                          administrator
//   any read or enumeration           no              yes                           yes
//   checksum, duplicates              no              read bit on the object        yes
//   create in a folder or project     no              write bit on that container   yes
//   create at the top level           no              no                            yes
//   rename, remove, kill, keywords,   no              write bit on the object       yes
//   content, links, moves
//   any of these on a file another    no              no                            no
//   user locked or checked out
//
// The write bit is that of the caller's class on the object: 0x002 for its owner, 0x020 for a
// member of the owner's group, 0x200 for everyone else; the read bit likewise 0x001, 0x010 and
// 0x100.
namespace kez::engine::filepool {

inline bool NoObject(CVDBConstants::DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errCantOpenRead, "no such object", EngineError::ObjectMissing());
}

inline bool Denied(CVDBConstants::DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errAccessDenied, "no right to change this object",
                             EngineError::NoWriteRight());
}

inline bool BadName(CVDBConstants::DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errInvalidArgument, "the name is not valid",
                             EngineError::NameNotValid());
}

inline bool NameUsed(CVDBConstants::DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errInvalidArgument, "the name is already used in that folder",
                             EngineError::NameTaken());
}

// The user other than the caller who holds a lock or a check-out of the object; 0 for none.
inline int OtherHolder(const Rights::Caller& caller, const FilePool::SAccess& access)
{
    if (access.lockedBy != 0 && access.lockedBy != caller.userId)
        return access.lockedBy;
    if (access.checkedOutBy != 0 && access.checkedOutBy != caller.userId)
        return access.checkedOutBy;
    return 0;
}

// A write refused because another user holds the object; the detail names the hold (1 a lock,
// 2 a check-out) and the holder's user id.
inline bool HeldByOther(const FilePool::SAccess& access, int holder, CVDBConstants::DBERROR& error)
{
    const bool locked = access.lockedBy == holder;
    return EngineError::Fail(error, EngineError::errAccessDenied,
                             std::string("access denied: the file is ") + (locked ? "locked" : "checked out") +
                                 " by user " + std::to_string(holder),
                             {static_cast<std::int16_t>(locked ? 1 : 2), 0, 0, static_cast<std::int16_t>(holder)});
}

inline bool IsAdministrator(const Rights::Caller& caller)
{
    return caller.loggedIn && caller.groupId == static_cast<int>(GroupRecord::kAdministrators);
}

inline bool MayWrite(const Rights::Caller& caller, const FilePool::SAccess& access)
{
    if (IsAdministrator(caller))
        return true;
    if (!caller.loggedIn)
        return false;
    std::uint16_t bit = 0x200;
    if (access.owner == caller.userId)
        bit = 0x002;
    else if (access.ownerGroup != 0 && access.ownerGroup == caller.groupId)
        bit = 0x020;
    return (access.rights & bit) != 0;
}

// The read bit of the caller's class, as MayWrite's write bit: 0x001, 0x010 or 0x100.
inline bool MayRead(const Rights::Caller& caller, const FilePool::SAccess& access)
{
    if (IsAdministrator(caller))
        return true;
    if (!caller.loggedIn)
        return false;
    std::uint16_t bit = 0x100;
    if (access.owner == caller.userId)
        bit = 0x001;
    else if (access.ownerGroup != 0 && access.ownerGroup == caller.groupId)
        bit = 0x010;
    return (access.rights & bit) != 0;
}

inline bool NotReadable(CVDBConstants::DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errAccessDenied, "no right to read this object",
                             EngineError::NoReadRight());
}

} // namespace kez::engine::filepool
