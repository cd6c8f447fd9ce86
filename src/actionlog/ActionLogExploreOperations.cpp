/*
 * Connects the explore operations to the action log: a request for check-in, check-out, lock or
 * unlock is turned into the matching worker type, whose OpenActionLog opens the window. Callers
 * reach this through the one object that InstallActionLogExploreOperations registers.
 */
#include "actionlog/ActionLogExploreOperations.h"
#include "actionlog/ActionLogWorkersFileHolds.h"
#include "actionlog/DlgActionLog.h"

namespace kez::actionlog {

using kez::explore::EExploreOperation;
using kez::explore::SExploreOperationRequest;

namespace {

// SetExploreOperations receives this object's address, so it has static storage and is not
// deleted.
CActionLogExploreOperations g_operations;

// The window for the request's rows, or for the list's selection when no rows are given.
template <typename Worker> bool OpenWorker(const SExploreOperationRequest& request)
{
    // Given rows win: with two rows in the request, its list and firstItem are ignored.
    CDlgActionLog* window =
        request.rows.empty()
            ? Worker::OpenActionLog(request.serverId, request.list, request.firstItem, request.parent, true,
                                    request.notifyWindow)
            : Worker::OpenActionLog(request.serverId, request.rows, request.parent, true, request.notifyWindow);
    return window != nullptr;
}

} // namespace

// Must name the same operations as Open; one listed only here would be offered, yet Open would
// return false for it.
bool CActionLogExploreOperations::IsAvailable(EExploreOperation operation)
{
    switch (operation) {
    case EExploreOperation::eCheckIn:
    case EExploreOperation::eCheckOut:
    case EExploreOperation::eLock:
    case EExploreOperation::eUnlock:
        return true;
    default:
        return false;
    }
}

bool CActionLogExploreOperations::Open(const SExploreOperationRequest& request)
{
    switch (request.operation) {
    case EExploreOperation::eCheckIn:
        return OpenWorker<CActionLogWorkerCheckInRowFiles>(request);
    case EExploreOperation::eCheckOut:
        return OpenWorker<CActionLogWorkerCheckOutRowFiles>(request);
    case EExploreOperation::eLock:
        return OpenWorker<CActionLogWorkerLockRowFiles>(request);
    case EExploreOperation::eUnlock:
        return OpenWorker<CActionLogWorkerUnLockRowFiles>(request);
    default:
        return false;
    }
}

kez::explore::IExploreOperations* InstallActionLogExploreOperations()
{
    return kez::explore::SetExploreOperations(&g_operations);
}

} // namespace kez::actionlog
