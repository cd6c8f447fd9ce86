#pragma once

// Where the archives preferences hand the watched folders that were added and removed: the
// archives window, which updates its tree of watched folders. The application installs it;
// until then no archives window exists and nothing is told.

#include <set>
#include <string>

namespace kez::preferences {

class IWatchedFoldersReceiver
{
public:
    virtual ~IWatchedFoldersReceiver() = default;

    // Whether the main window and its panes exist, so that an archives window can be told.
    virtual bool IsAvailable() const = 0;
    // Called only when at least one of the sets is not empty.
    virtual void OnWatchedFoldersChanged(const std::set<std::wstring>& added,
                                         const std::set<std::wstring>& removed) = 0;
};

// The installed receiver, else one that is never available.
IWatchedFoldersReceiver& GetWatchedFoldersReceiver();
// Not owned; null restores the default. Returns the one it replaced.
IWatchedFoldersReceiver* SetWatchedFoldersReceiver(IWatchedFoldersReceiver* receiver);

} // namespace kez::preferences
