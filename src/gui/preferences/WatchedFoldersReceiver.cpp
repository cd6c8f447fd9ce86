#include "gui/preferences/WatchedFoldersReceiver.h"

#include "base/utilities/SeamSlot.h"

namespace kez::preferences {

namespace {

class CNoArchivesWindow : public IWatchedFoldersReceiver
{
public:
    bool IsAvailable() const override { return false; }
    void OnWatchedFoldersChanged(const std::set<std::wstring>&, const std::set<std::wstring>&) override {}
};

TSeamSlot<IWatchedFoldersReceiver, CNoArchivesWindow> g_receiver;

} // namespace

IWatchedFoldersReceiver& GetWatchedFoldersReceiver()
{
    return g_receiver.Get();
}

IWatchedFoldersReceiver* SetWatchedFoldersReceiver(IWatchedFoldersReceiver* receiver)
{
    return g_receiver.Set(receiver);
}

} // namespace kez::preferences
