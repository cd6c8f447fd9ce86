#pragma once

#include "base/platform/win/WinTypes.h"

namespace kez::shell {

// What a key press means to the main frame, which has no accelerator table.
enum class EMainFrameKey
{
    // Not the frame's: the focus window gets it.
    eNone,
    // The menu command of the key (the pane toggles, the windows, login, logout, exit, ...).
    eCommand,
    // Tab: the focus moves between the explorer's toolbar, tree and list and the chat.
    eFocusCycle,
    // Taken and dropped.
    eSwallow,
};

struct SMainFrameKey
{
    EMainFrameKey action = EMainFrameKey::eNone;
    UINT command = 0;

    bool operator==(const SMainFrameKey&) const = default;
};

// The main frame's meaning of a WM_KEYDOWN or WM_SYSKEYDOWN with the modifiers held. With
// Alt nothing is the frame's; WM_SYSKEYDOWN only for F10 (Ctrl+F10 keywords, F10 shutdown)
// without Shift; Shift without Ctrl leaves every key alone. Ctrl+N gives the duplicates
// command, which the frame refuses inside the archive export view.
SMainFrameKey GetMainFrameKey(UINT message, WPARAM key, bool alt, bool ctrl, bool shift);

} // namespace kez::shell
