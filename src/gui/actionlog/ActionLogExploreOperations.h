#pragma once

// The explorer's operations that an action-log worker carries out. Operations without a
// worker here stay unavailable.

#include "gui/explore/ExploreOperations.h"

namespace kez::actionlog {

class CActionLogExploreOperations : public kez::explore::IExploreOperations
{
public:
    bool IsAvailable(kez::explore::EExploreOperation operation) override;
    bool Open(const kez::explore::SExploreOperationRequest& request) override;
};

// Installs the one instance; answers what it replaced.
kez::explore::IExploreOperations* InstallActionLogExploreOperations();

} // namespace kez::actionlog
