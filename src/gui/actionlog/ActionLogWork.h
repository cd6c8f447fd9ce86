#pragma once

// The busy answers of the open action-log windows for a logout or shutdown of a server:
// a lock or unlock run in progress on it; for an exit, a deletion from an archive.

#include "gui/shell/seams/ServerWorkSeams.h"

namespace kez::actionlog {

class CActionLogWork : public kez::shell::IActionLogWork
{
public:
    // The worker classes whose runs keep a server busy.
    static constexpr const char* kLockWorker = "CActionLogWorkerLockRowFiles";
    static constexpr const char* kUnlockWorker = "CActionLogWorkerUnLockRowFiles";

    // The direct deploy copy has no worker here yet and answers false.
    bool IsDirectDeployCopyRunning(unsigned short serverId) override;
    bool IsLockRunning(unsigned short serverId) override;
    bool IsUnlockRunning(unsigned short serverId) override;
    bool IsArchiveDeletionRunning() override;
};

// Installs the one instance; answers what it replaced.
kez::shell::IActionLogWork* InstallActionLogWork();

} // namespace kez::actionlog
