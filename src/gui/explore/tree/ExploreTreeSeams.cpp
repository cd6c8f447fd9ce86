/*
 * Keeps one shared slot for the tree's health threads, through which callers set and fetch the
 * implementation.
 */
#include "gui/explore/tree/ExploreTreeSeams.h"

#include "base/utilities/SeamSlot.h"

namespace kez::explore {

namespace {

// Starts and removes nothing, and reports that by returning false from both calls.
class CNoTreeHealthThreads : public ITreeHealthThreads
{
public:
    bool Start(std::uint16_t, HWND) override { return false; }
    bool StopAndRemove(std::uint16_t) override { return false; }
};

TSeamSlot<ITreeHealthThreads, CNoTreeHealthThreads> g_healthThreads;

} // namespace

ITreeHealthThreads* SetTreeHealthThreads(ITreeHealthThreads* p)
{
    return g_healthThreads.Set(p);
}

ITreeHealthThreads& GetTreeHealthThreads()
{
    return g_healthThreads.Get();
}

} // namespace kez::explore
