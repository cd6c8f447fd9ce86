#pragma once

#include "base/platform/win/WinTypes.h"

// The folders-and-files list's context menu (resource 384, its items in submenu 0) and its
// commands. The numbers are shared with the servers-and-folders tree and the keys.
namespace kez::explore::listmenu {

constexpr UINT kMenuResource = 384;
// The position of the "&New" submenu in submenu 0.
constexpr UINT kPositionNew = 5;

constexpr UINT kShowAsIcons = 32900;
constexpr UINT kShowProjectsAndFolders = 32901;
constexpr UINT kOpen = 32902;
constexpr UINT kNewProject = 32903;
constexpr UINT kNewFolder = 32904;
constexpr UINT kRename = 32905;
constexpr UINT kSearch = 32906;
constexpr UINT kLink = 32907;
constexpr UINT kMove = 32908;
constexpr UINT kDuplicate = 32909;
constexpr UINT kPaste = 32910;
constexpr UINT kDeploy = 32911;
constexpr UINT kDeployTask = 32912;
constexpr UINT kArchive = 32913;
constexpr UINT kSetOwner = 32914;
constexpr UINT kSetAccess = 32915;
constexpr UINT kAddKeywords = 32916;
constexpr UINT kRemoveKeywords = 32917;
constexpr UINT kReplaceReferences = 32918;
constexpr UINT kCheckIn = 32919;
constexpr UINT kCheckOut = 32920;
constexpr UINT kLock = 32921;
constexpr UINT kUnlock = 32922;
constexpr UINT kRemoveCorrupt = 32924;
constexpr UINT kRestore = 32925;
constexpr UINT kProperties = 32926;
constexpr UINT kSetExpirationDate = 32865;
constexpr UINT kCompressImages = 32866;
constexpr UINT kSetCreationDate = 32867;
constexpr UINT kResave = 32868;
constexpr UINT kDelete = 32935;
constexpr UINT kDeleteEverywhereElse = 32936;
constexpr UINT kDeletePhysically = 32937;
constexpr UINT kDeleteWithAllReferences = 32938;
// The main menu's command that creates a deploy task, when the view gets it.
constexpr UINT kCreateDeployTask = 2463;

// Makes menu 384 known to the window layer; later calls do nothing.
void RegisterContextMenu();

} // namespace kez::explore::listmenu
