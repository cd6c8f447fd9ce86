#pragma once

#include "platform/kezdbi/VDBConstants.h"
#include "platform/kezdbi/engine/core/EngineError.h"
#include "platform/kezdbi/engine/core/FilePool.h"
#include "platform/kezdbi/engine/core/GroupRecord.h"
#include "platform/kezdbi/engine/core/Rights.h"

#include <cstdint>

// Rights of the file pool, on top of those of Rights:
//
//   operation                         not logged in   user                          administrator
//   any read or enumeration           no              yes                           yes
//   create in a folder or project     no              write bit on that container   yes
//   create at the top level           no              no                            yes
//   rename, remove, kill, keywords,   no              write bit on the object       yes
//   content
//
// The write bit is that of the caller's class on the object: 0x002 for its owner, 0x020 for a
// member of the owner's group, 0x200 for everyone else.
namespace kez::engine::filepool {

inline bool NoObject(CVDBConstants::DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errCantOpenRead, "no such object");
}

inline bool Denied(CVDBConstants::DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errAccessDenied, "no right to change this object");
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

} // namespace kez::engine::filepool
