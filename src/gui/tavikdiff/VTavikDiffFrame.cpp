/*
 * Builds the window for comparing two servers: three docked panes made by the panes manager, and a
 * frame that passes requests between the views inside them. Display creates the window or
 * activates the existing one; afterwards the views find the frame through GetFrame. The frame
 * keeps no comparison state: the getters walk from manager to pane to inner frame to view on each
 * call and give null where a link is missing, so callers must test the result. Long operations
 * belong to the overview view, and closing is refused while it reports one running.
 */
#include "gui/tavikdiff/VTavikDiffFrame.h"

#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/DialogSize.h"
#include "gui/platform/ui/DockingDefs.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WinAppEx.h"
#include "gui/shell/frame/AdminFrameState.h"
#include "gui/tavikdiff/VTavikDiffDifferencesFrame.h"

#include <QMainWindow>

#include <memory>
#include <new>

using namespace kez::tavikdiff;

namespace {

// Pop-up with caption, system menu, sizing border, minimise and maximise boxes.
constexpr DWORD kFrameStyle = 0x80CF0200;
// The docking side is left out here, because CreateDiffPane adds it from the pane's settings.
// CBRS_FLOAT_MULTI lets several floating bars share one frame.
constexpr DWORD kPaneBaseStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_FLOAT_MULTI;
// The forms' sizes in dialog units when their views have registered none.
constexpr LONG kTablesFormWidth = 200;
constexpr LONG kTablesFormHeight = 150;
constexpr LONG kOverviewFormWidth = 636;
constexpr LONG kOverviewFormHeight = 160;
// The overview pane is this much higher than its form.
constexpr LONG kOverviewExtraHeight = 24;

// What differs between the panes. The alignment is used twice: as part of the creation style and,
// masked with CBRS_ALIGN_ANY, as the side where the pane may dock, so a pane made with CBRS_LEFT
// docks at the left.
struct SPaneSettings
{
    unsigned key;
    const wchar_t* caption;
    UINT controlId;
    DWORD alignment;
    CSize size;
    CSize minimum;
    DWORD options;
};

// The size of the form's template in pixels, taller by extraHeight.
CSize FormSize(UINT templateId, LONG width, LONG height, LONG extraHeight)
{
    CSize size;
    // Only the fallback size passes through dialog unit conversion; a size found for the template
    // is in pixels already. extraHeight is added in pixels in both cases.
    if (!GetDialogSizeInPixels(templateId, size)) {
        const RECT form = ::DialogUnitsToPixels(0, 0, width, height);
        size = CSize(form.right - form.left, form.bottom - form.top);
    }
    return CSize(size.cx, size.cy + extraHeight);
}

// Creates the pane with the settings, gives it the icon, docks it on its side and keeps it
// under its key; null (nothing kept) when a step fails.
template <class Pane>
Pane* CreateDiffPane(CVDockablePanesManagerBase& manager, CFrameWndEx& frame, const SPaneSettings& settings)
{
    // The unique_ptr owns the pane until the manager has taken it, so an early return below frees
    // the object.
    auto pane = std::unique_ptr<Pane>(new (std::nothrow) Pane);
    if (!pane)
        return nullptr;
    if (!pane->Create(settings.caption, &frame, settings.size, TRUE, settings.controlId,
                      kPaneBaseStyle | settings.alignment, AFX_CBRS_REGULAR_TABS, settings.options))
        return nullptr;
    const HICON icon = LoadImageIcon(kIconPanes, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    pane->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    pane->EnableDocking(settings.alignment & CBRS_ALIGN_ANY);
    pane->SetMinSize(settings.minimum);
    frame.DockPane(pane.get());
    // Shown once docked, so that it opens at its initial size rather than its least.
    pane->ShowPane(TRUE, FALSE, FALSE);
    // The window exists by now, so it is destroyed explicitly before the unique_ptr deletes the
    // object. Once AddPane has succeeded, release gives up ownership here; deleting the pane as
    // well would leave the manager with a dangling pointer.
    if (!manager.AddPane(settings.key, pane.get())) {
        pane->DestroyWindow();
        return nullptr;
    }
    return pane.release();
}

// The tables pane's view, to set its side.
CVTavikDiffTablesView* ViewOf(CVTavikDiffTablesPane* pane)
{
    CVFrameWnd<CVTavikDiffTablesView>* frame = pane ? pane->GetInnerFrame() : nullptr;
    return frame ? frame->GetViewTyped() : nullptr;
}

} // namespace

// ---- CVTavikDiffDockablePanesManager ----

CVTavikDiffDockablePanesManager::~CVTavikDiffDockablePanesManager() = default;

// Stops at the first pane that can't be made and returns false. Panes created before that stay
// registered with the manager, as nothing is rolled back here.
bool CVTavikDiffDockablePanesManager::DoCreateDockablePanes(CFrameWndEx* frame)
{
    if (!frame)
        return false;
    const CSize tables = FormSize(kIddTables, kTablesFormWidth, kTablesFormHeight, 0);
    auto* left = CreateDiffPane<CVTavikDiffTablesPane>(
        *this, *frame,
        {kPaneTablesLeft, L"Tables left", kIdPaneTablesLeft, CBRS_LEFT, tables, CSize(200, 400), AFX_CBRS_RESIZE});
    if (!left)
        return false;
    // Both tables panes use the same view class, so the view learns its side right after creation,
    // before tables are filled into it. A pane without a view is still accepted.
    if (CVTavikDiffTablesView* view = ViewOf(left))
        view->SetLeftSide(true);
    auto* right = CreateDiffPane<CVTavikDiffTablesPane>(
        *this, *frame,
        {kPaneTablesRight, L"Tables right", kIdPaneTablesRight, CBRS_RIGHT, tables, CSize(200, 400), AFX_CBRS_RESIZE});
    if (!right)
        return false;
    if (CVTavikDiffTablesView* view = ViewOf(right))
        view->SetLeftSide(false);
    // The fallback is 636 by 160 dialog units converted to pixels, plus 24 pixels of height.
    // Unlike the tables panes, this one gets no AFX_CBRS_RESIZE option.
    const CSize overview = FormSize(kIddOverview, kOverviewFormWidth, kOverviewFormHeight, kOverviewExtraHeight);
    return CreateDiffPane<CVTavikDiffOverviewPane>(
               *this, *frame, {kPaneOverview, L"Overview", kIdPaneOverview, CBRS_TOP, overview, CSize(300, 200), 0}) !=
           nullptr;
}

// ---- CVTavikDiffFrame ----

BEGIN_MESSAGE_MAP(CVTavikDiffFrame, CVFrameWithDockableChilds)
ON_WM_CREATE()
ON_WM_GETMINMAXINFO()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CVTavikDiffFrame::CVTavikDiffFrame() : IVWindowManaged(&kWindowId, &m_hWnd) {}

CVTavikDiffFrame::~CVTavikDiffFrame() = default;

// Tries the managed window first, so a second call brings the open window forward whatever the
// number of servers. A new one needs at least two servers, with replication and local servers
// counted; with fewer the call returns silently.
void CVTavikDiffFrame::Display(CWnd* pParent)
{
    const unsigned id = kWindowId;
    if (CVWindowsManager::ActivateManagedWindow(&id))
        return;
    CWinAppEx* app = AfxGetAppEx();
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    if (!app || !servers ||
        servers->GetNumberOfServers(/*skipReplication=*/false, /*administratorsOnly=*/false, /*skipLocal=*/false) < 2)
        return;
    if (!pParent)
        pParent = app->m_pMainWnd;
    auto* frame = new (std::nothrow) CVTavikDiffFrame;
    if (!frame)
        return;
    const RECT rect = CVWindowsManager::GetDefaultFrameRect(pParent, kDefaultWidth, kDefaultHeight);
    if (!frame->Create(nullptr, kCaption, kFrameStyle, rect, pParent, nullptr, 0, nullptr)) {
        // A frame whose creation failed does not delete itself.
        delete frame;
        return;
    }
    // Restored before the window is shown, so that it doesn't appear at the default place and then
    // jump. The section name must match the one used in OnClose, or the saved layout is not found.
    kez::shell::RestoreAdminFrameState(*frame, kLayoutSection, rect, [](const std::wstring&) {});
    frame->ShowWindow(SW_SHOW);
}

CVTavikDiffFrame* CVTavikDiffFrame::GetFrame(bool report)
{
    const unsigned id = kWindowId;
    // The cast gives null both when no window is registered and when the registered one has
    // another class, so the two cases look alike to the caller.
    auto* frame = dynamic_cast<CVTavikDiffFrame*>(CVWindowsManager::GetManagedWnd(&id));
    if (!frame && report)
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    return frame;
}

BOOL CVTavikDiffFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // The frame is created with a parent and would otherwise have no taskbar button of its own.
    cs.dwExStyle |= WS_EX_APPWINDOW;
    if (!CVFrameWndEx::PreCreateWindow(cs))
        return FALSE;
    // Must follow the base call, because MFC's frame class adds the client edge in its own
    // PreCreateWindow.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

void CVTavikDiffFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    lpMMI->ptMinTrackSize = POINT{kMinimumWidth, kMinimumHeight};
}

int CVTavikDiffFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CVFrameWithDockableChilds::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    return 0;
}

BOOL CVTavikDiffFrame::PreTranslateMessage(MSG* pMsg)
{
    // Plain Escape closes the window. GetKeyState is negative while a key is down, so a value of
    // zero or more for Ctrl, Shift and Alt means that none of them is held. The message is then
    // consumed and doesn't reach the focused control.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && ::GetKeyState(VK_CONTROL) >= 0 &&
        ::GetKeyState(VK_SHIFT) >= 0 && ::GetKeyState(VK_MENU) >= 0) {
        OnClose();
        return TRUE;
    }
    return CFrameWndEx::PreTranslateMessage(pMsg);
}

void CVTavikDiffFrame::OnClose()
{
    // This test also covers Escape, which calls OnClose directly. While an operation runs the
    // request is dropped without a message.
    if (IsBusy())
        return;
    if (!AfxGetAppEx()) {
        DestroyWindow();
        return;
    }
    kez::shell::SaveAdminFrameStateAndDestroy(*this, kLayoutSection, [](const std::wstring&) {});
}

CVTavikDiffOverviewPane* CVTavikDiffFrame::GetOverviewPane()
{
    const CVDockablePanesManagerBase* manager = GetPanesManager();
    auto* pane = manager ? dynamic_cast<CVTavikDiffOverviewPane*>(manager->GetPane(kPaneOverview)) : nullptr;
    // A pane object can outlive its window, so the handle is tested too. A missing pane is
    // reported as an error here, and therefore also through the getters and state queries built on
    // this method.
    if (!pane || !pane->GetSafeHwnd()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    return pane;
}

CVTavikDiffTablesPane* CVTavikDiffFrame::GetTablesPane(bool left)
{
    const CVDockablePanesManagerBase* manager = GetPanesManager();
    auto* pane = manager
                     ? dynamic_cast<CVTavikDiffTablesPane*>(manager->GetPane(left ? kPaneTablesLeft : kPaneTablesRight))
                     : nullptr;
    if (!pane || !pane->GetSafeHwnd()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    return pane;
}

CVTavikDiffOverviewView* CVTavikDiffFrame::GetOverviewView()
{
    // Each link is tested for a live window, since during creation and teardown the objects may
    // exist without one. Callers get either a usable view or null.
    CVTavikDiffOverviewPane* pane = GetOverviewPane();
    auto* frame = pane ? pane->GetInnerFrame() : nullptr;
    auto* view = frame && frame->GetSafeHwnd() ? frame->GetViewTyped() : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

CVTavikDiffTablesView* CVTavikDiffFrame::GetTablesView(bool left)
{
    CVTavikDiffTablesPane* pane = GetTablesPane(left);
    auto* frame = pane ? pane->GetInnerFrame() : nullptr;
    auto* view = frame && frame->GetSafeHwnd() ? frame->GetViewTyped() : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

CVTavikDiffView* CVTavikDiffFrame::GetDiffView()
{
    CVTavikDiffView* view = GetViewTyped();
    return view && view->GetSafeHwnd() ? view : nullptr;
}

bool CVTavikDiffFrame::IsLocked()
{
    CVTavikDiffOverviewView* overview = GetOverviewView();
    return overview && overview->IsDatabaseLocked();
}

bool CVTavikDiffFrame::IsBusy()
{
    CVTavikDiffOverviewView* overview = GetOverviewView();
    return overview && overview->IsOperationRunning();
}

void CVTavikDiffFrame::ClearTables()
{
    CVTavikDiffTablesView* left = GetTablesView(true);
    CVTavikDiffTablesView* right = GetTablesView(false);
    // Both sides are cleared or neither is, so that the lists don't show different comparisons.
    if (!left || !right)
        return;
    left->ClearRows();
    right->ClearRows();
}

void CVTavikDiffFrame::CloseAllDifferences()
{
    CVTavikDiffView* view = GetDiffView();
    if (!view)
        return;
    // Closes the first tab repeatedly, because the remaining tabs move down after each close. With
    // three tabs the counts seen are 3, 2 and 1; a count that doesn't fall ends the loop.
    for (int count = view->GetTabCount(); count > 0; count = view->GetTabCount()) {
        CVTavikDiffDifferencesFrame* frame = view->GetDifferencesFrameAt(0);
        if (!frame)
            break;
        frame->SendMessage(WM_CLOSE);
        // A tab that stays would be closed for ever.
        if (view->GetTabCount() >= count)
            break;
    }
}

void CVTavikDiffFrame::FillTables(const KezQZTavikDiff::TableMap& left, const KezQZTavikDiff::TableMap& right)
{
    CVTavikDiffTablesView* leftView = GetTablesView(true);
    CVTavikDiffTablesView* rightView = GetTablesView(false);
    if (!leftView || !rightView)
        return;
    leftView->SetTables(left);
    rightView->SetTables(right);
}

void CVTavikDiffFrame::RequestTableDetails(const CUUID& tableId, const std::wstring& tableName, bool differencesOnly)
{
    // An existing tab is reused only if it is still current; an outdated one is skipped, so its
    // details are fetched again. The mode is part of the lookup, so a tab of all entries doesn't
    // answer a request for differences only.
    if (CVTavikDiffView* view = GetDiffView();
        view && view->FindDifferencesTab(tableId, differencesOnly, /*activate=*/true, /*skipOutdated=*/true))
        return;
    if (CVTavikDiffOverviewView* overview = GetOverviewView())
        overview->StartTableDetails(tableId, tableName, differencesOnly);
}

void CVTavikDiffFrame::RefreshOutdated(const CUUID& tableId)
{
    CVTavikDiffView* view = GetDiffView();
    if (!view)
        return;
    // The tabs are gathered into a local list first, so the loop doesn't depend on the view's tabs
    // staying unchanged while the requests are made.
    std::vector<CVTavikDiffView::SOutdatedTab> tabs;
    if (!view->CollectOutdatedTabs(tabs))
        return;
    CVTavikDiffTablesView* left = GetTablesView(true);
    if (!left)
        return;
    const bool all = tableId == CUUID();
    for (const CVTavikDiffView::SOutdatedTab& tab : tabs) {
        if (all || tab.tableId == tableId)
            left->RequestDetailsOfTable(tab.differencesOnly, tab.tableId);
    }
}

bool CVTavikDiffFrame::OnServerAttached(const HWND* /*windowHandleLocation*/, const unsigned short* serverHandle,
                                        bool flag)
{
    CVTavikDiffOverviewView* overview = GetOverviewView();
    if (!overview || !serverHandle)
        return false;
    // The attachment is posted to the view's window, so true means that the message was posted,
    // not that the server is already in the lists. Detaching below is a direct call instead.
    return CKezDbServerList::PostMsgAttachServer(overview->GetSafeHwnd(), *serverHandle, flag);
}

bool CVTavikDiffFrame::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    CVTavikDiffOverviewView* overview = GetOverviewView();
    if (!overview || !serverHandle)
        return false;
    return overview->DetachServer(*serverHandle, flag);
}

bool CVTavikDiffFrame::CanCloseOnExit()
{
    return !IsBusy();
}
