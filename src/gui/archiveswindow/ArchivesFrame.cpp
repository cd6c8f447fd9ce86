/*
 * Builds the archives window: an outer frame with the archive tree, search, details and search
 * result docked around an inner frame that holds the content list, its toolbars and its status
 * bar. The two managers create the bars and panes; the outer frame then finds each pane by its key
 * on every call and tests its window handle, so a getter's null answer has to be expected. Toolbar
 * commands arrive at the inner frame, which works on its own list and toolbar or passes the search
 * pane's toggle to the outer frame, while the outer frame takes the keyboard shortcuts itself.
 * SetActive is the switch for the whole window: on loads the search history and fills the tree,
 * off stops the archive jobs first, then saves the history and clears the tree.
 */
#include "gui/archiveswindow/ArchivesFrame.h"

#include "base/archives/VArchivesInterface.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "gui/archiveswindow/ArchivesPanes.h"
#include "gui/archiveswindow/ArchivesToolBarObjectTypesAndViewType.h"
#include "gui/archiveswindow/ArchivesView.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/StatusBar.h"
#include "gui/platform/ui/ToolBar.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/panes/DockablePaneBase.h"

#include <algorithm>
#include <memory>
#include <new>

// CFrameWndEx is named as the direct base, so MFC's IsKindOf does not see the classes in between.
// The casts in this code use dynamic_cast, which does.
IMPLEMENT_DYNCREATE(CVArchivesFrame, "CVArchivesFrame", CFrameWndEx)
IMPLEMENT_DYNCREATE(CVArchivesFrameInner, "CVArchivesFrameInner", CFrameWndEx)

using namespace kez::archiveswindow;

namespace kez::archiveswindow {

const wchar_t* const kSearchResultCaption = L"Search result";

// Walks from the main window over its archives pane to the pane's inner window. A missing link,
// another type or a window without a handle ends in null, so a caller needs just one test.
CVArchivesFrame* GetArchivesFrameOfApp()
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CVArchivesDockablePane* pane = main && main->GetSafeHwnd() ? main->GetArchivesPane() : nullptr;
    auto* frame = pane && pane->GetSafeHwnd() ? dynamic_cast<CVArchivesFrame*>(pane->GetInnerWindow()) : nullptr;
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

} // namespace kez::archiveswindow

namespace {

// Child, visible, clipping, CBRS_FLOAT_MULTI and the side: left, right, bottom.
constexpr DWORD kPaneStyleLeft = 0x56001440;
// The low word is CBRS_RIGHT (0x4100: aligned right, border on the left) plus CBRS_FLOAT_MULTI
// (0x0040); the high word 0x5600 holds the window styles and is the same for all three sides.
constexpr DWORD kPaneStyleRight = 0x56004140;
constexpr DWORD kPaneStyleBottom = 0x56008240;
constexpr DWORD kToolBarControlStyle = TBSTYLE_FLAT | TBSTYLE_AUTOSIZE;
constexpr DWORD kToolBarStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_SIZE_DYNAMIC;

// The forms of the archive tree (890), the search pane (891) and the details (892).
const CSize kFilterFormSize(280, 320);
const CSize kSearchFormSize(280, 320);
const CSize kDetailsFormSize(300, 320);
// Used as it stands, without the form border, and only as the minimum: the pane's first size comes
// from the frame's client area.
const CSize kSearchResultMinSize(400, 200);
constexpr int kFormBorder = 4;

constexpr UINT kIconFilter = 889;
constexpr UINT kIconSearch = 655;
constexpr UINT kIconDetails = 462;
constexpr UINT kIconSearchResult = 658;

// The main toolbar: search pane, archive tree, details, then the toolbar and the status bar.
const kez::ui::CToolBarTemplateRegistrar
    g_mainToolBar(kMainToolBarResourceId,
                  {{kIdToggleSearchPane, kez::shell::kIdToggleFilterPane, kez::shell::kIdToggleDetailsPane, 0,
                    kez::shell::kIdToggleToolBar, kez::shell::kIdToggleStatusBar}});

// Adds the border once to each dimension, not once per edge: a form of 280 by 320 gives a pane of
// 284 by 324.
CSize WithBorder(CSize form)
{
    return CSize(form.cx + kFormBorder, form.cy + kFormBorder);
}

// Makes the pane, gives it its icon, docking on every side and its minimum size, and keeps it
// under the key; null when one step fails (nothing is kept then).
template <class Pane>
Pane* CreateArchivesPane(CVDockablePanesManagerBase& manager, CFrameWndEx* frame, unsigned key, const wchar_t* caption,
                         UINT id, CSize size, DWORD style, UINT icon, CSize minSize)
{
    // The unique_ptr holds the pane through every step that can fail; it lets go only after the
    // manager has accepted the key, so the pointer returned is one the manager knows.
    auto pane = std::unique_ptr<Pane>(new (std::nothrow) Pane);
    if (!pane || !frame)
        return nullptr;
    if (!pane->Create(caption, frame, size, TRUE, id, style, AFX_CBRS_REGULAR_TABS, AFX_DEFAULT_DOCKING_PANE_STYLE))
        return nullptr;
    const HICON image = LoadImageIcon(icon, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    pane->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(image));
    pane->EnableDocking(CBRS_ALIGN_ANY);
    pane->SetMinSize(minSize);
    // A refused key comes after the window was made, so the window is destroyed before null is
    // returned.
    if (!manager.AddPane(key, pane.get())) {
        pane->DestroyWindow();
        return nullptr;
    }
    return pane.release();
}

constexpr WPARAM kKeyF3 = 0x72;

bool IsKeyHeld(int key)
{
    // GetKeyState sets the high bit of its SHORT while a key is down, which makes the value
    // negative. It reports the state that belongs to the message being handled, not the one at
    // this very moment.
    return ::GetKeyState(key) < 0;
}

} // namespace

// CVArchivesDockablePanesManager

CVArchivesDockablePanesManager::~CVArchivesDockablePanesManager() = default;

// The order matters: the archive tree is docked first because the search pane is attached to it as
// a tab. The first pane that fails ends the work with false, and the panes made before it stay
// with the manager.
bool CVArchivesDockablePanesManager::DoCreateDockablePanes(CFrameWndEx* frame)
{
    if (!frame)
        return false;
    auto* filter = CreateArchivesPane<CVArchivesDockablePaneFilter>(
        *this, frame, ePaneFilter, L"Archives", kIdPaneFilter, WithBorder(kFilterFormSize), kPaneStyleLeft, kIconFilter,
        WithBorder(kFilterFormSize));
    if (!filter)
        return false;
    frame->DockPane(filter);

    auto* search = CreateArchivesPane<CVArchivesDockablePaneSearch>(*this, frame, ePaneSearch, L"Search", kIdPaneSearch,
                                                                    WithBorder(kSearchFormSize), kPaneStyleLeft,
                                                                    kIconSearch, WithBorder(kSearchFormSize));
    if (!search)
        return false;
    CDockablePane* tabbed = nullptr;
    search->AttachToTabWnd(filter, DM_SHOW, FALSE, &tabbed);
    // The tab group needs room for the larger of its two forms in each direction: 284 by 324 at
    // the present sizes. When no tab window was handed back, the cast of the null pointer gives
    // null and the step is skipped.
    if (auto* tabbedPane = dynamic_cast<CPane*>(tabbed))
        tabbedPane->SetMinSize(CSize(std::max(kFilterFormSize.cx, kSearchFormSize.cx) + kFormBorder,
                                     std::max(kFilterFormSize.cy, kSearchFormSize.cy) + kFormBorder));
    // The archive tree stays the active tab.
    filter->ShowPane(/*bShow=*/TRUE, /*bDelay=*/FALSE, /*bActivate=*/TRUE);

    auto* details = CreateArchivesPane<CVArchivesDockablePaneDetails>(
        *this, frame, ePaneDetails, L"Details", kIdPaneDetails, WithBorder(kDetailsFormSize), kPaneStyleRight,
        kIconDetails, WithBorder(kDetailsFormSize));
    if (!details)
        return false;
    frame->DockPane(details);

    // The result pane starts as wide as the client area and half as high: a client area of 1000 by
    // 700 gives 1000 by 350.
    CRect client;
    frame->GetClientRect(&client);
    auto* result = CreateArchivesPane<CVArchivesDockablePaneSearchResultMain>(
        *this, frame, ePaneSearchResult, kSearchResultCaption, kIdPaneSearchResult,
        CSize(client.Width(), client.Height() / 2), kPaneStyleBottom, kIconSearchResult, kSearchResultMinSize);
    if (!result)
        return false;
    // Docked before it is hidden, so that it already has its place at the bottom when it is shown
    // later.
    frame->DockPane(result);
    // Shown by the search when it starts.
    result->ShowPane(/*bShow=*/FALSE, /*bDelay=*/FALSE, /*bActivate=*/FALSE);
    return true;
}

// CVArchivesDockablePanesManagerToolBarAndStatusBar

CVArchivesDockablePanesManagerToolBarAndStatusBar::~CVArchivesDockablePanesManagerToolBarAndStatusBar()
{
    // The toolbar is owned through this raw pointer from the moment DoCreateDockablePanes makes
    // it. Deleting null is harmless when creation never got that far.
    delete m_pObjectTypeToolBar;
    m_pObjectTypeToolBar = nullptr;
}

bool CVArchivesDockablePanesManagerToolBarAndStatusBar::DoCreateDockablePanes(CFrameWndEx* frame)
{
    // The base makes the main toolbar and the status bar. Both must exist before going on, because
    // the object type toolbar is docked relative to the main one and SetStatusBarIndicators needs
    // the other.
    if (!CVDockablePanesManagerInnerStandard::DoCreateDockablePanes(frame) || !toolBar || !statusBar)
        return false;
    if (!m_pObjectTypeToolBar)
        m_pObjectTypeToolBar = new (std::nothrow) CVArchivesToolBarObjectTypesAndViewType;
    // When a step fails here, the toolbar object stays in the member and the destructor frees it.
    if (!m_pObjectTypeToolBar ||
        !m_pObjectTypeToolBar->CreateEx(frame, kToolBarControlStyle, kToolBarStyle, CRect(1, 1, 1, 1),
                                        kIdObjectTypeToolBar) ||
        !m_pObjectTypeToolBar->LoadToolBar(kObjectTypeToolBarResourceId, 0, 0, TRUE, 0, 0, 0))
        return false;
    toolBar->SetWindowText(L"Main");
    m_pObjectTypeToolBar->SetWindowText(L"Details");
    // Docking must be allowed before the frame docks the bar below. The left and right edges stay
    // closed to it.
    m_pObjectTypeToolBar->EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    frame->DockPaneLeftOf(m_pObjectTypeToolBar, toolBar);
    return true;
}

bool CVArchivesDockablePanesManagerToolBarAndStatusBar::SetStatusBarIndicators()
{
    if (!statusBar)
        return false;
    // ID_SEPARATOR stands for a pane without a string resource, so no text is loaded for either.
    // Both share that ID, which is why the panes are set up by index.
    static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR};
    if (!statusBar->SetIndicators(indicators, 2))
        return false;
    // The list's text takes the room; the list's progress bar sits in the second pane.
    statusBar->SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 1);
    // A disabled pane draws no text of its own, so nothing shows up behind the progress bar. Its
    // width is fixed, while the first pane stretches.
    statusBar->SetPaneInfo(1, ID_SEPARATOR, SBPS_DISABLED, kProgressPaneWidth);
    return true;
}

// CVArchivesFrame

BEGIN_MESSAGE_MAP(CVArchivesFrame, CVFrameWithDockableChilds)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVArchivesFrame::CVArchivesFrame() = default;

CVArchivesFrame::~CVArchivesFrame() = default;

// Climbs the parent chain starting with the window itself, so a frame finds itself and null
// answers null. At each view on the way the master frame is tried before the climb goes on.
CVArchivesFrame* CVArchivesFrame::FindFrameOf(CWnd* window)
{
    for (CWnd* wnd = window; wnd; wnd = wnd->GetParent()) {
        if (auto* frame = dynamic_cast<CVArchivesFrame*>(wnd))
            return frame;
        // A pane's view reaches the frame through the pane's docking frame.
        if (auto* view = dynamic_cast<CView*>(wnd)) {
            CVMasterFrameAccessorBase accessor;
            if (auto* frame = dynamic_cast<CVArchivesFrame*>(accessor.GetMasterFrame(view)))
                return frame;
        }
    }
    return nullptr;
}

// The base of the other pane getters. Without a window of its own the frame does not ask for its
// manager, and a pane object whose window is gone counts as missing.
CVDockablePaneBase* CVArchivesFrame::GetArchivesPane(unsigned id)
{
    CVDockablePanesManagerBase* manager = GetSafeHwnd() ? GetPanesManager() : nullptr;
    CVDockablePaneBase* pane = manager ? manager->GetPane(id) : nullptr;
    return pane && pane->GetSafeHwnd() ? pane : nullptr;
}

// The pane's inner window may be a frame of either of two base classes, so both casts are tried.
// An inner window of neither kind, or one without a handle, leaves the view null.
CWnd* CVArchivesFrame::GetPaneView(unsigned id)
{
    CVDockablePaneBase* pane = GetArchivesPane(id);
    CWnd* inner = pane ? pane->GetInnerWindow() : nullptr;
    CWnd* view = nullptr;
    if (auto* frame = dynamic_cast<CVFrameWndBase*>(inner); frame && frame->GetSafeHwnd())
        view = frame->GetViewWnd();
    else if (auto* frameEx = dynamic_cast<CVFrameWndExBase*>(inner); frameEx && frameEx->GetSafeHwnd())
        view = frameEx->GetViewWnd();
    return view && view->GetSafeHwnd() ? view : nullptr;
}

// Answers the frame inside the pane rather than its view, because the search toolbar is reached
// through that frame.
CVArchivesFrameSearch* CVArchivesFrame::GetSearchFrame()
{
    CVDockablePaneBase* pane = GetArchivesPane(CVArchivesDockablePanesManager::ePaneSearch);
    auto* frame = pane ? dynamic_cast<CVArchivesFrameSearch*>(pane->GetInnerWindow()) : nullptr;
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

CVArchivesViewSearch* CVArchivesFrame::GetSearchView()
{
    CVArchivesFrameSearch* frame = GetSearchFrame();
    return frame ? frame->GetSearchView() : nullptr;
}

CVArchivesDockablePaneSearchResultMain* CVArchivesFrame::GetSearchResultPane()
{
    return dynamic_cast<CVArchivesDockablePaneSearchResultMain*>(
        GetArchivesPane(CVArchivesDockablePanesManager::ePaneSearchResult));
}

CVArchivesViewFilter* CVArchivesFrame::GetViewFilter()
{
    return dynamic_cast<CVArchivesViewFilter*>(GetPaneView(CVArchivesDockablePanesManager::ePaneFilter));
}

CVArchivesViewDetails* CVArchivesFrame::GetViewDetails()
{
    return dynamic_cast<CVArchivesViewDetails*>(GetPaneView(CVArchivesDockablePanesManager::ePaneDetails));
}

// The test of the outer handle comes first, so the inner frame is not asked for while the outer
// one has no window.
CVArchivesFrameInner* CVArchivesFrame::GetArchivesInnerFrame()
{
    auto* inner = GetSafeHwnd() ? dynamic_cast<CVArchivesFrameInner*>(GetInnerFrameWnd()) : nullptr;
    return inner && inner->GetSafeHwnd() ? inner : nullptr;
}

// The content list is the view of the inner frame and not a pane, so it has no key and is reached
// this way instead of through GetPaneView.
CVArchivesView* CVArchivesFrame::GetContentView()
{
    CVArchivesFrameInner* inner = GetArchivesInnerFrame();
    auto* view = inner ? dynamic_cast<CVArchivesView*>(inner->GetViewWnd()) : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

// Unlike the pane and view getters, this one does not test the toolbar's window handle. A caller
// that needs the window checks GetSafeHwnd itself.
CVArchivesToolBarObjectTypesAndViewType* CVArchivesFrame::GetObjectTypeToolBar()
{
    CVArchivesFrameInner* inner = GetArchivesInnerFrame();
    CVArchivesDockablePanesManagerToolBarAndStatusBar* bars = inner ? inner->GetBarsManager() : nullptr;
    return bars ? bars->GetObjectTypeToolBar() : nullptr;
}

CFMFCStatusBar* CVArchivesFrame::GetContentStatusBar()
{
    CVArchivesFrameInner* inner = GetArchivesInnerFrame();
    CVArchivesDockablePanesManagerToolBarAndStatusBar* bars = inner ? inner->GetBarsManager() : nullptr;
    CFMFCStatusBar* status = bars ? bars->GetStatusBarPane() : nullptr;
    return status && status->GetSafeHwnd() ? status : nullptr;
}

// The client area gets a whole frame instead of a plain view. The list's toolbars and status bar
// dock inside that frame, while the panes dock around it in the outer one.
BOOL CVArchivesFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    return CreateClientWith<CVArchivesFrameInner>(lpcs, pContext);
}

// A call with the present state does nothing, so the tree is not filled twice. Without a tree view
// the state still changes and the jobs still stop, but the history is neither loaded nor saved.
void CVArchivesFrame::SetActive(bool active)
{
    if (active == m_bActive)
        return;
    m_bActive = active;
    if (!active) {
        // Every archive job thread stops, and no window is left recorded for an archive.
        if (CVArchivesInterface* door = CVArchivesInterface::PeekInstance())
            door->Shutdown();
    }
    CVArchivesViewFilter* tree = GetViewFilter();
    if (!tree)
        return;
    if (active)
        OnSwitchedOn(*tree);
    else
        OnSwitchedOff(*tree);
}

// The counterpart of OnSwitchedOff: what is loaded and filled here is saved and cleared there.
// SetActive calls one of them on each change of state, provided the tree view exists.
void CVArchivesFrame::OnSwitchedOn(CVArchivesViewFilter& tree)
{
    m_searchHistory.Load();
    tree.FillTree();
}

void CVArchivesFrame::OnSwitchedOff(CVArchivesViewFilter& tree)
{
    m_searchHistory.Save();
    tree.ClearTree();
}

// A window gets WM_DESTROY before its children are destroyed, so the job threads stop here while
// the panes and their tree still exist. Clearing the flag makes a later SetActive(false) return at
// once instead of working on windows that are gone.
void CVArchivesFrame::OnDestroy()
{
    // The history is not saved on this path.
    if (m_bActive) {
        m_bActive = false;
        if (CVArchivesInterface* door = CVArchivesInterface::PeekInstance())
            door->Shutdown();
    }
    CFrameWndEx::OnDestroy();
}

bool CVArchivesFrame::IsSearchPaneVisible()
{
    // Seen by the user: not behind the archive tree's tab, not slid in.
    CVDockablePaneBase* pane = GetArchivesPane(CVArchivesDockablePanesManager::ePaneSearch);
    return pane && pane->IsPaneShown(true, true);
}

// A search pane that is slid in or behind the archive tree's tab counts as not visible. The first
// toggle then brings it to the front, and only the next one hides it.
void CVArchivesFrame::ToggleSearchPane()
{
    CVDockablePaneBase* pane = GetArchivesPane(CVArchivesDockablePanesManager::ePaneSearch);
    if (!pane)
        return;
    if (IsSearchPaneVisible()) {
        pane->ShowPane(/*bShow=*/FALSE, /*bDelay=*/FALSE, /*bActivate=*/FALSE);
        return;
    }
    // Shown, slid out or brought to the front of its tab group, with the focus in the text.
    pane->ActivatePane();
    // The focus moves after the pane was activated, and only when the search toolbar and the
    // search view both exist.
    if (CVArchivesFrameSearch* search = GetSearchFrame())
        if (CVArchivesToolBarSearch* toolBar = search->GetSearchToolBar(); toolBar && search->GetSearchView())
            toolBar->FocusSearchText();
}

// For a single scope the tree names the item to search in. With no tree view or no such item, null
// and false are passed on and PrepareSearchIn does nothing.
void CVArchivesFrame::SearchIn(bool allArchives)
{
    if (allArchives) {
        PrepareSearchIn(nullptr, true);
        return;
    }
    CVArchivesViewFilter* tree = GetViewFilter();
    PrepareSearchIn(tree ? tree->GetSearchScopeItem(nullptr) : nullptr, false);
}

// Sets the archives to search first, then brings the pane forward and moves the focus to the
// search text. When allArchives is true it wins over the item. Without a search view the pane
// still opens, but nothing is checked and the focus is not moved.
void CVArchivesFrame::PrepareSearchIn(HTREEITEM item, bool allArchives)
{
    if (!item && !allArchives)
        return;
    CVDockablePaneBase* pane = GetArchivesPane(CVArchivesDockablePanesManager::ePaneSearch);
    if (!pane)
        return;
    CVArchivesViewSearch* view = GetSearchView();
    // Null means all archives here. That is why a null item without allArchives is turned away at
    // the top: it would widen the search to everything.
    if (view)
        view->CheckArchivesToSearch(allArchives ? nullptr : item);
    pane->ActivatePane();
    if (CVArchivesFrameSearch* search = GetSearchFrame())
        if (CVArchivesToolBarSearch* toolBar = search->GetSearchToolBar(); toolBar && view)
            toolBar->FocusSearchText();
}

// Takes the shortcuts before the focused control sees them; TRUE ends the message here. Other keys
// go on to the base.
BOOL CVArchivesFrame::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN) {
        const bool ctrl = IsKeyHeld(VK_CONTROL);
        const bool shift = IsKeyHeld(VK_SHIFT);
        const bool alt = IsKeyHeld(VK_MENU);
        // Virtual-key codes: the upper-case letter, 0x72 for F3.
        const WPARAM key = pMsg->wParam;
        // Alt must be up here and for Ctrl+S, because AltGr reports as Ctrl with Alt and such a
        // combination may type a character.
        if (key == 'E' && ctrl && shift && !alt) {
            ToggleSearchPane();
            return TRUE;
        }
        // Shift chooses the scope: Ctrl+S and F3 search in the tree's scope item, Ctrl+Shift+S and
        // Shift+F3 in all archives. Ctrl+F3 is not taken and goes to the base.
        if ((key == 'S' && ctrl && !alt) || (key == kKeyF3 && !ctrl)) {
            SearchIn(shift);
            return TRUE;
        }
    }
    return CVFrameWndExStandard::PreTranslateMessage(pMsg);
}

// Only the search result pane is told, here and in OnAfterLoadState. The pane is looked up anew
// each time, and without its window both calls do nothing.
void CVArchivesFrame::OnBeforeLoadState()
{
    if (CVArchivesDockablePaneSearchResultMain* result = GetSearchResultPane())
        result->OnBeforeLoadState();
}

void CVArchivesFrame::OnAfterLoadState()
{
    if (CVArchivesDockablePaneSearchResultMain* result = GetSearchResultPane())
        result->OnAfterLoadState();
}

// CVArchivesFrameInner

namespace {

// The tip names what a click will do, so tipHide belongs to a visible pane and tipShow to a hidden
// one. The part after the tab is the shortcut.
struct SInnerToggleTexts
{
    UINT id;
    const wchar_t* tipHide;
    const wchar_t* tipShow;
};

// The tips the inner frame gives itself; the base's are the filter's.
constexpr SInnerToggleTexts kInnerToggleTips[] = {
    {kez::shell::kIdToggleFilterPane, L"Hide the archives pane\tShift+Ctrl+F", L"Show the archives pane\tShift+Ctrl+F"},
    {kIdToggleSearchPane, L"Hide the search pane\tShift+Ctrl+E", L"Show the search pane\tShift+Ctrl+E"},
};

} // namespace

// The label and the box of the object types share one update handler, so they are enabled and
// disabled together. The toggle of the archive tree has no entry here and falls through to the
// base map.
BEGIN_MESSAGE_MAP(CVArchivesFrameInner, CVArchivesFrameInner::InnerBase)
ON_COMMAND(kIdToggleSearchPane, &CVArchivesFrameInner::OnToggleSearchPane)
ON_UPDATE_COMMAND_UI(kIdToggleSearchPane, &CVArchivesFrameInner::OnUpdateToggleSearchPane)
ON_CONTROL(CBN_SELCHANGE, kIdObjectType, &CVArchivesFrameInner::OnObjectTypeSelected)
ON_COMMAND(kIdProjectsAndFolders, &CVArchivesFrameInner::OnProjectsAndFolders)
ON_COMMAND(kIdViewType, &CVArchivesFrameInner::OnViewType)
ON_UPDATE_COMMAND_UI(kIdObjectTypeLabel, &CVArchivesFrameInner::OnUpdateObjectTypeChoice)
ON_UPDATE_COMMAND_UI(kIdObjectType, &CVArchivesFrameInner::OnUpdateObjectTypeChoice)
ON_UPDATE_COMMAND_UI(kIdProjectsAndFolders, &CVArchivesFrameInner::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(kIdViewType, &CVArchivesFrameInner::OnUpdateAlwaysEnabled)
END_MESSAGE_MAP()

CVArchivesFrameInner::~CVArchivesFrameInner() = default;

CVArchivesDockablePanesManagerToolBarAndStatusBar* CVArchivesFrameInner::GetBarsManager()
{
    return dynamic_cast<CVArchivesDockablePanesManagerToolBarAndStatusBar*>(GetPanesManager());
}

// The inner frame's direct parent is a placeholder view, not the outer frame, so the way out goes
// through that view. Null when the frame sits under another kind of parent.
CVArchivesFrame* CVArchivesFrameInner::GetArchivesFrame()
{
    auto* placeholder = dynamic_cast<CVViewInner*>(GetParent());
    auto* outer = placeholder ? dynamic_cast<CVArchivesFrame*>(placeholder->GetOuterFrame()) : nullptr;
    return outer && outer->GetSafeHwnd() ? outer : nullptr;
}

// The frame's own table is searched first, so its texts win over the base's for the same button.
// FALSE means that no text was set, as for a toggle whose pane does not exist.
BOOL CVArchivesFrameInner::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (!pButton)
        return FALSE;
    const UINT id = pButton->m_nID;
    for (const SInnerToggleTexts& tips : kInnerToggleTips) {
        if (tips.id != id)
            continue;
        CVArchivesFrame* outer = GetArchivesFrame();
        const unsigned key = id == kIdToggleSearchPane ? CVArchivesDockablePanesManager::ePaneSearch
                                                       : CVArchivesDockablePanesManager::ePaneFilter;
        CVDockablePaneBase* pane = outer ? outer->GetArchivesPane(key) : nullptr;
        if (!pane)
            return FALSE;
        // The search pane is judged by the same test as ToggleSearchPane, so the tip agrees with
        // what the click does: behind another tab it reads "Show". The archive tree is judged by
        // IsVisible alone.
        const bool visible = key == CVArchivesDockablePanesManager::ePaneSearch ? outer->IsSearchPaneVisible()
                                                                                : pane->IsVisible() != FALSE;
        strTTText = visible ? tips.tipHide : tips.tipShow;
        return TRUE;
    }
    CVArchivesDockablePanesManagerToolBarAndStatusBar* bars = GetBarsManager();
    const CVArchivesToolBarObjectTypesAndViewType* types = bars ? bars->GetObjectTypeToolBar() : nullptr;
    // A toolbar without a window is treated like none. The tips then assume that projects and
    // folders are shown and that the list displays details: "Hide projects and folders" and
    // "Display icons".
    if (types && !types->GetSafeHwnd())
        types = nullptr;
    switch (id) {
    case kIdObjectTypeLabel:
        strTTText = L"Select an object type to show";
        return TRUE;
    case kIdProjectsAndFolders:
        strTTText =
            !types || types->IsShowProjectsAndFolders() ? L"Hide projects and folders" : L"Show projects and folders";
        return TRUE;
    case kIdViewType:
        strTTText = types && types->IsIconView() ? L"Display details" : L"Display icons";
        return TRUE;
    default:
        return InnerBase::GetToolbarButtonToolTipText(pButton, strTTText);
    }
}

void CVArchivesFrameInner::OnToggleSearchPane()
{
    if (CVArchivesFrame* outer = GetArchivesFrame())
        outer->ToggleSearchPane();
}

// Brings the button in line with the pane, which can also be hidden, slid in or covered by a tab
// without this command.
void CVArchivesFrameInner::OnUpdateToggleSearchPane(CCmdUI* pCmdUI)
{
    if (!pCmdUI || pCmdUI->m_pMenu)
        return;
    CVArchivesFrame* outer = GetArchivesFrame();
    CMFCToolBar* toolBar = GetToolBar();
    if (!outer || !toolBar || !toolBar->GetSafeHwnd())
        return;
    // Only the inner frame's own toolbar is an update source here.
    const int index = static_cast<int>(pCmdUI->m_nIndex);
    // The index of the update may belong to another bar, so the button found at it must carry the
    // same command ID before it is touched.
    CMFCToolBarButton* button = index < toolBar->GetCount() ? toolBar->GetButton(index) : nullptr;
    if (!button || button->m_nID != pCmdUI->m_nID)
        return;
    if (!outer->GetArchivesPane(CVArchivesDockablePanesManager::ePaneSearch))
        return;
    const bool visible = outer->IsSearchPaneVisible();
    // The button's check mark serves as the record of the last state. When it already agrees with
    // the pane, nothing is set, so the text is not rewritten on each idle update.
    const bool pressed = (toolBar->GetButtonStyle(index) & TBBS_CHECKED) != 0;
    if (pressed == visible)
        return;
    pCmdUI->SetCheck(visible ? 1 : 0);
    // The button's own text and image flags are passed back in, so only the wording changes and
    // not whether text or image is displayed.
    toolBar->SetToolBarBtnText(static_cast<UINT>(index), visible ? L"Hide search pane" : L"Show search pane",
                               button->m_bText, button->m_bImage);
}

void CVArchivesFrameInner::OnObjectTypeSelected()
{
    if (CVArchivesDockablePanesManagerToolBarAndStatusBar* bars = GetBarsManager())
        if (CVArchivesToolBarObjectTypesAndViewType* types = bars->GetObjectTypeToolBar())
            types->OnSelChangeObjectType();
}

void CVArchivesFrameInner::OnProjectsAndFolders()
{
    CVArchivesDockablePanesManagerToolBarAndStatusBar* bars = GetBarsManager();
    CVArchivesToolBarObjectTypesAndViewType* types = bars ? bars->GetObjectTypeToolBar() : nullptr;
    if (!types || !types->GetSafeHwnd())
        return;
    // The state lives in the toolbar and is flipped even when there is no list. It must change
    // before ApplyDisplayFilter runs, or the list would filter by the old state.
    types->ToggleShowProjectsAndFolders();
    // The list reads the new state of the toolbar.
    if (auto* list = dynamic_cast<CVArchivesView*>(GetViewWnd()); list && list->GetSafeHwnd())
        list->ApplyDisplayFilter();
}

void CVArchivesFrameInner::OnViewType()
{
    CVArchivesDockablePanesManagerToolBarAndStatusBar* bars = GetBarsManager();
    CVArchivesToolBarObjectTypesAndViewType* types = bars ? bars->GetObjectTypeToolBar() : nullptr;
    if (!types || !types->GetSafeHwnd())
        return;
    // The toolbar changes first because the list takes the wanted view type from it.
    types->ToggleViewType();
    // A list that cannot switch toggles the button back.
    if (auto* list = dynamic_cast<CVArchivesView*>(GetViewWnd()); list && list->GetSafeHwnd())
        list->SetViewTypeFromToolBar(true);
}

// Without a toolbar window, or with no object types to choose from, the label and the box are
// greyed.
void CVArchivesFrameInner::OnUpdateObjectTypeChoice(CCmdUI* pCmdUI)
{
    CVArchivesDockablePanesManagerToolBarAndStatusBar* bars = GetBarsManager();
    const CVArchivesToolBarObjectTypesAndViewType* types = bars ? bars->GetObjectTypeToolBar() : nullptr;
    pCmdUI->Enable(types && types->GetSafeHwnd() && types->HasObjectTypeChoice() ? TRUE : FALSE);
}

// Keeps both toggles enabled whatever the list shows, even while the object type choice beside
// them is greyed.
void CVArchivesFrameInner::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}
