#pragma once

// What the drop targets share: the modes of a drop, from the right-drag menu's commands to
// the explore operations, and the servers a drop names.

#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/drops/RightDragMenu.h"

#include <cstdint>

// The copy worker's modes.
constexpr int kModeLink = 1;
constexpr int kModeMove = 2;
constexpr int kModeDuplicate = 3;
constexpr int kModeDuplicateReferences = 4;

// Whether the id lies in the range of server ids, 1 to 254.
inline bool IsValidServerId(std::uint16_t id)
{
    return id >= 1 && id <= 254;
}

// The registry's server with the id; null outside the range or without the registry.
inline CKezDbServer* ServerOf(std::uint16_t id)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers && IsValidServerId(id) ? servers->GetServer(id) : nullptr;
}

// The mode of a right-drag menu command; 0 for any other command.
inline int ModeOfCommand(UINT command)
{
    switch (command) {
    case kez::explore::ID_RIGHTDRAG_LINK:
        return kModeLink;
    case kez::explore::ID_RIGHTDRAG_MOVE:
        return kModeMove;
    case kez::explore::ID_RIGHTDRAG_DUPLICATE:
        return kModeDuplicate;
    case kez::explore::ID_RIGHTDRAG_DUPLICATE_REFERENCES:
        return kModeDuplicateReferences;
    default:
        return 0;
    }
}

// The operation of a drop in the mode; a duplicate onto another server copies directly.
inline kez::explore::EExploreOperation OperationOfMode(int mode, bool otherServer)
{
    using kez::explore::EExploreOperation;
    switch (mode) {
    case kModeMove:
        return EExploreOperation::eMove;
    case kModeDuplicate:
        return otherServer ? EExploreOperation::eDeployDirectCopy : EExploreOperation::eDuplicate;
    case kModeDuplicateReferences:
        return EExploreOperation::eDuplicateAllReferences;
    default:
        return EExploreOperation::eLink;
    }
}
