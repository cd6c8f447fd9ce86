#pragma once

// The ids of the VR studio setups window: its bars, toolbar commands, view, menu and viewer.

#include "base/platform/win/WinTypes.h"

#include <cstdint>

namespace kez::vrstudio {

// The frame's bars and the toolbar's resource.
inline constexpr UINT kIdToolBar = 491;
inline constexpr UINT kIdStatusBar = 490;
inline constexpr UINT kToolBarResource = 621;

// Toolbar commands.
inline constexpr UINT kIdCbServer = 33505;
inline constexpr UINT kIdPbConfigure = 33506;
inline constexpr UINT kIdPbImport = 33507;
inline constexpr UINT kIdPbExport = 33508;

// The status bar's warning pane; a double click on it sends this command to the view.
inline constexpr UINT kIdStatusWarning = 141;

// The view: its form, its list and its context menu with the four commands.
inline constexpr UINT kViewTemplate = 636;
inline constexpr UINT kIdListSetups = 2774;
inline constexpr UINT kContextMenuSetups = 633;
inline constexpr UINT kIdCmdConfigure = 33515;
inline constexpr UINT kIdCmdImport = 33516;
inline constexpr UINT kIdCmdExport = 33517;
inline constexpr UINT kIdCmdDelete = 33518;

// The viewer dialog.
inline constexpr UINT kEditTemplate = 635;

// Rights: the administrators group and the session priority a deploy-replication server
// asks for.
inline constexpr unsigned short kAdministratorsGroup = 1;
inline constexpr std::uint32_t kPrioritySysAdmin = 2048;

} // namespace kez::vrstudio
