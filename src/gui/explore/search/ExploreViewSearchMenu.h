#pragma once

#include "base/platform/win/WinTypes.h"

// The search form's popup menus (resource 305): submenu 0 for the references list,
// submenu 1 for the folder tree.
namespace kez::explore::searchmenu {

constexpr UINT kMenuResource = 305;
constexpr UINT kPopupReferences = 0;
constexpr UINT kPopupFolders = 1;

constexpr UINT kReferencesRemoveSelected = 32870;
constexpr UINT kReferencesOpenInExplorer = 32871;
constexpr UINT kReferencesProperties = 32872;
constexpr UINT kFoldersRefresh = 33855;
constexpr UINT kFoldersProperties = 32927;

// Makes menu 305 known to the window layer; later calls do nothing.
void RegisterContextMenus();

} // namespace kez::explore::searchmenu
