#pragma once

// What the servers-and-folders tree leaves to the windows built after it: the health check
// of each server root, the tree's drop target and the tree's commands. Each is an interface
// with a Set/Get pair: Set installs p (not owned; null puts the default back) and answers
// the one replaced; Get never answers null. The defaults start nothing, accept no drop and
// offer no command.

#include "platform/ui/TreeViewDefs.h"
#include "platform/ui/WindowDefs.h"
#include "platform/win/WinTypes.h"

#include <cstdint>

class CWnd;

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

// The tree's context menu, keys, label editing, delete and paste. The default opens no
// menu, handles no key, refuses label edits and answers every command as not available.
class ITreeCommands
{
public:
    virtual ~ITreeCommands() = default;
    // The context menu at the screen point for the item (null: none); tree is the view.
    virtual void OnContextMenu(CWnd* tree, HTREEITEM item, POINT screenPoint) = 0;
    // A command of the tree's menus; false when not handled.
    virtual bool OnCommand(CWnd* tree, UINT commandId) = 0;
    // Whether a command of the tree is available now.
    virtual bool IsCommandAvailable(CWnd* tree, UINT commandId) = 0;
    // A key pressed in the tree; true when handled.
    virtual bool OnKey(CWnd* tree, UINT key) = 0;
    // Whether the item's label may be edited.
    virtual bool CanEditLabel(CWnd* tree, HTREEITEM item) = 0;
};
ITreeCommands* SetTreeCommands(ITreeCommands* p);
ITreeCommands& GetTreeCommands();

} // namespace kez::explore
