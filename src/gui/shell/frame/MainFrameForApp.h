#pragma once

#include "base/platform/win/WinTypes.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

class CKezDbServer;
class CWnd;

namespace kez::shell {

// The main frame's resource (menu, icon, accelerators).
inline constexpr UINT kMainFrameResourceId = 136;
// WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, the style the main frame is loaded with.
inline constexpr DWORD kMainFrameOverlappedWindow = 0x00CF0000;
inline constexpr DWORD kMainFrameAddToTitle = 0x00008000;
inline constexpr DWORD kMainFrameStyle = kMainFrameOverlappedWindow | kMainFrameAddToTitle;

// What the application object calls on its main frame, from start-up to shutdown. The
// main frame implements it; UI thread only.
//
// Ownership: the application owns the object until LoadMainFrame answers true. From then
// on the frame's window owns it and deletes it after the window is destroyed (as a frame
// window does in PostNcDestroy). When LoadMainFrame answers false the object stays the
// caller's and must not have deleted itself.
class IMainFrameForApp
{
public:
    virtual ~IMainFrameForApp() = default;

    // The frame window that becomes the application's main window.
    virtual CWnd* GetFrameWnd() = 0;

    // Creates the window from the resource with the style (the frame window's LoadFrame);
    // false when the window cannot be made.
    virtual bool LoadMainFrame(UINT resourceId, DWORD style) = 0;

    // Brings the panes' visibility flags up to date.
    virtual void SyncPaneStates() = 0;
    // Once after the login dialog exists.
    virtual void UpdatePaneActivity() = 0;
    // Opens the windows that "\settings\explorer\general" asks for at start
    // ("ShowActiveSessions", "ShowMonitorServers").
    virtual void OpenStartupWindows() = 0;
    // Restores the tool windows of the last session after a completed start-up login.
    virtual void RestoreToolWindowsAtStart() = 0;
    // The whole state of the current layout (with loadMain the frame's own too); false
    // without a window.
    virtual bool LoadPaneStates(bool loadMain) = 0;
    // The panes' states of the current layout (under the layout's registry base).
    virtual void LoadLayoutPaneStates(bool load) = 0;

    // Automatic colours of docked tabs on or off, pane frames adjusted, layout
    // recalculated; the frame is redrawn by the caller.
    virtual void ApplyLook(bool dockedTabColors) = 0;
    // Applies the look options to the tabbed panes of the frame.
    virtual void ApplyTabLook() = 0;

    // Set while the automatic login of start-up runs.
    virtual void SetAutoLoginRunning(bool running) = 0;
    virtual bool IsAutoLoginRunning() const = 0;
    // Whether 2.x data may be imported; true by default, cleared by the start-up check.
    virtual void SetImport2xEnabled(bool enabled) = 0;
    virtual bool IsImport2xEnabled() const = 0;

    // Lets the journal view take its next batch of queued entries; answers whether more
    // remain. Without a journal view nothing is queued: false.
    virtual bool ProcessJournalOnIdle(LONG idleCount) = 0;

    // When the explore frame has its layout toolbar (33704), it shows the layout's name.
    virtual void SelectLayoutInExploreToolbar(const std::wstring& layoutName) = 0;
    // Gives the focus to the explore frame's servers-and-folders view when it exists.
    virtual void FocusServersAndFoldersView() = 0;
    // Removes a command's item from the main menu (no effect when it is absent).
    virtual void RemoveMainMenuItem(UINT commandId) = 0;

    // Attaches a newly added server (per-server data, explore tree root, managed windows
    // told); unattended with no online-users window open opens it in its shutdown mode.
    virtual void AttachServer(unsigned short* serverId, CKezDbServer* server, bool unattended) = 0;
    // Takes the server out of every window, the session pools, the notification receivers
    // and the per-server data; the connection stays registered and the caller's. With
    // tellLoginDialog the login dialog forgets it too; noServerAccess: the connection is
    // gone, so its sessions do not end themselves on the server.
    virtual void DetachServer(CKezDbServer* server, bool tellLoginDialog, bool noServerAccess) = 0;
    // Logs off and deletes the connection of the id, after the busy check (checkBusy) and
    // the question (ask); false when it did not.
    virtual bool LogOffServer(const unsigned short* serverId, bool ask, bool checkBusy) = 0;
    // Whether every logged-in server but those kept can be logged out from now.
    virtual bool CanLogOffAllServersExcept(const std::set<CKezDbServer*>& keep) = 0;
    virtual void LogOffAllServersExcept(bool ask, const std::set<CKezDbServer*>& keep) = 0;

    // The window that takes log rows ("CMainFrame::gm_LogMessage"); null when it has none.
    virtual HWND GetLogRowTarget() const = 0;
};

// Makes a main frame object (its window not yet created); null when it cannot.
using MainFrameFactory = std::function<std::unique_ptr<IMainFrameForApp>()>;

// Installs the factory the application makes its main frame with; answers the one it
// replaced. An empty function removes it. Until one is installed, start-up cannot make a
// main frame and ends with its message.
MainFrameFactory SetMainFrameFactory(MainFrameFactory factory);
const MainFrameFactory& GetMainFrameFactory();

} // namespace kez::shell
