/*
 * Answers whether action-log work is still running by passing each question on to the worker class
 * or window class concerned, and keeps no state of its own.
 */
#include "gui/actionlog/ActionLogWork.h"

#include "gui/actionlog/ActionLogWorkerArchiveDeleteRowFiles.h"
#include "gui/actionlog/ActionLogWorkerCopyEtcRowFiles.h"
#include "gui/actionlog/DlgActionLog.h"

namespace kez::actionlog {

bool CActionLogWork::IsDirectDeployCopyRunning(unsigned short serverId)
{
    return CActionLogWorkerCopyEtcRowFiles::IsDeployDirectCopyRunning(serverId);
}

bool CActionLogWork::IsLockRunning(unsigned short serverId)
{
    return CDlgActionLog::IsWorkerRunningOnServer(kLockWorker, serverId);
}

bool CActionLogWork::IsUnlockRunning(unsigned short serverId)
{
    return CDlgActionLog::IsWorkerRunningOnServer(kUnlockWorker, serverId);
}

bool CActionLogWork::IsArchiveDeletionRunning()
{
    return CActionLogWorkerArchiveDeleteRowFiles::IsRunning();
}

kez::shell::IActionLogWork* InstallActionLogWork()
{
    // Static, so the installed pointer stays valid after the return; a repeated call installs the
    // same object again.
    static CActionLogWork work;
    return kez::shell::SetActionLogWork(&work);
}

} // namespace kez::actionlog
