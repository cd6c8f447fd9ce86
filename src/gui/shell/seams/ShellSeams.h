#pragma once

// Services of other subsystems that the main frame calls. Each is an interface with a
// Set/Get pair: Set installs p (not owned, it must outlive every use; null installs the
// default again) and answers the one replaced; Get never answers null. Every default
// answers "nothing there" or "not available" and does nothing.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <string>

class CFrameWnd;
class CKezDbServer;
class CMFCToolBar;
class CVExploreFrame;
class CWnd;
struct CRuntimeClass;

namespace kez::shell {

// The deploy agent installed on this machine. Filled by the local deploy agent command;
// the default: no agent installed.
class ILocalDeployAgent
{
public:
    virtual ~ILocalDeployAgent() = default;
    // Whether the agent is installed; folder, when given, gets its folder.
    virtual bool IsInstalled(std::wstring* folder) = 0;
    // The full path of the agent's service executable; empty when not installed.
    virtual std::wstring GetServiceExecutable() = 0;
};
ILocalDeployAgent* SetLocalDeployAgent(ILocalDeployAgent* p);
ILocalDeployAgent& GetLocalDeployAgent();

// The processes of this user could be evaluated and at least one runs the local deploy
// agent's service executable.
bool IsDeployAgentServiceRunning();

// The search for running deploy agents of the running deploy-tasks frame. Filled by the
// deploy-task views; the default searches nothing.
class IDeployAgentSearch
{
public:
    virtual ~IDeployAgentSearch() = default;
    // The agents are searched as soon as the frame's pane is first shown.
    virtual void SetSearchOnFirstShow() = 0;
    // Starts the search now; with clean the frame's lists are emptied first.
    virtual void SearchForRunningDeployAgents(bool clean) = 0;
};
IDeployAgentSearch* SetDeployAgentSearch(IDeployAgentSearch* p);
IDeployAgentSearch& GetDeployAgentSearch();

// The application's modeless 2.x import dialog. Filled by the import of 2.x data; the
// default: no dialog, and none can be made.
class IImportDialogHost
{
public:
    virtual ~IImportDialogHost() = default;
    // The open dialog's window, null when none is open.
    virtual CWnd* GetImportDialog() = 0;
    // The open dialog's import kind (1 to 5); 0 when none is open.
    virtual int GetImportKind() = 0;
    // Whether this build makes import dialogs; the import commands stay disabled without.
    virtual bool CanCreateImportDialog() { return true; }
    // Creates the dialog of the import kind (1 to 4) with the main frame as owner and
    // keeps it in the application; false when it cannot be made.
    virtual bool CreateImportDialog(CWnd* pMainFrame, int kind) = 0;
    // Frees the open dialog; nothing when none is open.
    virtual void FreeImportDialog() = 0;
    // Whether the open dialog may close now: true without a dialog or a running import;
    // while one runs the user is asked whether to abort it (asked set), false on No.
    virtual bool IsImportDialogClosable(bool* asked) = 0;
};
IImportDialogHost* SetImportDialogHost(IImportDialogHost* p);
IImportDialogHost& GetImportDialogHost();

// The archive jobs' results queued for the UI thread. Filled by the archive access; the
// default: nothing queued.
class IArchiveJobMessages
{
public:
    virtual ~IArchiveJobMessages() = default;
    // Removes the archive-job result messages still queued for every window.
    virtual void DiscardPendingMessages() = 0;
};
IArchiveJobMessages* SetArchiveJobMessages(IArchiveJobMessages* p);
IArchiveJobMessages& GetArchiveJobMessages();

// The explorer's search: its two lists of recent search strings and the search form in the
// explore frame's search pane. Filled by the explore window; the default keeps no history
// and has no form.
class IExploreSearch
{
public:
    virtual ~IExploreSearch() = default;
    virtual void LoadSearchHistory() = 0;
    virtual void SaveSearchHistory() = 0;
    // Whether the search pane holds its search form.
    virtual bool HasSearchForm() = 0;
    // Whether the form's search runs; false without a form.
    virtual bool IsSearchRunning() = 0;
    // Sets the form up for a search on the server below the folder (the null UUID: the top
    // level) with the free text; with startNow the search starts at once. window is the
    // control that asked, or null. False without a form.
    virtual bool SetUpSearch(unsigned short serverId, const CUUID& folder, const std::wstring& freeText, bool startNow,
                             HWND window) = 0;
    // Keeps the text of the two explore search toolbars in step; nothing without them.
    virtual void SetSearchText(const std::wstring& text, bool searchToolbar) = 0;
    // Whether the form cancels its search now; false without a form.
    virtual bool IsCancellingSearch() { return false; }
    // Stops the searches of all servers; the search counts as running until they ended.
    // Nothing without a form.
    virtual void StopSearch() {}
    // The form searches with the search toolbar's text and kind; nothing without a form.
    virtual void StartToolBarSearch() {}
    // The search toolbar's kind changed (free text or name); nothing without a form.
    virtual void OnSearchTypeChanged() {}
    // Stops the server's search and takes the server from the form's selection.
    virtual void DropServer(unsigned short /*serverId*/) {}
    // The form's window, which takes "CKezDbServerList::m_msgAttachServer"; null without one.
    virtual HWND GetSearchFormWindow() { return nullptr; }
    // The form fills its folder tree again, keeping the selected folder; nothing without a
    // form.
    virtual void RefreshSearchForm() {}
    // The search pane was shown: the form catches up on updates it held back; nothing
    // without a form.
    virtual void OnSearchPaneShown() {}
};
IExploreSearch* SetExploreSearch(IExploreSearch* p);
IExploreSearch& GetExploreSearch();

// The views inside the explore frame and its panes.
enum class EExploreView
{
    // The folders-and-files list, the explore frame's own view.
    eList,
    // The servers-and-folders tree in pane 1.
    eTree,
    // The search form in pane 2.
    eSearch,
    // The combined search result in pane 3, and the result of one server.
    eSearchResultMain,
    eSearchResultServer,
    // The assigned add-ons in pane 4.
    eAddOns,
};

// The explorer's tree, list, search and add-ons views and its toolbars with their address
// bar. Filled by the explore window; the default leaves every pane and the client empty
// and gives the toolbars no behaviour of their own.
class IExploreWindows
{
public:
    virtual ~IExploreWindows() = default;
    // The run-time class of the view; null for an empty view.
    virtual const CRuntimeClass* GetViewClass(EExploreView view) = 0;
    // A new toolbar object (no window yet) for the toolbar id 33700 to 33704; null for a
    // plain toolbar of the buttons of its resource.
    virtual CMFCToolBar* NewToolBar(UINT toolBarId) = 0;
    // After a failover or the return from one: the tree's root of the server shows whether
    // the connection is redirected now. False when the frame has no tree or no such root.
    virtual bool MarkServerRedirection(CVExploreFrame* frame, CKezDbServer* server)
    {
        (void)frame;
        (void)server;
        return false;
    }
    // The explorer's refresh: the frame's list loads its container again and its tree
    // enumerates every loaded node again; a missing view is skipped.
    virtual void RefreshViews(CVExploreFrame* frame) { (void)frame; }
    // After a layout's docking state was loaded: the combined search result's list takes
    // the image list of its view mode again.
    virtual void OnSearchResultLayoutLoaded(CVExploreFrame* frame) { (void)frame; }
};
IExploreWindows* SetExploreWindows(IExploreWindows* p);
IExploreWindows& GetExploreWindows();

// What the explorer keeps of a named layout besides the docking state: the column
// settings of the folders-and-files list and of the combined search result below the
// layout's key. Filled by the explore window; the default keeps nothing.
class IExploreLayoutState
{
public:
    virtual ~IExploreLayoutState() = default;
    // The combined search result's main view, then the folders-and-files list, read (write)
    // their column settings below the key ("layouts\<name>").
    virtual void LoadListSettings(CVExploreFrame* frame, const std::wstring& layoutKey) = 0;
    virtual void SaveListSettings(CVExploreFrame* frame, const std::wstring& layoutKey) = 0;
};
IExploreLayoutState* SetExploreLayoutState(IExploreLayoutState* p);
IExploreLayoutState& GetExploreLayoutState();

// The monitor-servers frame, kept by the application. Filled by the monitoring window;
// the default: no frame, and none can be made.
class IMonitorServersFrame
{
public:
    virtual ~IMonitorServersFrame() = default;
    // Whether a frame can be made at all.
    virtual bool IsAvailable() = 0;
    // The frame, null when none exists.
    virtual CFrameWnd* GetFrame() = 0;
    // Makes the frame over the default rectangle with the parent and keeps it; null when
    // it cannot be made.
    virtual CFrameWnd* CreateFrame(CWnd* parent) = 0;
    // Hides the frame, saves its state below the layout's "\monitorservers", closes it and
    // forgets it; nothing without a frame.
    virtual void RemoveFrame() = 0;
    // A server the console logged in to reaches the frame's server list as a posted
    // attach; one it logs out of is detached at once. Nothing without a frame.
    virtual void AttachServer(std::uint16_t serverId) { (void)serverId; }
    virtual void DetachServer(std::uint16_t serverId) { (void)serverId; }
};
IMonitorServersFrame* SetMonitorServersFrame(IMonitorServersFrame* p);
IMonitorServersFrame& GetMonitorServersFrame();

// The Tavik import sheet. Filled by the Tavik import; the default: no sheet.
class ITavikImportSheet
{
public:
    virtual ~ITavikImportSheet() = default;
    virtual bool HasSheet() = 0;
    // Whether the sheet may close now: true without a running import; while one runs the
    // user is asked whether to abort it (asked set), false on No.
    virtual bool IsSheetClosable(bool* asked) = 0;
    // A server is being detached: the sheet drops it from its server list.
    virtual void OnDetachServer(std::uint16_t serverId) { (void)serverId; }
};
ITavikImportSheet* SetTavikImportSheet(ITavikImportSheet* p);
ITavikImportSheet& GetTavikImportSheet();

// The copy and move operations of archives that the archives window runs. Filled by the
// archives window; the default: none runs.
class IArchiveFileOperations
{
public:
    virtual ~IArchiveFileOperations() = default;
    // The number of running operations; kind, when given, gets 1 (all copies), 2 (all
    // moves) or 3 (both).
    virtual int GetRunningOperations(int* kind) = 0;
    // Whether running operations can be aborted without leaving corrupt archive files.
    virtual bool CanAbortOperations() = 0;
};
IArchiveFileOperations* SetArchiveFileOperations(IArchiveFileOperations* p);
IArchiveFileOperations& GetArchiveFileOperations();

} // namespace kez::shell
