/*
 * Shows one side's list of a side-by-side comparison, with a title above it and a status bar with
 * a progress bar below. During window creation the view finds its kind frame and learns whether it
 * is the left or the right list; that decides row ownership, the column offset and which retrieve
 * manager supplies its own and the other side's handle. Scrolls, clicks and sorts in the list go
 * to the frame, and the scroll, selection and row methods here let one view follow the other. The
 * last group of methods serves the actions on selected rows: it resolves the two sides to
 * connected servers, refuses copies that are not allowed and words the copy command.
 */
#include "gui/serverdiff/ServerDiffTypeBaseView.h"

#include "base/archives/KezArchives.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/DialogSize.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/serverdiff/OpenArchivePath.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <optional>

using kez::serverdiff::IsServerSide;
using View = CServerDiffTypeBaseView;

namespace {

// Template 497: 423 x 97 dialog units.
constexpr LONG kTemplateWidth = 423;
constexpr LONG kTemplateHeight = 97;
constexpr int kStatusBarHeight = 20;
// The smallest right edges, in pixels, of the two status bar parts; GetStatusBarParts moves them
// outwards on wider views.
constexpr int kFirstPartEnd = 120;
constexpr int kSecondPartEnd = 300;

// Runs during static initialisation, so the template size is on record before a view asks for the
// pixel size of IDD.
const bool g_templateSize = RegisterDialogSize(View::IDD, SIZE{kTemplateWidth, kTemplateHeight}) != FALSE;

// The text of kCmdCopy is only a default: SetCopyMenuText replaces it to suit the two sides
// compared.
const kez::ui::CMenuTemplateRegistrar g_contextMenu(
    View::kContextMenuId,
    {kez::ui::MenuPopup(L"Popup ServerDiff BothLcDiffs",
                        {kez::ui::MenuItem(View::kCmdCopy, L"&DDC to..."), kez::ui::MenuSeparator(),
                         kez::ui::MenuItem(View::kCmdVerifyRestore, L"&Verify/restore..."),
                         kez::ui::MenuItem(View::kCmdDelete, L"Delete...\tDel"),
                         kez::ui::MenuItem(View::kCmdRemoveCorrupt, L"&Remove corrupt..."), kez::ui::MenuSeparator(),
                         kez::ui::MenuItem(View::kCmdProperties, L"&Properties...")})});

// Gives a copy of the name, or nullopt when there is no server registry or it has no name for the
// handle.
std::optional<std::wstring> RegisteredServerName(std::uint16_t handle)
{
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    const std::wstring* name = servers ? servers->GetServerName(handle) : nullptr;
    if (!name)
        return std::nullopt;
    return *name;
}

// Null both without a server registry and when the registry has no server object for the handle;
// CheckSourceAndTarget reports either case as a server that is not available anymore.
CKezDbServerBase* ConnectedServer(std::uint16_t handle)
{
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers ? servers->GetServer(handle) : nullptr;
}

// Handles up to 256 count as servers in the side check.
constexpr std::uint16_t kLastCheckedServer = 256;

} // namespace

IMPLEMENT_DYNCREATE(CServerDiffTypeBaseView, "CServerDiffTypeBaseView", CView)

BEGIN_MESSAGE_MAP(CServerDiffTypeBaseView, CResizableFormView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_NOTIFY(NM_CLICK, CServerDiffTypeBaseView::kListId, &CServerDiffTypeBaseView::OnClickLcDiff)
ON_NOTIFY(NM_RCLICK, CServerDiffTypeBaseView::kListId, &CServerDiffTypeBaseView::OnRclickLcDiff)
ON_NOTIFY(NM_DBLCLK, CServerDiffTypeBaseView::kListId, &CServerDiffTypeBaseView::OnDblclkLcDiff)
// The list sends its own codes with the identifier 0; the handlers check the sender.
ON_NOTIFY(CServerDiffTypeBaseView::kNotifyVertScroll, 0, &CServerDiffTypeBaseView::OnLcDiffVertScroll)
ON_NOTIFY(CServerDiffTypeBaseView::kNotifyHorzScroll, 0, &CServerDiffTypeBaseView::OnLcDiffHorzScroll)
ON_NOTIFY(CServerDiffTypeBaseView::kNotifySortStarted, 0, &CServerDiffTypeBaseView::OnCbDiffSortingStarted)
ON_NOTIFY(CServerDiffTypeBaseView::kNotifySortEnded, 0, &CServerDiffTypeBaseView::OnCbDiffSortingEnded)
ON_NOTIFY(CServerDiffTypeBaseView::kNotifyVertScroll, CServerDiffTypeBaseView::kListId,
          &CServerDiffTypeBaseView::OnLcDiffVertScroll)
ON_NOTIFY(CServerDiffTypeBaseView::kNotifyHorzScroll, CServerDiffTypeBaseView::kListId,
          &CServerDiffTypeBaseView::OnLcDiffHorzScroll)
ON_NOTIFY(CServerDiffTypeBaseView::kNotifySortStarted, CServerDiffTypeBaseView::kListId,
          &CServerDiffTypeBaseView::OnCbDiffSortingStarted)
ON_NOTIFY(CServerDiffTypeBaseView::kNotifySortEnded, CServerDiffTypeBaseView::kListId,
          &CServerDiffTypeBaseView::OnCbDiffSortingEnded)
END_MESSAGE_MAP()

CServerDiffTypeBaseView::CServerDiffTypeBaseView() : CResizableFormView(IDD) {}

CServerDiffTypeBaseView::~CServerDiffTypeBaseView() = default;

// Settles which side the view is on before any window exists. A missing create context or frame is
// reported, but the method carries on, so m_pFrame can stay null and the methods that use it test
// for that.
BOOL CServerDiffTypeBaseView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpCreateParams)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A difference list is created with a create context", true);
    // The splitter's parent is the kind frame.
    for (CWnd* parent = CWnd::FromHandlePermanent(cs.hwndParent); parent && !m_pFrame; parent = parent->GetParent())
        m_pFrame = dynamic_cast<CServerDiffTypeBaseFrame*>(parent);
    // The frame's flag describes the view being created right now, so it is read here once and
    // kept in m_bIsLeft; read later, it would no longer tell the two views apart.
    if (!m_pFrame)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A difference list lives in a kind frame", true);
    else
        m_bIsLeft = m_pFrame->GetCreatingLeftView() != 0;
    // The right list shows the left list's rows: only the left one deletes them.
    m_lcDiff.SetOwnsRows(m_bIsLeft);
    const BOOL result = CResizableFormView::PreCreateWindow(cs);
    // Set after the base call so that these values win over what it put into cs. The style is
    // assigned, not combined, so no border or scroll bar style is left over.
    cs.style = static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    cs.lpszClass = AfxRegisterWndClass(0);
    return result;
}

// Creates the child windows; any failure returns -1, which makes the window creation fail. The
// status bar has to come before the progress bar, which is its child, and both must exist before
// RepositionProgress lays them out.
int CServerDiffTypeBaseView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    const RECT title = DialogUnitsToPixels(6, 2, 417, 11);
    const RECT list = DialogUnitsToPixels(0, 11, 423, 73);
    if (!m_stTitle.Create(L"Static", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, title, this, kTitleId))
        return -1;
    // LVS_OWNERDATA makes the list virtual: it asks for its items instead of storing them.
    // LVS_SHOWSELALWAYS keeps a selection visible without the focus, which matters because a click
    // in one list also selects the row in the other.
    if (!m_lcDiff.Create(L"SysListView32", L"",
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA |
                             LVS_SHOWSELALWAYS,
                         list, this, kListId))
        return -1;
    m_stTitle.SetTextColor(RGB(255, 0, 0));

    CRect client;
    GetClientRect(&client);
    if (!m_wndStatusBar.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                               CRect(0, 0, client.Width(), kStatusBarHeight), this, kStatusBarId))
        return -1;
    // The non-throwing form of new makes the null test below meaningful; the plain form would
    // throw instead of returning null.
    m_pProgress.reset(new (std::nothrow) CProgressCtrl());
    if (!m_pProgress) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
        return -1;
    }
    // Created without WS_VISIBLE and with an empty rectangle: it stays hidden until it is shown
    // explicitly, and RepositionProgress gives it its size.
    if (!m_pProgress->Create(L"msctls_progress32", L"", WS_CHILD, CRect(0, 0, 0, 0), &m_wndStatusBar, kProgressId))
        return -1;
    CSize form;
    GetDialogSizeInPixels(IDD, form);
    // The view may still be smaller than its template at this point, even 0 by 0, so the larger of
    // the two sizes is used. The status bar, created at the top, then moves to the bottom edge of
    // that layout.
    const int width = std::max<int>(client.Width(), form.cx);
    const int height = std::max<int>(client.Height(), form.cy);
    m_wndStatusBar.MoveWindow(0, height - kStatusBarHeight, width, kStatusBarHeight);
    RepositionProgress(width);

    // These codes must be the ones in the message map; with others the list's scroll and sort
    // notifications would not reach the handlers.
    m_lcDiff.SetNotifyHScroll(kNotifyHorzScroll);
    m_lcDiff.SetNotifyVScroll(kNotifyVertScroll);
    m_lcDiff.SetNotifyBeforeSort(kNotifySortStarted);
    m_lcDiff.SetNotifyAfterSort(kNotifySortEnded);
    return 0;
}

void CServerDiffTypeBaseView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    CSize form;
    GetDialogSizeInPixels(IDD, form);
    // The anchors are added with the layout at the template's size, so the distances they keep are
    // those of the template. The list grows in both directions, the title only in width, and the
    // status bar stays at the bottom.
    kez::ui::AnchorAtLayoutSize(*this, form, [this] {
        AddAnchor(&m_wndStatusBar, BOTTOM_LEFT, BOTTOM_RIGHT);
        AddAnchor(&m_stTitle, TOP_LEFT, TOP_RIGHT);
        AddAnchor(&m_lcDiff, TOP_LEFT, BOTTOM_RIGHT);
    });
    SetScaleToFitSize(form);
}

void CServerDiffTypeBaseView::OnDestroy()
{
    // The progress bar's window goes with the status bar's; the object goes with the view,
    // since the layer still walks the children being destroyed.
    if (!m_bIsLeft) {
        // The right list lets go of its rows while its window still exists, and the flag asks for
        // the row objects to be kept, as they belong to the left list.
        const bool keep = true;
        m_lcDiff.DeleteAllRows(false, false, &keep);
    }
    CResizableFormView::OnDestroy();
}

// Size messages can arrive before OnCreate has made the progress bar, and a collapsed pane reports
// a width of 0; the status bar is left alone in both cases. Without the pointer test
// RepositionProgress would report an error for an ordinary early message.
void CServerDiffTypeBaseView::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
    if (cx >= 1 && m_pProgress)
        RepositionProgress(cx);
}

// Returns the right edges of the two parts for a view width. Up to 300 pixels they stay at 120 and
// 300, even if the view is narrower; from there the second part follows the width.
std::pair<int, int> CServerDiffTypeBaseView::GetStatusBarParts(int cx)
{
    int first = kFirstPartEnd;
    int second = kSecondPartEnd;
    if (cx > kSecondPartEnd)
        second = cx;
    // Above 320 pixels the first part takes half of the extra width. At 500 the edges are 120 +
    // (500 - 320) / 2 = 210 and 500; at 310 they are 120 and 310.
    if (cx > kSecondPartEnd + 20)
        first = kFirstPartEnd + (cx - (kSecondPartEnd + 20)) / 2;
    return {first, second};
}

// Sets the status bar parts and fits the progress bar into the second one. Windows that do not
// exist yet are skipped, but a missing progress bar object is reported.
void CServerDiffTypeBaseView::RepositionProgress(int cx)
{
    if (!m_pProgress) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The status bar has no progress bar", true);
        return;
    }
    const auto [first, second] = GetStatusBarParts(cx);
    const int parts[2] = {first, second};
    if (m_wndStatusBar.GetSafeHwnd())
        m_wndStatusBar.SetParts(2, parts);
    // Leaves 5 pixels free on either side: with edges 210 and 500 the bar starts at 215 and is 280
    // wide, so it ends at 495.
    if (m_pProgress->GetSafeHwnd())
        m_pProgress->MoveWindow(first + 5, 4, (second - first) - 10, 14);
}

// The difference between a left column id and the same column's id in this list. The key column
// has the same id in both lists, so the offset must not be added to it.
std::uint32_t CServerDiffTypeBaseView::GetColumnOffset() const
{
    return m_bIsLeft ? 0 : kez::serverdiff::kRightColumnOffset;
}

// Reads the handle from the retrieve manager at each call instead of keeping a copy, so it follows
// the manager when a new run binds it to another side. Without a frame or manager the answer is
// kNoSide.
std::uint16_t CServerDiffTypeBaseView::GetOwnSide() const
{
    if (!m_pFrame)
        return kez::serverdiff::kNoSide;
    const CRetrieveDataThreadManager* side =
        m_bIsLeft ? m_pFrame->GetLeftRetrieveManager() : m_pFrame->GetRightRetrieveManager();
    return side ? side->GetSideHandle() : kez::serverdiff::kNoSide;
}

std::uint16_t CServerDiffTypeBaseView::GetOtherSide() const
{
    if (!m_pFrame)
        return kez::serverdiff::kNoSide;
    const CRetrieveDataThreadManager* side =
        m_bIsLeft ? m_pFrame->GetRightRetrieveManager() : m_pFrame->GetLeftRetrieveManager();
    return side ? side->GetSideHandle() : kez::serverdiff::kNoSide;
}

// ---- Clicks and list notifications ----

bool CServerDiffTypeBaseView::IsFromList(const NMHDR* pNMHDR) const
{
    // A null sender is ruled out first: before the list has a window its handle is null too, and
    // the two would compare equal.
    return pNMHDR && pNMHDR->hwndFrom && pNMHDR->hwndFrom == m_lcDiff.GetSafeHwnd();
}

// Does nothing by default. It runs after the click has been passed to the frame, and also for
// clicks outside the rows, where iItem is -1.
void CServerDiffTypeBaseView::ProcessClickLcDiff(NMITEMACTIVATE*) {}

void CServerDiffTypeBaseView::ProcessRclickLcDiff(NMITEMACTIVATE*) {}

void CServerDiffTypeBaseView::ProcessDblclkLcDiff(NMITEMACTIVATE*) {}

void CServerDiffTypeBaseView::OnBeforeDDC(UINT, std::uint16_t, std::uint16_t) {}

// A click on a row selects the row with the same index in the other list through the frame. Clicks
// beside the rows have iItem -1 and are not passed on, but still reach ProcessClickLcDiff.
void CServerDiffTypeBaseView::OnClickLcDiff(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    auto* item = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    if (!item) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    if (item->iItem >= 0 && m_pFrame)
        m_pFrame->SyncVertScroll(this, &m_lcDiff, item->iItem, true);
    ProcessClickLcDiff(item);
}

// Unlike a left click, this does not ask the frame to align the other list.
void CServerDiffTypeBaseView::OnRclickLcDiff(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    auto* item = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    if (!item) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    ProcessRclickLcDiff(item);
}

void CServerDiffTypeBaseView::OnDblclkLcDiff(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    auto* item = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    if (!item) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    ProcessDblclkLcDiff(item);
}

void CServerDiffTypeBaseView::OnLcDiffVertScroll(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // Only the scroll position is to be matched: with select false, ScrollVertLike does not use
    // the index, so 0 is just a filler.
    if (m_pFrame && IsFromList(pNMHDR))
        m_pFrame->SyncVertScroll(this, &m_lcDiff, 0, false);
}

void CServerDiffTypeBaseView::OnLcDiffHorzScroll(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (m_pFrame && IsFromList(pNMHDR))
        m_pFrame->SyncHorzScroll(this, &m_lcDiff);
}

void CServerDiffTypeBaseView::OnCbDiffSortingStarted(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (m_pFrame && IsFromList(pNMHDR))
        m_pFrame->OnSortStarted(this);
}

void CServerDiffTypeBaseView::OnCbDiffSortingEnded(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (m_pFrame && IsFromList(pNMHDR))
        m_pFrame->OnSortEnded(this, &m_lcDiff);
}

// ---- For the frame ----

namespace {

// The scroll bar's value, or 0 while the list has no table view; two lists without one therefore
// count as aligned.
int HorizontalPosition(CVListCtrl& list)
{
    QTableView* view = list.View();
    return view ? view->horizontalScrollBar()->value() : 0;
}

int RowHeight(CVListCtrl& list)
{
    // The height the list scrolls by, as LVM_SCROLL divides by it.
    QTableView* view = list.View();
    return view ? view->verticalHeader()->defaultSectionSize() : static_cast<int>(list.GetRowHeight());
}

} // namespace

// Scrolls by the difference of the two positions: if the other list is at 120 and this one at 80,
// it moves by 40. With no difference it does not scroll, so if the scrolled list notifies in turn,
// the exchange ends there.
void CServerDiffTypeBaseView::ScrollHorzLike(CVListCtrl& other)
{
    const int dx = HorizontalPosition(other) - HorizontalPosition(m_lcDiff);
    if (dx != 0)
        m_lcDiff.Scroll(CSize(dx, 0));
}

void CServerDiffTypeBaseView::ScrollVertLike(CVListCtrl& other, int index, bool select)
{
    // Scroll takes pixels, so the distance in rows is multiplied by the row height: top rows 12
    // and 10 with rows 18 high give 2 * 18 = 36. A negative result scrolls back up.
    const int rows = other.GetTopIndex() - m_lcDiff.GetTopIndex();
    if (rows != 0)
        m_lcDiff.Scroll(CSize(0, rows * RowHeight(m_lcDiff)));
    if (!select)
        return;
    // Clearing first leaves the given row as the only selected one. A negative index only clears
    // the selection, and must not reach the unsigned cast below.
    m_lcDiff.DeselectAllRows();
    if (index >= 0)
        m_lcDiff.SelectRowAt(static_cast<std::uint64_t>(index), true, false);
}

// Drops the sort keys and stops sorting by header click, so this list cannot reorder its rows on
// its own. TakeRowsFrom switches header sorting on again, so the two belong together.
void CServerDiffTypeBaseView::SuspendSorting()
{
    m_lcDiff.ClearSortKeys();
    m_lcDiff.SetSortOnHeaderClick(false);
}

// Takes over the other list's rows in their current order, which brings both lists back into line
// after a sort. The rows are shared, not duplicated, so the ownership set in PreCreateWindow still
// decides which list deletes them.
void CServerDiffTypeBaseView::TakeRowsFrom(CVListCtrl& other)
{
    m_lcDiff.SetRows(other.GetRows());
    m_lcDiff.SetSortOnHeaderClick(true);
}

// ---- For the kinds' actions ----

bool CServerDiffTypeBaseView::AreAllSelectedMissing(std::uint32_t columnId)
{
    // The first selected row with a value in the column ends the walk with false. An empty
    // selection gives true, as does an item without a row. The column id is used as given, without
    // GetColumnOffset.
    for (int index = m_lcDiff.GetNextItem(-1, LVNI_SELECTED); index >= 0;
         index = m_lcDiff.GetNextItem(index, LVNI_SELECTED)) {
        const CRowForVListCtrl* row = m_lcDiff.GetRowAt(static_cast<std::uint64_t>(index));
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"A selected item without a row", true);
            return true;
        }
        // Starts as true, so the value counts as present only if GetValue succeeds and also clears
        // the flag.
        bool isNull = true;
        if (row->GetValue(columnId, &isNull) && !isNull)
            return false;
    }
    return true;
}

// Resolves the handles to connected servers and shows the user a message for each refusal. The
// output pointers are cleared first and filled only on success. True does not promise a server: a
// side that is absent, was not asked for or has a handle above 256 is not looked up, and its
// output stays null.
bool CServerDiffTypeBaseView::CheckSourceAndTarget(const std::uint16_t* source, const std::uint16_t* target,
                                                   bool forDDC, CKezDbServerBase** sourceServer,
                                                   CKezDbServerBase** targetServer)
{
    if (sourceServer)
        *sourceServer = nullptr;
    if (targetServer)
        *targetServer = nullptr;
    CKezDbServerBase* sourceConnection = nullptr;
    CKezDbServerBase* targetConnection = nullptr;
    // A DDC needs both servers even if the caller does not want the pointers back; otherwise a
    // side is looked up only when its output was asked for. Handle 256 is still checked, 257 is
    // passed over.
    if (source && *source <= kLastCheckedServer && (forDDC || sourceServer)) {
        sourceConnection = ConnectedServer(*source);
        if (!sourceConnection) {
            const std::wstring name = RegisteredServerName(*source).value_or(L"");
            AfxMessageBox((forDDC ? L"Sorry,\nDDC is not possible at the moment, because the source server '" + name +
                                        L"' is not available anymore!"
                                  : L"Sorry,\nThe server '" + name + L"' is not available anymore!")
                              .c_str(),
                          MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    if (target && *target <= kLastCheckedServer && (forDDC || targetServer)) {
        targetConnection = ConnectedServer(*target);
        if (!targetConnection) {
            const std::wstring name = RegisteredServerName(*target).value_or(L"");
            AfxMessageBox((forDDC ? L"Sorry,\nDDC is not possible at the moment, because the target server '" + name +
                                        L"' is not available anymore!"
                                  : L"Sorry,\nThe server '" + name + L"' is not available anymore!")
                              .c_str(),
                          MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    // The copy rules apply only between two connected servers, so a side that was not looked up
    // skips them.
    if (forDDC && sourceConnection && targetConnection) {
        const bool partners = sourceConnection->IsDeployPartner(targetConnection);
        bool mainInRecovery = false;
        if (partners) {
            // The partner that is the Main server knows whether its cluster waits for a switch-back.
            CKezDbServerBase* main = sourceConnection->GetServerType() == CVDBConstants::eServerTypeMain
                                         ? sourceConnection
                                         : targetConnection;
            // A start time above 0 means that the cluster is waiting for a switch-back. It is
            // asked for only between partners, because GetDDCRefusal ignores the flag otherwise.
            mainInRecovery = CVDBAdmin(main).GetClusterWaitingForSwitchbackStartTime() > 0;
        }
        const std::wstring refusal =
            GetDDCRefusal(partners, mainInRecovery, static_cast<int>(targetConnection->GetServerType()));
        if (!refusal.empty()) {
            AfxMessageBox(refusal.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    if (sourceServer)
        *sourceServer = sourceConnection;
    if (targetServer)
        *targetServer = targetConnection;
    return true;
}

// Holds only the decision, without dialogs or connections; an empty text means the copy is
// allowed. Between partners just the recovery state counts, not the target's type. Between others
// just the target's type counts: a Replication server is refused, while a Standard server gives an
// empty text.
std::wstring CServerDiffTypeBaseView::GetDDCRefusal(bool partners, bool mainInRecovery, int targetType)
{
    if (partners)
        return mainInRecovery
                   ? L"Sorry,\nDDC is not possible at the moment, since the Main server is currently in recovery mode!"
                   : L"";
    if (targetType == CVDBConstants::eServerTypeReplication)
        return L"Sorry,\nDDC to a Replication server is not allowed from a source server other than the Main server "
               L"in the same cluster!";
    return L"";
}

bool CServerDiffTypeBaseView::GetSelectedItemAndSides(bool forDDC, int* index, std::uint16_t* source,
                                                      CKezDbServerBase** sourceServer, std::uint16_t* target,
                                                      CKezDbServerBase** targetServer)
{
    // The index and the handles get their failure values at once, but the server pointers are
    // first written by CheckSourceAndTarget. After an early false they still hold what the caller
    // put there, so they may be read only after true.
    if (index)
        *index = -1;
    if (source)
        *source = 0;
    if (target)
        *target = 0;
    // Takes the first selected item even if several are selected. The test against the row count
    // keeps out an index that no longer has a row behind it.
    const int item = m_lcDiff.GetNextItem(-1, LVNI_SELECTED);
    if (item < 0 || static_cast<std::size_t>(item) >= m_lcDiff.GetRowCount())
        return false;
    std::uint16_t sourceHandle = 0;
    std::uint16_t targetHandle = 0;
    // A side is needed for a DDC or when one of its outputs was asked for. A side that is not
    // needed cannot fail the call, even if it is kNoSide.
    const bool wantsSource = forDDC || source || sourceServer;
    const bool wantsTarget = forDDC || target || targetServer;
    if (wantsSource && (sourceHandle = GetOwnSide()) == kez::serverdiff::kNoSide)
        return false;
    if (wantsTarget && (targetHandle = GetOtherSide()) == kez::serverdiff::kNoSide)
        return false;
    // A null handle pointer tells the check to leave that side out. The check may show a message
    // box, so callers need not explain the failure again.
    if (!CheckSourceAndTarget(wantsSource ? &sourceHandle : nullptr, wantsTarget ? &targetHandle : nullptr, forDDC,
                              sourceServer, targetServer))
        return false;
    if (index)
        *index = item;
    if (source)
        *source = sourceHandle;
    if (target)
        *target = targetHandle;
    return true;
}

// The verb follows from the two sides: server to server is DDC, server to archive Export, archive
// to server Import and archive to archive Copy. The two special target values are tested first
// because they need no name. For any other target a missing name gives an empty text, which tells
// the caller to leave the menu as it is.
std::wstring CServerDiffTypeBaseView::GetCopyMenuText(std::uint16_t source, std::uint16_t target,
                                                      const std::wstring* targetName)
{
    const bool fromServer = IsServerSide(source);
    if (target == kez::serverdiff::kNoSide)
        return fromServer ? L"&DDC to ..." : L"&Import to ...";
    if (target == kez::serverdiff::kArchivePlaceholder)
        return fromServer ? L"&Export to ..." : L"&Copy to ...";
    if (!targetName)
        return {};
    if (IsServerSide(target))
        return (fromServer ? L"&DDC to server '" : L"&Import to server '") + *targetName + L"'...";
    return (fromServer ? L"&Export to archive '" : L"&Copy to archive '") + *targetName + L"'...";
}

void CServerDiffTypeBaseView::SetCopyMenuText(CMenu* menu)
{
    if (!menu)
        return;
    // The source is this view's own side and the target the other one, so the same command reads
    // differently in the two lists. An archive's path is looked up only when the frame has an
    // options view; without it the name stays empty.
    const std::uint16_t target = GetOtherSide();
    std::optional<std::wstring> name;
    if (IsServerSide(target))
        name = RegisteredServerName(target);
    else if (target > kez::serverdiff::kArchivePlaceholder && m_pFrame && m_pFrame->GetOptionsView())
        name = OpenArchivePath(target);
    const std::wstring text = GetCopyMenuText(GetOwnSide(), target, name ? &*name : nullptr);
    // The first kCmdCopy finds the item and the second is the identifier it gets, so the command
    // stays the same and only its text changes.
    if (!text.empty())
        menu->ModifyMenu(kCmdCopy, MF_BYCOMMAND | MF_STRING, kCmdCopy, text.c_str());
}
