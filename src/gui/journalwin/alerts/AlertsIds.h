#pragma once

// The ids of the alerts window: its bars, toolbar commands, view, menus and editor.

#include "base/platform/win/WinTypes.h"

#include <cstdint>

namespace kez::alerts {

// The frame's bars and the toolbar's resource.
inline constexpr UINT kIdToolBar = 431;
inline constexpr UINT kIdStatusBar = 430;
inline constexpr UINT kToolBarResource = 620;

// Toolbar commands.
inline constexpr UINT kIdCbServer = 33441;
inline constexpr UINT kIdCbApplication = 33442;
inline constexpr UINT kIdPbConfigure = 33443;
inline constexpr UINT kIdPbImport = 33616;
inline constexpr UINT kIdPbExport = 33617;

// The status bar's warning pane; a double click on it sends this command to the view.
inline constexpr UINT kIdStatusWarning = 141;

// The view: its form, its list and its context menu with the three commands.
inline constexpr UINT kViewTemplate = 504;
inline constexpr UINT kIdListAlerts = 2100;
inline constexpr UINT kContextMenuAlerts = 453;
inline constexpr UINT kIdCmdConfigure = 33160;
inline constexpr UINT kIdCmdImport = 33161;
inline constexpr UINT kIdCmdExport = 33162;

// The editor's dialog and its recipients list's context menu.
inline constexpr UINT kEditTemplate = 506;
inline constexpr UINT kContextMenuRecipients = 454;
inline constexpr UINT kIdCmdRemoveSelected = 33170;
inline constexpr UINT kIdCmdRemoveAll = 33171;
inline constexpr UINT kIdCmdMoveUp = 33172;
inline constexpr UINT kIdCmdMoveTop = 33173;
inline constexpr UINT kIdCmdMoveDown = 33174;
inline constexpr UINT kIdCmdMoveBottom = 33175;

// Rights: the administrators group and the session priority a deploy-replication server
// asks for.
inline constexpr unsigned short kAdministratorsGroup = 1;
inline constexpr std::uint32_t kPrioritySysAdmin = 2048;

} // namespace kez::alerts
