#pragma once

#include "base/platform/win/WinTypes.h"

// The search-result lists' context menu (resource 303, its items in submenu 0) and its
// commands.
namespace kez::search::resultmenu {

constexpr UINT kMenuResource = 303;
// The position of the "Create deploy &task" submenu in submenu 0.
constexpr UINT kPositionCreateDeployTask = 7;

constexpr UINT kShowAsIcons = 32845;
constexpr UINT kLink = 32846;
constexpr UINT kDuplicate = 32847;
constexpr UINT kRemoveCorrupt = 32849;
constexpr UINT kDeploy = 32850;
constexpr UINT kDeployTaskOfSelection = 32851;
constexpr UINT kDeployTaskOfCriteria = 32852;
constexpr UINT kSetOwner = 32853;
constexpr UINT kSetAccess = 32854;
constexpr UINT kAddKeywords = 32855;
constexpr UINT kRemoveKeywords = 32856;
constexpr UINT kReplaceReferences = 32857;
constexpr UINT kCheckIn = 32858;
constexpr UINT kCheckOut = 32859;
constexpr UINT kLock = 32860;
constexpr UINT kUnlock = 32861;
constexpr UINT kRestore = 32862;
constexpr UINT kOpenInExplorer = 32863;
constexpr UINT kProperties = 32864;
constexpr UINT kSetExpirationDate = 32865;
constexpr UINT kCompressImages = 32866;
constexpr UINT kSetCreationDate = 32867;
constexpr UINT kResave = 32868;
constexpr UINT kDelete = 32935;
// The last of the ids 32935 to 32938 the lists route here; 32936 to 32938 do nothing.
constexpr UINT kLastDeleteCommand = 32938;

// Makes menu 303 known to the window layer; later calls do nothing.
void RegisterContextMenu();

} // namespace kez::search::resultmenu
