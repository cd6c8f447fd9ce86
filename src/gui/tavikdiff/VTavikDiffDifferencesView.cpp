/*
 * Holds the list for one side of a table comparison, keeps the other side's list in step and
 * offers refresh and deploy commands on a context menu. PreCreateWindow finds the enclosing
 * differences frame and takes the side from it; OnCreate then makes the list, and OnInitDialog
 * turns on its notifications. The notification handlers look up the partner view through the frame
 * and pass both lists to the mirror functions. PrepareContextMenu stores the menu states it works
 * out, and OnUpdateCommand answers from them. Commands act through the differences window or its
 * overview view, found by walking up the parents.
 */
#include "gui/tavikdiff/VTavikDiffDifferencesView.h"

#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/DialogSize.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/tavikdiff/TavikDiffListMirror.h"
#include "gui/tavikdiff/VTavikDiffDifferencesFrame.h"
#include "gui/tavikdiff/VTavikDiffFrame.h"
#include "gui/tavikdiff/VTavikDiffOverviewView.h"
#include "gui/tavikdiff/VTavikDiffTablesView.h"
#include "gui/tavikdiff/VTavikDiffView.h"

#include <vector>

using namespace kez::tavikdiff;

namespace {

// Template 953 in dialog units.
constexpr LONG kDifferencesTemplateWidth = 200;
constexpr LONG kDifferencesTemplateHeight = 150;

// The initializer runs for its side effect: it registers the template's size at static
// initialization, and OnInitialUpdate later asks for that size in pixels.
const bool g_differencesTemplateSize =
    RegisterDialogSize(kIddDifferences, SIZE{kDifferencesTemplateWidth, kDifferencesTemplateHeight}) != FALSE;

// Positions of the two popups within the context menu, counted from 0 as GetSubMenu does.
constexpr int kPopupLocked = 2;
constexpr int kPopupNotLocked = 3;

} // namespace

IMPLEMENT_DYNCREATE(CVTavikDiffDifferencesView, "CVTavikDiffDifferencesView", CView)

BEGIN_MESSAGE_MAP(CVTavikDiffDifferencesView, CResizableFormView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_COMMAND(kCmdRefresh, &CVTavikDiffDifferencesView::OnCommandRefresh)
ON_COMMAND(kCmdRefreshAllOutdated, &CVTavikDiffDifferencesView::OnCommandRefreshAllOutdated)
ON_COMMAND(kCmdDeployTable, &CVTavikDiffDifferencesView::OnCommandDeployTable)
ON_COMMAND(kCmdDeployAll, &CVTavikDiffDifferencesView::OnCommandDeployAll)
ON_UPDATE_COMMAND_UI(kCmdRefresh, &CVTavikDiffDifferencesView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(kCmdRefreshAllOutdated, &CVTavikDiffDifferencesView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(kCmdDeployTable, &CVTavikDiffDifferencesView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(kCmdDeployAll, &CVTavikDiffDifferencesView::OnUpdateCommand)
ON_NOTIFY(NM_CLICK, kIdDifferencesList, &CVTavikDiffDifferencesView::OnClickList)
// The list sends its own codes with the identifier 0; the handlers check the sender.
ON_NOTIFY(kNotifyVScroll, 0, &CVTavikDiffDifferencesView::OnListVScroll)
ON_NOTIFY(kNotifyHScroll, 0, &CVTavikDiffDifferencesView::OnListHScroll)
ON_NOTIFY(kNotifyBeforeSort, 0, &CVTavikDiffDifferencesView::OnListBeforeSort)
ON_NOTIFY(kNotifyAfterSort, 0, &CVTavikDiffDifferencesView::OnListAfterSort)
END_MESSAGE_MAP()

CVTavikDiffDifferencesView::CVTavikDiffDifferencesView() : CResizableFormView(kIddDifferences) {}

CVTavikDiffDifferencesView::~CVTavikDiffDifferencesView() = default;

CVTavikDiffView* CVTavikDiffDifferencesView::GetDiffView() const
{
    if (m_pFrame == nullptr)
        return nullptr;
    // The tab control may stand between the frame and the client view.
    for (CWnd* parent = m_pFrame->GetParent(); parent != nullptr; parent = parent->GetParent())
        if (auto* view = dynamic_cast<CVTavikDiffView*>(parent))
            return view;
    return nullptr;
}

CVTavikDiffFrame* CVTavikDiffDifferencesView::GetDiffFrame() const
{
    CVTavikDiffView* view = GetDiffView();
    // The client view may be hosted by another kind of window; the cast then gives null and the
    // refresh and deploy commands do nothing.
    return view != nullptr ? dynamic_cast<CVTavikDiffFrame*>(view->GetParent()) : nullptr;
}

CVTavikDiffDifferencesView* CVTavikDiffDifferencesView::GetPartner() const
{
    return m_pFrame != nullptr ? m_pFrame->GetPartnerView(this) : nullptr;
}

BOOL CVTavikDiffDifferencesView::PreCreateWindow(CREATESTRUCT& cs)
{
    const auto* context = static_cast<const CCreateContext*>(cs.lpCreateParams);
    if (context == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A differences view is created with a create context", true);
    // The splitter's parent is the differences frame.
    for (CWnd* parent = CWnd::FromHandlePermanent(cs.hwndParent); parent != nullptr && m_pFrame == nullptr;
         parent = parent->GetParent())
        m_pFrame = dynamic_cast<CVTavikDiffDifferencesFrame*>(parent);
    // While m_pFrame is null, m_bLeft keeps its default of true, GetPartner returns null and
    // nothing is mirrored.
    if (m_pFrame == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A differences view lives in a differences frame", true);
    else
        m_bLeft = m_pFrame->GetNextViewSide();
    const BOOL result = CResizableFormView::PreCreateWindow(cs);
    cs.style = static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    cs.lpszClass = AfxRegisterWndClass(0);
    return result;
}

int CVTavikDiffDifferencesView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The list starts at the size of the whole template; the anchors set in OnInitialUpdate then
    // let it follow the form.
    const RECT list = DialogUnitsToPixels(0, 0, kDifferencesTemplateWidth, kDifferencesTemplateHeight);
    // With LVS_OWNERDATA the control stores no row texts itself but asks its owner for them.
    if (!m_list.Create(L"SysListView32", L"",
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                       list, this, kIdDifferencesList))
        return -1;
    OnInitDialog();
    return 0;
}

void CVTavikDiffDifferencesView::OnInitDialog()
{
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    // These codes arrive in this view's message map with the identifier 0. While the other list
    // sorts, SuspendPartnerSorting sets this list's two sort codes to 0, and TakeSorting puts the
    // same values back.
    m_list.SetNotifyHScroll(kNotifyHScroll);
    m_list.SetNotifyVScroll(kNotifyVScroll);
    m_list.SetNotifyBeforeSort(kNotifyBeforeSort);
    m_list.SetNotifyAfterSort(kNotifyAfterSort);
}

void CVTavikDiffDifferencesView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    CSize form;
    // Falls back to 400 x 300 pixels when no size is found for the template, so that the anchors
    // still get a form size to work from.
    if (!GetDialogSizeInPixels(kIddDifferences, form))
        form = CSize(400, 300);
    kez::ui::AnchorAtLayoutSize(*this, form, [this] { AddAnchor(&m_list, TOP_LEFT, BOTTOM_RIGHT); });
    SetScaleToFitSize(form);
}

void CVTavikDiffDifferencesView::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
}

// ---- Context menu and commands ----

CMenu* CVTavikDiffDifferencesView::PrepareContextMenu(CMenu& menu)
{
    // Cleared first, so that after an early return OnUpdateCommand finds no entry and disables the
    // commands instead of using the states of an earlier popup.
    m_menuStates.clear();
    if (!CVTavikDiffTablesView::EnsureContextMenu() || !menu.LoadMenu(kMenuContext))
        return nullptr;
    CVTavikDiffFrame* frame = GetDiffFrame();
    CVTavikDiffView* view = GetDiffView();
    const bool locked = frame != nullptr && frame->IsLocked();
    CMenu* popup = menu.GetSubMenu(locked ? kPopupLocked : kPopupNotLocked);
    if (popup == nullptr)
        return nullptr;
    // A state goes into both the map and the menu item, because OnUpdateCommand sets the item
    // again from the map; with the item alone, that update would grey it.
    const auto set = [&](UINT id, bool enabled) {
        m_menuStates[id] = enabled;
        popup->EnableMenuItem(id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    set(kCmdRefresh, view != nullptr && m_pFrame != nullptr && view->IsTableOutdated(m_pFrame->GetTableId()));
    std::vector<CVTavikDiffView::SOutdatedTab> outdated;
    set(kCmdRefreshAllOutdated, view != nullptr && view->CollectOutdatedTabs(outdated) && !outdated.empty());
    // Deploying a single table is not offered.
    popup->RemoveMenu(kCmdDeployTable, MF_BYCOMMAND);
    // Deploying depends on the side: m_bLeft goes to CanDeploy here and to DeployAllDifferences in
    // the command, so both concern the same server.
    CVTavikDiffOverviewView* overview = frame != nullptr ? frame->GetOverviewView() : nullptr;
    set(kCmdDeployAll, overview != nullptr && overview->DoDifferencesExist() && overview->CanDeploy(m_bLeft));
    return popup;
}

void CVTavikDiffDifferencesView::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (pWnd != &m_list)
        return;
    // Windows passes -1, -1 when the menu is called up from the keyboard. The cursor position
    // stands in for it, but only if the cursor is over the list; otherwise no menu appears.
    if (point.x == -1 && point.y == -1) {
        GetCursorPos(&point);
        CRect rect;
        m_list.GetWindowRect(&rect);
        if (!rect.PtInRect(point))
            return;
    }
    CMenu menu;
    CMenu* popup = PrepareContextMenu(menu);
    if (popup == nullptr)
        return;
    // The popup belongs to menu, which therefore has to stay in scope until the tracking returns.
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

// The message map takes non-const members.
// NOLINTNEXTLINE(readability-make-member-function-const)
void CVTavikDiffDifferencesView::OnUpdateCommand(CCmdUI* pCmdUI)
{
    if (pCmdUI == nullptr)
        return;
    // A command without an entry is disabled, which also covers kCmdDeployTable, removed from the
    // popup.
    const auto state = m_menuStates.find(pCmdUI->m_nID);
    pCmdUI->Enable(state != m_menuStates.end() && state->second);
}

void CVTavikDiffDifferencesView::OnCommandRefresh()
{
    CVTavikDiffFrame* frame = GetDiffFrame();
    if (frame != nullptr && m_pFrame != nullptr)
        frame->RefreshOutdated(m_pFrame->GetTableId());
}

void CVTavikDiffDifferencesView::OnCommandRefreshAllOutdated()
{
    if (CVTavikDiffFrame* frame = GetDiffFrame())
        frame->RefreshOutdated(CUUID());
}

void CVTavikDiffDifferencesView::OnCommandDeployTable() {}

void CVTavikDiffDifferencesView::OnCommandDeployAll()
{
    CVTavikDiffFrame* frame = GetDiffFrame();
    if (CVTavikDiffOverviewView* overview = frame != nullptr ? frame->GetOverviewView() : nullptr)
        overview->DeployAllDifferences(m_bLeft);
}

// ---- List notifications ----

bool CVTavikDiffDifferencesView::IsFromList(const NMHDR* pNMHDR) const
{
    // Before the list has a window its handle is null too; without the check of hwndFrom, a null
    // sender would then count as the list.
    return pNMHDR != nullptr && pNMHDR->hwndFrom != nullptr && pNMHDR->hwndFrom == m_list.GetSafeHwnd();
}

void CVTavikDiffDifferencesView::OnClickList(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    // The sender is not compared here, as the message map entry already names the list's
    // identifier.
    const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    // A click beside the rows reports iItem -1, and the partner's selection is then left as it is.
    // A click on row 4 selects row 4 there, by position and not by key.
    if (item == nullptr || item->iItem < 0)
        return;
    if (CVTavikDiffDifferencesView* partner = GetPartner())
        MirrorClick(m_list, partner->GetList(), item->iItem);
}

void CVTavikDiffDifferencesView::OnListVScroll(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    if (!IsFromList(pNMHDR))
        return;
    if (CVTavikDiffDifferencesView* partner = GetPartner())
        MirrorVerticalScroll(m_list, partner->GetList());
}

void CVTavikDiffDifferencesView::OnListHScroll(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    if (!IsFromList(pNMHDR))
        return;
    if (CVTavikDiffDifferencesView* partner = GetPartner())
        MirrorHorizontalScroll(m_list, partner->GetList());
}

void CVTavikDiffDifferencesView::OnListBeforeSort(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    if (!IsFromList(pNMHDR))
        return;
    if (CVTavikDiffDifferencesView* partner = GetPartner())
        SuspendPartnerSorting(partner->GetList());
}

void CVTavikDiffDifferencesView::OnListAfterSort(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult != nullptr)
        *pResult = 0;
    if (!IsFromList(pNMHDR))
        return;
    // The partner keeps its own displayed columns.
    if (CVTavikDiffDifferencesView* partner = GetPartner())
        TakeSorting(m_list, partner->GetList(), false);
}
