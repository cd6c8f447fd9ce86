#pragma once

#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"

#include <memory>

class CVExploreView;

namespace kez::explore {

// Applies a server's change of a file or folder to the folders-and-files list while no load
// runs (changes that arrive during a load are held and applied after it). Filled by the
// list's updates from server notifications; the default reloads the shown container when
// the change concerns it, so no change is lost.
class IExploreListChanges
{
public:
    virtual ~IExploreListChanges() = default;
    virtual void ApplyChange(CVExploreView& view,
                             std::unique_ptr<IVUpdateInDBEngineReceiverWin::SNewMessageBase> change) = 0;
};
IExploreListChanges* SetExploreListChanges(IExploreListChanges* p);
IExploreListChanges& GetExploreListChanges();

} // namespace kez::explore
