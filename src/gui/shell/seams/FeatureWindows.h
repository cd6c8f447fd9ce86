#pragma once

// The feature windows that the main menu and the main frame's keys open through their
// static Display functions: terminals, online users, the server check, the server and
// Tavik differences, alerts, duplicates, object types, users, groups, keywords, add-ons,
// the search by UUID, the VR studio setups, the Tavik deploy task and the Tavik import,
// and the chat frame's views in the chat pane. Filled by the windows' own subsystems; the
// default opens none of them, so their menu items are disabled, a key that reaches one
// says that it is not available, and the focus cycle finds no chat frame.

#include "base/platform/win/WinTypes.h"

#include <string>

class CWnd;

namespace kez::shell {

// One request to open a feature window, named by the menu command that opens it.
struct SFeatureWindowRequest
{
    UINT command = 0;
    // The main frame.
    CWnd* parent = nullptr;
    // The users window filtered by a group of a server (ID_TOOLS_USERS only).
    bool filtered = false;
    unsigned short groupId = 0;
    unsigned short serverId = 0;
};

class IFeatureWindows
{
public:
    virtual ~IFeatureWindows() = default;
    // Whether the command's window can be opened in this build.
    virtual bool IsAvailable(UINT command) = 0;
    // Opens the command's window, or brings its open window to the front; false when
    // nothing was opened. ID_TAVIK_CREATE_DEPLOY_TASK takes the server the explorer's
    // list shows, and does nothing when it shows none.
    virtual bool Display(const SFeatureWindowRequest& request) = 0;
    // The chat frame's servers-and-users view (its left pane) and chat view (its right
    // pane); null while there is no chat frame.
    virtual CWnd* GetChatServersAndUsersView() { return nullptr; }
    virtual CWnd* GetChatView() { return nullptr; }
};
IFeatureWindows* SetFeatureWindows(IFeatureWindows* p);
IFeatureWindows& GetFeatureWindows();

// Whether the command opens a feature window of this seam.
bool IsFeatureWindowCommand(UINT command);
// The window's name as the user knows it ("Terminals", "Object types", ...); empty for a
// command of no feature window.
const wchar_t* GetFeatureWindowName(UINT command);
// "'<name>' is not available in this version." for the command.
std::wstring GetFeatureWindowNotAvailableText(UINT command);
// Opens the window, or tells the user in a message box that it is not available;
// answers whether it opened.
bool DisplayFeatureWindowOrReport(const SFeatureWindowRequest& request);

} // namespace kez::shell
