#pragma once

#include "base/platform/win/WinTypes.h"

namespace kez::shell {

// The commands every standard list window shares: toolbar buttons and context-menu items.
inline constexpr UINT kIdToggleStatusBar = 33389;
inline constexpr UINT kIdToggleToolBar = 33390;
inline constexpr UINT kIdToggleDetailsPane = 33391;
inline constexpr UINT kIdToggleFilterPane = 33392;

// The keys of the outer frame's two panes.
inline constexpr unsigned kStandardFilterPaneKey = 1;
inline constexpr unsigned kStandardDetailsPaneKey = 2;

} // namespace kez::shell
