/*
 * Keeps one slot for each of the two tree services, with defaults that start no thread and offer
 * no drop prototype. Set and Get of a service work on the same slot, so a replacement reaches
 * callers at their next Get, while a reference fetched earlier still names the old object.
 */
#include "explore/ExploreTreeSeams.h"

#include "shell/SeamSlot.h"

namespace kez::explore {

namespace {

class CNoTreeHealthThreads : public ITreeHealthThreads
{
public:
    bool Start(std::uint16_t, HWND) override { return false; }
    bool StopAndRemove(std::uint16_t) override { return false; }
};

class CNoTreeDropTarget : public ITreeDropTarget
{
public:
    const ClipboardUtility::CKezDropTarget* GetPrototype() override { return nullptr; }
};

TSeamSlot<ITreeHealthThreads, CNoTreeHealthThreads> g_healthThreads;
TSeamSlot<ITreeDropTarget, CNoTreeDropTarget> g_dropTarget;

} // namespace

ITreeHealthThreads* SetTreeHealthThreads(ITreeHealthThreads* p)
{
    return g_healthThreads.Set(p);
}

ITreeHealthThreads& GetTreeHealthThreads()
{
    return g_healthThreads.Get();
}

ITreeDropTarget* SetTreeDropTarget(ITreeDropTarget* p)
{
    return g_dropTarget.Set(p);
}

ITreeDropTarget& GetTreeDropTarget()
{
    return g_dropTarget.Get();
}

} // namespace kez::explore
