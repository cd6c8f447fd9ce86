/*
 * Decides from the caller's login state and group whether an operation may run. IsAllowed gives
 * the bare answer, and Check adds the error text for a refusal.
 */
#include "base/platform/engine/core/Rights.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/GroupRecord.h"

namespace kez::engine {

bool Rights::IsAllowed(EOperation operation, const Caller& caller) noexcept
{
    switch (operation) {
    case EOperation::read:
        return true;
    case EOperation::writeKeyword:
    case EOperation::changeOwnPassword:
    case EOperation::sendMessage:
        return caller.loggedIn;
    case EOperation::writeUser:
    case EOperation::writeGroup:
    case EOperation::writeObjectType:
    case EOperation::setSessionLimit:
    case EOperation::disconnectSession:
    case EOperation::shutdown:
    case EOperation::readCredential:
    case EOperation::setDiskLimit:
    case EOperation::serverChecksum:
    case EOperation::writeAddonTemplate:
    case EOperation::readCallCounters:
        // The group alone is not enough: a caller with the administrators' group id but loggedIn
        // false is refused.
        return caller.loggedIn && caller.groupId == static_cast<int>(GroupRecord::kAdministrators);
    }
    // The switch has no default, so a value without a case ends here and is refused.
    return false;
}

bool Rights::Check(EOperation operation, const Caller& caller, CVDBConstants::DBERROR& error)
{
    if (IsAllowed(operation, caller))
        return true;
    // The login state is tested first, so a logged-in caller is told about missing rights, and
    // inactive only picks between the two messages for callers who are not logged in.
    return EngineError::Fail(error, EngineError::errAccessDenied,
                             caller.loggedIn   ? "access denied: administrators only"
                             : caller.inactive ? "access denied: the account is not active"
                                               : "access denied: not logged in");
}

} // namespace kez::engine
