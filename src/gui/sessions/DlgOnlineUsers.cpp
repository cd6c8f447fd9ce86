/*
 * Runs one modeless window that serves two modes, the session list and the server shutdown, and
 * switches an open window between them instead of opening a second one. Choosing a server drives
 * everything: OnBeforeChangingServer stops the timers, OnAfterChangingServer clears what the last
 * server left, reads the new one and starts the refresh timer. The layout depends on the mode,
 * since the shutdown-task row is folded away in session mode and the rows above it move. The
 * window object deletes itself once its window is destroyed.
 */
#include "gui/sessions/DlgOnlineUsers.h"

#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/sessions/MonitorDetailsWindows.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QPushButton>

namespace {

// Handed over by address, both when the window registers and when it is looked up, so it is a
// constant that outlives every window.
constexpr unsigned kOnlineUsersWindowId = IDW_MANAGED_ONLINE_USERS;
// The notification code of a button click.
constexpr WORD kClicked = 0;
// An auto check box toggles itself on a click, so no handler has to set its state.
constexpr DWORD kAutoCheckBox = 0x0003;
// In pixels, not dialog units: the constructor adds it to the converted dialog height, and
// CreateControls cuts the bar from the bottom of the client area.
constexpr int kStatusBarHeight = 20;
constexpr int kFirstStatusPartWidth = 215;
// With LVS_OWNERDATA the control stores no row texts itself and asks for them when it draws.
// LVS_SHOWSELALWAYS keeps the selection visible while the focus is in another control.
constexpr DWORD kSessionsListStyle =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;

// The command row and the session-limit row, which the shutdown-task row pushes up.
const std::vector<int> kRowsBelowList = {
    CDlgOnlineUsers::IDC_CH_GROUPS,       CDlgOnlineUsers::IDC_CB_RECIPIENT,    CDlgOnlineUsers::IDC_ST_IP,
    CDlgOnlineUsers::IDC_ED_IP,           CDlgOnlineUsers::IDC_ST_MODULE,       CDlgOnlineUsers::IDC_ED_MODULE,
    CDlgOnlineUsers::IDC_CB_COMMAND_MODE, CDlgOnlineUsers::IDC_CB_COMMAND,      CDlgOnlineUsers::IDC_ST_SESSION,
    CDlgOnlineUsers::IDC_ED_SESSION,      CDlgOnlineUsers::IDC_PB_SEND_COMMAND, CDlgOnlineUsers::IDC_CH_SHOW_ANSWER,
    CDlgOnlineUsers::IDC_ST_LIMIT,        CDlgOnlineUsers::IDC_ST_LIMIT_TEXT,   CDlgOnlineUsers::IDC_PB_LIMIT,
};

// OnInitDialog hides these as a group. They are all in kRowsBelowList too, so they keep their
// place relative to the other rows even while hidden.
const std::vector<int> kCommandRow = {
    CDlgOnlineUsers::IDC_CH_GROUPS,       CDlgOnlineUsers::IDC_CB_RECIPIENT,   CDlgOnlineUsers::IDC_ST_IP,
    CDlgOnlineUsers::IDC_ED_IP,           CDlgOnlineUsers::IDC_ST_MODULE,      CDlgOnlineUsers::IDC_ED_MODULE,
    CDlgOnlineUsers::IDC_CB_COMMAND_MODE, CDlgOnlineUsers::IDC_CH_SHOW_ANSWER, CDlgOnlineUsers::IDC_CB_COMMAND,
    CDlgOnlineUsers::IDC_ST_SESSION,      CDlgOnlineUsers::IDC_ED_SESSION,     CDlgOnlineUsers::IDC_PB_SEND_COMMAND,
};

// Gives the control's rectangle in the coordinates of the dialog, the form MoveInAncestor takes. A
// missing control gives an empty rectangle, so its top and bottom read as 0.
CRect ChildRect(const CWnd& parent, int id)
{
    CWnd* child = parent.GetDlgItem(id);
    return child ? kez::ui::GetRectInAncestor(*child, parent) : CRect();
}

} // namespace

// The slider is followed by two routes, custom draw and horizontal scrolling, which both end in
// OnSliderPositionChanged. The comparison with the current interval there makes the second arrival
// do nothing.
BEGIN_MESSAGE_MAP(CDlgOnlineUsers, CResizableDialog)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CDlgOnlineUsers::OnAttachServerMessage)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_WM_HSCROLL()
ON_COMMAND_RANGE(CDlgOnlineUsers::ID_SESSIONS_DISCONNECT, CDlgOnlineUsers::ID_SESSIONS_HISTORY,
                 &CDlgOnlineUsers::OnContextCommand)
ON_COMMAND(CDlgOnlineUsers::ID_SESSIONS_MONITOR, &CDlgOnlineUsers::OnShowSessionMonitor)
ON_NOTIFY(NM_CUSTOMDRAW, CDlgOnlineUsers::IDC_SL_REFRESH, &CDlgOnlineUsers::OnSliderCustomDraw)
ON_NOTIFY(NM_CLICK, CDlgOnlineUsers::IDC_LC_SESSIONS, &CDlgOnlineUsers::OnListClick)
ON_NOTIFY(NM_DBLCLK, CDlgOnlineUsers::IDC_LC_SESSIONS, &CDlgOnlineUsers::OnListDoubleClick)
ON_COMMAND(CDlgOnlineUsers::IDC_PB_LIMIT, &CDlgOnlineUsers::OnPbModifySessionLimit)
ON_COMMAND(CDlgOnlineUsers::IDC_PB_TASK, &CDlgOnlineUsers::OnPbModifyShutdownTask)
ON_COMMAND(CDlgOnlineUsers::IDC_PB_SEND_MESSAGE, &CDlgOnlineUsers::OnPbSendMessage)
ON_COMMAND(CDlgOnlineUsers::IDC_PB_SEND_COMMAND, &CDlgOnlineUsers::OnBnClickedPbSendCommand)
ON_CONTROL(EN_CHANGE, CDlgOnlineUsers::IDC_RE_MESSAGE, &CDlgOnlineUsers::OnChangeMessage)
ON_CONTROL(CBN_SELCHANGE, CDlgOnlineUsers::IDC_CB_SERVER, &CDlgOnlineUsers::OnSelchangeServer)
ON_CONTROL(kClicked, CDlgOnlineUsers::IDC_CH_GROUPS, &CDlgOnlineUsers::OnCbUseGroups)
ON_CONTROL(CBN_EDITCHANGE, CDlgOnlineUsers::IDC_CB_COMMAND, &CDlgOnlineUsers::OnEditchangeCommand)
ON_CONTROL(CBN_SELCHANGE, CDlgOnlineUsers::IDC_CB_COMMAND, &CDlgOnlineUsers::OnSelchangeCommand)
ON_CONTROL(CBN_SELCHANGE, CDlgOnlineUsers::IDC_CB_COMMAND_MODE, &CDlgOnlineUsers::OnSelchangeCommandMode)
END_MESSAGE_MAP()

// ---- Opening and lifetime ----

void CDlgOnlineUsers::Display(CWnd* parent, UINT command)
{
    // Any command other than kCommandShutdown means the session list.
    const bool shutdown = command == kCommandShutdown;
    if (CVWindowsManager::FindManagedWindow(&kOnlineUsersWindowId)) {
        auto* open = dynamic_cast<CDlgOnlineUsers*>(CVWindowsManager::GetManagedWnd(&kOnlineUsersWindowId));
        // The id may be held by a window that is not this dialog; it is then left alone and
        // nothing new is opened.
        if (!open)
            return;
        // The mode is switched before the window is activated, so it comes to the front with the
        // right title and rows.
        if (open->m_bShutdownMode != shutdown)
            open->SetIsForServerShutdown(shutdown);
        CVWindowsManager::ActivateManagedWindow(&kOnlineUsersWindowId);
        return;
    }
    // A created window owns itself and goes away in PostNcDestroy. If creation failed, m_bCreated
    // is false, PostNcDestroy leaves the object alone, and it has to be deleted here.
    auto* window = new CDlgOnlineUsers(parent ? parent : AfxGetMainWnd(), shutdown);
    if (!window->m_bCreated)
        delete window;
}

CDlgOnlineUsers* CDlgOnlineUsers::GetOpen()
{
    // Null both when no window is open and when the managed window is of another class.
    return dynamic_cast<CDlgOnlineUsers*>(CVWindowsManager::GetManagedWnd(&kOnlineUsersWindowId));
}

CDlgOnlineUsers::CDlgOnlineUsers(CWnd* parent, bool shutdown)
    : CResizableDialog(IDD, parent), CKezDbServerListForCbServer(&m_cbServer, false, true, true, false),
      IVWindowManaged(&kOnlineUsersWindowId, &m_hWnd), m_bShutdownMode(shutdown), m_task(MakeNewShutdownTask())
{
    // Read once per window; it decides whether the session history is offered and whether
    // ShowShutdownControls may touch the information rows.
    m_bPooledMode = KezServers::KeepsSeveralSessionsPerServer();
    m_strCaption = shutdown ? L"Shutdown" : L"Active sessions";
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE;
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 390, 262);
    // The controls are laid out within 390 by 262 dialog units; the status bar's 20 pixels come on
    // top, so that it covers none of them.
    m_rcInitial = RECT{0, 0, size.width(), size.height() + kStatusBarHeight};
    // Create comes last because OnInitDialog runs inside it and already reads the mode. Until it
    // returns, m_bCreated is still false, so a window destroyed halfway does not delete the object
    // under the running constructor.
    m_bCreated = Create(IDD, parent) != FALSE;
}

CDlgOnlineUsers::~CDlgOnlineUsers() = default;

bool CDlgOnlineUsers::IsOpenForCommand(const unsigned* command)
{
    // Both sides are reduced to "is it shutdown": a window in session mode matches every command
    // but kCommandShutdown. A null command matches nothing.
    return command && (*command == kCommandShutdown) == m_bShutdownMode;
}

bool CDlgOnlineUsers::OnServerAttached(const HWND*, const unsigned short* serverHandle, bool flag)
{
    // Attaching is posted to the window rather than done in the call; the handle and the flag come
    // back in OnAttachServerMessage. Detaching, below, is done at once.
    return serverHandle && CKezDbServerList::PostMsgAttachServer(m_hWnd, *serverHandle, flag);
}

bool CDlgOnlineUsers::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    return serverHandle && DetachServer(*serverHandle, flag);
}

LRESULT CDlgOnlineUsers::OnAttachServerMessage(WPARAM wParam, LPARAM lParam)
{
    // Handle 0 means no server, here as in CurrentServer, so such a message is dropped.
    if (wParam != 0)
        AttachServer(static_cast<std::uint16_t>(wParam), lParam != 0);
    return 0;
}

bool CDlgOnlineUsers::OnPreDetachServer(CKezDbServer* server)
{
    // The monitor windows are found by the server's id, which is looked up from the pointer, so
    // this has to happen while the list still knows the server.
    if (server)
        kez::sessions::GetMonitorDetailsWindows().Close(CKezDbServerList::FindServerId(server));
    // The base only reports a missing override.
    return true;
}

std::wstring CDlgOnlineUsers::GetListLayoutKey(bool shutdown)
{
    // Each mode has its own column layout. SetIsForServerShutdown relies on this when it saves
    // under one key and loads under the other.
    return std::wstring(L"settings\\") + (shutdown ? L"shutdown" : L"active sessions") +
           L"\\layout\\listcontrols\\main";
}

std::wstring CDlgOnlineUsers::GetWindowStateKey()
{
    // Both modes share this key, so position and size carry over from one to the other. The path
    // is relative, and callers put the registry root in front.
    return L"settings\\active sessions\\layout\\resizable state";
}

std::wstring CDlgOnlineUsers::GetCommandHistoryKey()
{
    return L"settings\\active sessions\\general\\history\\commands";
}

// ---- Controls ----

void CDlgOnlineUsers::CreateControls()
{
    using kez::controls::CreateDialogButton;
    using kez::controls::CreateDialogStatic;
    // Used for the combo boxes in which the user can only pick; the command box below has its own
    // style because it also takes typed text.
    const DWORD comboList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    const DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

    // Positions here are dialog units in the order x, y, width, height. Everything is placed as if
    // all rows were visible; OnInitDialog hides and moves what the mode does not need.
    CreateDialogStatic(m_stServer, *this, IDC_ST_SERVER, L"Server:", SS_LEFT, 7, 9, 34, 8);
    // The height of 80 includes the dropped-down list; the closed box is only one line high.
    m_cbServer.Create(L"ComboBox", L"", comboList | CBS_SORT, ::DialogUnitsToPixels(42, 7, 150, 80), this,
                      static_cast<UINT>(IDC_CB_SERVER));
    CreateDialogStatic(m_stRunningSince, *this, IDC_ST_RUNNING_SINCE, L"Running since: N/A", SS_LEFT, 7, 24, 185, 8);
    CreateDialogStatic(m_stStartedAt, *this, IDC_ST_STARTED_AT, L"Started at: N/A", SS_LEFT, 7, 34, 185, 8);
    CreateDialogStatic(m_stRefresh, *this, IDC_ST_REFRESH, L"Refresh interval:", SS_LEFT, 250, 9, 70, 8);
    m_slRefresh.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_HORZ, ::DialogUnitsToPixels(262, 20, 96, 12), this,
                       static_cast<UINT>(IDC_SL_REFRESH));
    CreateDialogStatic(m_stRefreshMin, *this, IDC_ST_REFRESH_MIN, L"1", SS_RIGHT, 250, 22, 10, 8);
    CreateDialogStatic(m_stRefreshMax, *this, IDC_ST_REFRESH_MAX, L"10", SS_LEFT, 360, 22, 12, 8);
    CreateDialogStatic(m_stInterval, *this, IDC_ST_INTERVAL, L"10 sec.", SS_LEFT, 322, 9, 50, 8);
    CreateDialogStatic(m_stSessions, *this, IDC_ST_SESSIONS, L"Sessions:", SS_LEFT, 7, 46, 60, 8);
    // The list ends at 56 + 104 = 160 units, just above the command row that starts at 164.
    m_lcSessions.Create(L"ListView", nullptr, kSessionsListStyle, ::DialogUnitsToPixels(7, 56, 376, 104), this,
                        static_cast<UINT>(IDC_LC_SESSIONS));

    // The command row: two lines, hidden in this console.
    m_chGroups.Create(L"Button", L"Groups", WS_CHILD | WS_VISIBLE | WS_TABSTOP | kAutoCheckBox,
                      ::DialogUnitsToPixels(7, 165, 38, 10), this, static_cast<UINT>(IDC_CH_GROUPS));
    m_cbRecipient.Create(L"ComboBox", L"", comboList, ::DialogUnitsToPixels(46, 164, 80, 80), this,
                         static_cast<UINT>(IDC_CB_RECIPIENT));
    CreateDialogStatic(m_stIp, *this, IDC_ST_IP, L"IP:", SS_LEFT, 130, 166, 12, 8);
    m_edIp.Create(L"Edit", L"", editStyle, ::DialogUnitsToPixels(144, 164, 60, 12), this, static_cast<UINT>(IDC_ED_IP));
    CreateDialogStatic(m_stModule, *this, IDC_ST_MODULE, L"Module:", SS_LEFT, 208, 166, 30, 8);
    m_edModule.Create(L"Edit", L"", editStyle, ::DialogUnitsToPixels(240, 164, 60, 12), this,
                      static_cast<UINT>(IDC_ED_MODULE));
    CreateDialogStatic(m_stSession, *this, IDC_ST_SESSION, L"Session:", SS_LEFT, 304, 166, 32, 8);
    // ES_NUMBER lets only digits be typed into the session field.
    m_edSession.Create(L"Edit", L"", editStyle | ES_NUMBER, ::DialogUnitsToPixels(338, 164, 45, 12), this,
                       static_cast<UINT>(IDC_ED_SESSION));
    m_cbCommandMode.Create(L"ComboBox", L"", comboList, ::DialogUnitsToPixels(7, 180, 64, 80), this,
                           static_cast<UINT>(IDC_CB_COMMAND_MODE));
    // CBS_DROPDOWN makes the box editable, which is why the message map listens to both
    // CBN_EDITCHANGE and CBN_SELCHANGE for it.
    m_cbCommand.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN,
                       ::DialogUnitsToPixels(74, 180, 150, 80), this, static_cast<UINT>(IDC_CB_COMMAND));
    m_chShowAnswer.Create(L"Button", L"Show answer on command.", WS_CHILD | WS_VISIBLE | WS_TABSTOP | kAutoCheckBox,
                          ::DialogUnitsToPixels(228, 181, 100, 10), this, static_cast<UINT>(IDC_CH_SHOW_ANSWER));
    CreateDialogButton(m_pbSendCommand, *this, IDC_PB_SEND_COMMAND, L"Send", 333, 179, 50, 14);

    // The buttons of the limit, task and message rows start at 198, 214 and 230, thus 16 units
    // apart. ShowShutdownControls measures these distances to fold the task row, so the tops of
    // the three buttons must keep this order.
    CreateDialogStatic(m_stLimit, *this, IDC_ST_LIMIT, L"Session limit:", SS_LEFT, 7, 200, 60, 8);
    CreateDialogStatic(m_stLimitText, *this, IDC_ST_LIMIT_TEXT, L"", SS_LEFT, 70, 200, 258, 8);
    CreateDialogButton(m_pbLimit, *this, IDC_PB_LIMIT, L"Modify...", 333, 198, 50, 14);
    CreateDialogStatic(m_stTask, *this, IDC_ST_TASK, L"Shutdown task:", SS_LEFT, 7, 216, 60, 8);
    CreateDialogStatic(m_stTaskText, *this, IDC_ST_TASK_TEXT, L"", SS_LEFT, 70, 216, 258, 8);
    CreateDialogButton(m_pbTask, *this, IDC_PB_TASK, L"Modify...", 333, 214, 50, 14);
    CreateDialogStatic(m_stMessage, *this, IDC_ST_MESSAGE, L"Message:", SS_LEFT, 7, 232, 60, 8);
    m_reMessage.Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                       ::DialogUnitsToPixels(70, 230, 258, 13), this, static_cast<UINT>(IDC_RE_MESSAGE));
    CreateDialogButton(m_pbSendMessage, *this, IDC_PB_SEND_MESSAGE, L"Send", 333, 230, 50, 14);
    // The label is only a start value; LabelOkButton sets the one that fits the server type.
    CreateDialogButton(m_pbOk, *this, IDOK, L"Emergency shutdown", 243, 246, 86, 14);
    CreateDialogButton(m_pbClose, *this, IDCANCEL, L"Close", 333, 246, 50, 14);

    m_pStatusBar = std::make_unique<CStatusBarCtrl>();
    RECT client{};
    GetClientRect(&client);
    const RECT bar{0, client.bottom - kStatusBarHeight, client.right, client.bottom};
    m_pStatusBar->Create(WS_CHILD | WS_VISIBLE, bar, this, static_cast<UINT>(IDC_STATUS_BAR));
    // The first part ends at 215 pixels; -1 stretches the second to the right edge.
    const int parts[] = {kFirstStatusPartWidth, -1};
    m_pStatusBar->SetParts(2, parts);
}

BOOL CDlgOnlineUsers::OnInitDialog()
{
    CPersistentWaitCursor wait;
    CResizableDialog::OnInitDialog();
    CKezDbManagerApp* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    if (app)
        app->ApplyMainFrameIcons(this);
    // The controls have to exist before the anchors, the history and the command modes are set up,
    // since those steps look them up or fill them.
    CreateControls();

    // Equal corners let a control move with that corner at a fixed size; different corners stretch
    // it. The list grows in both directions, while the module, command, limit text, task text and
    // message fields grow only in width.
    const struct
    {
        int id;
        ANCHOR topLeft;
        ANCHOR bottomRight;
    } anchors[] = {
        {IDC_ST_SERVER, TOP_LEFT, TOP_LEFT},
        {IDC_CB_SERVER, TOP_LEFT, TOP_LEFT},
        {IDC_ST_RUNNING_SINCE, TOP_LEFT, TOP_LEFT},
        {IDC_ST_STARTED_AT, TOP_LEFT, TOP_LEFT},
        {IDC_ST_REFRESH, TOP_RIGHT, TOP_RIGHT},
        {IDC_SL_REFRESH, TOP_RIGHT, TOP_RIGHT},
        {IDC_ST_REFRESH_MIN, TOP_RIGHT, TOP_RIGHT},
        {IDC_ST_REFRESH_MAX, TOP_RIGHT, TOP_RIGHT},
        {IDC_ST_INTERVAL, TOP_RIGHT, TOP_RIGHT},
        {IDC_ST_SESSIONS, TOP_LEFT, TOP_LEFT},
        {IDC_LC_SESSIONS, TOP_LEFT, BOTTOM_RIGHT},
        {IDC_CH_GROUPS, BOTTOM_LEFT, BOTTOM_LEFT},
        {IDC_CB_RECIPIENT, BOTTOM_LEFT, BOTTOM_LEFT},
        {IDC_ST_IP, BOTTOM_LEFT, BOTTOM_LEFT},
        {IDC_ED_IP, BOTTOM_LEFT, BOTTOM_LEFT},
        {IDC_ST_MODULE, BOTTOM_LEFT, BOTTOM_LEFT},
        {IDC_ED_MODULE, BOTTOM_LEFT, BOTTOM_RIGHT},
        {IDC_ST_SESSION, BOTTOM_RIGHT, BOTTOM_RIGHT},
        {IDC_ED_SESSION, BOTTOM_RIGHT, BOTTOM_RIGHT},
        {IDC_CB_COMMAND_MODE, BOTTOM_LEFT, BOTTOM_LEFT},
        {IDC_CB_COMMAND, BOTTOM_LEFT, BOTTOM_RIGHT},
        {IDC_PB_SEND_COMMAND, BOTTOM_RIGHT, BOTTOM_RIGHT},
        {IDC_CH_SHOW_ANSWER, BOTTOM_RIGHT, BOTTOM_RIGHT},
        {IDC_ST_LIMIT, BOTTOM_LEFT, BOTTOM_LEFT},
        {IDC_ST_LIMIT_TEXT, BOTTOM_LEFT, BOTTOM_RIGHT},
        {IDC_PB_LIMIT, BOTTOM_RIGHT, BOTTOM_RIGHT},
        {IDC_ST_TASK, BOTTOM_LEFT, BOTTOM_LEFT},
        {IDC_ST_TASK_TEXT, BOTTOM_LEFT, BOTTOM_RIGHT},
        {IDC_PB_TASK, BOTTOM_RIGHT, BOTTOM_RIGHT},
        {IDC_ST_MESSAGE, BOTTOM_LEFT, BOTTOM_LEFT},
        {IDC_RE_MESSAGE, BOTTOM_LEFT, BOTTOM_RIGHT},
        {IDC_PB_SEND_MESSAGE, BOTTOM_RIGHT, BOTTOM_RIGHT},
        {IDOK, BOTTOM_RIGHT, BOTTOM_RIGHT},
        {IDCANCEL, BOTTOM_RIGHT, BOTTOM_RIGHT},
        {IDC_STATUS_BAR, BOTTOM_LEFT, BOTTOM_RIGHT},
    };
    // Anchors are taken from the positions the controls have now, so this has to run before the
    // window gets its larger size below.
    for (const auto& anchor : anchors)
        AddAnchor(static_cast<UINT>(anchor.id), anchor.topLeft, anchor.bottomRight);
    LoadCommandHistory();
    FillCommandModes();

    // The range matches the "1" and "10" printed beside the slider. The position and the text are
    // both set from m_uiRefreshInterval, so they agree from the start.
    m_slRefresh.SetRange(1, 10);
    m_slRefresh.SetPos(static_cast<int>(m_uiRefreshInterval));
    m_stInterval.SetWindowTextW((std::to_wstring(m_uiRefreshInterval) + L" sec.").c_str());

    // A rich edit control sends EN_CHANGE only when its event mask asks for it. Without this
    // OnChangeMessage would not be called. The bits already set are kept.
    m_reMessage.SetEventMask(m_reMessage.GetEventMask() | ENM_CHANGE);

    if (!m_bShowCommandRow) {
        for (int id : kCommandRow)
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
        // The list takes over the space of the hidden row: its bottom goes from 160 to that of the
        // Send button, 179 + 14 = 193 units.
        CRect list = ChildRect(*this, IDC_LC_SESSIONS);
        list.bottom = ChildRect(*this, IDC_PB_SEND_COMMAND).bottom;
        kez::ui::MoveInAncestor(m_lcSessions, *this, list);
        // The anchor must learn the new rectangle, or the next layout pass would put the list back
        // to its old size.
        UpdateAnchor(m_lcSessions.GetSafeHwnd());
    }

    CRect window;
    GetWindowRect(&window);
    // The minimum is the size at creation, before the enlargement below. Without the command row
    // the window may get 60 pixels lower than that.
    SetMinTrackSize(CSize(window.Width(), window.Height() - (m_bShowCommandRow ? 0 : 60)));
    ApplyTrackSizes();
    // Larger than the template; left in place, so the first opening is centred over the owner.
    SetWindowPos(nullptr, 0, 0, window.Width() + 14, window.Height() + 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // This follows the default size, so that a stored state wins over it. OnDestroy saves under
    // the same key; the two must stay equal.
    EnableSaveRestore(GetWindowStateKey().insert(0, GetRegistryRootKeyPath() + L"\\").c_str(), TRUE);
    // The controls follow the new size before the rows below the list move by what they read.
    ArrangeLayout();

    if (auto* shellApp = dynamic_cast<CKezDbManagerShellApp*>(app)) {
        if (const std::set<std::uint16_t>* servers = shellApp->GetSetOfGlobalServers())
            AttachServers(*servers, shellApp->GetCurrentServerHandle(), false);
    }
    // If no server was selected, nothing has yet set up the controls for that case, so the empty
    // state is put in place by hand.
    if (GetCurrentServer() == 0) {
        EnDisableCbServer();
        OnAfterChangingServer();
    }

    // CreateControls built the window with the task row visible, so only session mode has to fold
    // it away and hide the shutdown button.
    if (!m_bShutdownMode) {
        ShowShutdownControls(false);
        m_pbOk.ShowWindow(SW_HIDE);
    } else if (GetCurrentServer() != 0) {
        SetDefaultButton(m_pbOk);
    }
    UpdateCommandControls();
    ShowWindow(SW_SHOW);
    PutCommandFields();
    return TRUE;
}

std::wstring CDlgOnlineUsers::GetControlText(int id) const
{
    // A missing control and an empty one both give an empty string; callers can't tell them apart.
    std::wstring text;
    if (const CWnd* control = GetDlgItem(id))
        control->GetWindowText(text);
    return text;
}

void CDlgOnlineUsers::SetDefaultButton(CButton& button)
{
    m_defaultButton = static_cast<UINT>(button.GetDlgCtrlID());
    // The dialog's default id and the Qt default flag of the buttons are kept in step, and the
    // loop clears the flag on the other button so that only one of the two has it.
    SetDefID(m_defaultButton);
    for (CButton* each : {&m_pbOk, &m_pbClose})
        if (QPushButton* push = each->Button())
            push->setDefault(each == &button);
    // The focus goes only to a visible button, so callers that want it there show the button
    // first.
    if (button.IsWindowVisible())
        button.SetFocus();
}

void CDlgOnlineUsers::SetStatusText(int part, const std::wstring& text)
{
    // The bar exists only from CreateControls until PostNcDestroy; outside that time the text is
    // dropped.
    if (m_pStatusBar)
        m_pStatusBar->SetText(text.c_str(), part, 0);
}

CKezDbServer* CDlgOnlineUsers::CurrentServer() const
{
    const std::uint16_t current = GetCurrentServer();
    // The entry for all servers counts as no server, because the sessions, the limit and the task
    // belong to a single one. Callers have to handle null.
    return current == 0 || current == CCbServerBase::kAllServers ? nullptr : FindServer(current);
}

bool CDlgOnlineUsers::IsUserAdministrator(const CKezDbServerBase* server) const
{
    // Without a server the answer is no, so whatever hangs on this right stays disabled.
    return server && CKezDbServers::CheckServerRequirements(server, CKezDbServers::kRequireAdministratorsGroup);
}

// ---- Server changes ----

void CDlgOnlineUsers::OnSelchangeServer()
{
    SelChangeServer();
}

void CDlgOnlineUsers::OnBeforeChangingServer()
{
    // Stopped before the switch, so that no tick works on a server that is being left.
    // OnAfterChangingServer starts the refresh timer again only if a server is selected.
    StopRefreshTimer();
    StopCountdown();
}

void CDlgOnlineUsers::LabelOkButton(CKezDbServer* server)
{
    // A replication server gets the emergency label and a main server the cluster label; every
    // other type, and no server at all, gets the plain "Shutdown".
    const CKezDbI::EServerType type = server ? server->GetServerType() : CKezDbI::eServerTypeNone;
    const wchar_t* label = type == CKezDbI::eServerTypeReplication ? L"Emergency shutdown"
                           : type == CKezDbI::eServerTypeMain      ? L"Shutdown cluster"
                                                                   : L"Shutdown";
    m_pbOk.SetWindowTextW(label);
}

void CDlgOnlineUsers::OnAfterChangingServer()
{
    // Everything read from the previous server is reset before the new one is asked. If a read
    // then fails, the window shows nothing rather than the old server's limit or task.
    ClearList(std::wstring());
    m_cbRecipient.ResetContent();
    m_iSessionLimit = kNotRead;
    m_iDefaultSessionLimit = kNotRead;
    m_stLimitText.SetWindowTextW(L"");
    m_stLimitText.SetTextColor(kDefaultColor);
    m_stTaskText.SetTextColor(kDefaultColor);
    m_pbLimit.ShowWindow(SW_HIDE);
    m_pbLimit.EnableWindow(TRUE);
    m_task = MakeNewShutdownTask();
    m_taskRow.clear();
    m_stTaskText.SetWindowTextW(L"");
    m_pbTask.ShowWindow(SW_HIDE);
    m_pbTask.EnableWindow(TRUE);
    // The flag works once: it carries a status text over a single server change and is cleared, so
    // the next change empties the second part again.
    if (m_bKeepStatusText)
        m_bKeepStatusText = false;
    else
        SetStatusText(1, std::wstring());

    CKezDbServer* server = CurrentServer();
    if (server) {
        if (m_bShutdownMode) {
            LabelOkButton(server);
            SetDefaultButton(m_pbOk);
        } else {
            SetDefaultButton(m_pbClose);
        }
        OnCbUseGroups();
        ReadLimitAndTask();
        const bool admin = IsUserAdministrator(server);
        // The table is prepared before it is filled, as the administrator right helps to decide
        // what it looks like.
        PrepareTable(true, admin);
        RefreshList();
        // Shutting down needs the administrator right. In session mode the button is hidden, so
        // its enabled state does not matter there.
        m_pbOk.EnableWindow(!m_bShutdownMode || admin);
        // Started last, after the first fill, so the first tick comes a full interval later.
        StartRefreshTimer();
    } else {
        PrepareTable(false, false);
        RefreshList();
        if (m_bShutdownMode)
            m_pbOk.SetWindowTextW(L"Shutdown");
        m_pbOk.EnableWindow(FALSE);
        // The OK button was just disabled, so Close becomes the default.
        SetDefaultButton(m_pbClose);
    }
}

// ---- Mode and title ----

void CDlgOnlineUsers::SetIsForServerShutdown(bool shutdown)
{
    // A call with the current mode must not save and reload the columns or touch the focus.
    if (shutdown == m_bShutdownMode)
        return;
    const std::wstring root = GetRegistryRootKeyPath();
    // The layout is saved under the old mode's key before the flag changes and loaded under the
    // new one's afterwards. With fewer than two columns the list holds only information text,
    // whose width must not overwrite the stored session columns.
    if (m_lcSessions.GetColumnCount() >= 2)
        m_lcSessions.SaveSettingsToRegistry(root, GetListLayoutKey(m_bShutdownMode));
    m_bShutdownMode = shutdown;
    if (m_lcSessions.GetColumnCount() >= 2)
        m_lcSessions.LoadSettingsFromRegistry(root, GetListLayoutKey(m_bShutdownMode));
    ShowShutdownControls(shutdown);
    // The title is built from m_bShutdownMode, so it can be set only after the flag has changed.
    SetMainWindowText();
    CKezDbServer* server = CurrentServer();
    if (shutdown) {
        LabelOkButton(server);
        // The button is shown before SetDefaultButton runs, because that gives the focus only to a
        // visible button.
        m_pbOk.ShowWindow(SW_SHOW);
        if (server) {
            m_pbOk.EnableWindow(IsUserAdministrator(server));
            SetDefaultButton(m_pbOk);
        } else {
            m_pbOk.EnableWindow(FALSE);
            SetDefaultButton(m_pbClose);
        }
    } else {
        // Close takes the default and the focus before the OK button disappears, so the focus does
        // not stay on a hidden control.
        SetDefaultButton(m_pbClose);
        m_pbOk.ShowWindow(SW_HIDE);
    }
}

void CDlgOnlineUsers::SetMainWindowText()
{
    std::wstring text = m_bShutdownMode ? L"Shutdown" : L"Active sessions";
    if (CKezDbServer* server = CurrentServer()) {
        // For a server named db1 on host h1 this gives "Shutdown for server 'db1@h1'" or "Active
        // sessions on server 'db1@h1'".
        text = (m_bShutdownMode ? L"Shutdown for server '" : L"Active sessions on server '") + server->GetServerName() +
               L"@" + server->GetHost() + L"'";
    }
    SetWindowTextW(text.c_str());
}

void CDlgOnlineUsers::MoveControls(const std::vector<int>& ids, int dy)
{
    // A positive dy moves down. Each anchor is renewed after its move, as otherwise the next
    // resize would undo it; ids without a control are skipped.
    for (int id : ids) {
        CWnd* control = GetDlgItem(id);
        if (!control)
            continue;
        CRect rect = ChildRect(*this, id);
        rect.OffsetRect(0, dy);
        kez::ui::MoveInAncestor(*control, *this, rect);
        UpdateAnchor(control->GetSafeHwnd());
    }
}

void CDlgOnlineUsers::ShowShutdownControls(bool show)
{
    CKezDbServer* server = CurrentServer();
    // This is the list in its information form: one column whose first row says why the sessions
    // can't be shown. Shutdown mode adds a second row that refers to it.
    if (IsShowingFullTable() == false && m_lcSessions.GetColumnCount() == 1 && server && !IsUserAdministrator(server) &&
        !m_bPooledMode) {
        // The row counts of 2 and 1 tell whether the second row is there, so repeated calls
        // neither add it twice nor remove the first.
        if (!show && m_lcSessions.GetRowCount() == 2)
            m_lcSessions.DeleteRowAt(1);
        if (show && m_lcSessions.GetRowCount() == 1) {
            const CKezDbI::EServerType type = server->GetServerType();
            AddInfoRow(type == CKezDbI::eServerTypeReplication
                           ? L"For the very same reason you also may not emergency shutdown this server."
                       : type == CKezDbI::eServerTypeMain
                           ? L"For the very same reason you also may not shutdown the cluster configured with this "
                             L"server."
                           : L"For the very same reason you also may not shutdown this server.");
        }
    }
    const bool replication = server && server->GetServerType() == CKezDbI::eServerTypeReplication;
    if (replication)
        m_stTaskText.SetWindowTextW(L"No shutdown task for a replication server.");
    else if (!server)
        m_stTaskText.SetWindowTextW(L"");
    // The Modify button needs a task that was really read: with a null TaskID it stays hidden,
    // even in shutdown mode.
    m_pbTask.ShowWindow(show && server && !replication && !m_task.TaskID.IsNull() ? SW_SHOW : SW_HIDE);
    m_stTask.ShowWindow(show ? SW_SHOW : SW_HIDE);
    m_stTaskText.ShowWindow(show ? SW_SHOW : SW_HIDE);

    // The height of one row, measured from the real positions so that it holds for any font: by
    // the layout, 230 - 214 = 16 dialog units.
    const int d = ChildRect(*this, IDC_PB_SEND_MESSAGE).top - ChildRect(*this, IDC_PB_TASK).top;
    // Whether the row is unfolded is read from the positions, not from a flag. With the limit
    // button at 198 and the task button at 214 it is; after folding both are at 214, and the test
    // gives false.
    const bool shown = ChildRect(*this, IDC_PB_LIMIT).top < ChildRect(*this, IDC_PB_TASK).top;
    // Only a change of the row's state moves the controls above it.
    if (shown == show || d <= 0)
        return;
    // Hiding moves the rows above down by d over the place of the task row, and showing moves them
    // back up. The list's bottom edge follows by the same amount, so the gap below it stays the
    // same.
    const int dy = show ? -d : d;
    CRect list = ChildRect(*this, IDC_LC_SESSIONS);
    list.bottom += dy;
    kez::ui::MoveInAncestor(m_lcSessions, *this, list);
    UpdateAnchor(m_lcSessions.GetSafeHwnd());
    MoveControls(kRowsBelowList, dy);
    Invalidate();
}

// ---- Timers and the slider ----

void CDlgOnlineUsers::StartRefreshTimer()
{
    // The interval is in seconds and the timer wants milliseconds: 10 becomes 10000. A nonzero
    // m_refreshTimer marks the timer as running.
    m_refreshTimer = SetTimer(kRefreshTimer, m_uiRefreshInterval * 1000, nullptr);
}

void CDlgOnlineUsers::StopRefreshTimer()
{
    if (m_refreshTimer != 0)
        KillTimer(kRefreshTimer);
    m_refreshTimer = 0;
}

void CDlgOnlineUsers::StopCountdown()
{
    if (m_countdownTimer != 0)
        KillTimer(kCountdownTimer);
    m_countdownTimer = 0;
}

void CDlgOnlineUsers::OnTimer(UINT_PTR id)
{
    if (id == kRefreshTimer) {
        // The server can go away between two ticks. The timer then stops itself, and RefreshList
        // still runs, as it does for the empty state in OnAfterChangingServer.
        if (!CurrentServer()) {
            StopRefreshTimer();
            ClearList(std::wstring());
        }
        RefreshList();
    } else if (id == kCountdownTimer) {
        CountdownStep();
    }
}

void CDlgOnlineUsers::OnSliderPositionChanged()
{
    const int position = m_slRefresh.GetPos();
    // Custom draw calls this on each repaint of the slider. Without the comparison every repaint
    // would restart the timer, and a steady stream of them would keep it from ever firing.
    // Positions below 1 are refused, since they give no usable interval.
    if (position < 1 || static_cast<unsigned>(position) == m_uiRefreshInterval)
        return;
    m_uiRefreshInterval = static_cast<unsigned>(position);
    // Without a server no refresh timer runs, so only the value and the text change; the next
    // server starts with the new interval.
    if (CurrentServer()) {
        StopRefreshTimer();
        StartRefreshTimer();
    }
    m_stInterval.SetWindowTextW((std::to_wstring(m_uiRefreshInterval) + L" sec.").c_str());
}

void CDlgOnlineUsers::OnSliderCustomDraw(NMHDR*, LRESULT* result)
{
    // Zero asks the control to draw itself as usual; the notification serves only as a sign that
    // the slider may have moved.
    if (result)
        *result = 0;
    if (m_slRefresh.IsWindowEnabled())
        OnSliderPositionChanged();
}

void CDlgOnlineUsers::OnHScroll(UINT, UINT, CWnd*)
{
    if (m_slRefresh.IsWindowEnabled())
        OnSliderPositionChanged();
}

// ---- Context menu ----

bool CDlgOnlineUsers::PrepareContextMenu(CMenu& menu)
{
    CKezDbServer* server = CurrentServer();
    // The information rows are not sessions, so they get no menu. False tells the caller to show
    // nothing.
    if (!IsShowingFullTable() || !server)
        return false;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_SESSIONS_DISCONNECT, L"&Disconnect selected sessions...");
    menu.AppendMenu(MF_STRING, ID_SESSIONS_MONITOR, L"Show session &monitor");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_SESSIONS_HISTORY, L"Show session &history...");
    // The default item is the one a double click runs, see OnListDoubleClick.
    menu.SetDefaultItem(ID_SESSIONS_HISTORY);
    const UINT selected = m_lcSessions.GetSelectedCount();
    if (selected > 0) {
        const DBVERSION minimum(2, 2, 2, 0, false);
        if (server->GetServerVersion() < minimum) {
            const std::string version = minimum.ToString(false);
            menu.ModifyMenu(ID_SESSIONS_DISCONNECT, MF_BYCOMMAND | MF_STRING | MF_GRAYED, ID_SESSIONS_DISCONNECT,
                            (L"&Disconnect selected sessions... (Server version " +
                             std::wstring(version.begin(), version.end()) + L" required!)")
                                .c_str());
        }
    } else {
        menu.EnableMenuItem(ID_SESSIONS_DISCONNECT, MF_BYCOMMAND | MF_GRAYED);
    }
    if (selected == 0 || !kez::sessions::GetMonitorDetailsWindows().IsAvailable())
        menu.EnableMenuItem(ID_SESSIONS_MONITOR, MF_BYCOMMAND | MF_GRAYED);
    // The history is that of a single session, while disconnecting and monitoring also take
    // several rows.
    if (selected != 1)
        menu.EnableMenuItem(ID_SESSIONS_HISTORY, MF_BYCOMMAND | MF_GRAYED);
    if (!m_bPooledMode) {
        menu.RemoveMenu(ID_SESSIONS_HISTORY, MF_BYCOMMAND);
        // Removing the history leaves the separator at the end. Of the four entries three remain,
        // so position 3 - 1 = 2 is the separator, which has no id of its own to be removed by.
        menu.RemoveMenu(static_cast<UINT>(menu.GetMenuItemCount() - 1), MF_BYPOSITION);
    }
    return true;
}

void CDlgOnlineUsers::OnContextMenu(CWnd* window, CPoint point)
{
    if (window != &m_lcSessions) {
        Default();
        return;
    }
    // The point (-1, -1) means the menu was asked for by keyboard. It then opens below the first
    // selected row, and without a selection the default handling takes over.
    if (point.x == -1 && point.y == -1) {
        const int first = m_lcSessions.GetNextItem(-1, LVNI_SELECTED);
        if (first < 0) {
            Default();
            return;
        }
        // The row is scrolled into view first; otherwise its rectangle could lie outside the list
        // and the menu would open away from it.
        m_lcSessions.EnsureVisible(first, FALSE);
        CRect item;
        m_lcSessions.GetItemRect(first, &item, LVIR_BOUNDS);
        // Item rectangles are relative to the list, whereas TrackPopupMenu expects screen
        // coordinates.
        m_lcSessions.ClientToScreen(&item);
        point = CPoint(item.left, item.bottom);
    }
    CMenu menu;
    if (!PrepareContextMenu(menu))
        return;
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CDlgOnlineUsers::OnContextCommand(UINT id)
{
    OnContextMenuCommands(id);
}

void CDlgOnlineUsers::OnListClick(NMHDR*, LRESULT* result)
{
    if (result)
        *result = 0;
    OnClickLcOnlineUsers();
}

void CDlgOnlineUsers::OnListDoubleClick(NMHDR*, LRESULT* result)
{
    if (result)
        *result = 0;
    // These are the conditions under which the menu offers the history: the full table, exactly
    // one row and the pooled mode. A double click can't reach it in any other case.
    if (IsShowingFullTable() && m_lcSessions.GetSelectedCount() == 1 && m_bPooledMode)
        OnContextMenuCommands(ID_SESSIONS_HISTORY);
}

// ---- Keys ----

BOOL CDlgOnlineUsers::PreTranslateMessage(MSG* pMsg)
{
    // Return is caught before the dialog sees it, because the default button may be the one that
    // shuts the server down.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        const HWND target = pMsg->hwnd;
        const bool inMessage = target && target == m_reMessage.GetSafeHwnd();
        const bool inCommand = target && target == m_cbCommand.GetSafeHwnd();
        if (inMessage) {
            // The click is posted in the form the button itself would send, so it is handled after
            // this key message. With the button disabled, Return is swallowed.
            if (m_pbSendMessage.IsWindowEnabled())
                PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PB_SEND_MESSAGE, kClicked),
                            reinterpret_cast<LPARAM>(m_pbSendMessage.GetSafeHwnd()));
            return TRUE;
        }
        if (inCommand) {
            if (m_pbSendCommand.IsWindowEnabled())
                PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PB_SEND_COMMAND, kClicked),
                            reinterpret_cast<LPARAM>(m_pbSendCommand.GetSafeHwnd()));
            return TRUE;
        }
        // Any other Return stays with its control, never the default button.
        if (target)
            ::SendMessageW(target, pMsg->message, pMsg->wParam, pMsg->lParam);
        // The key was already delivered directly above; TRUE keeps it from being dispatched a
        // second time.
        return TRUE;
    }
    return CResizableDialog::PreTranslateMessage(pMsg);
}

// ---- Closing ----

void CDlgOnlineUsers::OnCancel()
{
    // The window is modeless, so it is destroyed rather than ended with a dialog result. The
    // object follows in PostNcDestroy.
    DestroyWindow();
}

void CDlgOnlineUsers::OnDestroy()
{
    // The history, window state and columns are saved first, while the controls they are read from
    // still exist.
    SaveCommandHistory();
    ShowWindow(SW_HIDE);
    SaveWindowRect(GetWindowStateKey().insert(0, GetRegistryRootKeyPath() + L"\\").c_str(), TRUE);
    // As on a mode switch, the single information column is not stored as a layout.
    if (m_lcSessions.GetColumnCount() >= 2)
        m_lcSessions.SaveSettingsToRegistry(GetRegistryRootKeyPath(), GetListLayoutKey(m_bShutdownMode));
    CResizableDialog::OnDestroy();
    DetachAllServers();
    // Detaching may already have stopped the timers; both stop methods check their id first, so
    // calling them again has no effect.
    StopRefreshTimer();
    StopCountdown();
    if (m_pStatusBar)
        m_pStatusBar->DestroyWindow();
}

void CDlgOnlineUsers::PostNcDestroy()
{
    m_pStatusBar.reset();
    // This is the last call the window gets, so the object can go. With m_bCreated false it still
    // belongs to Display, which deletes it.
    if (m_bCreated)
        delete this;
}
