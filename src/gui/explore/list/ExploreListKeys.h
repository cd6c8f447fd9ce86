#pragma once

// What a key press does in the folders-and-files list, decided from the key, its modifiers
// and the state of the list alone, so that the rules stand apart from the window that
// carries them out.

#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/WindowDefs.h"

namespace kez::explore {

struct SListKeyState
{
    UINT message = 0; // WM_KEYDOWN, WM_SYSKEYDOWN, ...
    WPARAM key = 0;   // the virtual key
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool listHasFocus = false;
    bool labelEditOpen = false;
    bool enterEndedEdit = false;
    // The list shows a server (1 to 254), and that server's object exists.
    bool hasCurrentServer = false;
    bool serverExists = false;
    unsigned selectedCount = 0;
    // For one selected row: whether it is a folder or project.
    bool singleSelectedIsContainer = false;
    // Every selected row is a file (no folder or project).
    bool allSelectedAreFiles = false;
};

enum class EListKeyAction
{
    ePassOn,         // the form view's own pre-translation
    eUnhandled,      // straight to the focused control
    eHandled,        // consumed, nothing done
    eClearEnterFlag, // unhandled, after clearing the Enter-ended-edit flag
    eParentFolder,   // unhandled, after the tree went one level up
    eContextMenu,    // consumed
    eCommand,        // consumed: the context menu's command
    eEditLabel,      // consumed: rename the one selected row
    ePaste,          // consumed
    ePutOnClipboard, // consumed: the selection with the header
    eDelete,         // consumed: the delete command
};

struct SListKeyDecision
{
    EListKeyAction action = EListKeyAction::eUnhandled;
    UINT command = 0;
    DWORD header = 0;

    bool operator==(const SListKeyDecision&) const = default;
};

inline constexpr WPARAM kVkF3 = 0x72;

SListKeyDecision DecideListKey(const SListKeyState& state);

} // namespace kez::explore
