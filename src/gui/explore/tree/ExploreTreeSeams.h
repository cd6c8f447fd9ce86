#pragma once

// What the servers-and-folders tree leaves to the windows built after it: the health check
// of each server root. The interface has a Set/Get pair: Set installs p (not owned; null
// puts the default back) and answers the one replaced; Get never answers null. The default
// starts nothing.

#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WindowDefs.h"

#include <cstdint>

namespace kez::explore {

// One health-check thread per attached server, reporting to the tree's window. The default
// starts nothing, so the roots show no health overlay.
class ITreeHealthThreads
{
public:
    virtual ~ITreeHealthThreads() = default;
    // Starts the server's thread; false when none was started.
    virtual bool Start(std::uint16_t serverId, HWND treeWindow) = 0;
    // Asks the server's thread to stop and waits for its end; false when there was none.
    virtual bool StopAndRemove(std::uint16_t serverId) = 0;
};
ITreeHealthThreads* SetTreeHealthThreads(ITreeHealthThreads* p);
ITreeHealthThreads& GetTreeHealthThreads();

} // namespace kez::explore
