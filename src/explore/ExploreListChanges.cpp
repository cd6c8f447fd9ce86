/*
 * Holds the one current receiver of list changes behind a pointer this code does not own. Without
 * a receiver, callers reach an object that discards each change, so they need no null test.
 */
#include "explore/ExploreListChanges.h"

namespace kez::explore {

namespace {

class CDroppedListChanges : public IExploreListChanges
{
public:
    void ApplyChange(CVExploreView&, std::unique_ptr<IVUpdateInDBEngineReceiverWin::SNewMessageBase>) override {}
};

CDroppedListChanges g_dropped;
IExploreListChanges* g_changes = nullptr;

} // namespace

IExploreListChanges* SetExploreListChanges(IExploreListChanges* p)
{
    IExploreListChanges* previous = g_changes;
    g_changes = p;
    return previous;
}

IExploreListChanges& GetExploreListChanges()
{
    return g_changes ? *g_changes : g_dropped;
}

} // namespace kez::explore
