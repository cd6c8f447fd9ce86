/*
 * Shows the monitored servers as a sorted tree and runs one polling thread for each. Attaching a
 * server starts a poller; its results arrive as messages on this window, and the first one creates
 * the server's item. Each item owns its record through the item data, and the record is freed when
 * the tree reports the item deleted, after its overview is closed. m_pollers and m_items are keyed
 * by server id, and a result counts only while its id is in m_pollers. Teardown runs in the
 * reverse order: poller, item, overview, record.
 */
#include "gui/monitor/window/MonitorServersTreeView.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/LightLock.h"
#include "gui/monitor/window/MonitorOverviewsFrame.h"
#include "gui/monitor/window/MonitorServersFrame.h"
#include "gui/monitor/window/MonitorWindowRules.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/DialogSize.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QPainter>
#include <QRadialGradient>

#include <utility>

// Needed for RUNTIME_CLASS, through which the monitor window's splitter creates this view.
IMPLEMENT_DYNCREATE(CMonitorServersTreeView, "CMonitorServersTreeView", CView)

namespace {

using TreeView = CMonitorServersTreeView;

constexpr wchar_t kOpenOverview[] = L"&Open overview";
constexpr wchar_t kCloseOverview[] = L"&Close overview";

// The message map sends the whole id range from the overview entry to the preferences entry to
// OnPopupTcServers, so the ids of the entries in between must stay inside that range.
const kez::ui::CMenuTemplateRegistrar
    g_menu(TreeView::IDR_MENU_MONITOR_SERVERS,
           {kez::ui::MenuPopup(L"Monitor servers",
                               {kez::ui::MenuItem(TreeView::ID_POPUP_OVERVIEW, kOpenOverview), kez::ui::MenuSeparator(),
                                kez::ui::MenuItem(TreeView::ID_POPUP_OPEN_ALL_OVERVIEWS, L"Open &all overviews"),
                                kez::ui::MenuItem(TreeView::ID_POPUP_CLOSE_ALL_OVERVIEWS, L"&Close all overviews"),
                                kez::ui::MenuSeparator(),
                                kez::ui::MenuItem(TreeView::ID_POPUP_EDIT_PREFERENCES, L"Edit &preferences...")})});

const bool g_templateSize =
    RegisterDialogSize(TreeView::IDD, SIZE{TreeView::kTemplateWidth, TreeView::kTemplateHeight}) != FALSE;

// One factory shared by all views. As a local static it is built on first use, whatever the order
// of static initialisation in other files.
TreeView::PollerFactory& Factory()
{
    static TreeView::PollerFactory factory;
    return factory;
}

// A factory that is set replaces the real thread entirely; an empty one selects
// CMonitorServerCheckThread.
std::unique_ptr<CMonitorServerCheckThread>
NewPoller(const SServerMonitorData& head, IMonitorServerCheckThreadOwner* owner, HWND target, ULONGLONG intervalMs)
{
    if (const TreeView::PollerFactory& factory = Factory())
        return factory(head, owner, target, intervalMs);
    return std::make_unique<CMonitorServerCheckThread>(head, owner, target, intervalMs, 0, nullptr,
                                                       CVThreadBase::kNormalPriorityLevel, 0);
}

// Called by the tree with the item data of two items. An item without a record sorts after those
// with one, and two such items count as equal, so the order stays consistent.
int CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM)
{
    const auto* a = reinterpret_cast<const SServerMonitorData*>(lParam1);
    const auto* b = reinterpret_cast<const SServerMonitorData*>(lParam2);
    if (!a || !b)
        return a ? -1 : (b ? 1 : 0);
    return kez::monitor::CompareMonitoredServers(*a, *b);
}

// State 1 is orange and 2 is red; any other value, 0 included, is green.
QColor BallColor(int state)
{
    switch (state) {
    case 1:
        return {255, 159, 0};
    case 2:
        return {230, 0, 0};
    default:
        return {0, 190, 0};
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CMonitorServersTreeView, CResizableFormView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_NOTIFY(NM_RCLICK, CMonitorServersTreeView::IDC_TC_SERVERS, &CMonitorServersTreeView::OnRclickTcServers)
ON_NOTIFY(NM_DBLCLK, CMonitorServersTreeView::IDC_TC_SERVERS, &CMonitorServersTreeView::OnDblclkTcServers)
ON_NOTIFY(TVN_DELETEITEM, CMonitorServersTreeView::IDC_TC_SERVERS, &CMonitorServersTreeView::OnDeleteitemTcServers)
ON_COMMAND_RANGE(CMonitorServersTreeView::ID_POPUP_OVERVIEW, CMonitorServersTreeView::ID_POPUP_EDIT_PREFERENCES,
                 &CMonitorServersTreeView::OnPopupTcServers)
ON_UPDATE_COMMAND_UI(CMonitorServersTreeView::ID_POPUP_OVERVIEW, &CMonitorServersTreeView::OnUpdatePopupOverview)
ON_REGISTERED_MESSAGE(CMonitorServerCheckThread::g_uiCheckDone,
                      &CMonitorServersTreeView::OnMonitorServerCheckThreadCheckDone)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CMonitorServersTreeView::OnAttachServerMessage)
END_MESSAGE_MAP()

CMonitorServersTreeView::CMonitorServersTreeView() : CResizableFormView(IDD), CKezDbServerList(true, true)
{
    (void)g_menu;
    (void)g_templateSize;
}

CMonitorServersTreeView::~CMonitorServersTreeView() = default;

// Hands back the factory in force before, so a caller can restore it later. Pollers already
// running are not affected.
TreeView::PollerFactory CMonitorServersTreeView::SetPollerFactory(PollerFactory factory)
{
    return std::exchange(Factory(), std::move(factory));
}

// The gradient's centre lies up and left of the middle, which gives the ball its highlight. The
// circle spans 1.5 to 14.5 of the 16 pixels, so the outline of 0.8 is not cut off at the edge.
QPixmap CMonitorServersTreeView::StatePixmap(int state)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = BallColor(state);
    QRadialGradient gradient(QPointF(6.0, 5.5), 9.0);
    gradient.setColorAt(0.0, color.lighter(190));
    gradient.setColorAt(0.45, color);
    gradient.setColorAt(1.0, color.darker(170));
    painter.setBrush(gradient);
    painter.setPen(QPen(color.darker(220), 0.8));
    painter.drawEllipse(QRectF(1.5, 1.5, 13.0, 13.0));
    return pixmap;
}

int CMonitorServersTreeView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // CMonitorServersFrame::OnCreateClient passes the context that names the monitor window.
    // Without it the error is reported but the list is still made, so later code must allow for a
    // null m_pFrame.
    const auto* context = lpCreateStruct ? static_cast<const CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    m_pFrame = context ? dynamic_cast<CMonitorServersFrame*>(context->m_pCurrentFrame) : nullptr;
    if (!m_pFrame)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The server list needs its monitor window", true);

    // The tree fills the form; its anchors keep it so.
    CSize form;
    GetDialogSizeInPixels(IDD, form);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_TRACKSELECT;
    if (!m_tcServers.Create(L"SysTreeView32", L"", style, RECT{0, 0, form.cx, form.cy}, this, IDC_TC_SERVERS))
        return -1;
    m_tcServers.EnableHScroll(true);
    m_tcServers.EnableLines(false);
    BuildImageList();
    return 0;
}

void CMonitorServersTreeView::BuildImageList()
{
    // The images are added in the order of the states, so a state serves directly as the image
    // index of an item.
    m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0);
    for (int state = 0; state <= 2; ++state)
        m_images.Add(StatePixmap(state));
    m_tcServers.SetImageList(&m_images, TVSIL_NORMAL);
}

// Attaching servers here leaves the tree empty at first: items appear only as the first poll
// results come in.
void CMonitorServersTreeView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    CSize form;
    GetDialogSizeInPixels(IDD, form);
    kez::ui::AnchorAtLayoutSize(*this, form, [this] { AddAnchor(IDC_TC_SERVERS, TOP_LEFT, BOTTOM_RIGHT); });
    SetScaleToFitSize(form);
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp()) {
        if (const std::set<std::uint16_t>* servers = app->GetSetOfGlobalServers())
            AttachServers(*servers, app->GetCurrentServerHandle(), false);
    }
    ShowWindow(SW_SHOW);
}

// Runs while the window and the tree still exist, because the pollers hold this view as their
// owner and post to its handle, and the records are freed through the tree's delete notification.
void CMonitorServersTreeView::OnDestroy()
{
    DetachAllServers();
    // What a failed detach left: the pollers end, the items go with their records.
    while (!m_pollers.empty())
        RemoveMonitoredServer(m_pollers.begin()->first);
    // The handles are dropped before the tree deletes the items, so none is left pointing to a
    // deleted item. The deletion then frees the records through OnDeleteitemTcServers.
    m_items.clear();
    m_tcServers.DeleteAllItems();
    CResizableFormView::OnDestroy();
}

// For commands that need the window: a missing one is reported as an error. The result and delete
// handlers test m_pFrame themselves and go on quietly.
CMonitorOverviewsFrame* CMonitorServersTreeView::GetOverviews() const
{
    if (!m_pFrame) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The server list has no monitor window", true);
        return nullptr;
    }
    return m_pFrame->GetOverviews();
}

// The item data is the pointer stored at insertion. The tree item keeps ownership, so callers must
// not delete the record or hold it longer than the item.
SServerMonitorData* CMonitorServersTreeView::RecordOf(const CTreeCtrl& tree, HTREEITEM item)
{
    return item ? reinterpret_cast<SServerMonitorData*>(tree.GetItemData(item)) : nullptr;
}

HTREEITEM CMonitorServersTreeView::FindItem(std::uint16_t serverId) const
{
    const auto found = m_items.find(serverId);
    return found == m_items.end() ? nullptr : found->second;
}

// Starts polling a server that has just been attached. Returns false when the name has no id, no
// head can be made, the server already has a poller or the thread does not start; no entry is
// added in these cases.
bool CMonitorServersTreeView::PostAttachServer(CKezDbServer* server, bool)
{
    if (!server)
        return false;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    const std::uint16_t serverId =
        servers ? servers->GetServerIdByName(CKezDbServerBase::GetDisplayName(server)) : std::uint16_t{0};
    SServerMonitorData head;
    if (serverId == 0 || !kez::monitor::MakeHead(serverId, head))
        return false;
    // Read now: a later change of the rate applies to servers attached afterwards.
    const ULONGLONG period = ULONGLONG{kez::monitor::CurrentRefreshRate()} * 1000;
    std::unique_ptr<CMonitorServerCheckThread> poller = NewPoller(head, this, GetSafeHwnd(), period);
    // The slot is taken with an empty pointer before the thread starts, so a second attach of the
    // same server is refused without starting another thread, and the first result already finds
    // its id in m_pollers.
    if (!poller || !m_pollers.emplace(serverId, nullptr).second)
        return false;
    int result = 0;
    if (!poller->Start(&result)) {
        // Frees the slot again, or a later attempt for this server would be taken for a duplicate.
        m_pollers.erase(serverId);
        return false;
    }
    m_pollers[serverId] = std::move(poller);
    return true;
}

bool CMonitorServersTreeView::PreDetachServer(CKezDbServer* server, bool, bool)
{
    if (!server)
        return false;
    std::uint16_t serverId = 0;
    {
        // The lock covers the lookup alone. RemoveMonitoredServer waits for a thread without a
        // time limit, and if that thread needed the same lock while it was held here, neither
        // could go on.
        const CVLightLockGuard guard(CKezDbServers::GetLock());
        serverId =
            CKezDbServers::FindServerIdByName(CKezDbServers::GetTable(), CKezDbServerBase::GetDisplayName(server));
    }
    if (serverId == 0 || serverId == 255)
        return false;
    // Without a poller there is nothing to stop, and the detach may go ahead.
    if (!StopMonitorServerCheckThread(serverId))
        return true;
    return RemoveMonitoredServer(serverId);
}

// Returns false for an unknown id and also for a slot whose poller is not stored yet. The wait for
// the thread's end is left to RemoveMonitoredServer.
bool CMonitorServersTreeView::StopMonitorServerCheckThread(std::uint16_t serverId)
{
    const auto found = m_pollers.find(serverId);
    if (found == m_pollers.end() || !found->second)
        return false;
    found->second->Stop(nullptr, 1);
    return true;
}

// Ends the poller and then deletes the item. Either may be missing, and the result is true in that
// case too, so the call can be repeated.
bool CMonitorServersTreeView::RemoveMonitoredServer(std::uint16_t serverId)
{
    if (const auto found = m_pollers.find(serverId); found != m_pollers.end()) {
        std::unique_ptr<CMonitorServerCheckThread> poller = std::move(found->second);
        // With the entry gone first, results of this server still in the message queue are
        // discarded when they arrive instead of creating the item anew.
        m_pollers.erase(found);
        if (poller) {
            poller->Stop(nullptr, 1);
            // The thread must have ended before the poller object is destroyed at the end of this
            // block.
            if (HANDLE thread = poller->GetThreadHandle())
                WaitForSingleObject(thread, INFINITE);
        }
    }
    if (const auto found = m_items.find(serverId); found != m_items.end()) {
        const HTREEITEM item = found->second;
        m_items.erase(found);
        // The handle is about to become invalid; a menu command that arrives later would otherwise
        // read a deleted item.
        if (item == m_hContextItem)
            m_hContextItem = nullptr;
        // Deleting the item triggers OnDeleteitemTcServers, which closes the overview and frees
        // the record, so neither is done here.
        if (!m_tcServers.DeleteItem(item))
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The server's item could not be deleted", true);
    }
    return true;
}

LRESULT CMonitorServersTreeView::OnAttachServerMessage(WPARAM wParam, LPARAM lParam)
{
    return OnMsgAttachServer(wParam, lParam);
}

// Takes ownership of the result in wParam, so each early return frees it. A known server has its
// record overwritten, while the first result of a server becomes the record of a new item.
LRESULT CMonitorServersTreeView::OnMonitorServerCheckThreadCheckDone(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<SServerMonitorData> result(reinterpret_cast<SServerMonitorData*>(wParam));
    // Only the result counts: another lParam is reported and goes unread.
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A poll result with an unknown lParam", true);
    // A poller may have posted this before its server was detached; such a late result is dropped.
    if (!result || !m_pollers.contains(result->nServerId))
        return 0;
    const int state = CalculateMonitorState(*result);
    CMonitorOverviewsFrame* overviews = m_pFrame ? m_pFrame->GetOverviews() : nullptr;
    if (const HTREEITEM item = FindItem(result->nServerId)) {
        SServerMonitorData* record = RecordOf(m_tcServers, item);
        if (!record) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A server item without its record", true);
            return 0;
        }
        // The old state must be read before the copy below replaces it. Copying into the existing
        // record keeps its address, which the tree item holds.
        const int old = record->GetState();
        *record = *result;
        if (overviews)
            overviews->UpdateMonitorOverviewView(record);
        // Image and order are touched only when the state changes, so polls with the same outcome
        // do not sort the tree again.
        if (state != old) {
            m_tcServers.SetItemImage(item, state, state);
            DoSortTcMonitoredServers();
        }
        return 0;
    }

    // From here the record belongs to the tree item and is freed in OnDeleteitemTcServers, or just
    // below if the insertion fails.
    SServerMonitorData* record = result.release();
    TVINSERTSTRUCTW insert;
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    // pszText takes a writable pointer, so a local copy is passed, which must live until
    // InsertItem returns.
    std::wstring text = record->strDisplayName;
    insert.item.pszText = text.data();
    insert.item.iImage = state;
    insert.item.iSelectedImage = state;
    insert.item.lParam = reinterpret_cast<LPARAM>(record);
    const HTREEITEM item = m_tcServers.InsertItem(&insert);
    if (!item) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The server's item could not be inserted", true);
        delete record;
        return 0;
    }
    if (!m_items.emplace(record->nServerId, item).second)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The server has an item already", true);
    if (m_items.size() > 1)
        DoSortTcMonitoredServers();
    // A server whose first result has a state other than 0 opens its overview by itself. A later
    // change of state only updates the item and an overview that is already open.
    if (state != 0 && overviews)
        overviews->CreateOrActivateMonitorOverviewView(record);
    return 0;
}

void CMonitorServersTreeView::DoSortTcMonitoredServers()
{
    TVSORTCB sort;
    sort.hParent = TVI_ROOT;
    sort.lpfnCompare = &CompareItems;
    m_tcServers.SortChildrenCB(&sort);
}

// Fits the first entry to the item clicked: an open overview offers closing, a closed one offers
// opening as the bold default, and empty space leaves opening greyed. The value 0xFFFFFFFF means
// no default entry.
bool CMonitorServersTreeView::PrepareContextMenu(CMenu& menu, HTREEITEM contextItem)
{
    if (!menu.LoadMenu(IDR_MENU_MONITOR_SERVERS)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The server list's menu does not load", true);
        return false;
    }
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The server list's menu has no popup", true);
        return false;
    }
    const SServerMonitorData* record = RecordOf(m_tcServers, contextItem);
    if (contextItem && !record)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A server item without its record", true);
    CMonitorOverviewsFrame* overviews = m_pFrame ? m_pFrame->GetOverviews() : nullptr;
    if (record && overviews && overviews->IsMonitorOverviewViewOpened(record)) {
        popup->ModifyMenu(ID_POPUP_OVERVIEW, MF_BYCOMMAND | MF_STRING, ID_POPUP_OVERVIEW, kCloseOverview);
        popup->SetDefaultItem(0xFFFFFFFF);
    } else if (record) {
        popup->ModifyMenu(ID_POPUP_OVERVIEW, MF_BYCOMMAND | MF_STRING, ID_POPUP_OVERVIEW, kOpenOverview);
        popup->SetDefaultItem(ID_POPUP_OVERVIEW);
    } else {
        popup->ModifyMenu(ID_POPUP_OVERVIEW, MF_BYCOMMAND | MF_STRING | MF_GRAYED, ID_POPUP_OVERVIEW, kOpenOverview);
        popup->SetDefaultItem(0xFFFFFFFF);
    }
    return true;
}

// Expects client coordinates of the tree. The item hit is kept in m_hContextItem because the
// command and its update handler run later and act on it; on empty space it is null.
void CMonitorServersTreeView::DisplayContextMenu(CPoint point)
{
    m_hContextItem = m_tcServers.HitTest(point);
    CMenu menu;
    if (!PrepareContextMenu(menu, m_hContextItem))
        return;
    CPoint screen = point;
    m_tcServers.ClientToScreen(&screen);
    menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CMonitorServersTreeView::OnRclickTcServers(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // The click notification carries no position, so the cursor's is used and converted to the
    // tree's coordinates.
    CPoint point;
    ::GetCursorPos(&point);
    m_tcServers.ScreenToClient(&point);
    DisplayContextMenu(point);
}

// Opens the menu from the keyboard by Shift+F10 or the menu key without Alt, and only when the
// tree itself has the focus. Shift+F10 arrives as WM_SYSKEYDOWN, the menu key as WM_KEYDOWN.
BOOL CMonitorServersTreeView::PreTranslateMessage(MSG* pMsg)
{
    const bool shiftF10 =
        pMsg && pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F10 && (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool apps =
        pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_APPS && (::GetKeyState(VK_MENU) & 0x8000) == 0;
    if ((shiftF10 || apps) && CWnd::GetFocus() == &m_tcServers) {
        CPoint point(4, 4);
        if (const HTREEITEM selected = m_tcServers.GetSelectedItem()) {
            // The item is scrolled into view first so that its rectangle is usable. The point lies
            // 4 pixels inside the text's right end: right 120 and top 40 give (116, 44), which
            // lets the hit test in DisplayContextMenu find the selected item.
            m_tcServers.EnsureVisible(selected);
            CRect text;
            if (m_tcServers.GetItemRect(selected, &text, TRUE))
                point = CPoint(text.right - 4, text.top + 4);
        }
        DisplayContextMenu(point);
        return TRUE;
    }
    return CResizableFormView::PreTranslateMessage(pMsg);
}

void CMonitorServersTreeView::OnPopupTcServers(UINT nID)
{
    CMonitorOverviewsFrame* overviews = GetOverviews();
    const auto eachItem = [this](const auto& act) {
        HTREEITEM current = nullptr;
        while (HTREEITEM item = CVTreeCtrlEx::GetNextItemInSubtree(m_tcServers, TVI_ROOT, current, true)) {
            if (SServerMonitorData* record = RecordOf(m_tcServers, item))
                act(record);
        }
    };
    switch (nID) {
    // The same command opens or closes, decided by the state at this moment and not by the text
    // the menu showed.
    case ID_POPUP_OVERVIEW: {
        SServerMonitorData* record = RecordOf(m_tcServers, m_hContextItem);
        if (!record) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No server for the overview command", true);
            return;
        }
        if (!overviews)
            return;
        if (overviews->IsMonitorOverviewViewOpened(record))
            overviews->RemoveMonitorOverviewView(record);
        else
            overviews->CreateOrActivateMonitorOverviewView(record);
        return;
    }
    // Overviews already open are skipped, as the create call would activate each of them.
    case ID_POPUP_OPEN_ALL_OVERVIEWS:
        if (overviews)
            eachItem([overviews](SServerMonitorData* record) {
                if (!overviews->IsMonitorOverviewViewOpened(record))
                    overviews->CreateOrActivateMonitorOverviewView(record);
            });
        return;
    case ID_POPUP_CLOSE_ALL_OVERVIEWS:
        if (overviews)
            eachItem([overviews](SServerMonitorData* record) {
                if (overviews->IsMonitorOverviewViewOpened(record))
                    overviews->RemoveMonitorOverviewView(record);
            });
        return;
    case ID_POPUP_EDIT_PREFERENCES:
        CPropSheetOptions::Display(AfxGetMainWnd(), CPropSheetOptions::ePageMonitorWarnings);
        return;
    default:
        return;
    }
}

void CMonitorServersTreeView::OnUpdatePopupOverview(CCmdUI* pCmdUI)
{
    // The first entry needs the item the menu was opened on.
    pCmdUI->Enable(RecordOf(m_tcServers, m_hContextItem) ? TRUE : FALSE);
}

// Works on the selected item and not on the pointer's position. An overview that is already open
// comes to the front.
void CMonitorServersTreeView::OnDblclkTcServers(NMHDR*, LRESULT* pResult)
{
    // A nonzero result tells the tree to skip its own handling of the double click.
    if (pResult)
        *pResult = 1;
    const SServerMonitorData* record = RecordOf(m_tcServers, m_tcServers.GetSelectedItem());
    if (!record)
        return;
    if (CMonitorOverviewsFrame* overviews = GetOverviews())
        overviews->CreateOrActivateMonitorOverviewView(record);
}

// The one place where the record of an inserted item is freed, whether one item or the whole tree
// is deleted. The old item data in the notification still holds the pointer.
void CMonitorServersTreeView::OnDeleteitemTcServers(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* info = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    auto* record = info ? reinterpret_cast<SServerMonitorData*>(info->itemOld.lParam) : nullptr;
    if (!record)
        return;
    // Must come before the delete, since closing the overview reads the server id from the record.
    if (CMonitorOverviewsFrame* overviews = m_pFrame ? m_pFrame->GetOverviews() : nullptr)
        overviews->RemoveMonitorOverviewView(record);
    delete record;
}
