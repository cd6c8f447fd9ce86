#pragma once

#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"

#include <memory>

class CVExploreView;

namespace kez::explore {

// Applies a server's change of a file or folder to the folders-and-files list while no load
// runs (changes that arrive during a load are held, and the list is read again after it when
// one concerns the shown rows). The list hands each change of its server notifications to
// GetRowListChanges() (ExploreListChangesApply.h).
class IExploreListChanges
{
public:
    virtual ~IExploreListChanges() = default;
    virtual void ApplyChange(CVExploreView& view,
                             std::unique_ptr<IVUpdateInDBEngineReceiverWin::SNewMessageBase> change) = 0;
};

} // namespace kez::explore
