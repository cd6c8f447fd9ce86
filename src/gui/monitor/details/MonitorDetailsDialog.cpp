/*
 * Shows one server's live figures in a modeless, self-deleting dialog: totals per object type,
 * files in memory, general counters and function call statistics. Display finds or creates the
 * dialog of a server, and window creation runs OnInitDialog, which builds the controls, collapses
 * the layout, fills the lists once and then starts the refresh timer. Each tick, and each change
 * of rate, session or the functions box, goes through RefreshData, which borrows a session under
 * m_refreshLock and hands it to the three table refreshers. The functions part is fetched only
 * while its box is checked, and the box stays checked only for a user with the needed rights.
 * Stopping the timers, waiting for the lock and emptying the lists must come before the window is
 * destroyed, because destroying it deletes the object.
 */
#include "gui/monitor/details/MonitorDetailsDialog.h"

#include "base/abstractdata/RowKezDbType.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Stacking.h"
#include "gui/platform/ui/WinApp.h"

#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <system_error>

namespace {

// The notification code of a button click.
constexpr WORD kClicked = 0;
// The box flips its own state on a click, so OnShowFunctions already reads the new state and has
// to set it back itself when it refuses.
constexpr DWORD kAutoCheckBox = 0x0003;
// With LVS_OWNERDATA the native list stores no item texts but asks for them when it draws, so what
// it shows lives in the row objects behind it.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA;
constexpr std::uint32_t kReplicationServer = 3;
constexpr std::uint32_t kSystemAdministratorPriority = 0x800;
constexpr int kAdministratorsGroup = 1;
constexpr wchar_t kNotAvailable[] = L"N/A";

// The labels and values of the "General" group, one row every 10 units from y = 370.
struct SGeneralRow
{
    int label;
    int value;
    const wchar_t* text;
};
// CreateControls, SetAnchors and ApplyLayout all walk this table, so a row added here is created,
// anchored and shown or hidden with the others. Its value id must also be added to kValueTexts to
// start as "N/A".
constexpr SGeneralRow kGeneralRows[] = {
    {CMonitorDetailsDialog::IDC_ST_LOGINS, CMonitorDetailsDialog::IDC_ST_LOGINS_VALUE,
     L"Logins since start of server:"},
    {CMonitorDetailsDialog::IDC_ST_ACTIVE_SESSIONS, CMonitorDetailsDialog::IDC_ST_ACTIVE_SESSIONS_VALUE,
     L"Active sessions:"},
    {CMonitorDetailsDialog::IDC_ST_LOCKED_FILES, CMonitorDetailsDialog::IDC_ST_LOCKED_FILES_VALUE, L"Locked files:"},
    {CMonitorDetailsDialog::IDC_ST_USED_HANDLES, CMonitorDetailsDialog::IDC_ST_USED_HANDLES_VALUE,
     L"Used file handles:"},
    {CMonitorDetailsDialog::IDC_ST_FILES_OPENED, CMonitorDetailsDialog::IDC_ST_FILES_OPENED_VALUE,
     L"Files opened since start of server:"},
    {CMonitorDetailsDialog::IDC_ST_OPEN_FILES, CMonitorDetailsDialog::IDC_ST_OPEN_FILES_VALUE,
     L"Currently opened files:"},
    {CMonitorDetailsDialog::IDC_ST_FUNCTION_COUNT, CMonitorDetailsDialog::IDC_ST_FUNCTION_COUNT_VALUE, L"Functions:"},
};

// These lie under the function list and are shown, hidden and anchored together. They are not in
// kValueTexts because InitControls gives them a prefix, as in "Calls: N/A".
constexpr int kSummaryTexts[] = {CMonitorDetailsDialog::IDC_ST_CALLS, CMonitorDetailsDialog::IDC_ST_RETURNS,
                                 CMonitorDetailsDialog::IDC_ST_EXCEPTIONS};

// The value texts that read "N/A" until a refresh fills them.
constexpr int kValueTexts[] = {
    CMonitorDetailsDialog::IDC_ST_PROJECTS_VALUE,        CMonitorDetailsDialog::IDC_ST_FOLDERS_VALUE,
    CMonitorDetailsDialog::IDC_ST_FILES_VALUE,           CMonitorDetailsDialog::IDC_ST_SIZE_VALUE,
    CMonitorDetailsDialog::IDC_ST_MEMORY_FILES_VALUE,    CMonitorDetailsDialog::IDC_ST_LOGINS_VALUE,
    CMonitorDetailsDialog::IDC_ST_ACTIVE_SESSIONS_VALUE, CMonitorDetailsDialog::IDC_ST_LOCKED_FILES_VALUE,
    CMonitorDetailsDialog::IDC_ST_USED_HANDLES_VALUE,    CMonitorDetailsDialog::IDC_ST_FILES_OPENED_VALUE,
    CMonitorDetailsDialog::IDC_ST_OPEN_FILES_VALUE,      CMonitorDetailsDialog::IDC_ST_FUNCTION_COUNT_VALUE,
};

// The dialogs with a window, so that each server's one is found again.
std::vector<CMonitorDetailsDialog*>& OpenDialogs()
{
    // The list is built on first use. The constructor enters a dialog before its window exists and
    // the destructor takes it out, so an entry may have no window; whoever walks the list must
    // check for that.
    static std::vector<CMonitorDetailsDialog*> s_dialogs;
    return s_dialogs;
}

// p = returns in per cent of the calls; both 0 when there were no calls.
std::pair<double, double> ReturnAndExceptionPercentages(std::int32_t calls, std::int32_t returns)
{
    // Without this the division below would be 0/0 and the texts would show a number that means
    // nothing.
    if (calls == 0)
        return {0.0, 0.0};
    // With 200 calls and 190 returns this gives 95.0, and the second value is the rest, 5.0.
    // Taking the rest instead of dividing again keeps the sum of both at 100.
    const double returned = static_cast<double>(returns) / static_cast<double>(calls) * 100.0;
    return {returned, 100.0 - returned};
}

} // namespace

// Windows gives the same number to every caller that registers the same string, so a receiver can
// recognise the message by registering this text too. The text must therefore stay the same on
// both sides.
const UINT CMonitorDetailsDialog::m_msgClose = RegisterWindowMessageW(L"KezDbManagerCMonitorDialogDetailsClose");

// The update handler of the session box is not driven by a notification but by
// UpdateDialogControls, which StartRefresh calls, so the box follows the server's abilities each
// time refreshing starts.
BEGIN_MESSAGE_MAP(CMonitorDetailsDialog, CResizableDialog)
ON_WM_TIMER()
ON_CONTROL(kClicked, CMonitorDetailsDialog::IDC_CH_SHOW_FUNCTIONS, &CMonitorDetailsDialog::OnShowFunctions)
ON_CONTROL(CBN_SELCHANGE, CMonitorDetailsDialog::IDC_CB_REFRESH_RATE, &CMonitorDetailsDialog::OnSelchangeRefreshRate)
ON_CONTROL(CBN_SELCHANGE, CMonitorDetailsDialog::IDC_CB_SESSIONS, &CMonitorDetailsDialog::OnSelchangeSession)
ON_UPDATE_COMMAND_UI(CMonitorDetailsDialog::IDC_CB_SESSIONS, &CMonitorDetailsDialog::OnUpdateSession)
ON_COMMAND(CMonitorDetailsDialog::IDC_PB_CLOSE, &CMonitorDetailsDialog::OnPbClose)
END_MESSAGE_MAP()

// ---- Finding, opening and closing ----

CMonitorDetailsDialog* CMonitorDetailsDialog::FindMonitorDetailsDialogOfServer(std::uint16_t serverId)
{
    // A dialog whose window is not yet created or already gone is passed over, so a result always
    // has a window that can be raised or destroyed.
    for (CMonitorDetailsDialog* dialog : OpenDialogs())
        if (dialog->GetSafeHwnd() && dialog->m_usServerId == serverId)
            return dialog;
    return nullptr;
}

// Returns null for the ids 0 and 255, when the dialog is not open and create is false, and when
// memory or the window cannot be had. An open dialog is reused and raised, so a server gets one at
// most. A sessionId of 0 leaves the chosen session alone.
CMonitorDetailsDialog* CMonitorDetailsDialog::Display(std::uint16_t serverId, bool create, std::uint32_t sessionId)
{
    if (serverId == 0 || serverId == 255)
        return nullptr;
    CMonitorDetailsDialog* dialog = FindMonitorDetailsDialogOfServer(serverId);
    if (!dialog) {
        if (!create)
            return nullptr;
        dialog = new (std::nothrow) CMonitorDetailsDialog(AfxGetMainWnd(), serverId);
        if (!dialog)
            return nullptr;
        if (!dialog->m_bCreated) {
            // Deleting here does not clash with PostNcDestroy: that one deletes only when
            // m_bCreated is set, and the flag is assigned after Create has returned, so a failed
            // creation leaves the object to this caller.
            delete dialog;
            return nullptr;
        }
    }
    dialog->SelectSession(sessionId);
    dialog->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return dialog;
}

// Goes straight to DestroyWindow, so unlike OnCancel it posts no m_msgClose to the parent. The
// object is deleted on the way through PostNcDestroy, and the pointer is dead afterwards.
void CMonitorDetailsDialog::Close(std::uint16_t serverId)
{
    if (serverId == 0 || serverId == 255)
        return;
    if (CMonitorDetailsDialog* dialog = FindMonitorDetailsDialogOfServer(serverId))
        dialog->DestroyWindow();
}

// Create runs OnInitDialog before it returns, so everything that uses must be set first: caption,
// style, initial size and the window to centre on. The initial size holds the full layout with the
// functions part; OnInitDialog then collapses it.
CMonitorDetailsDialog::CMonitorDetailsDialog(CWnd* parent, std::uint16_t serverId)
    : CResizableDialog(IDD, parent), m_pParent(parent), m_usServerId(serverId)
{
    m_strCaption = L"Monitor details";
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 637, 466);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
    m_pOpenedFrom = kez::ui::WorkedInWindow();
    OpenDialogs().push_back(this);
    m_bCreated = Create(IDD, parent) != FALSE;
}

CMonitorDetailsDialog::~CMonitorDetailsDialog()
{
    auto& dialogs = OpenDialogs();
    // Without this, the next search by server id would read a deleted object.
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
}

// The last call the window makes on the object, and the point where a successfully created dialog
// frees itself. Nothing may touch a member after the delete, nor after any DestroyWindow call that
// leads here.
void CMonitorDetailsDialog::PostNcDestroy()
{
    m_pParent = nullptr;
    m_refreshTimer = 0;
    m_lightTimer = 0;
    if (m_bCreated)
        delete this;
}

void CMonitorDetailsDialog::OnPbClose()
{
    OnCancel();
}

// Does not pass on to the base class: the usual cancel handling ends a modal loop, while this
// modeless dialog has to destroy its window. The message is posted, not sent, so the parent
// handles it later, when this object may be gone; it carries no parameters that could lead back
// here.
void CMonitorDetailsDialog::OnCancel()
{
    if (m_pParent && m_pParent->GetSafeHwnd())
        ::PostMessageW(m_pParent->GetSafeHwnd(), m_msgClose, 0, 0);
    else
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    // Must stay the last statement, since the object is deleted inside.
    DestroyDialog();
}

// The order matters: the timers are stopped first so that no new refresh begins, then a running
// one is waited for by taking and releasing the lock, and only then are the rows removed that it
// might still be filling. DestroyWindow comes last because it ends in the delete.
void CMonitorDetailsDialog::DestroyDialog()
{
    StopRefresh();
    // A refresh still running finishes before the dialog goes.
    if (m_refreshLock.try_lock_for(std::chrono::hours(24)))
        m_refreshLock.unlock();
    else
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    m_lcTotal.DeleteAllRows(true, true);
    m_lcMemory.DeleteAllRows(true, true);
    m_lcFunctions.DeleteAllRows(true, true);
    m_mapFunctionNames.clear();
    m_pParent = nullptr;
    DestroyWindow();
}

// ---- Controls ----

void CMonitorDetailsDialog::CreateControls()
{
    using kez::controls::CreateDialogStatic;
    // Positions in this method are in dialog units, which scale with the dialog font; the
    // conversion to pixels is made here for the group boxes and at each call for the others.
    const auto group = [this](kez::preferences::CGroupBox& box, int id, const wchar_t* text, int x, int y, int cx,
                              int cy, bool visible) {
        box.Create(L"Button", text, WS_CHILD | (visible ? WS_VISIBLE : 0), ::DialogUnitsToPixels(x, y, cx, cy), this,
                   static_cast<UINT>(id));
    };
    const auto text = [this](int id, const wchar_t* value, DWORD style, int x, int y, int cx) {
        auto label = std::make_unique<CStatic>();
        CreateDialogStatic(*label, *this, id, value, style, x, y, cx, 8);
        // The map owns the label objects, which would otherwise end with this lambda while their
        // windows live on. An id used twice would replace, and so destroy, the earlier label.
        m_statics[id] = std::move(label);
    };
    const auto value = [&](int id, int x, int y) { text(id, kNotAvailable, SS_RIGHT, x, y, 40); };

    group(m_gbPreferences, IDC_GB_PREFERENCES, L"Preferences", 6, 6, 198, 26, true);
    group(m_gbTotal, IDC_GB_TOTAL, L"Total", 6, 36, 198, 162, true);
    group(m_gbMemory, IDC_GB_MEMORY, L"Memory", 6, 202, 198, 152, true);
    group(m_gbGeneral, IDC_GB_GENERAL, L"General", 6, 358, 198, 84, true);
    // Created hidden, and ApplyLayout does not show it either. Its rectangle serves as a measure:
    // the left edge is where the collapsed window ends, the right edge where the full one does.
    group(m_gbFunctions, IDC_GB_FUNCTIONS, L"Functions", 210, 6, 410, 454, false);

    CreateDialogStatic(m_stRefreshRate, *this, IDC_ST_REFRESH_RATE, L"Refresh rate:", SS_LEFT, 12, 18, 45, 8);
    m_cbRefreshRate.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                           ::DialogUnitsToPixels(61, 15, 66, 30), this, static_cast<UINT>(IDC_CB_REFRESH_RATE));
    m_chShowFunctions.Create(L"Button", L"Show functions", WS_CHILD | WS_VISIBLE | WS_TABSTOP | kAutoCheckBox,
                             ::DialogUnitsToPixels(132, 18, 66, 10), this, static_cast<UINT>(IDC_CH_SHOW_FUNCTIONS));
    // Right to left puts the box to the right of its text, at the edge of the group.
    if (QCheckBox* box = m_chShowFunctions.CheckBox())
        box->setLayoutDirection(Qt::RightToLeft);

    text(IDC_ST_PROJECTS, L"Projects:", SS_LEFT, 12, 48, 34);
    value(IDC_ST_PROJECTS_VALUE, 48, 48);
    text(IDC_ST_FOLDERS, L"Folders:", SS_LEFT, 122, 48, 34);
    value(IDC_ST_FOLDERS_VALUE, 158, 48);
    text(IDC_ST_FILES, L"Files:", SS_LEFT, 12, 58, 34);
    value(IDC_ST_FILES_VALUE, 48, 58);
    text(IDC_ST_SIZE, L"Size:", SS_LEFT, 126, 58, 30);
    value(IDC_ST_SIZE_VALUE, 158, 58);
    m_lcTotal.Create(L"ListView", nullptr, kListStyle, ::DialogUnitsToPixels(12, 70, 186, 122), this,
                     static_cast<UINT>(IDC_LC_TOTAL));

    text(IDC_ST_MEMORY_FILES, L"Files:", SS_LEFT, 12, 214, 34);
    value(IDC_ST_MEMORY_FILES_VALUE, 48, 214);
    m_lcMemory.Create(L"ListView", nullptr, kListStyle, ::DialogUnitsToPixels(12, 226, 186, 122), this,
                      static_cast<UINT>(IDC_LC_MEMORY));

    // Seven rows from 370 in steps of 10 put the last one at 430. With a text height of 8 it ends
    // at 438, inside the group box, which runs from 358 to 442. An eighth row would need a taller
    // box.
    int y = 370;
    for (const SGeneralRow& row : kGeneralRows) {
        text(row.label, row.text, SS_LEFT, 12, y, 130);
        value(row.value, 158, y);
        y += 10;
    }

    text(IDC_ST_FUNCTIONS, L"Functions:", SS_LEFT, 210, 6, 38);
    m_cbSessions.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                        ::DialogUnitsToPixels(258, 4, 362, 30), this, static_cast<UINT>(IDC_CB_SESSIONS));
    m_lcFunctions.Create(L"ListView", nullptr, kListStyle | LVS_SHOWSELALWAYS, ::DialogUnitsToPixels(210, 21, 410, 421),
                         this, static_cast<UINT>(IDC_LC_FUNCTIONS));
    text(IDC_ST_CALLS, kNotAvailable, SS_LEFT, 211, 446, 60);
    text(IDC_ST_RETURNS, kNotAvailable, SS_LEFT, 271, 446, 105);
    text(IDC_ST_EXCEPTIONS, kNotAvailable, SS_LEFT, 376, 446, 110);

    kez::controls::CreateDialogButton(m_pbClose, *this, IDC_PB_CLOSE, L"Close", 6, 446, 50, 14);
    SetDefID(IDC_PB_CLOSE);
    if (QPushButton* close = m_pbClose.Button())
        close->setDefault(true);
    // Created without WS_VISIBLE: the light appears when a refresh reaches the server and is
    // hidden again by its timer.
    m_ledActivity.Create(L"Static", L"", WS_CHILD, ::DialogUnitsToPixels(196, 446, 8, 8), this,
                         static_cast<UINT>(IDC_LED_ACTIVITY));
}

// Shares out extra room. Total reaches from the top to the middle and Memory from the middle to
// the bottom, so a window 100 pixels higher gives each list 50; what lies below them moves with
// the bottom edge. Extra width goes to the functions list and the session box. Anchors are taken
// from the positions at the time of the call, so the controls must already be where they belong.
void CMonitorDetailsDialog::SetAnchors()
{
    RemoveAllAnchors();
    const auto anchor = [this](int id, ANCHOR topLeft, ANCHOR bottomRight) {
        AddAnchor(static_cast<UINT>(id), topLeft, bottomRight);
    };
    for (int id : {IDC_GB_PREFERENCES, IDC_ST_REFRESH_RATE, IDC_CB_REFRESH_RATE, IDC_CH_SHOW_FUNCTIONS, IDC_ST_PROJECTS,
                   IDC_ST_PROJECTS_VALUE, IDC_ST_FOLDERS, IDC_ST_FOLDERS_VALUE, IDC_ST_FILES, IDC_ST_FILES_VALUE,
                   IDC_ST_SIZE, IDC_ST_SIZE_VALUE, IDC_ST_FUNCTIONS})
        anchor(id, TOP_LEFT, TOP_LEFT);
    for (int id : {IDC_GB_TOTAL, IDC_LC_TOTAL})
        anchor(id, TOP_LEFT, MIDDLE_LEFT);
    for (int id : {IDC_ST_MEMORY_FILES, IDC_ST_MEMORY_FILES_VALUE})
        anchor(id, MIDDLE_LEFT, MIDDLE_LEFT);
    for (int id : {IDC_GB_MEMORY, IDC_LC_MEMORY})
        anchor(id, MIDDLE_LEFT, BOTTOM_LEFT);
    anchor(IDC_GB_GENERAL, BOTTOM_LEFT, BOTTOM_LEFT);
    for (const SGeneralRow& row : kGeneralRows) {
        anchor(row.label, BOTTOM_LEFT, BOTTOM_LEFT);
        anchor(row.value, BOTTOM_LEFT, BOTTOM_LEFT);
    }
    for (int id : kSummaryTexts)
        anchor(id, BOTTOM_LEFT, BOTTOM_LEFT);
    anchor(IDC_PB_CLOSE, BOTTOM_LEFT, BOTTOM_LEFT);
    anchor(IDC_LED_ACTIVITY, BOTTOM_LEFT, BOTTOM_LEFT);
    anchor(IDC_CB_SESSIONS, TOP_LEFT, TOP_RIGHT);
    anchor(IDC_LC_FUNCTIONS, TOP_LEFT, BOTTOM_RIGHT);
    anchor(IDC_GB_FUNCTIONS, TOP_LEFT, BOTTOM_RIGHT);
}

void CMonitorDetailsDialog::DefineColumns()
{
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& order = KezAD::GetPlainLesser();
    const ADLesser<std::wstring, ADLesserDataCaseRegarding> noCase{ADLesserDataCaseRegarding(true)};
    const ADTexter<std::uint64_t, ADTexterDataDiskSpaceInMBOrGBFromSizeInBytes> sizeText;
    constexpr std::uint32_t kRight = SVListCtrlColumn::kAlignRight;
    constexpr std::uint32_t kLeft = SVListCtrlColumn::kAlignLeft;

    CRect total;
    m_lcTotal.GetWindowRect(&total);
    // The type column takes what the fixed columns leave: 132 is two columns of 64 plus 4, and 68
    // is one of 64 plus 4. A list 300 pixels wide gives 168 and 232. The width of the total list
    // serves for both, as both are created 186 units wide, and the lower bound keeps a narrow list
    // from wrapping to a huge unsigned width.
    const auto typeWidth = [&](int less) { return static_cast<std::uint32_t>(std::max(0, total.Width() - less)); };

    for (CVListCtrl* list : {&m_lcTotal, &m_lcMemory, &m_lcFunctions}) {
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        list->SetUniqueKeyMode(CVListCtrl::eKeyModeUnique);
        // Drawing is held back while the columns are taken out and put in again, and is switched
        // on with one repaint at the end. Leaving out that last loop would freeze the lists.
        list->SetRedraw(FALSE);
        list->ClearColumns();
    }

    m_lcTotal.AddColumn(2, SVListCtrlColumn::Plain(2, L"Type", typeWidth(132), kLeft, false, plain, noCase));
    m_lcTotal.AddColumn(3, SVListCtrlColumn::Plain(3, L"Count", 64, kRight, true, plain, order));
    m_lcTotal.AddColumn(4, SVListCtrlColumn::Plain(4, L"Size", 64, kRight, true, sizeText, order));
    m_lcMemory.AddColumn(2, SVListCtrlColumn::Plain(2, L"FileType", typeWidth(68), kLeft, false, plain, noCase));
    m_lcMemory.AddColumn(3, SVListCtrlColumn::Plain(3, L"Count", 64, kRight, false, plain, order));
    for (CVListCtrl* list : {&m_lcTotal, &m_lcMemory}) {
        // The columns are fitted to their texts once filled; the shared fit would cap the type at half the list.
        list->SetFitColumnsToFirstRows(false);
        list->AddToColumnSet(2);
        list->AddColumnSet({2});
        list->DisplayAllColumns();
        list->SortByColumn(2, true, false, false, true);
    }

    const struct
    {
        std::int32_t id;
        std::uint32_t width;
        std::uint32_t alignment;
    } functions[] = {{1, 30, kRight}, {2, 151, kLeft}, {3, 45, kRight}, {4, 45, kRight}, {5, 45, kRight},
                     {6, 59, kRight}, {7, 59, kRight}, {8, 59, kRight}, {9, 57, kRight}, {10, 57, kRight}};
    for (const auto& column : functions)
        m_lcFunctions.AddColumn(column.id,
                                SVListCtrlColumn::Plain(column.id, CRowKezDbFunction::GetColumnTitle(column.id),
                                                        column.width, column.alignment, false, plain, order));
    m_lcFunctions.AddToColumnSet(1);
    m_lcFunctions.AddToColumnSet(2);
    m_lcFunctions.AddColumnSet({1});
    m_lcFunctions.AddColumnSet({2});
    m_lcFunctions.DisplayAllColumns();

    for (CVListCtrl* list : {&m_lcTotal, &m_lcMemory, &m_lcFunctions}) {
        list->SetRedraw(TRUE);
        list->Invalidate();
    }
}

// Runs inside Create, in an order the steps depend on. The controls must exist before they are
// anchored or laid out, and the collapse comes before centring so that the final size is centred.
// InitControls fills the type map that RefreshData walks, the columns are fitted once there are
// texts to measure, and the timer starts last.
BOOL CMonitorDetailsDialog::OnInitDialog()
{
    CPersistentWaitCursor wait;
    CResizableDialog::OnInitDialog();
    auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    if (app)
        app->ApplyMainFrameIcons(this);
    CreateControls();
    SetAnchors();
    m_chShowFunctions.SetCheck(BST_UNCHECKED);
    // Called with the box unchecked, it only applies the collapsed layout: no rights check, no
    // refresh and no timer.
    OnShowFunctions();
    // At its collapsed size over the window it was opened from, else over the main window.
    CenterWindow(m_pOpenedFrom ? CWnd::FromHandlePermanent(kez::ui::WindowFromWidget(m_pOpenedFrom)) : nullptr);
    LoadFunctionNames("Functions.txt", m_mapFunctionNames);
    if (app) {
        m_lcTotal.SetImageList(app->GetCImageListOfTreeIcons(), LVSIL_SMALL);
        m_lcMemory.SetImageList(app->GetCImageListOfTreeIcons(), LVSIL_SMALL);
    }
    m_ledActivity.SetLed(CLed::eGreen, CLed::eOn, CLed::eRound);
    InitControls();
    RefreshData();
    // The type names and figures show whole, the last column not stretched; the list scrolls
    // sideways when they need the room.
    for (CVListCtrl* list : {&m_lcTotal, &m_lcMemory})
        list->AutoSizeColumns(-2);
    ShowWindow(SW_SHOW);
    StartRefresh();
    return TRUE;
}

// Looks the server up anew on every call, and the dialog keeps no pointer to it. The result may be
// null at any time after the server is gone, so each caller has to handle that.
CKezDbServer* CMonitorDetailsDialog::FindConnectedServer() const
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers ? servers->GetServer(m_usServerId) : nullptr;
}

void CMonitorDetailsDialog::InitControls()
{
    CKezDbServer* server = FindConnectedServer();
    SetWindowTextW(server ? (L"Monitor details of server '" + CKezDbServerBase::GetDisplayName(server) + L"'").c_str()
                          : L"Monitor server details (No server available!");

    for (CVListCtrl* list : {&m_lcTotal, &m_lcMemory, &m_lcFunctions})
        if (list->GetRowCount() != 0)
            list->DeleteAllRows(true, true);

    m_cbRefreshRate.ResetContent();
    for (std::uint32_t seconds : {2u, 5u, 10u, 30u, 60u, 90u, 120u}) {
        // The text is for the reader only; the item data holds the seconds that
        // OnSelchangeRefreshRate takes over. A new rate in the list needs no other change, except
        // that the preset below is an index.
        const int index = m_cbRefreshRate.AddString((std::to_wstring(seconds) + L" seconds").c_str());
        m_cbRefreshRate.SetItemData(index, seconds);
    }
    // Index 4 is the fifth entry, "60 seconds". Selecting it here does not set
    // m_uiRefreshInterval, so the two must agree from the start.
    m_cbRefreshRate.SetCurSel(4);

    m_mapObjectTypes.clear();
    if (server) {
        CVQZServersData::NameMap names;
        CVQZServersData::GetTypeNames(m_usServerId, &names);
        // The types 1 and 2 are shown as folders and projects in texts of their own, so they get
        // no row in the lists and do not count as files.
        names.erase(1);
        names.erase(2);
        m_mapObjectTypes.insert(names.begin(), names.end());
    }

    DefineColumns();

    for (int id : kValueTexts)
        SetText(id, kNotAvailable);
    SetText(IDC_ST_CALLS, L"Calls: N/A");
    SetText(IDC_ST_RETURNS, L"Returns: N/A");
    SetText(IDC_ST_EXCEPTIONS, L"Exceptions: N/A");

    // The lists and columns are rebuilt here, so no timer may be running that could start a
    // refresh in between.
    if (m_refreshTimer != 0 || m_lightTimer != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);

    m_cbSessions.ResetContent();
    // The data 0 stands for no particular session and is what m_uiSelectedSession is reset to
    // below. The entries are read once, when the dialog opens; a refresh does not read them again,
    // so a session begun later is not found by SelectSession.
    m_cbSessions.SetItemData(m_cbSessions.AddString(L"All sessions"), 0);
    if (!server) {
        m_cbSessions.EnableWindow(FALSE);
    } else {
        m_cbSessions.EnableWindow(TRUE);
        std::vector<CVDBAdmin::ONLINEUSER> users;
        CVDBAdmin(server).GetOnlineUser(&users);
        for (const CVDBAdmin::ONLINEUSER& user : users) {
            const auto sessionId = static_cast<std::uint32_t>(user.sessionId);
            const std::wstring entry =
                L"Session " + std::to_wstring(sessionId) + L" - " + kez::utils::Utf8ToWide(user.application);
            m_cbSessions.SetItemData(m_cbSessions.AddString(entry.c_str()), sessionId);
        }
    }
    m_cbSessions.SetCurSel(0);
    m_uiSelectedSession = 0;
}

void CMonitorDetailsDialog::SetText(int id, const std::wstring& text)
{
    if (CWnd* control = GetDlgItem(id))
        control->SetWindowTextW(text.c_str());
}

std::wstring CMonitorDetailsDialog::GetControlText(int id) const
{
    std::wstring text;
    if (CWnd* control = GetDlgItem(id))
        control->GetWindowText(text);
    return text;
}

// ---- "Functions.txt" ----

void CMonitorDetailsDialog::ParseFunctionNames(const std::string& text, FunctionNames& names)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lineFeed = text.find('\n', start);
        const std::size_t end = lineFeed == std::string::npos ? text.size() : lineFeed;
        const std::string_view line(text.data() + start, end - start);
        const std::size_t hash = line.find('#');
        int id = 0;
        std::string name;
        if (hash != std::string_view::npos) {
            std::size_t pos = 0;
            while (pos < hash && line[pos] == ' ')
                ++pos;
            // Digits beyond the int range stop adding: such an id names no function.
            long long number = 0;
            // The bound is tested before each digit, so the number can pass INT32_MAX by one digit
            // at most, which a long long holds easily. Reading stops at the first character that
            // is no digit, so "7 x#Name" still gives 7.
            for (; pos < hash && line[pos] >= '0' && line[pos] <= '9' && number <= INT32_MAX; ++pos)
                number = number * 10 + (line[pos] - '0');
            id = number <= INT32_MAX ? static_cast<int>(number) : 0;
            std::string_view rest = line.substr(hash + 1);
            // The character before the line feed is the CR of the line end, whatever it is.
            if (lineFeed != std::string::npos && !rest.empty())
                rest.remove_suffix(1);
            name.assign(rest);
        }
        names[id] = kez::utils::NarrowToWide(name, true);
        if (lineFeed == std::string::npos)
            break;
        start = lineFeed + 1;
    }
}

// The names are only a help for the reader, so a missing file or a lack of file handles is passed
// over silently and the functions appear without names. The map is changed only after the whole
// file was read, so a failure leaves it as it was.
void CMonitorDetailsDialog::LoadFunctionNames(const std::string& path, FunctionNames& names)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (errno != ENOENT && errno != EMFILE && errno != ENFILE)
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    std::string text;
    char buffer[8192];
    bool tooLarge = false;
    bool failed = false;
    for (;;) {
        const std::size_t read = std::fread(buffer, 1, sizeof buffer, file);
        text.append(buffer, read);
        // Tested after each block, so at most one buffer more than the limit is ever held, and a
        // file of exactly the limit is still accepted.
        if (text.size() > kMaxFunctionNamesFileSize) {
            tooLarge = true;
            break;
        }
        // A short read means either the end of the file or an error, and only ferror tells them
        // apart. A file whose size is a multiple of the buffer takes one more read, which returns
        // 0.
        if (read < sizeof buffer) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    if (tooLarge || failed) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    ParseFunctionNames(text, names);
}

// ---- Show functions and the layout change ----

bool CMonitorDetailsDialog::MaySeeFunctions(int groupId, std::uint32_t serverType, std::uint32_t sessionPriority)
{
    if (groupId != kAdministratorsGroup)
        return false;
    return serverType != kReplicationServer || (sessionPriority & kSystemAdministratorPriority) != 0;
}

std::wstring CMonitorDetailsDialog::GetFunctionsRefusedText(std::uint32_t serverType)
{
    return std::wstring(L"You must be logged in as ") + (serverType == kReplicationServer ? L"System-" : L"") +
           L"Administrator to see functions summary!";
}

// Serves both the click and SelectSession, which sets the check mark first. When the server is
// gone or the rights are lacking, the mark is taken back and the method leaves without
// ApplyLayout, as the window is still collapsed then.
void CMonitorDetailsDialog::OnShowFunctions()
{
    bool shown = false;
    if (m_chShowFunctions.GetCheck() == BST_CHECKED) {
        CKezDbServer* server = FindConnectedServer();
        if (!server) {
            m_chShowFunctions.SetCheck(BST_UNCHECKED);
            AfxMessageBox(L"The server is not available anymore!", MB_OK);
            return;
        }
        const auto serverType = static_cast<std::uint32_t>(server->GetServerType());
        if (!MaySeeFunctions(server->GetUser().GetGroupID(), serverType, server->GetSessionPriority())) {
            m_chShowFunctions.SetCheck(BST_UNCHECKED);
            AfxMessageBox(GetFunctionsRefusedText(serverType).c_str(), MB_OK);
            return;
        }
        CPersistentWaitCursor wait;
        // The timers rest during the refresh and start again after it, so the next tick comes a
        // full interval after this one. The list is filled before the layout opens, so it does not
        // appear empty.
        StopRefresh();
        RefreshData();
        StartRefresh();
        shown = true;
    }
    ApplyLayout(shown);
}

// The new height is worked out from the present one, so each call must really change the state:
// two calls in a row with the same value would add or take off kFunctionsHeight twice. Callers
// keep to this by calling only after the check mark has flipped, and once at the start, when the
// window has its full height.
void CMonitorDetailsDialog::ApplyLayout(bool functionsShown)
{
    m_bFunctionsShown = functionsShown;
    const int show = functionsShown ? SW_SHOW : SW_HIDE;
    std::vector<int> ids = {IDC_ST_FUNCTIONS, IDC_LC_FUNCTIONS, IDC_GB_GENERAL};
    ids.insert(ids.end(), std::begin(kSummaryTexts), std::end(kSummaryTexts));
    for (const SGeneralRow& row : kGeneralRows) {
        ids.push_back(row.label);
        ids.push_back(row.value);
    }
    for (int id : ids)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show);
    m_lcFunctions.EnableWindow(functionsShown ? TRUE : FALSE);

    // The anchors are off while the window changes size, otherwise they would drag the controls
    // along. They are set again at the end, from the final positions.
    RemoveAllAnchors();
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    // The group's edges are in client coordinates while SetWindowPos takes the outer size, so the
    // width of the frame has to be added.
    const int frameWidth = window.Width() - client.Width();
    const CRect functions = kez::ui::GetRectInAncestor(m_gbFunctions, *this);
    int width = 0;
    int height = 0;
    if (functionsShown) {
        width = functions.right + 8 + frameWidth;
        height = window.Height() + kFunctionsHeight;
        // The collapsed layout pins the width by an equal minimum and maximum. That maximum must
        // be lifted before the window can become wider.
        ResetMaxTrackSize();
        SetMinTrackSize(CSize(716, 500));
    } else {
        width = functions.left + frameWidth;
        height = window.Height() - kFunctionsHeight;
        SetMinTrackSize(CSize(width, 354));
        SetMaxTrackSize(CSize(width, 5000));
    }
    ApplyTrackSizes();
    SetWindowPos(&CWnd::wndTop, 0, 0, width, height, SWP_NOMOVE);

    CRect moved;
    GetWindowRect(&moved);
    // Placed from the real bottom edge after the resize, not from the wanted height, so the button
    // and the light are right even if the system granted another size.
    PosiVertically(m_pbClose, moved.bottom - kCloseButtonAboveBottom);
    PosiVertically(m_ledActivity, moved.bottom - kCloseButtonAboveBottom);
    SetAnchors();
}

// Keeps the control's size and horizontal place. With a control from 100 to 120 on the screen and
// a screenY of 500 it ends at 500 to 520, which is then turned into client coordinates for
// MoveWindow.
void CMonitorDetailsDialog::PosiVertically(CWnd& control, int screenY)
{
    CRect rect;
    control.GetWindowRect(&rect);
    const int height = rect.Height();
    rect.top = screenY;
    rect.bottom = screenY + height;
    ScreenToClient(&rect);
    control.MoveWindow(&rect, FALSE);
    control.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- Refresh rate, session, timers ----

void CMonitorDetailsDialog::OnSelchangeRefreshRate()
{
    const int index = m_cbRefreshRate.GetCurSel();
    if (index < 0)
        return;
    CPersistentWaitCursor wait;
    // The old timer has to go first, since the new interval takes effect only when StartRefresh
    // sets the timer again.
    StopRefresh();
    m_uiRefreshInterval = static_cast<std::uint32_t>(m_cbRefreshRate.GetItemData(index));
    RefreshData();
    StartRefresh();
}

void CMonitorDetailsDialog::OnSelchangeSession()
{
    const int index = m_cbSessions.GetCurSel();
    if (index < 0)
        return;
    const auto session = static_cast<std::uint32_t>(m_cbSessions.GetItemData(index));
    // Choosing the same entry again costs no call to the server. SelectSession relies on this too
    // when the session is already shown.
    if (session == m_uiSelectedSession)
        return;
    m_uiSelectedSession = session;
    CPersistentWaitCursor wait;
    RefreshData();
}

// True when the session is in the box and now selected. An id of 0 is refused, as it would match
// the entry for all sessions. The functions part is opened first if needed, because a session
// choice affects only that part.
bool CMonitorDetailsDialog::SelectSession(std::uint32_t sessionId)
{
    if (sessionId == 0 || !GetSafeHwnd())
        return false;
    if (m_chShowFunctions.GetCheck() != BST_CHECKED) {
        m_chShowFunctions.SetCheck(BST_CHECKED);
        OnShowFunctions();
    }
    const int count = m_cbSessions.GetCount();
    for (int index = 0; index < count; ++index) {
        if (m_cbSessions.GetItemData(index) != sessionId)
            continue;
        m_cbSessions.SetCurSel(index);
        // Setting the selection from code sends no CBN_SELCHANGE, so the handler is called
        // directly.
        OnSelchangeSession();
        return true;
    }
    return false;
}

void CMonitorDetailsDialog::OnUpdateSession(CCmdUI* cmdUI)
{
    CKezDbServer* server = FindConnectedServer();
    cmdUI->Enable(server && server->Supports(CVDBConstants::eFeatureMonitorSessions, nullptr));
}

void CMonitorDetailsDialog::StartRefresh()
{
    m_cbRefreshRate.EnableWindow(TRUE);
    m_chShowFunctions.EnableWindow(TRUE);
    // Without a server no timer is set, though the controls are enabled all the same, so a later
    // change of rate can try again. The interval is in seconds: 60 becomes 60000 milliseconds.
    if (FindConnectedServer())
        m_refreshTimer = SetTimer(kRefreshTimer, m_uiRefreshInterval * 1000u);
    UpdateDialogControls(this, FALSE);
}

// Counterpart of StartRefresh. It also locks the rate box and the check box, so the user cannot
// start another change while one is being carried out.
void CMonitorDetailsDialog::StopRefresh()
{
    m_cbRefreshRate.EnableWindow(FALSE);
    m_chShowFunctions.EnableWindow(FALSE);
    StopTimers();
}

void CMonitorDetailsDialog::StopTimers()
{
    if (m_refreshTimer != 0) {
        KillTimer(m_refreshTimer);
        m_refreshTimer = 0;
    }
    if (m_lightTimer != 0) {
        KillTimer(m_lightTimer);
        m_lightTimer = 0;
        m_ledActivity.ShowWindow(SW_HIDE);
    }
}

void CMonitorDetailsDialog::OnTimer(UINT_PTR id)
{
    // A stopped timer is noted as 0, so an id of 0 would match the cleared members below. A tick
    // still queued when its timer was stopped matches neither of them and is dropped.
    if (id == 0)
        return;
    if (id == m_lightTimer) {
        // While a refresh holds the lock the light stays on; the timer keeps running and tries
        // again at its next tick.
        if (!m_refreshLock.try_lock_for(std::chrono::milliseconds(10)))
            return;
        KillTimer(m_lightTimer);
        m_lightTimer = 0;
        m_ledActivity.ShowWindow(SW_HIDE);
        m_refreshLock.unlock();
    } else if (id == m_refreshTimer) {
        RefreshData();
    }
}

// ---- Refresh ----

void CMonitorDetailsDialog::RefreshData()
{
    std::unique_lock lock(m_refreshLock, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::hours(24)))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);

    CKezDbServer* server = FindConnectedServer();
    std::unique_ptr<CVAcquireExecuteSession> borrowed;
    if (server)
        borrowed = std::make_unique<CVAcquireExecuteSession>(
            m_usServerId,
            L"Monitor servers: CMonitorDetailsDialog::RefreshData: RefreshTableOfTotalFilesAndRelatedStuff + "
            L"RefreshTableOfMemoryFilesAndRelatedStuff + RefreshTableOfFunctionsAndRelatedStuff",
            nullptr);
    CKezDbServerBase* session = borrowed ? borrowed->GetSession() : nullptr;
    // Stopping the refresh timer keeps it from knocking at a missing server on every tick.
    // Refreshing resumes when StartRefresh runs again and finds the server. The figures last shown
    // stay in place.
    if (!server || !session) {
        // The light stays as it is: nothing else touches it until a refresh reaches the server.
        if (m_refreshTimer != 0) {
            KillTimer(m_refreshTimer);
            m_refreshTimer = 0;
        }
        if (m_lightTimer != 0) {
            KillTimer(m_lightTimer);
            m_lightTimer = 0;
        }
        return;
    }

    m_ledActivity.ShowWindow(SW_SHOW);
    // Painted at once, because the calls below block this thread and an ordinary repaint would
    // come only after they are done.
    m_ledActivity.UpdateWindow();
    if (m_lightTimer != 0)
        KillTimer(m_lightTimer);
    // Started anew with each refresh, so the light stays on for a full period after the latest
    // one.
    m_lightTimer = SetTimer(kLightTimer, kLightPeriodMs);

    const CVDBAdmin admin(session);
    RefreshTableOfTotalFilesAndRelatedStuff(admin);
    RefreshTableOfMemoryFilesAndRelatedStuff(admin);
    // Checked on every refresh, since the box alone says nothing about the user the server now
    // has.
    if (m_chShowFunctions.GetCheck() == BST_CHECKED && server->GetUser().GetGroupID() == kAdministratorsGroup)
        RefreshTableOfFunctionsAndRelatedStuff(admin);
    // Given back before the lock is released. The admin object above works on this session, so
    // nothing may use it after this point.
    borrowed.reset();
}

// Builds one row for each count and matches them with the list by key. The sizes, when given, must
// run parallel to the counts, entry for entry; a null pointer means the list has no size column,
// and the rows get 0.
void CMonitorDetailsDialog::SyncTypeRows(CVListCtrl& list,
                                         const std::vector<std::pair<std::uint16_t, std::uint32_t>>& counts,
                                         const std::vector<std::uint64_t>* sizes)
{
    CVListCtrl::SyncRows rows;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const auto [type, count] = counts[i];
        auto* row = new (std::nothrow) CRowKezDbTypeIS(type, m_mapObjectTypes[type], count, sizes ? (*sizes)[i] : 0,
                                                       kez::explore::GetImageIndexForObjectType(type));
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
            continue;
        }
        const std::wstring key = row->GetKeyText();
        // The map holds one row per key. A second row with the same key is not handed on, so it
        // has to be freed here.
        if (CRow*& slot = rows[key]; slot == nullptr)
            slot = row;
        else
            delete row;
    }
    list.SyncRowsByKey(rows, true, true, false);
}

std::uint64_t CMonitorDetailsDialog::TotalSizeInBytes(std::uint32_t kilobytes)
{
    // Widened before the multiplication, because 32 bits overflow from 4194304 kilobytes on:
    // 5000000 gives 5120000000 bytes. The failure value counts as 0, so one failed type does not
    // spoil the total.
    return kilobytes == CVDBAdmin::kTotalFileSizeFailed ? 0 : std::uint64_t{kilobytes} * 1024;
}

void CMonitorDetailsDialog::RefreshTableOfTotalFilesAndRelatedStuff(const CVDBAdmin& admin)
{
    std::vector<std::pair<std::uint16_t, std::uint32_t>> counts;
    std::vector<std::uint64_t> sizes;
    int totalCount = 0;
    std::uint64_t totalSize = 0;
    for (const auto& [type, name] : m_mapObjectTypes) {
        // A negative count is taken as 0, so it neither lowers the sum nor turns into a huge
        // unsigned number.
        const int count = std::max(0, admin.GetTotalFiles(type));
        const std::uint64_t size = TotalSizeInBytes(admin.GetTotalFileSize(type));
        counts.emplace_back(type, static_cast<std::uint32_t>(count));
        sizes.push_back(size);
        totalCount += count;
        totalSize += size;
    }
    // Without type names there is nothing to count, and the texts keep their "N/A" rather than
    // showing a misleading 0.
    if (m_mapObjectTypes.empty())
        return;
    SyncTypeRows(m_lcTotal, counts, &sizes);
    KezUtilities::SetWindowTextNumber(admin.GetTotalFiles(2), GetDlgItem(IDC_ST_PROJECTS_VALUE));
    KezUtilities::SetWindowTextNumber(admin.GetTotalFiles(1), GetDlgItem(IDC_ST_FOLDERS_VALUE));
    KezUtilities::SetWindowTextNumber(totalCount, GetDlgItem(IDC_ST_FILES_VALUE));
    SetText(IDC_ST_SIZE_VALUE, KezUtilities::FormatByteSize(static_cast<std::int64_t>(totalSize)));
}

void CMonitorDetailsDialog::RefreshTableOfMemoryFilesAndRelatedStuff(const CVDBAdmin& admin)
{
    std::vector<std::pair<std::uint16_t, std::uint32_t>> counts;
    int totalCount = 0;
    for (const auto& [type, name] : m_mapObjectTypes) {
        int inMemory = 0;
        const int result = admin.GetTotalFiles(type, &inMemory);
        // The result serves only as the sign of success here; the number wanted comes back through
        // the second argument.
        const int count = result < 0 ? 0 : inMemory;
        counts.emplace_back(type, static_cast<std::uint32_t>(count));
        totalCount += count;
    }
    if (m_mapObjectTypes.empty())
        return;
    SyncTypeRows(m_lcMemory, counts, nullptr);
    KezUtilities::SetWindowTextNumber(totalCount, GetDlgItem(IDC_ST_MEMORY_FILES_VALUE));
}

void CMonitorDetailsDialog::RefreshTableOfFunctionsAndRelatedStuff(const CVDBAdmin& admin)
{
    const auto* connection = dynamic_cast<const CKezDbServerBase*>(admin.GetConnection());
    if (!connection)
        return;
    if (connection->GetUser().GetGroupID() != kAdministratorsGroup) {
        // Inserted only into an empty list, so repeated refreshes do not pile up the same notice.
        if (m_lcFunctions.GetRowCount() == 0) {
            auto* row = new (std::nothrow) CRowForVListCtrl();
            if (!row) {
                KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
                return;
            }
            row->AddColumn(0, L"You cannot monitor any function calls, because you are not logged in as an "
                              L"administrator on server '" +
                                  CKezDbServerBase::GetDisplayName(connection) + L"'!");
            if (!m_lcFunctions.InsertRow(row))
                delete row;
        }
        return;
    }
    CVDBAdmin::MONITORING_DATA data{};
    if (!admin.GetMonitoringData(data, static_cast<int>(m_uiSelectedSession))) {
        // The timers must stop before the box opens: its message loop would go on delivering ticks
        // to OnTimer while this refresh still holds the lock, and each could bring up another box.
        StopRefresh();
        ShowAppMessageBox(CKezDbServerBase::GetErrorStringFromLastDBERROR(connection, false).c_str(), L"Error",
                          MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    ApplyMonitoringData(data);
}

// Exceptions are calls that did not return. With 200 calls, 190 returns and 40 exceptions over all
// functions, the row gets 10 exceptions, 5.0 per cent of its own calls and 25.0 per cent of all
// exceptions. A zero divisor gives 0.0. Returns null when memory runs out.
CRowKezDbFunction* CMonitorDetailsDialog::CreateFunctionRow(const CVDBAdmin::FUNCTION_COUNTER& entry,
                                                            int exceptionsTotal, FunctionNames& names)
{
    const std::uint32_t currentExceptions = entry.cCalls - entry.cReturns;
    const std::uint32_t totalExceptions = entry.tCalls - entry.tReturns;
    const auto signedExceptions = static_cast<std::int32_t>(totalExceptions);
    const auto signedCalls = static_cast<std::int32_t>(entry.tCalls);
    const double percent =
        signedCalls == 0 ? 0.0 : static_cast<double>(signedExceptions) / static_cast<double>(signedCalls) * 100.0;
    const double relative = exceptionsTotal == 0
                                ? 0.0
                                : static_cast<double>(signedExceptions) / static_cast<double>(exceptionsTotal) * 100.0;
    // The lookup enters an empty name for an id the file did not list, so the function still gets
    // its row.
    const std::wstring& name = names[static_cast<int>(entry.id)];
    return new (std::nothrow) CRowKezDbFunction(entry.id, name, entry.cCalls, entry.cReturns, currentExceptions,
                                                entry.tCalls, entry.tReturns, totalExceptions, percent, relative);
}

void CMonitorDetailsDialog::ApplyMonitoringData(const CVDBAdmin::MONITORING_DATA& data)
{
    const std::pair<int, int> counters[] = {
        {IDC_ST_LOGINS_VALUE, data.Logins},
        {IDC_ST_ACTIVE_SESSIONS_VALUE, data.ActiveSessions},
        {IDC_ST_USED_HANDLES_VALUE, data.UsedFileHandles},
        {IDC_ST_LOCKED_FILES_VALUE, data.LockedFiles},
        {IDC_ST_FILES_OPENED_VALUE, data.FilesOpened},
        {IDC_ST_OPEN_FILES_VALUE, data.CurrentlyOpenedFiles},
    };
    for (const auto& [id, value] : counters)
        KezUtilities::SetWindowTextNumber(value, GetDlgItem(id));

    std::vector<const CVDBAdmin::FUNCTION_COUNTER*> kept;
    std::uint32_t sumCalls = 0;
    std::uint32_t sumReturns = 0;
    for (const CVDBAdmin::FUNCTION_COUNTER& entry : data.Functions) {
        // Left out of the rows, the function count and the sums alike, so the summary below the
        // list agrees with what the list shows.
        if (entry.id == 0)
            continue;
        kept.push_back(&entry);
        sumCalls += entry.tCalls;
        sumReturns += entry.tReturns;
    }
    const auto exceptionsTotal = static_cast<std::int32_t>(sumCalls - sumReturns);
    KezUtilities::SetWindowTextNumber(kept.size(), GetDlgItem(IDC_ST_FUNCTION_COUNT_VALUE));

    CVListCtrl::SyncRows rows;
    // A second pass is needed because each row's share of all exceptions depends on the sum over
    // every function, known only now.
    for (const CVDBAdmin::FUNCTION_COUNTER* entry : kept) {
        CRowKezDbFunction* row = CreateFunctionRow(*entry, exceptionsTotal, m_mapFunctionNames);
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
            continue;
        }
        if (CRow*& slot = rows[row->GetKeyText()]; slot == nullptr)
            slot = row;
        else
            delete row;
    }
    m_lcFunctions.SyncRowsByKey(rows, true, true, false);

    const CVListCtrlColor highlight(kExceptionBackground, true);
    for (std::size_t i = 0; i < m_lcFunctions.GetRowCount(); ++i) {
        CRowForVListCtrl* row = m_lcFunctions.GetRowAt(i);
        const auto* function = dynamic_cast<const CRowKezDbFunction*>(row);
        // Both cases are handled, so a row coloured by an earlier refresh loses the colour once
        // its percentage is no longer above 0.
        if (function && function->GetTotalExceptionPercentage() > 0.0)
            row->SetColor(highlight, 0, 2);
        else
            row->RemoveColor(0, 2);
    }
    m_lcFunctions.Invalidate();

    const auto calls = static_cast<std::int32_t>(sumCalls);
    const auto returns = static_cast<std::int32_t>(sumReturns);
    // Worked out from the sums, not as a mean of the rows' percentages, so functions called often
    // weigh more. Sums of 1000 calls and 990 returns read "Returns: 990 (99.00%)" and "Exceptions:
    // 10 (1.00%)" where a point is the decimal sign.
    const auto [returned, excepted] = ReturnAndExceptionPercentages(calls, returns);
    SetText(IDC_ST_CALLS, L"Calls: " + KezUtilities::FormatNumber(calls));
    SetText(IDC_ST_RETURNS, L"Returns: " + KezUtilities::FormatNumber(returns) + L" (" +
                                KezUtilities::FormatNumber(returned, 2) + L"%)");
    SetText(IDC_ST_EXCEPTIONS, L"Exceptions: " + KezUtilities::FormatNumber(exceptionsTotal) + L" (" +
                                   KezUtilities::FormatNumber(excepted, 2) + L"%)");
}
