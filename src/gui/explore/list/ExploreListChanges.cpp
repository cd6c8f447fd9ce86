/*
 * Keeps one replaceable handler for list changes in a file-level pointer. The setter swaps it and
 * returns the former value; the getter falls back to the row-by-row handler while the pointer is
 * null.
 */
#include "gui/explore/list/ExploreListChanges.h"

#include "gui/explore/list/ExploreListChangesApply.h"
#include "gui/explore/list/ExploreView.h"

namespace kez::explore {

namespace {

// Until changes are applied row by row, a change of the shown container reloads it.
class CReloadingListChanges : public IExploreListChanges
{
public:
    void ApplyChange(CVExploreView& view,
                     std::unique_ptr<IVUpdateInDBEngineReceiverWin::SNewMessageBase> change) override
    {
        if (change && view.ConcernsShownRows(*change))
            view.ReloadCurrentFolder(false, false, CVExploreView::kTypeFilterAll, CVExploreView::kTypeFilterAll);
    }
};

CReloadingListChanges g_reloading;
IExploreListChanges* g_changes = nullptr;

} // namespace

IExploreListChanges* SetExploreListChanges(IExploreListChanges* p)
{
    IExploreListChanges* previous = g_changes;
    // Stored without ownership: the handler must live as long as it is set here.
    g_changes = p;
    return previous;
}

IExploreListChanges& GetExploreListChanges()
{
    return g_changes ? *g_changes : GetRowListChanges();
}

} // namespace kez::explore
