/*
 * Shows one tab per compared kind and takes the tabs through a run. Setup adds the panes in kind
 * order, so a kind's number serves as its tab index throughout. During a run,
 * PrepareAndRunAndFinish closes off the previous kind by writing its row count into the tab text,
 * then starts the next one. Automatic tab changes stop once the user has picked a tab, which is
 * why selection takes a byUser flag. The tab frames sit on top of each other in the same area, and
 * selecting one raises it.
 */
#include "gui/serverdiff/window/ServerDiffView.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/platform/win/Kernel.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"
#include "gui/serverdiff/ServerDiffTypeBaseView.h"
#include "gui/serverdiff/window/ServerDiffFrame.h"
#include "gui/serverdiff/window/ServerDiffTabFrame.h"

#include <QGuiApplication>
#include <QScreen>

#include <array>
#include <new>

IMPLEMENT_DYNCREATE(CServerDiffView, "CServerDiffView", CView)

using namespace kez::serverdiff;

namespace {

// The design size of the form; the view never scrolls.
constexpr int kViewFormWidth = 400;
constexpr int kViewFormHeight = 300;
// The size type of WM_SIZE for a minimised window.
constexpr UINT kSizeMinimized = 1;

CServerDiffView::KindFrameClassSource g_kindFrameClassSource = &GetKindFrameClass;

// kAllKinds stands for "no single kind" and becomes -1, the index for which GetpTabFrame returns
// null.
int AsTab(std::uint32_t index)
{
    return index == kAllKinds ? -1 : static_cast<int>(index);
}

} // namespace

BEGIN_MESSAGE_MAP(CServerDiffView, CResizableFormView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_NOTIFY(TCN_SELCHANGE, CServerDiffView::kIdTabCtrl, &CServerDiffView::OnSelchangeTabCtrl)
END_MESSAGE_MAP()

CServerDiffView::CServerDiffView() : CResizableFormView(IDD) {}

CServerDiffView::KindFrameClassSource CServerDiffView::SetKindFrameClassSource(KindFrameClassSource source)
{
    const KindFrameClassSource previous = g_kindFrameClassSource;
    // A new source affects only panes added afterwards, so it has to be set before the view's
    // first initial update.
    g_kindFrameClassSource = source ? source : &GetKindFrameClass;
    return previous;
}

CServerDiffView::~CServerDiffView() = default;

BOOL CServerDiffView::PreCreateWindow(CREATESTRUCT& cs)
{
    auto* context = static_cast<CCreateContext*>(cs.lpCreateParams);
    if (!context || !context->m_pCurrentFrame)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CResizableFormView::PreCreateWindow(cs);
}

int CServerDiffView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetScaleToFitSize(CSize(kViewFormWidth, kViewFormHeight));
    const RECT rect{0, 0, kViewFormWidth, kViewFormHeight};
    if (!m_tabCtrl.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, this, kIdTabCtrl))
        return -1;
    return 0;
}

void CServerDiffView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    // The initial update can run more than once; a second OnInitDialog would add every tab again.
    if (!m_bInitialized) {
        m_bInitialized = true;
        OnInitDialog();
    }
    FitToParent();
}

void CServerDiffView::OnInitDialog()
{
    AddAnchor(&m_tabCtrl, TOP_LEFT, BOTTOM_RIGHT);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the 32-bit image list is chosen.
    const bool deep = !screen || screen->depth() > 16;
    m_imageList.Create(16, 16, (deep ? ILC_COLOR32 : ILC_COLOR24) | ILC_MASK, 1, 0);
    m_imageList.Add(kez::ui::LoadIconPixmap(kIconRunning, 16, 16));
    m_tabCtrl.SetImageList(&m_imageList);
    for (std::uint32_t kind = 0; kind < eKindCount; ++kind)
        AddPane(kind);
    // Each AddPane raises its new frame, so after the loop the last kind is in front. Selecting
    // tab 0 brings the first kind back, and as it is not counted as a user choice, a run may still
    // change tabs by itself.
    m_tabCtrl.SetCurSel(0);
    SelectPane(0, m_nCurrentTab, false);
}

void CServerDiffView::FitToParent()
{
    if (CFrameWnd* frame = AfxGetParentFrame(this))
        frame->RecalcLayout();
}

std::wstring CServerDiffView::GetPaneText(std::uint32_t kind)
{
    static constexpr std::array<const wchar_t*, eKindCount> kTexts = {
        L"Files",   L"Folders",          L"Keywords", L"Deploy tasks", L"Kez user settings", L"Kez VR Studio Setups",
        L"Add-ons", L"Assigned add-ons",
    };
    return kind < kTexts.size() ? kTexts[kind] : L"Unknown";
}

// Appends a tab for the kind. If the frame cannot be allocated or created, no tab is inserted and
// the indices of later tabs move down by one.
void CServerDiffView::AddPane(std::uint32_t kind)
{
    const int count = m_tabCtrl.GetItemCount();
    const int selected = m_tabCtrl.GetCurSel();
    auto* tabFrame = new (std::nothrow) CServerDiffTabFrame;
    if (!tabFrame)
        return;
    // Only the client class is filled in; the tab frame's OnCreateClient reports an error if a
    // document, template, last view or current frame is set.
    CCreateContext context;
    context.m_pNewViewClass = g_kindFrameClassSource(kind);
    if (!tabFrame->Create(nullptr, nullptr, 0, rectDefault, this, nullptr, 0, &context)) {
        // A frame whose creation failed does not delete itself.
        delete tabFrame;
        return;
    }
    const std::wstring text = GetPaneText(kind);
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    // The item holds the address of the CTabCtrlExSupplier base, which can differ from that of the
    // frame because the frame has two bases. GetpTabFrame reverses this with FromParam and a
    // dynamic_cast; casting the parameter straight to a frame would give a wrong pointer.
    item.lParam = CTabCtrlExSupplier::ToParam(tabFrame);
    if (m_tabCtrl.InsertItem(count, &item) != count)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (selected != -1)
        m_tabCtrl.SetCurSel(count);
    SelectPane(count, selected, false);
}

CServerDiffTabFrame* CServerDiffView::GetpTabFrame(int index) const
{
    TCITEMW item;
    item.mask = TCIF_PARAM;
    if (index < 0 || !m_tabCtrl.GetItem(index, &item) || item.lParam == 0)
        return nullptr;
    return dynamic_cast<CServerDiffTabFrame*>(CTabCtrlExSupplier::FromParam(item.lParam));
}

CServerDiffTypeBaseFrame* CServerDiffView::GetpKindFrame(int index) const
{
    CServerDiffTabFrame* tabFrame = GetpTabFrame(index);
    return tabFrame ? tabFrame->GetKindFrame() : nullptr;
}

RECT CServerDiffView::GetDisplayArea() const
{
    RECT client{};
    GetClientRect(&client);
    RECT tabs{};
    if (m_tabCtrl.GetSafeHwnd()) {
        m_tabCtrl.GetClientRect(&tabs);
        m_tabCtrl.AdjustRect(FALSE, &tabs);
        // The display area's top in the view's coordinates.
        RECT window{};
        m_tabCtrl.GetWindowRect(&window);
        ScreenToClient(&window);
        // Only the top is taken from the tab control; the other three edges stay those of the
        // view. As tabs.top is relative to the control, the control's own offset is added: an
        // offset of 3 and an adjusted top of 22 give 25.
        client.top = window.top + tabs.top;
    }
    return client;
}

// Raises the frame of newIndex over the others and gives it the current display area. The previous
// frame is not hidden, only covered, and previousIndex serves just as a check. Bad indices are
// reported, and without a frame for newIndex the method returns with the current tab unchanged.
void CServerDiffView::SelectPane(int newIndex, int previousIndex, bool byUser)
{
    const int count = m_tabCtrl.GetItemCount();
    if (newIndex < 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (newIndex >= count)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (previousIndex != -1 && !GetpTabFrame(previousIndex))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    CServerDiffTabFrame* tabFrame = GetpTabFrame(newIndex);
    if (!tabFrame) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    const RECT area = GetDisplayArea();
    tabFrame->SetWindowPos(&CWnd::wndTop, area.left, area.top, area.right - area.left, area.bottom - area.top,
                           SWP_SHOWWINDOW);
    tabFrame->ShowWindow(SW_SHOW);
    // The current tab follows every selection, while the user's choice changes only for byUser and
    // later blocks the automatic changes of a run.
    m_nCurrentTab = newIndex;
    if (byUser)
        m_nUserChosenTab = newIndex;
}

void CServerDiffView::OnSelchangeTabCtrl(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    SelectPane(m_tabCtrl.GetCurSel(), m_nCurrentTab, true);
    if (pResult)
        *pResult = 0;
}

void CServerDiffView::OnSelchangeTabCtrl(int index)
{
    // Setting the selection in code sends no TCN_SELCHANGE, so the pane has to be switched
    // explicitly. The index is read back so that the pane follows what the control really
    // selected.
    m_tabCtrl.SetCurSel(index);
    SelectPane(m_tabCtrl.GetCurSel(), m_nCurrentTab, true);
}

BOOL CServerDiffView::OnEraseBkgnd(CDC* /*pDC*/)
{
    return TRUE;
}

void CServerDiffView::OnSize(UINT nType, int cx, int cy)
{
    // The base class handles every size message, including those that are skipped below for the
    // tab frame.
    HandleSize(nType, MAKELPARAM(cx, cy));
    if (!m_tabCtrl.GetSafeHwnd() || nType == kSizeMinimized || cx == 0 || cy == 0)
        return;
    if (m_nCurrentTab >= 0) {
        const RECT area = GetDisplayArea();
        if (area.right > area.left && area.bottom > area.top) {
            // Only the frame in front is resized. The covered ones keep their old size until
            // SelectPane gives them the current area.
            if (CServerDiffTabFrame* tabFrame = GetpTabFrame(m_nCurrentTab))
                tabFrame->MoveWindow(area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
            else
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        }
    }
}

std::wstring CServerDiffView::GetTabText(int index) const
{
    // The buffer starts zeroed and its size is passed on, so a tab text longer than 255 characters
    // cannot come back whole.
    std::array<wchar_t, 256> buffer{};
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    return m_tabCtrl.GetItem(index, &item) ? std::wstring(buffer.data()) : std::wstring();
}

void CServerDiffView::SetTabTextAndImage(int index, const std::wstring& text, int image)
{
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    item.iImage = image;
    m_tabCtrl.SetItem(index, &item);
    m_tabCtrl.SyncItems();
}

// Used by the run for its own tab changes. Passing false keeps m_nUserChosenTab at -1, so that the
// next kind can still bring its tab to the front.
void CServerDiffView::SelectTabNotByUser(int index)
{
    m_tabCtrl.SetCurSel(index);
    SelectPane(index, m_nCurrentTab, false);
}

// Finishes previous, then starts index; kAllKinds skips either half. For kinds 0 and 1 the steps
// are (0, true, kAllKinds), (1, false, 0) and (kAllKinds, false, 1). The result is the started
// kind frame. Null means that nothing was started, be it the closing step, a tab without a kind
// frame, a refused PrepareRun or a window that is no longer open.
CServerDiffTypeBaseFrame* CServerDiffView::PrepareAndRunAndFinish(std::uint32_t index, bool first,
                                                                  std::uint32_t previous)
{
    // Window accesses run on the UI thread; the run thread waits for them.
    if (!kez::ui::IsUiThread()) {
        CServerDiffTypeBaseFrame* started = nullptr;
        kez::ui::RunOnUiThread([&] { started = PrepareAndRunAndFinish(index, first, previous); });
        return started;
    }
    // A new run forgets the tab chosen during the last one, so it can change tabs by itself until
    // the user picks one again.
    if (first) {
        m_nUserChosenTab = -1;
        m_nFirstTabWithRows = -1;
    }
    if (previous != kAllKinds) {
        const int tab = AsTab(previous);
        TCITEMW item;
        item.mask = TCIF_PARAM;
        CServerDiffTabFrame* tabFrame = nullptr;
        if (!m_tabCtrl.GetItem(tab, &item) || item.lParam == 0)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        else if (!(tabFrame = dynamic_cast<CServerDiffTabFrame*>(CTabCtrlExSupplier::FromParam(item.lParam))))
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        else if (!tabFrame->GetKindFrame()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            tabFrame = nullptr;
        }
        if (tabFrame) {
            CServerDiffTypeBaseFrame* kindFrame = tabFrame->GetKindFrame();
            std::uint64_t count = 0;
            if (kindFrame->IsListReady() && kindFrame->GetLeftView())
                count = kindFrame->GetLeftView()->GetList().GetRowCount();
            // Only the first finished kind with rows is kept, as the closing step goes to that
            // tab.
            if (count != 0 && m_nFirstTabWithRows == -1)
                m_nFirstTabWithRows = tab;
            std::wstring number;
            KezAD::ADTexterDataDefault().GetText(number, count);
            // For 12 rows in the first kind the text becomes "Files (12)", or "Files (12,
            // Canceled!)" if the run's stop event is set. The zero timeout only polls the event,
            // so the UI thread does not block here.
            std::wstring text = GetPaneText(previous) + L" (" + number;
            CServerDiffFrame* frame = CServerDiffFrame::FindOpen();
            if (!frame)
                return nullptr;
            RendezVous::CAsyncRendezVous* run = frame->GetRunRendezVous();
            if (run && ::WaitForSingleObject(run->GetStopEvent(), 0) == WAIT_OBJECT_0)
                text += L", Canceled!";
            text += L")";
            SetTabTextAndImage(tab, text, -1);
        }
    }
    if (index != kAllKinds) {
        const int tab = AsTab(index);
        CServerDiffTypeBaseFrame* kindFrame = GetpKindFrame(tab);
        if (!kindFrame)
            return nullptr;
        // Preparation comes before any visible change: if it is refused, the selection and the
        // tab's text stay as they were.
        if (!kindFrame->PrepareRun())
            return nullptr;
        if (m_nUserChosenTab == -1)
            SelectTabNotByUser(tab);
        // Image 0 is the running icon, the first one added to the list; the -1 passed when a kind
        // finishes takes it off again.
        SetTabTextAndImage(tab, GetPaneText(index), 0);
        kindFrame->StartRun();
        return kindFrame;
    }
    // If the first two kinds have no rows and the third has 5, tab 2 comes to the front. If no
    // kind has rows, the tab selected last stays.
    if (m_nUserChosenTab == -1 && m_nFirstTabWithRows != -1)
        SelectTabNotByUser(m_nFirstTabWithRows);
    return nullptr;
}

void CServerDiffView::CancelPane(std::uint32_t index) const
{
    if (index == kAllKinds)
        return;
    if (CServerDiffTypeBaseFrame* kindFrame = GetpKindFrame(AsTab(index)))
        kindFrame->CancelRun();
}

void CServerDiffView::ResetAllPanes() const
{
    // The loop ends at the first tab without a kind frame, so this order decides which kinds are
    // reset before that point.
    for (const int index : {0, 1, 2, 7, 6, 3, 4, 5}) {
        CServerDiffTypeBaseFrame* kindFrame = GetpKindFrame(index);
        if (!kindFrame)
            return;
        kindFrame->ResetResults();
    }
}

void CServerDiffView::SelectPaneAndShowColumns(int index, const std::vector<std::uint32_t>& columnIds, bool reset)
{
    // Set before anything can fail and not cleared by this class. From here on
    // SaveStateOfListControls skips saving, so the columns requested by the caller do not replace
    // the stored layout.
    m_bColumnsSetByCaller = true;
    OnSelchangeTabCtrl(index);
    if (!GetpTabFrame(index))
        return;
    // The reset covers all panes, not just the selected one, and comes before the columns are set.
    if (reset)
        ResetAllPanes();
    CServerDiffTypeBaseFrame* kindFrame = GetpKindFrame(index);
    if (!kindFrame) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    kindFrame->ShowColumnsRight(columnIds);
    kindFrame->ShowColumnsLeft(columnIds);
}

void CServerDiffView::LoadStateOfListControls(const std::wstring& key) const
{
    if (key.empty())
        return;
    const std::wstring listKey = key + L"\\listcontrols";
    // Layouts are kept only for the first three tabs, and saving uses the same three and the same
    // subkey, so both lists must change together.
    for (const int index : {0, 1, 2}) {
        CServerDiffTypeBaseFrame* kindFrame = GetpKindFrame(index);
        if (!kindFrame)
            return;
        kindFrame->LoadListLayouts(listKey);
    }
}

void CServerDiffView::SaveStateOfListControls(const std::wstring& key) const
{
    if (key.empty() || m_bColumnsSetByCaller)
        return;
    const std::wstring listKey = key + L"\\listcontrols";
    for (const int index : {0, 1, 2}) {
        CServerDiffTypeBaseFrame* kindFrame = GetpKindFrame(index);
        if (!kindFrame)
            return;
        kindFrame->SaveListLayouts(listKey);
    }
}
