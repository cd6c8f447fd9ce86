#pragma once

// The ids the three deploy-task windows share: their commands, bars, panes and resources.

#include "base/platform/win/WinTypes.h"
#include "gui/shell/panes/StandardListIds.h"

namespace kez::taskviews {

// Each window's search: the main view's search (finished, scheduled) or the agent search
// (running).
inline constexpr UINT kIdSearch = 33394;
// The server combos of the finished and scheduled toolbars.
inline constexpr UINT kIdCbServerFinished = 33371;
inline constexpr UINT kIdCbServerScheduled = 33370;
// The main views' own "&Search\tF5" commands.
inline constexpr UINT kIdFinishedViewSearch = 33311;
inline constexpr UINT kIdScheduledViewSearch = 33271;

// The toolbar resources.
inline constexpr UINT kToolBarResourceRunning = 613;
inline constexpr UINT kToolBarResourceScheduled = 614;
inline constexpr UINT kToolBarResourceFinished = 615;

// The bars of the inner frames.
inline constexpr UINT kIdStatusBarRunning = 310;
inline constexpr UINT kIdToolBarRunning = 311;
inline constexpr UINT kIdStatusBarScheduled = 330;
inline constexpr UINT kIdToolBarScheduled = 331;
inline constexpr UINT kIdStatusBarFinished = 350;
inline constexpr UINT kIdToolBarFinished = 351;

// The filter (1) and details (2) panes of the outer frames.
inline constexpr UINT kIdPaneFilterRunning = 302;
inline constexpr UINT kIdPaneDetailsRunning = 303;
inline constexpr UINT kIdPaneFilterScheduled = 322;
inline constexpr UINT kIdPaneDetailsScheduled = 323;
inline constexpr UINT kIdPaneFilterFinished = 342;
inline constexpr UINT kIdPaneDetailsFinished = 343;

// The dialog templates whose sizes the panes take.
inline constexpr UINT kDialogFilterRunning = 490;
inline constexpr UINT kDialogDetailsRunning = 516;
inline constexpr UINT kDialogFilterScheduled = 526;
inline constexpr UINT kDialogDetailsScheduled = 524;
inline constexpr UINT kDialogFilterFinished = 528;
inline constexpr UINT kDialogDetailsFinished = 527;

// The panes' small icons.
inline constexpr UINT kIconFilterPane = 468;
inline constexpr UINT kIconDetailsPane = 462;

// The server combo's width in pixels.
inline constexpr int kServerComboWidth = 274;

// The minimum size of both panes once the window is first shown.
inline constexpr int kActivatedPaneMinWidth = 180;
inline constexpr int kActivatedPaneMinHeight = 80;

} // namespace kez::taskviews
