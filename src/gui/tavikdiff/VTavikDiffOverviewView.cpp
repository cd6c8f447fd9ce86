// The overview view itself: its controls, the two server lists, the overview grid, the command
// state and the server events.

#include "gui/tavikdiff/VTavikDiffOverviewView.h"

#include "gui/controls/ServerPairStart.h"
#include "gui/platform/ui/DialogSize.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/platform/engineapi/TavikTables.h"
#include "base/platform/win/Clock.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/StringTable.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/tavikdiff/VTavikDiffFrame.h"
#include "gui/tavikdiff/VTavikDiffThread.h"

#include <chrono>
#include <initializer_list>

// Lets a user pick two servers, compare them, and lock or deploy between them, with the figures of
// both sides shown in a grid. Picking a left server refills the right list, and a change on either
// side discards the earlier results. ShowOverview later fills the grid and marks what differs. The
// button texts and enabled states are derived in UpdateCommandState from member flags and the
// selected pair, so it has to run after those change. Server notifications do not touch the
// controls; they post a message carrying a server id, and the message handlers then update the
// lists and texts.
IMPLEMENT_DYNCREATE(CVTavikDiffOverviewView, "CVTavikDiffOverviewView", CView)

namespace {

// The ids of the window's registered messages, read when a view is built (the message map
// skips an id of 0).
UINT s_msgThreadProgress = 0;
UINT s_msgThreadLog = 0;
UINT s_msgThreadDone = 0;
UINT s_msgThreadCancel = 0;
UINT s_msgConnectionLost = 0;
UINT s_msgServerChanged = 0;
UINT s_msgUpdateUI = 0;

// Runs from the constructor, before the window exists, so that the ids are in place when the
// message map is first searched for this window.
void ReadMessageIds()
{
    using namespace kez::tavikdiff;
    s_msgThreadProgress = GetTavikDiffMsgProgress();
    s_msgThreadLog = GetTavikDiffMsgLog();
    s_msgThreadDone = GetTavikDiffMsgDone();
    s_msgThreadCancel = GetTavikDiffMsgCancel();
    s_msgConnectionLost = GetTavikDiffMsgConnectionLost();
    s_msgServerChanged = GetTavikDiffMsgServerChanged();
    s_msgUpdateUI = GetTavikDiffMsgUpdateUI();
}

// Design size of the form in dialog units.
constexpr int kOverviewTemplateWidth = 636;
constexpr int kOverviewTemplateHeight = 160;
// The registration is the initialiser of this constant, so it runs during static initialisation
// and needs no explicit call.
const bool g_overviewTemplateSize =
    RegisterDialogSize(kez::tavikdiff::kIddOverview, SIZE{kOverviewTemplateWidth, kOverviewTemplateHeight}) != FALSE;
// CanUsePair demands this group on both servers before a lock or a deploy is offered.
constexpr int kGroupAdministrators = 1;
// A COLORREF keeps red in its lowest byte, so this value is pure red and not blue.
constexpr COLORREF kLockedSinceColor = 0x000000FF; // RGB(255, 0, 0)
// String table ids. Where they are used, LoadText gets an English fallback text along with the id.
constexpr UINT kStringLock = 177;
constexpr UINT kStringUnlock = 178;
constexpr UINT kStringLockAndDeployRight = 140;
constexpr UINT kStringDeployRight = 141;
constexpr UINT kStringLockAndDeployLeft = 142;
constexpr UINT kStringDeployLeft = 143;
constexpr UINT kStringRefresh = 5073;
constexpr UINT kStringCheckForDifferences = 5074;

// The order matters: CreateControls puts the first four texts above the columns and stacks the
// remaining five as row labels at the left of each side.
constexpr const wchar_t* kHeaderTexts[] = {L"Differences", L"Count",    L"Date",     L"Content",      L"Total items",
                                           L"Templates",   L"Concepts", L"Variants", L"Data elements"};
constexpr int kHeadersPerSide = 9;

// The grid's columns in dialog units, for a side starting at x.
struct SColumns
{
    int label;
    int icon;
    int differences;
    int count;
    int date;
};
// The columns must leave room for the field widths below. On the left, differences starts at 78
// and is 44 wide, so it ends at 122, two units before count at 124; the date ends at 170 + 82 =
// 252, before the centre column at 262. The right side is the same layout moved by 378 and ends at
// 630 of 636.
constexpr SColumns kLeftColumns{4, 64, 78, 124, 170};
constexpr SColumns kRightColumns{382, 442, 456, 502, 548};
constexpr int kHeaderY = 24;
constexpr int kFirstRowY = 36;
// The fields are 12 units high, which leaves a gap of 2 between rows.
constexpr int kRowStep = 14;
// Widths of the grid's number fields and of its date field (a whole local date and time).
constexpr int kNumberWidth = 44;
constexpr int kDateWidth = 82;

std::wstring LoadText(UINT id, const wchar_t* fallback)
{
    return kez::ui::LoadStringWithDefault(id, fallback);
}

ADTexterDataLocaleDateTime DateTexter()
{
    return {
        /*withSeconds=*/true, /*dateForm=*/false,          /*timeFirst=*/false,        L" ", L"", L"",
        /*withMinutes=*/true, /*useUserDatePattern=*/true, /*useUserTimePattern=*/true};
}

std::wstring DisplayName(const CKezDbServerBase* server)
{
    return CKezDbServerBase::GetDisplayName(server);
}

} // namespace

// The row new, update and delete messages share one handler, so a change to a table row takes the
// same path whatever its kind.
BEGIN_MESSAGE_MAP(CVTavikDiffOverviewView, CResizableFormView)
ON_WM_CTLCOLOR()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL(CBN_SELCHANGE, CVTavikDiffOverviewView::kIdCbServerLeft, &CVTavikDiffOverviewView::OnSelChangeLeftServer)
ON_CONTROL(CBN_SELCHANGE, CVTavikDiffOverviewView::kIdCbServerRight, &CVTavikDiffOverviewView::OnSelChangeRightServer)
ON_COMMAND(CVTavikDiffOverviewView::kIdPbLock, &CVTavikDiffOverviewView::OnLockDatabase)
ON_COMMAND(CVTavikDiffOverviewView::kIdPbCompare, &CVTavikDiffOverviewView::OnCheckDifferences)
ON_COMMAND(CVTavikDiffOverviewView::kIdPbDeployRight, &CVTavikDiffOverviewView::OnDeployLeftToRight)
ON_COMMAND(CVTavikDiffOverviewView::kIdPbDeployLeft, &CVTavikDiffOverviewView::OnDeployRightToLeft)
ON_REGISTERED_MESSAGE(s_msgThreadProgress, &CVTavikDiffOverviewView::OnMsgThreadProgress)
ON_REGISTERED_MESSAGE(s_msgThreadLog, &CVTavikDiffOverviewView::OnMsgThreadLog)
ON_REGISTERED_MESSAGE(s_msgThreadDone, &CVTavikDiffOverviewView::OnMsgThreadDone)
ON_REGISTERED_MESSAGE(s_msgThreadCancel, &CVTavikDiffOverviewView::OnMsgThreadCancel)
ON_REGISTERED_MESSAGE(s_msgConnectionLost, &CVTavikDiffOverviewView::OnMsgConnectionLost)
ON_REGISTERED_MESSAGE(s_msgServerChanged, &CVTavikDiffOverviewView::OnMsgServerChanged)
ON_REGISTERED_MESSAGE(s_msgUpdateUI, &CVTavikDiffOverviewView::OnMsgUpdateUI)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVTavikDiffOverviewView::OnMsgAttachServer)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowNew, &CVTavikDiffOverviewView::OnRowChanged)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowUpdate, &CVTavikDiffOverviewView::OnRowChanged)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowDelete, &CVTavikDiffOverviewView::OnRowChanged)
END_MESSAGE_MAP()

CVTavikDiffOverviewView::CVTavikDiffOverviewView()
    : CResizableFormView(kez::tavikdiff::kIddOverview),
      CKezDbServerListForCbServer(&m_cbLeft, true, true, false, false), m_updateReceiver(*this, m_hWnd)
{
    ReadMessageIds();
    // Puts the import state table into the watched set from the start, before a comparison has
    // named further tables.
    ResetWatchedTables();
}

// The window is gone by now: its WM_DESTROY unregistered the receivers and detached the servers.
CVTavikDiffOverviewView::~CVTavikDiffOverviewView() = default;

// ---- Creation ----

bool CVTavikDiffOverviewView::CreateControls()
{
    bool ok = true;
    // Takes positions and sizes in dialog units and converts them to pixels here, so the numbers
    // below are independent of the font size.
    const auto make = [&](CWnd& control, LPCWSTR className, const wchar_t* text, DWORD style, UINT id, int x, int y,
                          int cx, int cy) {
        // Create stands before "&& ok" on purpose: the other way round, the first failure would
        // short-circuit and the remaining controls would not be created.
        ok = control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy), this,
                            id) != FALSE &&
             ok;
    };
    constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kReadOnly = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER;
    // The height of 100 covers the dropped-down list as well; the closed box takes its height from
    // the font.
    make(m_cbLeft, L"ComboBox", L"", kDropList, kIdCbServerLeft, kLeftColumns.label, 4, 250, 100);
    make(m_cbRight, L"ComboBox", L"", kDropList, kIdCbServerRight, kRightColumns.label, 4, 250, 100);

    // The centre column: the commands and the texts under them.
    constexpr int kCentreX = 262;
    constexpr int kCentreWidth = 112;
    make(m_pbLock, L"Button", L"Lock database", WS_TABSTOP, kIdPbLock, kCentreX, 4, kCentreWidth, 14);
    make(m_pbCompare, L"Button", L"Check for differences", WS_TABSTOP, kIdPbCompare, kCentreX, 22, kCentreWidth, 14);
    // Both deploy buttons start disabled because there is no comparison result yet. The doubled
    // ampersand shows as a single one instead of marking a shortcut key.
    make(m_pbDeployRight, L"Button", L"Lock && deploy >>", WS_TABSTOP | WS_DISABLED, kIdPbDeployRight, kCentreX, 40,
         kCentreWidth, 14);
    make(m_pbDeployLeft, L"Button", L"<< Lock && deploy", WS_TABSTOP | WS_DISABLED, kIdPbDeployLeft, kCentreX, 58,
         kCentreWidth, 14);
    make(m_stModifications, L"Static", L"", SS_CENTER | SS_NOPREFIX, kIdStModifications, kCentreX, 76, kCentreWidth,
         18);
    make(m_stModificationTime, L"Static", L"", SS_CENTER | SS_NOPREFIX, kIdStModificationTime, kCentreX, 96,
         kCentreWidth, 18);
    make(m_edLockedSince, L"Edit", L"", ES_READONLY | ES_CENTER | ES_AUTOHSCROLL, kIdEdLockedSince, kCentreX, 116,
         kCentreWidth, 12);

    // Headers and row labels of both sides, then the grid.
    for (int side = 0; side < 2; ++side) {
        const SColumns& columns = side == 0 ? kLeftColumns : kRightColumns;
        const UINT firstId = side == 0 ? kIdHeaderLeft0 : kIdHeaderRight0;
        // Parallel to the first four entries of kHeaderTexts. The fourth, "Content", stands above
        // the row labels, which is why it uses the label position.
        const int headerX[] = {columns.differences, columns.count, columns.date, columns.label};
        const int headerWidth[] = {kNumberWidth, kNumberWidth, kDateWidth, 58};
        for (int header = 0; header < kHeadersPerSide; ++header) {
            // The array holds the nine left headers followed by the nine right ones: the right
            // "Date" header has index 1 * 9 + 2 = 11.
            CStatic& label = m_stHeaders[side * kHeadersPerSide + header];
            const bool isColumn = header < 4;
            const int x = isColumn ? headerX[header] : columns.label;
            // The extra 2 centres an 8 unit label beside a 12 unit field. "Templates" is header 5,
            // so it gets 36 + (5 - 4) * 14 + 2 = 52, next to the fields of row 1 at 50.
            const int y = isColumn ? kHeaderY : kFirstRowY + (header - 4) * kRowStep + 2;
            make(label, L"Static", kHeaderTexts[header], SS_LEFT | SS_NOPREFIX, firstId + header, x, y,
                 isColumn ? headerWidth[header] : 58, 8);
        }
        for (int row = 0; row < kRows; ++row) {
            SGridRow& grid = GetGridRow(side == 0, row);
            const int y = kFirstRowY + row * kRowStep;
            // Control ids are the first id of a block plus the row, so each block needs kRows
            // consecutive free ids.
            const UINT icon = (side == 0 ? kIdIconLeft0 : kIdIconRight0) + row;
            const UINT differences = (side == 0 ? kIdDifferencesLeft0 : kIdDifferencesRight0) + row;
            const UINT count = (side == 0 ? kIdCountLeft0 : kIdCountRight0) + row;
            const UINT date = (side == 0 ? kIdDateLeft0 : kIdDateRight0) + row;
            make(grid.icon, L"Static", L"", SS_NOPREFIX, icon, columns.icon, y + 1, 10, 10);
            make(grid.differences, L"Edit", L"", kReadOnly | ES_RIGHT, differences, columns.differences, y,
                 kNumberWidth, 12);
            make(grid.count, L"Edit", L"", kReadOnly | ES_RIGHT, count, columns.count, y, kNumberWidth, 12);
            make(grid.date, L"Edit", L"", kReadOnly, date, columns.date, y, kDateWidth, 12);
        }
    }

    // One line: a text longer than the window ends in an ellipsis and shows whole as the tip.
    make(m_stStatus, L"Static", L"", SS_CENTER | SS_NOPREFIX | SS_ENDELLIPSIS, kIdStStatus, 4, 132, 628, 10);
    make(m_progress, L"msctls_progress32", L"", 0, kIdProgress, 4, 144, 628, 12);
    // The helper creates its controls visible, so the status line and the progress bar have to be
    // hidden again until an operation needs them.
    if (m_stStatus.GetSafeHwnd())
        m_stStatus.ShowWindow(SW_HIDE);
    if (m_progress.GetSafeHwnd())
        m_progress.ShowWindow(SW_HIDE);
    return ok;
}

void CVTavikDiffOverviewView::AnchorControls()
{
    // The two lists stretch between their outer edge and the centre, the status line and progress
    // bar span the full width, and the rest keeps its size and moves with the centre. The anchors
    // are at the top throughout, so extra height moves nothing.
    for (CWnd* control : GetChildren()) {
        if (control == &m_cbLeft)
            AddAnchor(control, TOP_LEFT, TOP_CENTER);
        else if (control == &m_cbRight)
            AddAnchor(control, TOP_CENTER, TOP_RIGHT);
        else if (control == &m_stStatus || control == &m_progress)
            AddAnchor(control, TOP_LEFT, TOP_RIGHT);
        else
            AddAnchor(control, TOP_CENTER);
    }
}

void CVTavikDiffOverviewView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    const RECT design = ::DialogUnitsToPixels(0, 0, kOverviewTemplateWidth, kOverviewTemplateHeight);
    // The scroll range is the design size in pixels, so a window smaller than the form can scroll
    // to the controls outside it.
    SetScrollSizes(MM_TEXT, CSize(design.right - design.left, design.bottom - design.top));
    // An existing left list means the controls were made before, and creating them again is
    // skipped. A failure is reported, but the setup goes on, which is why later code tests the
    // window handles.
    if (!m_cbLeft.GetSafeHwnd() && !CreateControls())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The overview's controls could not be created!", false);

    ResetWatchedTables();
    m_uiTimer = SetTimer(kTimerId, kTimerMs);
    m_bDifferencesKnown = false;
    AnchorControls();
    m_edLockedSince.SetTextColor(kLockedSinceColor);
    UpdateCommandState();

    // Without an application object or a set of global servers nothing is attached, and the check
    // of the selection below ends the setup.
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp()) {
        if (const std::set<std::uint16_t>* servers = app->GetSetOfGlobalServers())
            AttachServers(*servers, app->GetCurrentServerHandle(), false);
    }
    // With no selected entry there is no pair to choose, so the list state is updated and the
    // start pair is skipped.
    if (m_cbLeft.GetCurSel() < 0) {
        EnDisableCbServer();
        return;
    }

    const int start = ChooseServerPairStart(
        m_cbLeft,
        [&](std::uint16_t id) {
            // An entry of the list may have no server behind it; that is reported, and the chooser
            // receives null for it.
            CKezDbServer* server = ConnectedServer(id);
            if (!server)
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A server of the list is not available.", true);
            return server;
        },
        [&](CKezDbServer& server) { return GetServerTypeOf(server); },
        [&](CKezDbServer& server, CKezDbServer& other) { return IsDeployPartnerOf(server, other); });
    // Setting the selection from code sends no CBN_SELCHANGE, so the handler that fills the right
    // list has to be called directly.
    m_cbLeft.SetCurSel(start);
    OnSelChangeLeftServer();
}

// ---- Helpers ----

std::int64_t CVTavikDiffOverviewView::Now()
{
    // Whole seconds since the clock's epoch; the cast cuts off the fraction, so 1.9 seconds become
    // 1.
    return std::chrono::duration_cast<std::chrono::seconds>(kez::win::CurrentClock().SystemNow().time_since_epoch())
        .count();
}

CKezDbServer* CVTavikDiffOverviewView::ConnectedServer(std::uint16_t serverId)
{
    // Id 0 stands for "no server" throughout this view. Null comes back for it and also when there
    // is no server registry, so callers test the result.
    if (serverId == 0)
        return nullptr;
    CKezDbServers* servers = CKezDbServers::GetInstance();
    return servers ? servers->GetServer(serverId) : nullptr;
}

std::uint16_t CVTavikDiffOverviewView::ServerIdOf(const CKezDbServerBase* server)
{
    // The lookup goes by display name, not by pointer. A null server or a missing registry gives
    // 0, which the callers treat as no server.
    CKezDbServers* servers = server ? CKezDbServers::GetInstance() : nullptr;
    return servers ? servers->GetServerIdByName(DisplayName(server)) : std::uint16_t{0};
}

std::uint16_t CVTavikDiffOverviewView::SelectedServerId(bool left)
{
    CCbServer& list = left ? m_cbLeft : m_cbRight;
    // Returns 0 before the list has a window as well as when nothing is selected, so callers need
    // one test for both cases.
    if (!list.GetSafeHwnd())
        return 0;
    const int selected = list.GetCurSel();
    return selected < 0 ? std::uint16_t{0} : list.GetServerOfItem(selected);
}

CVTavikDiffFrame* CVTavikDiffOverviewView::FindFrame() const
{
    // Inside the window the view finds its own frame; a view of its own has none.
    for (CWnd* parent = GetParent(); parent; parent = parent->GetParent())
        if (auto* frame = dynamic_cast<CVTavikDiffFrame*>(parent))
            return frame;
    return CVTavikDiffFrame::GetFrame(false);
}

void CVTavikDiffOverviewView::PushTexts()
{
    // Changing the two text members alone does not alter the display; this copies them to the
    // controls and skips a control that has no window.
    if (m_stModifications.GetSafeHwnd())
        m_stModifications.SetWindowTextW(m_strModification.c_str());
    if (m_stModificationTime.GetSafeHwnd())
        m_stModificationTime.SetWindowTextW(m_strModificationTime.c_str());
}

void CVTavikDiffOverviewView::HideStatus()
{
    if (m_stStatus.GetSafeHwnd())
        m_stStatus.ShowWindow(SW_HIDE);
    if (m_progress.GetSafeHwnd())
        m_progress.ShowWindow(SW_HIDE);
}

COLORREF CVTavikDiffOverviewView::GetBackgroundColor() const
{
    // 0 means that OnCtlColor has not captured the background yet. Callers must not paint with it,
    // since as a colour it would be black.
    return m_hBackground ? CBrush::FromHandle(m_hBackground)->GetColor() : COLORREF{0};
}

// ---- The server lists ----

void CVTavikDiffOverviewView::OnSelChangeLeftServer()
{
    if (!m_cbLeft.GetSafeHwnd())
        return;
    const int selected = m_cbLeft.GetCurSel();
    if (selected < 0)
        return;
    CKezDbServer* leftServer = ConnectedServer(m_cbLeft.GetServerOfItem(selected));
    // The check comes before the right list is emptied, so after this message the right list and
    // the earlier results are still in place.
    if (!leftServer) {
        AfxMessageBox(L"This server is not available!", MB_OK | MB_ICONERROR);
        return;
    }
    SelChangeServer();

    m_cbRight.ResetContent();
    bool partnerFound = false;
    for (int index = 0; index < m_cbLeft.GetCount(); ++index) {
        // Leaves the left server out of the right list, so that a server cannot be paired with
        // itself.
        if (index == selected)
            continue;
        const std::uint16_t id = m_cbLeft.GetServerOfItem(index);
        if (id == 0)
            return;
        CKezDbServer* server = ConnectedServer(id);
        // While a server is being detached it can still be found in the left list, so
        // OnPreDetachServer leaves its id in a member for this loop to skip. The id is used up
        // here, so that it does not affect a later rebuild.
        if (!server || (m_uiDetachingServerId != 0 && id == m_uiDetachingServerId)) {
            m_uiDetachingServerId = 0;
            continue;
        }
        // Just the first deploy partner found is added as the partner; further ones are added like
        // ordinary servers.
        const bool partner = !partnerFound && IsDeployPartnerOf(*leftServer, *server);
        CCbServerBase::AddServerToCb(&m_cbRight, server, partner);
        if (partner)
            partnerFound = true;
        else if (m_cbRight.GetCount() == 1)
            // The list selects its first entry by itself.
            m_cbRight.SetCurSel(-1);
    }
    // Fallback when no partner was found. With A on the left and B and C as the others, C is
    // preferred if it is A's partner; if neither is, B at index 0 is selected.
    if (m_cbRight.GetCount() > 0 && m_cbRight.GetCurSel() < 0)
        m_cbRight.SetCurSel(0);
    // The results belong to the former pair, so they are dropped once the new pair stands. This
    // also updates the buttons, which look at both selections.
    ResetResults();
    HideStatus();
}

void CVTavikDiffOverviewView::OnSelChangeRightServer()
{
    ResetResults();
    HideStatus();
}

// Returns true if the selection really changed. An unknown id, a missing window or an entry that
// is already selected gives false and leaves the results alone.
bool CVTavikDiffOverviewView::SelectLeftServer(std::uint16_t serverId)
{
    const int index = m_cbLeft.GetSafeHwnd() ? CCbServerBase::GetIndexOfServer(&m_cbLeft, serverId) : -1;
    if (index < 0 || index == m_cbLeft.GetCurSel())
        return false;
    m_cbLeft.SetCurSel(index);
    OnSelChangeLeftServer();
    return true;
}

// Searches the right list as the left selection has filled it. To set a whole pair, call
// SelectLeftServer first, because a left change empties and refills this list.
bool CVTavikDiffOverviewView::SelectRightServer(std::uint16_t serverId)
{
    const int index = m_cbRight.GetSafeHwnd() ? CCbServerBase::GetIndexOfServer(&m_cbRight, serverId) : -1;
    if (index < 0 || index == m_cbRight.GetCurSel())
        return false;
    m_cbRight.SetCurSel(index);
    OnSelChangeRightServer();
    return true;
}

// Expects the id of one of the two servers in use: an id that is not the left one is taken for the
// right one. On that side the selected entry is deleted without a search, so the server has to be
// the selected entry still.
void CVTavikDiffOverviewView::RemoveServerFromLists(std::uint16_t serverId)
{
    if (serverId == 0 || !m_cbLeft.GetSafeHwnd())
        return;
    const bool left = serverId == m_uiLeftServerId;
    CCbServer& own = left ? m_cbLeft : m_cbRight;
    CCbServer& other = left ? m_cbRight : m_cbLeft;
    const int selected = own.GetCurSel();
    if (selected < 0)
        return;
    own.DeleteString(selected);
    // The other list can hold the same server at a different position, so there it is searched by
    // id.
    for (int index = other.GetCount() - 1; index >= 0; --index) {
        if (other.GetServerOfItem(index) == serverId) {
            other.DeleteString(index);
            break;
        }
    }
    (left ? m_uiLeftServerId : m_uiRightServerId) = 0;
}

// ---- Results and the grid ----

void CVTavikDiffOverviewView::ResetWatchedTables()
{
    // Even an empty set leaves the import state table watched, because SetWatchedTables adds it.
    SetWatchedTables({});
}

// The new set is built before the lock is taken, and the lock covers just the swap. The guard is
// destroyed before the local set, so the old entries are also freed outside the lock.
void CVTavikDiffOverviewView::SetWatchedTables(const std::set<CUUID>& tables)
{
    std::set<CUUID> watched = tables;
    watched.insert(CUUID(kez::tavikdiff::kImportStateTable));
    std::lock_guard<std::mutex> guard(m_watchedLock);
    m_watchedTables.swap(watched);
}

bool CVTavikDiffOverviewView::IsTableWatched(const CUUID& table) const
{
    // Uses the same lock as the swap, so a caller on another thread sees either the old set or the
    // new one, not a mixture.
    std::lock_guard<std::mutex> guard(m_watchedLock);
    return m_watchedTables.count(table) != 0;
}

void CVTavikDiffOverviewView::ResetResults()
{
    m_bDifferencesExist = false;
    m_bDifferencesKnown = false;
    // While the background is unknown, the grid is left as it is; there is no colour yet to reset
    // the fields to.
    if (const COLORREF background = GetBackgroundColor(); background != 0) {
        for (SGridRow& row : m_grid) {
            for (CColorCtrl<CEdit>* field : {&row.differences, &row.count, &row.date}) {
                if (field->GetSafeHwnd())
                    field->SetWindowTextW(L"");
                field->SetBkColor(background);
            }
            row.icon.SetState(CIcon::eStateNone);
        }
    }
    ResetWatchedTables();
    if (CVTavikDiffFrame* frame = FindFrame()) {
        frame->ClearTables();
        frame->CloseAllDifferences();
    }
    // With no first modification, the compare button falls back from "Refresh" to "Check for
    // differences".
    m_tFirstModification = 0;
    m_uiModificationCount = 0;
    m_bImportRunning = false;
    UpdateModificationTexts();
    // Comes last because it reads the flags and times cleared above.
    UpdateCommandState();
}

void CVTavikDiffOverviewView::ShowOverview(const KezQZTavikDiff::OverviewMap& left,
                                           const KezQZTavikDiff::OverviewMap& right)
{
    const COLORREF background = GetBackgroundColor();
    for (int row = 0; row < kRows; ++row) {
        // The row number is used directly as the element key, so the row labels must follow the
        // order of ETavikElement.
        const auto key = static_cast<KezQZTavikDiff::ETavikElement>(row);
        const auto leftEntry = left.find(key);
        const auto rightEntry = right.find(key);
        const KezQZTavikDiff::STavikOverview* leftOverview = leftEntry == left.end() ? nullptr : &leftEntry->second;
        const KezQZTavikDiff::STavikOverview* rightOverview = rightEntry == right.end() ? nullptr : &rightEntry->second;
        bool different = false;
        // A comparison needs both sides. If one is missing, the field colours stay as they were
        // and SetOverviewRow writes N/A for that side.
        if (leftOverview && rightOverview) {
            SGridRow& leftRow = GetGridRow(true, row);
            SGridRow& rightRow = GetGridRow(false, row);
            // Order matches the two field arrays below. If the sides agree in differences and date
            // but have counts 120 and 118, both count fields are coloured and the others get the
            // background, while the icons of both sides show the row as different.
            const bool differs[] = {
                leftOverview->differences != rightOverview->differences, leftOverview->count != rightOverview->count,
                static_cast<std::int64_t>(leftOverview->time) != static_cast<std::int64_t>(rightOverview->time)};
            CColorCtrl<CEdit>* leftFields[] = {&leftRow.differences, &leftRow.count, &leftRow.date};
            CColorCtrl<CEdit>* rightFields[] = {&rightRow.differences, &rightRow.count, &rightRow.date};
            for (int field = 0; field < 3; ++field) {
                if (differs[field]) {
                    leftFields[field]->SetBkColor(kez::tavikdiff::kColorDiffers);
                    rightFields[field]->SetBkColor(kez::tavikdiff::kColorDiffers);
                    different = true;
                } else if (background != 0) {
                    leftFields[field]->SetBkColor(background);
                    rightFields[field]->SetBkColor(background);
                }
            }
            // Content can differ while the three figures agree. No field is coloured then, so the
            // icon is the one sign of the difference.
            if (!(leftOverview->checksum == rightOverview->checksum))
                different = true;
        }
        SetOverviewRow(true, row, leftOverview, different);
        SetOverviewRow(false, row, rightOverview, different);
    }
}

void CVTavikDiffOverviewView::SetOverviewRow(bool left, int row, const KezQZTavikDiff::STavikOverview* overview,
                                             bool different)
{
    // A row outside the grid is ignored, before it can be used as an index.
    if (row < 0 || row >= kRows)
        return;
    SGridRow& grid = GetGridRow(left, row);
    std::wstring differences = L"N/A";
    std::wstring count = L"N/A";
    std::wstring date = L"N/A";
    if (overview) {
        const KezAD::ADTexterDataDefault numbers;
        numbers.GetText(differences, overview->differences);
        numbers.GetText(count, overview->count);
        DateTexter().GetText(date, overview->time);
    }
    if (grid.differences.GetSafeHwnd()) {
        grid.differences.SetWindowTextW(differences.c_str());
        grid.count.SetWindowTextW(count.c_str());
        grid.date.SetWindowTextW(date.c_str());
    }
    grid.icon.SetState(different ? CIcon::eStateDifferent : CIcon::eStateEqual);
}

// ---- Command state ----

bool CVTavikDiffOverviewView::CanUsePair(std::uint16_t sourceId, std::uint16_t destinationId, CKezDbServer*& source,
                                         CKezDbServer*& destination)
{
    // Both output pointers are set even when the result is false, and either may be null then.
    // Callers use them after a true result, which guarantees two different connected servers with
    // administrator rights on both.
    source = ConnectedServer(sourceId);
    destination = ConnectedServer(destinationId);
    return source && destination && source != destination && GetUserGroupOf(*source) == kGroupAdministrators &&
           GetUserGroupOf(*destination) == kGroupAdministrators;
}

bool CVTavikDiffOverviewView::CanLockDatabase()
{
    CKezDbServer* left = nullptr;
    CKezDbServer* right = nullptr;
    return CanUsePair(SelectedServerId(true), SelectedServerId(false), left, right);
}

bool CVTavikDiffOverviewView::CanDeploy(bool fromLeft)
{
    CKezDbServer* source = nullptr;
    CKezDbServer* destination = nullptr;
    // Passing the flag and its negation turns the pair round: for fromLeft = false the right
    // server is the source and the left one the destination.
    if (!CanUsePair(SelectedServerId(fromLeft), SelectedServerId(!fromLeft), source, destination))
        return false;
    // A replication server takes deploys from its partner only.
    if (IsDeployReplicationServerOf(*destination))
        return IsDeployPartnerOf(*source, *destination);
    return true;
}

void CVTavikDiffOverviewView::UpdateCommandState()
{
    // May be called before the controls exist; the lock button's handle stands for the whole set.
    if (!m_pbLock.GetSafeHwnd())
        return;
    const bool bothSelected = SelectedServerId(true) != 0 && SelectedServerId(false) != 0;
    const bool running = m_bOperationRunning;

    m_pbLock.SetWindowTextW(m_bDatabaseLocked ? LoadText(kStringUnlock, L"Un&lock database").c_str()
                                              : LoadText(kStringLock, L"&Lock database").c_str());
    m_pbLock.EnableWindow(!running && bothSelected && CanLockDatabase());

    // An operation that can be cancelled turns this button into "Cancel" and keeps it enabled; one
    // that cannot leaves it disabled. Otherwise "Refresh" needs both a known comparison and a
    // modification recorded since.
    std::wstring compare;
    if (running && m_bCancellable)
        compare = L"Cancel";
    else if (m_tFirstModification != 0 && m_bDifferencesKnown)
        compare = LoadText(kStringRefresh, L"Refresh");
    else
        compare = LoadText(kStringCheckForDifferences, L"Check for differences");
    m_pbCompare.SetWindowTextW(compare.c_str());
    m_pbCompare.EnableWindow((!running || m_bCancellable) && bothSelected);

    // The comparison relies on the order of the result states: eResultDiff and the states above it
    // permit a deploy. The three other conditions must hold as well.
    const bool deployable = !running && m_bDifferencesExist && m_iResultState >= eResultDiff && m_bDifferencesKnown;
    // If the database is locked already, the text drops the "Lock" part, as no lock remains to be
    // taken.
    m_pbDeployRight.SetWindowTextW(m_bDatabaseLocked
                                       ? LoadText(kStringDeployRight, L"Deploy >>").c_str()
                                       : LoadText(kStringLockAndDeployRight, L"Lock && deploy >>").c_str());
    // CanDeploy is evaluated after the flags, so the servers are not asked for rights when there
    // is nothing to deploy.
    m_pbDeployRight.EnableWindow(deployable && CanDeploy(true));
    m_pbDeployLeft.SetWindowTextW(m_bDatabaseLocked ? LoadText(kStringDeployLeft, L"<< Deploy").c_str()
                                                    : LoadText(kStringLockAndDeployLeft, L"<< Lock && deploy").c_str());
    m_pbDeployLeft.EnableWindow(deployable && CanDeploy(false));

    // The pair must not change while it is locked, and a list with a single entry offers no
    // choice.
    for (CCbServer* list : {&m_cbLeft, &m_cbRight})
        list->EnableWindow(!m_bDatabaseLocked && list->GetCount() > 1);
    m_edLockedSince.EnableWindow(TRUE);
}

LRESULT CVTavikDiffOverviewView::OnMsgUpdateUI(WPARAM, LPARAM)
{
    UpdateCommandState();
    return 0;
}

// ---- Colours ----

HBRUSH CVTavikDiffOverviewView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CResizableFormView::OnCtlColor(pDC, pWnd, nCtlColor);
    // The background is captured once, at the first static control; after that the base class's
    // answer is passed through.
    if (nCtlColor != CTLCOLOR_STATIC || m_hBackground)
        return brush;
    // The form's own answer leaves statics to their parent's background (or to a control's
    // own colours): the brush is the form's face colour then.
    const CBrush* answered = brush ? CBrush::FromHandle(brush) : nullptr;
    // Only a solid, existing brush has a colour worth copying. A hollow one, or one whose colour
    // is 0, leads to the system's face colour instead.
    if (answered && !answered->IsHollow() && answered->IsCreated() && answered->GetColor() != 0) {
        m_backgroundBrush.CreateSolidBrush(answered->GetColor());
    } else {
        // A face colour of black would look like "unknown", so it is replaced by the nearly black
        // 0x010101.
        COLORREF face = ::GetSysColor(COLOR_3DFACE);
        // 0 stands for an unknown background.
        m_backgroundBrush.CreateSolidBrush(face != 0 ? face : COLORREF{0x010101});
    }
    // The handle belongs to m_backgroundBrush, so that member has to live as long as the grid
    // icons use it.
    m_hBackground = m_backgroundBrush;
    for (SGridRow& row : m_grid)
        row.icon.SetBrush(m_hBackground);
    return m_hBackground;
}

// ---- Server events ----

void CVTavikDiffOverviewView::OnNotification(const SConnectionLostPara& para)
{
    // Posting returns at once and leaves the work to the window's own thread. The id is sent
    // instead of the pointer, since the server may be gone when the message is handled.
    const std::uint16_t id = ServerIdOf(para.connection);
    if (id != 0 && (id == m_uiLeftServerId || id == m_uiRightServerId))
        ::PostMessageW(m_hWnd, s_msgConnectionLost, id, 0);
}

void CVTavikDiffOverviewView::OnNotification(const SServerChangedPara& para)
{
    // Filtered like a lost connection: changes of servers outside the current pair post nothing.
    // The kind of change travels in the second parameter.
    const std::uint16_t id = ServerIdOf(para.server);
    if (id != 0 && (id == m_uiLeftServerId || id == m_uiRightServerId))
        ::PostMessageW(m_hWnd, s_msgServerChanged, id, static_cast<LPARAM>(para.change));
}

LRESULT CVTavikDiffOverviewView::OnMsgConnectionLost(WPARAM wParam, LPARAM)
{
    const auto id = static_cast<std::uint16_t>(wParam);
    // The pair can change between posting and handling, so the id is checked again. The full
    // parameter is tested too, because the cast drops the high bits: 0x10001 would become id 1.
    if (wParam == 0 || wParam > 0xFFFF || (id != m_uiLeftServerId && id != m_uiRightServerId))
        return 0;
    RemoveServerFromLists(id);
    ResetResults();
    // Set after ResetResults, which runs UpdateModificationTexts, so that this message is what
    // PushTexts finally shows.
    m_strModification = L"Server not available.";
    PushTexts();
    return 0;
}

LRESULT CVTavikDiffOverviewView::OnMsgServerChanged(WPARAM wParam, LPARAM lParam)
{
    const auto id = static_cast<std::uint16_t>(wParam);
    // Accepts the change values 0 and 1 and ignores others, along with ids that no longer belong
    // to the pair.
    if (lParam > 1 || lParam < 0 || wParam == 0 || wParam > 0xFFFF ||
        (id != m_uiLeftServerId && id != m_uiRightServerId))
        return 0;
    // A running operation is stopped before the lock is released, so that it does not go on
    // working without the lock.
    if (m_bOperationRunning)
        StopOperation(true);
    if (m_bDatabaseLocked)
        LockDatabase(false);
    RemoveServerFromLists(id);
    m_strModification = L"Server changed.";
    CKezDbServers* servers = CKezDbServers::GetInstance();
    // The name can be missing; the second text then keeps its former value.
    if (const std::wstring* name = servers ? servers->GetServerName(id) : nullptr)
        m_strModificationTime = L"'" + *name + L"' has changed!";
    PushTexts();
    UpdateCommandState();
    return 0;
}

LRESULT CVTavikDiffOverviewView::OnMsgAttachServer(WPARAM wParam, LPARAM lParam)
{
    // Forwards to the server list base so that the message map can name a handler of this class.
    return CKezDbServerList::OnMsgAttachServer(wParam, lParam);
}

bool CVTavikDiffOverviewView::CanAttachServer(std::uint16_t& serverId)
{
    // Limits the list to servers that can be found and support the Tavik feature; the id passed by
    // reference is left unchanged.
    CKezDbServer* server = FindServer(serverId);
    return server && server->Supports(CKezDbI::eFeatureTavik);
}

bool CVTavikDiffOverviewView::OnPostAttachServer(CKezDbServer* server)
{
    if (!server)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    // A new server may belong in the right list as well, so that list is rebuilt for the current
    // left selection, which also discards the results.
    OnSelChangeLeftServer();
    return true;
}

bool CVTavikDiffOverviewView::OnPreDetachServer(CKezDbServer* server)
{
    if (!server)
        return true;
    const std::uint16_t leaving = ServerIdOf(server);
    if (const auto found = m_connections.find(leaving); leaving != 0 && found != m_connections.end()) {
        CKezDbServerBase* connection = found->second.get();
        // A thread that works on the connection ends before it goes.
        if (m_bOperationRunning && (connection == m_pLeftConnection || connection == m_pRightConnection))
            StopOperation(true);
        // These six pointers do not own the connection; the map does. They are cleared before the
        // entry is erased, as they would otherwise point to a destroyed object.
        for (CKezDbI** used :
             {&m_pLeftConnection, &m_pRightConnection, &m_pLockedLeft, &m_pLockedRight, &m_pDeployFrom, &m_pDeployTo})
            if (*used == connection)
                *used = nullptr;
        if (connection)
            connection->Logout();
        m_connections.erase(found);
    }
    // When the view is closing or has no list, releasing the connection is enough and no new
    // selection is needed.
    if (m_bClosing || !m_cbLeft.GetSafeHwnd())
        return true;

    m_uiDetachingServerId = 0;
    int candidate = -1;
    int mainCandidate = -1;
    for (int index = 0; index < m_cbLeft.GetCount(); ++index) {
        const std::uint16_t id = m_cbLeft.GetServerOfItem(index);
        if (id == 0)
            return true;
        CKezDbServer* entry = ConnectedServer(id);
        // The leaving server is still in the left list at this point, so it must not become the
        // new selection. Its id is kept for the rebuild of the right list.
        if (!entry || id == leaving) {
            m_uiDetachingServerId = id;
            continue;
        }
        if (candidate < 0)
            candidate = index;
        if (mainCandidate < 0 && GetServerTypeOf(*entry) == CKezDbI::eServerTypeMain)
            mainCandidate = index;
    }
    if (candidate >= 0) {
        // A main server is preferred over the first usable entry. With the leaving server at 0,
        // another type at 1 and a main server at 2, candidate is 1 and mainCandidate 2, so 2 is
        // selected.
        m_cbLeft.SetCurSel(mainCandidate >= 0 ? mainCandidate : candidate);
        OnSelChangeLeftServer();
    }
    return true;
}

void CVTavikDiffOverviewView::OnPostRemoveServerFromCb(CKezDbServer* /*server*/)
{
    // The entry count decides whether the lists are enabled, so the state is worked out again
    // after a removal, unless the view is closing.
    if (!m_bClosing)
        UpdateCommandState();
}

// ---- What the view asks of servers ----

CKezDbI::EServerType CVTavikDiffOverviewView::GetServerTypeOf(CKezDbI& server)
{
    return server.GetServerType();
}

bool CVTavikDiffOverviewView::IsDeployPartnerOf(CKezDbI& server, CKezDbI& other)
{
    // The first server is the one asked about the second. Callers pass the left server or the
    // deploy source first, so keep that order.
    return server.IsDeployPartner(&other);
}

bool CVTavikDiffOverviewView::IsDeployReplicationServerOf(CKezDbI& server)
{
    return server.IsDeployReplicationServer();
}

std::uint32_t CVTavikDiffOverviewView::GetSessionPriorityOf(CKezDbI& server)
{
    return server.GetSessionPriority();
}

int CVTavikDiffOverviewView::GetUserGroupOf(CKezDbI& server)
{
    // CanUsePair compares this group with kGroupAdministrators for both servers.
    return server.GetUser().GetGroupID();
}
