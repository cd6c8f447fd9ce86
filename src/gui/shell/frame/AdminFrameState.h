#pragma once

// The placement and layout state of the administration windows (users, groups, alerts): a new
// frame opens offset from its parent or where it was closed, and its state is saved when
// it closes, whatever the application's save-state switch says.

#include "gui/platform/ui/GdiDefs.h"

#include <functional>
#include <string>

class CFrameWnd;
class CWnd;

namespace kez::shell {

// "<root path>\<layout key>": where a window keeps its list control's settings; empty for
// an empty key or one that would leave the root.
std::wstring ListSettingsPath(const std::wstring& layoutKey);

// With a saved state under the layout key: loadList runs with the list settings path, the
// application restores the frame's state and the frame is laid out again (hidden). Without
// one the frame is moved to defaultRect. Answers whether a saved state was applied.
bool RestoreAdminFrameState(CFrameWnd& frame, const std::wstring& layoutKey, const RECT& defaultRect,
                            const std::function<void(const std::wstring&)>& loadList);

// saveList runs with the list settings path, then the frame's state is stored under the
// layout key and the frame is destroyed. The save-state switch is on for the time of it.
void SaveAdminFrameStateAndDestroy(CFrameWnd& frame, const std::wstring& layoutKey,
                                   const std::function<void(const std::wstring&)>& saveList);

// The window's normal rectangle and whether it is maximised, stored under the layout key.
bool StoreWindowPlacementOf(CWnd& window, const std::wstring& layoutKey);

// Moves the window to the rectangle stored under the layout key (maximised when it was);
// false, and the window untouched, without a stored one.
bool RestoreWindowPlacementOf(CWnd& window, const std::wstring& layoutKey);

} // namespace kez::shell
