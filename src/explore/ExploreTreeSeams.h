#pragma once

// What the servers-and-folders tree leaves to the windows built after it: the health check
// of each server root and the tree's drop target. Each is an interface with a Set/Get pair:
// Set installs p (not owned; null puts the default back) and answers the one replaced; Get
// never answers null. The defaults start nothing and accept no drop.

#include "platform/ui/TreeViewDefs.h"
#include "platform/ui/WindowDefs.h"
#include "platform/win/WinTypes.h"

#include <cstdint>

namespace ClipboardUtility {
class CKezDropTarget;
}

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

// The prototype of the tree's drop target. The default has none: the tree takes no drops.
class ITreeDropTarget
{
public:
    virtual ~ITreeDropTarget() = default;
    // The prototype the tree registers a copy of; null for none.
    virtual const ClipboardUtility::CKezDropTarget* GetPrototype() = 0;
};
ITreeDropTarget* SetTreeDropTarget(ITreeDropTarget* p);
ITreeDropTarget& GetTreeDropTarget();

} // namespace kez::explore
