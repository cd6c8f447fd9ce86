/*
 * Runs the explorer window: it builds the list view and status bar, turns toolbar commands into
 * pane toggles, words the toolbar tips and passes layout and visibility events on to the panes.
 * Fixed panes are looked up by key in the frame's own panes manager, per-server result panes in
 * m_managerSearchResultsServer, and a pane object without a window counts as missing in both
 * cases. Commands that the base class leaves unhandled go on to the toolbars. The frame keeps no
 * visibility flags of its own: it asks the panes each time and brings the main toolbar's buttons
 * into line with them.
 */
#include "gui/shell/frame/ExploreFrame.h"

#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/shell/layouts/LayoutManagerAccess.h"

#include <algorithm>
#include <iterator>

IMPLEMENT_DYNCREATE(CVExploreFrame, "CVExploreFrame", CFrameWndEx)

namespace {

// Child, visible, clip siblings, clip children, bottom bar.
constexpr DWORD kStatusBarStyle = 0x56008202;
// SBPS_STRETCH (0x08000000) together with SBPS_DISABLED (0x04000000): the pane fills the rest of
// the bar and draws no text.
constexpr UINT kStatusPaneStretchDisabled = 0x0C000000;

// Pairs a command id with a literal. GetToolbarButtonToolTipText searches the table only for ids
// that its switch does not handle, so an id listed in both places would take its tip from the
// switch.
struct SFixedTip
{
    UINT id;
    const wchar_t* text;
};

// The tips that do not change with the state.
constexpr SFixedTip kFixedTips[] = {
    {ID_EXPLORE_ONE_LEVEL_UP, L"One level up"},
    {ID_EXPLORE_ADDRESS_LABEL, L"Select or type an address to go to"},
    {ID_EXPLORE_GO_TO_ADDRESS, L"Go to address"},
    {ID_EXPLORE_OBJECT_TYPE_LABEL, L"Select an object type to show"},
    {ID_EXPLORE_LAYOUT_LABEL, L"Select a layout to load"},
    {ID_EXPLORE_QUICK_SEARCH_LABEL, L"Quick search"},
    {ID_EXPLORE_QUICK_SEARCH_SERVER, L"Select a server where you want to search in"},
    {ID_EXPLORE_QUICK_SEARCH_TEXT, L"Enter freetext search string here"},
};

// The host part of a registered server name: after the first '@' unless that is the last
// character, else the whole name.
std::wstring HostPartOf(const std::wstring& name)
{
    // For example, "kez@host1" gives "host1" and "a@b@c" gives "b@c", while "host1" and "host1@"
    // come back unchanged, so a non-empty name never yields an empty host.
    const std::size_t at = name.find(L'@');
    if (at == std::wstring::npos || at + 1 == name.size())
        return name;
    return name.substr(at + 1);
}

} // namespace

// Only the three pane toggles are handled here, each with a command and an update handler. The
// other explore toolbar ids have no entry and are offered to the toolbars by OnCmdMsg.
BEGIN_MESSAGE_MAP(CVExploreFrame, CVFrameWithDockableChilds)
ON_WM_CREATE()
ON_COMMAND(ID_EXPLORE_TOGGLE_SERVERS_AND_FOLDERS, &CVExploreFrame::OnTogglePaneServersAndFolders)
ON_COMMAND(ID_EXPLORE_TOGGLE_SEARCH, &CVExploreFrame::OnTogglePaneSearch)
ON_COMMAND(ID_EXPLORE_TOGGLE_ADDONS, &CVExploreFrame::OnTogglePaneAddOns)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_TOGGLE_SERVERS_AND_FOLDERS, &CVExploreFrame::OnUpdateTogglePaneServersAndFolders)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_TOGGLE_SEARCH, &CVExploreFrame::OnUpdateTogglePaneSearch)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_TOGGLE_ADDONS, &CVExploreFrame::OnUpdateTogglePaneAddOns)
END_MESSAGE_MAP()

CVExploreFrame::CVExploreFrame() = default;

// The body runs before the members are destroyed, so the manager is still alive while it disposes
// of its panes.
CVExploreFrame::~CVExploreFrame()
{
    // The per-server search-result panes went with the frame's window; their objects go here.
    m_managerSearchResultsServer.DestroyAllPanes(/*hideVisible=*/false, /*leaveAutoHide=*/false);
}

// FALSE makes the creation of the frame fail. An unknown view class alone does not lead there,
// because CreateExploreView then falls back to the notice view.
BOOL CVExploreFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    if (!m_pViewManager)
        return FALSE;
    m_pViewManager->view = kez::shell::CreateExploreView(this, EExploreView::eList);
    return m_pViewManager->view ? TRUE : FALSE;
}

// Returning -1 from WM_CREATE makes Windows destroy the new window, so each failed step ends the
// creation of the frame. The base class goes first, and the status bar is then made as a child of
// this frame.
int CVExploreFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CVFrameWithDockableChilds::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_wndStatusBar.Create(this, kStatusBarStyle, kStatusBarId))
        return -1;
    // A zero id loads no indicator text and cannot tell the panes apart, so they are addressed by
    // index, here and in RefreshExplorer.
    const UINT indicators[3] = {0, 0, 0};
    if (!m_wndStatusBar.SetIndicators(indicators, 3))
        return -1;
    // SetIndicators has to come first, since it makes the panes that these calls describe. Panes 0
    // and 1 get fixed widths and no stretch style; pane 2 takes what is left, hence its width of
    // 0.
    m_wndStatusBar.SetPaneInfo(0, 0, 0, kStatusBarPane0Width);
    m_wndStatusBar.SetPaneInfo(1, 0, 0, kStatusBarPane1Width);
    m_wndStatusBar.SetPaneInfo(2, 0, kStatusPaneStretchDisabled, 0);
    return 0;
}

// Null for a missing frame, a frame without a manager and a manager of another type alike. The
// static toolbar getters accept that null, so callers can chain the calls without a test in
// between.
CVExploreDockablePanesManager* CVExploreFrame::GetExplorePanesManager(CVExploreFrame* frame)
{
    return frame ? dynamic_cast<CVExploreDockablePanesManager*>(frame->GetPanesManager()) : nullptr;
}

// The common lookup for the fixed panes. A registered pane whose window is not there yet, or is
// already gone, is reported as null, so callers can use window functions on the result after a
// single null test.
CVDockablePaneBase* CVExploreFrame::GetPaneWithWindow(unsigned key) const
{
    const CVDockablePanesManagerBase* manager = GetPanesManager();
    CVDockablePaneBase* pane = manager ? manager->GetPane(key) : nullptr;
    return pane && pane->GetSafeHwnd() ? pane : nullptr;
}

// A missing pane counts as hidden, so its button's tip offers to show it.
bool CVExploreFrame::IsPaneVisible(unsigned key) const
{
    const CVDockablePaneBase* pane = GetPaneWithWindow(key);
    return pane && pane->IsVisible();
}

bool CVExploreFrame::IsFoldersAndFilesButtonChecked(UINT buttonId, bool whenMissing) const
{
    const CMFCToolBar* toolBar = CVExploreDockablePanesManager::GetToolBarFoldersAndFiles(
        dynamic_cast<const CVExploreDockablePanesManager*>(GetPanesManager()));
    // -1 covers both a missing toolbar and a toolbar without this button, so one test below
    // handles the two cases.
    const int index = toolBar ? toolBar->CommandToIndex(buttonId) : -1;
    if (index < 0)
        return whenMissing;
    return (toolBar->GetButtonStyle(index) & TBBS_CHECKED) != 0;
}

// Tips that depend on state are worked out in the switch, the rest come from kFixedTips. Id 33414
// has no case and is found in the table as "One level up"; id 33416, the address field, is in
// neither, so the result is FALSE and strTTText stays as it was.
BOOL CVExploreFrame::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (!pButton)
        return FALSE;
    const UINT id = pButton->m_nID;
    switch (id) {
    case ID_EXPLORE_TOGGLE_SERVERS_AND_FOLDERS:
        strTTText =
            IsPaneVisible(IDP_EXPLORE_SERVERS_AND_FOLDERS) ? L"Hide servers and folders" : L"Show servers and folders";
        return TRUE;
    case ID_EXPLORE_TOGGLE_SEARCH:
        strTTText = IsPaneVisible(IDP_EXPLORE_SEARCH) ? L"Hide search" : L"Show search";
        return TRUE;
    case ID_EXPLORE_TOGGLE_ADDONS:
        strTTText = IsPaneVisible(IDP_EXPLORE_ADDONS) ? L"Hide add-ons" : L"Show add-ons";
        return TRUE;
    case ID_EXPLORE_PROJECTS_AND_FOLDERS:
        // The fallback true means that folders count as shown while the toolbar or button is
        // missing, which gives the "Hide" text.
        strTTText =
            IsFoldersAndFilesButtonChecked(id, true) ? L"Hide projects and folders" : L"Show projects and folders";
        return TRUE;
    case ID_EXPLORE_VIEW_TYPE:
        // The tip names what a click leads to, not the present state: a checked button offers
        // details, an unchecked or missing one offers icons.
        strTTText = IsFoldersAndFilesButtonChecked(id, false) ? L"Display details" : L"Display icons";
        return TRUE;
    case ID_EXPLORE_SAVE_LAYOUT:
        // The name is fetched for each request, so the tip follows a change of layout without any
        // notification.
        strTTText = L"Save current layout '" + kez::shell::GetLayoutManagerAccess().GetCurrentLayoutName() + L"'";
        return TRUE;
    case ID_EXPLORE_SAVE_LAYOUT_AS:
        strTTText = L"Save current layout '" + kez::shell::GetLayoutManagerAccess().GetCurrentLayoutName() +
                    L"' under a different name";
        return TRUE;
    case ID_EXPLORE_QUICK_SEARCH_START: {
        kez::shell::IExploreSearch& search = kez::shell::GetExploreSearch();
        // HasSearchForm is asked first because the search form is made late; without a form there
        // is no search to cancel and the tip is "Start search".
        strTTText = search.HasSearchForm() && search.IsSearchRunning() ? L"Cancel search" : L"Start search";
        return TRUE;
    }
    default:
        break;
    }
    const auto fixed =
        std::find_if(std::begin(kFixedTips), std::end(kFixedTips), [id](const SFixedTip& tip) { return tip.id == id; });
    if (fixed == std::end(kFixedTips))
        return FALSE;
    strTTText = fixed->text;
    return TRUE;
}

BOOL CVExploreFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The base class has first claim. A command it handles never reaches the toolbars, so a
    // handler added to the frame hides one for the same id in a toolbar.
    if (CVFrameWithDockableChilds::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    const CVExploreDockablePanesManager* manager = GetExplorePanesManager(this);
    if (!manager)
        return FALSE;
    // The map is walked in ascending key order, main toolbar (33700) first and layout toolbar
    // (33704) last, and the first toolbar that handles the message ends the walk. Toolbars without
    // a window are passed over.
    for (const auto& [key, toolBar] : manager->GetToolBars()) {
        if (toolBar && toolBar->GetSafeHwnd() && toolBar->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    }
    return FALSE;
}

// The key finds the pane and the cast checks its type, so a different pane registered under the
// key gives null rather than a wrong pointer. The three pane accessors further down work the same
// way.
CVExploreDockablePaneServersAndFolders* CVExploreFrame::GetPaneServersAndFolders(CVExploreFrame* frame)
{
    return frame ? dynamic_cast<CVExploreDockablePaneServersAndFolders*>(
                       frame->GetPaneWithWindow(IDP_EXPLORE_SERVERS_AND_FOLDERS))
                 : nullptr;
}

CWnd* CVExploreFrame::GetViewServersAndFolders(CVExploreFrame* frame)
{
    CVExploreDockablePaneServersAndFolders* pane = GetPaneServersAndFolders(frame);
    auto* inner = pane ? pane->GetInnerFrame() : nullptr;
    return inner ? inner->GetViewWnd() : nullptr;
}

CVExploreDockablePaneSearch* CVExploreFrame::GetDockablePaneSearch(CVExploreFrame* frame)
{
    return frame ? dynamic_cast<CVExploreDockablePaneSearch*>(frame->GetPaneWithWindow(IDP_EXPLORE_SEARCH)) : nullptr;
}

CVExploreDockablePaneSearchResultMain* CVExploreFrame::GetSearchResultMainPane(CVExploreFrame* frame)
{
    return frame ? dynamic_cast<CVExploreDockablePaneSearchResultMain*>(
                       frame->GetPaneWithWindow(IDP_EXPLORE_SEARCH_RESULT_MAIN))
                 : nullptr;
}

CVAssignedAddOnsDockablePane* CVExploreFrame::GetAssignedAddOnsPane(CVExploreFrame* frame)
{
    return frame ? dynamic_cast<CVAssignedAddOnsDockablePane*>(frame->GetPaneWithWindow(IDP_EXPLORE_ADDONS)) : nullptr;
}

CVExploreDockablePaneSearchResultServer* CVExploreFrame::GetPaneSearchResultServer(CVExploreFrame* frame,
                                                                                   unsigned short serverId)
{
    if (!frame)
        return nullptr;
    // These panes are not in the frame's own manager, so GetPaneWithWindow cannot find them and
    // the window test is repeated here. Server 7 has the key 1007; the base of 1000 keeps the keys
    // clear of the fixed panes 1 to 4.
    CVDockablePaneBase* pane =
        frame->m_managerSearchResultsServer.GetPane(IDP_EXPLORE_SEARCH_RESULT_SERVER_BASE + serverId);
    return pane && pane->GetSafeHwnd() ? dynamic_cast<CVExploreDockablePaneSearchResultServer*>(pane) : nullptr;
}

// Every condition has to hold. The ids 0 and 255 are turned away before any lookup, and without a
// server list the answer is false whatever requireConnected says.
bool CVExploreFrame::CanAnyKindOfDeployTaskBeCreated(const unsigned short& serverId, bool requireConnected)
{
    if (serverId == 0 || serverId == 255)
        return false;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    if (requireConnected && (!servers || !servers->GetServer(serverId)))
        return false;
    if (servers) {
        // The name may carry a part before '@', so only the host is compared: for "kez@host1"
        // IsLocalHost gets "host1". A server without a registered name passes this test and is
        // left to the count below.
        if (const std::wstring* name = servers->GetServerName(serverId);
            name && CKezDbServers::IsLocalHost(HostPartOf(*name)))
            return false;
    }
    // The count leaves out replication and local servers but does not ask for administrator
    // rights. One counted server gives false, two give true.
    return servers &&
           servers->GetNumberOfServers(/*skipReplication=*/true, /*administratorsOnly=*/false, /*skipLocal=*/true) > 1;
}

void CVExploreFrame::RefreshExplorer()
{
    // The wait cursor lasts until the function returns and so covers both refreshes.
    CWaitCursor wait;
    if (GetViewWnd() && m_wndStatusBar.GetSafeHwnd())
        m_wndStatusBar.SetPaneText(0, L"Reloading files...", TRUE);
    kez::shell::GetExploreWindows().RefreshViews(this);
    kez::shell::GetExploreSearch().RefreshSearchForm();
}

// Has to run before the docking state is loaded, because the panes read their captions from their
// windows here and OnAfterLoadState writes them back. Panes that are missing are skipped.
void CVExploreFrame::OnBeforeLoadState()
{
    if (CVAssignedAddOnsDockablePane* addOns = GetAssignedAddOnsPane(this))
        addOns->OnBeforeLoadState();
    if (CVExploreDockablePaneSearchResultMain* result = GetSearchResultMainPane(this))
        result->OnBeforeLoadState();
}

void CVExploreFrame::OnAfterLoadState()
{
    if (CVAssignedAddOnsDockablePane* addOns = GetAssignedAddOnsPane(this))
        addOns->OnAfterLoadState();
    if (CVExploreDockablePaneSearchResultMain* result = GetSearchResultMainPane(this)) {
        result->OnAfterLoadState();
        // Comes after the caption is back in place, so the explore windows find the pane with its
        // own title when they react to the loaded layout.
        kez::shell::GetExploreWindows().OnSearchResultLayoutLoaded(this);
    }
}

// Can be called as often as wanted: the pane compares the value with its last one and tells its
// view only about a change.
void CVExploreFrame::NotifyAddOnsPaneVisibility()
{
    if (CVAssignedAddOnsDockablePane* addOns = GetAssignedAddOnsPane(this))
        addOns->OnVisibility(addOns->IsVisible() != FALSE);
}

void CVExploreFrame::NotifySearchPaneVisibility()
{
    CVExploreDockablePaneSearch* search = GetDockablePaneSearch(this);
    if (!search)
        return;
    // Has to be read before OnVisibility, which overwrites the mark; afterwards the change from
    // visible to hidden could no longer be seen.
    const bool wasVisible = search->IsMarkedVisible();
    const bool visible = search->IsVisible() != FALSE;
    search->OnVisibility(visible);
    // A search that nothing shows any more ends: the search pane went while no result pane shows.
    if (!wasVisible || visible || IsAnySearchResultPaneVisible())
        return;
    kez::shell::IExploreSearch& form = kez::shell::GetExploreSearch();
    // A search that is already being cancelled is not stopped a second time.
    if (form.HasSearchForm() && form.IsSearchRunning() && !form.IsCancellingSearch())
        form.StopSearch();
}

bool CVExploreFrame::IsAnySearchResultPaneVisible() const
{
    // The cast is needed only because the static accessor takes a non-const frame; the lookup
    // changes nothing.
    if (CVExploreDockablePaneSearchResultMain* main = GetSearchResultMainPane(const_cast<CVExploreFrame*>(this)))
        if (main->IsVisible())
            return true;
    for (const auto& [key, pane] : m_managerSearchResultsServer.GetPanes())
        if (pane && pane->GetSafeHwnd() && pane->IsVisible())
            return true;
    return false;
}

// The direction comes from the pane itself, not from the button, so a button that lags behind
// cannot turn the toggle round. Without the pane or its window nothing happens.
void CVExploreFrame::TogglePane(unsigned key)
{
    CVDockablePaneBase* pane = GetPaneWithWindow(key);
    if (!pane)
        return;
    const bool show = pane->IsVisible() == FALSE;
    pane->ShowPane(show ? TRUE : FALSE, /*bDelay=*/FALSE, /*bActivate=*/TRUE);
    // Any key other than the first two selects the add-ons button, so callers must pass only the
    // keys 1, 2 or 4. Key 3 would put the result pane's state on the add-ons button.
    const UINT buttonId = key == IDP_EXPLORE_SERVERS_AND_FOLDERS ? ID_EXPLORE_TOGGLE_SERVERS_AND_FOLDERS
                          : key == IDP_EXPLORE_SEARCH            ? ID_EXPLORE_TOGGLE_SEARCH
                                                                 : ID_EXPLORE_TOGGLE_ADDONS;
    if (CMFCToolBar* toolBar = CVExploreDockablePanesManager::GetToolBarMain(GetExplorePanesManager(this))) {
        const int index = toolBar->CommandToIndex(buttonId);
        if (index >= 0) {
            const UINT style = toolBar->GetButtonStyle(index);
            // Only the checked bit changes; the button's other style bits are kept.
            toolBar->SetButtonStyle(index, show ? (style | TBBS_CHECKED) : (style & ~TBBS_CHECKED));
        }
    }
}

void CVExploreFrame::OnTogglePaneServersAndFolders()
{
    TogglePane(IDP_EXPLORE_SERVERS_AND_FOLDERS);
}

void CVExploreFrame::OnTogglePaneSearch()
{
    TogglePane(IDP_EXPLORE_SEARCH);
}

void CVExploreFrame::OnTogglePaneAddOns()
{
    TogglePane(IDP_EXPLORE_ADDONS);
}

// Brings the button into line when the pane was shown or hidden by another route than TogglePane,
// such as a loaded layout. SetCheck is called only on a difference: a visible pane with an
// unchecked button gets 1, and a matching pair is left alone. A button missing from the toolbar
// counts as unchecked.
void CVExploreFrame::UpdateToggle(CCmdUI* pCmdUI, unsigned key, UINT buttonId)
{
    CVDockablePaneBase* pane = GetPaneWithWindow(key);
    CMFCToolBar* toolBar = CVExploreDockablePanesManager::GetToolBarMain(GetExplorePanesManager(this));
    if (!pane || !toolBar)
        return;
    const bool visible = pane->IsVisible() != FALSE;
    const int index = toolBar->CommandToIndex(buttonId);
    const bool checked = index >= 0 && (toolBar->GetButtonStyle(index) & TBBS_CHECKED) != 0;
    if (visible != checked)
        pCmdUI->SetCheck(visible ? 1 : 0);
}

void CVExploreFrame::OnUpdateTogglePaneServersAndFolders(CCmdUI* pCmdUI)
{
    UpdateToggle(pCmdUI, IDP_EXPLORE_SERVERS_AND_FOLDERS, ID_EXPLORE_TOGGLE_SERVERS_AND_FOLDERS);
}

void CVExploreFrame::OnUpdateTogglePaneSearch(CCmdUI* pCmdUI)
{
    UpdateToggle(pCmdUI, IDP_EXPLORE_SEARCH, ID_EXPLORE_TOGGLE_SEARCH);
}

void CVExploreFrame::OnUpdateTogglePaneAddOns(CCmdUI* pCmdUI)
{
    UpdateToggle(pCmdUI, IDP_EXPLORE_ADDONS, ID_EXPLORE_TOGGLE_ADDONS);
}
