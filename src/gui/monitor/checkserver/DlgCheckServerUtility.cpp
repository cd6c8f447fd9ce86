/*
 * Runs the check-server window: it picks a suitable server, builds the controls, offers the check
 * options and keeps buttons, counters and tabs in step with the two worker threads. Display
 * creates a modeless window that deletes itself once its native window is gone. The coordinator
 * and the fixing thread report through registered messages. Option boxes, m_options and control
 * ids are tied by the EOption number, and UpdateData moves values between the first two.
 * EnableControls derives what can be used from the threads, the options and the list contents, so
 * it has to run after any of these changes.
 */
#include "gui/monitor/checkserver/DlgCheckServerUtility.h"

#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/explore/search/VThreadDBSearchExMessages.h"
#include "gui/monitor/checkserver/threads/VThreadCheckServerCoordinator.h"
#include "gui/monitor/checkserver/threads/VThreadFixErrors.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QPushButton>
#include <QWidget>

namespace {

// Key of this window in the windows manager. Display, FindOpen and the constructor pass the same
// address, which is how a second call finds the open window.
constexpr unsigned kCheckServerWindowId = CDlgCheckServerUtility::IDD;
constexpr int kWidthDlu = 805;
constexpr int kHeightDlu = 297;

void RegisterContextMenus()
{
    using kez::ui::MenuItem;
    using kez::ui::MenuPopup;
    using kez::ui::MenuSeparator;
    using D = CDlgCheckServerUtility;
    // The static makes the registration run once per process, at the first window; later windows
    // use the same template.
    static const bool registered = kez::ui::RegisterMenuTemplate(
        D::IDR_MENU_CONTEXT, {
                                 MenuPopup(L"Popup LcObjects",
                                           {
                                               MenuItem(D::ID_FIX_SELECTED, L"Fix selected entries"),
                                               MenuItem(D::ID_VERIFY_RESTORE, L"Verify/restore..."),
                                               MenuSeparator(),
                                               MenuItem(D::ID_COPY_TO_CLIPBOARD, L"Copy to clipboard"),
                                               MenuItem(D::ID_EXPORT_TO_FILE, L"Export to file..."),
                                               MenuSeparator(),
                                               MenuItem(D::ID_PROPERTIES, L"Properties..."),
                                           }),
                                 MenuPopup(L"Popup LcTavik",
                                           {
                                               MenuItem(D::ID_FIX_TAVIK, L"Fix tavik integrity"),
                                               MenuSeparator(),
                                               MenuItem(D::ID_COPY_TO_CLIPBOARD, L"Copy to clipboard"),
                                               MenuItem(D::ID_EXPORT_TO_FILE, L"Export to file..."),
                                           }),
                             });
    (void)registered;
}

// The first version of the feature as a server reports it.
std::wstring MinimumVersionText(CKezDbI::EFeature feature)
{
    CKezDbI::CSupportInfo info;
    // Asked for the details it writes into info; whether an empty version supports the feature
    // doesn't matter, so the result is dropped.
    CKezDbI::Supports(DBVERSION(), feature, &info);
    return kez::utils::Utf8ToWide(info.GetFirstVersion().ToString(true));
}

bool IsAdministrator(const CKezDbServer* server)
{
    return server && CKezDbServers::CheckServerRequirements(server, CKezDbServers::kRequireAdministratorsGroup);
}

// Connected, an administrator logged in and the check feature there.
bool PassesAll(std::uint16_t serverIndex)
{
    // Neither 0 nor the "all servers" value names a single server, so both are sorted out before
    // the lookup.
    if (serverIndex == 0 || serverIndex == CCbServerBase::kAllServers)
        return false;
    CKezDbServer* server = CKezDbServers::GetInstance()->GetServer(serverIndex);
    return server && IsAdministrator(server) && server->Supports(CKezDbI::eFeatureCheckServer);
}

} // namespace

// The option boxes and the context menu commands are each routed by a range of ids, so an id
// placed inside a range also reaches its handler. In the Tavik list a click and a changed item
// lead to the same handler, while the objects list has one for each.
BEGIN_MESSAGE_MAP(CDlgCheckServerUtility, CResizableDialog)
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_CONTEXTMENU()
ON_CONTROL(CBN_SELCHANGE, CDlgCheckServerUtility::IDC_CB_SERVER, &CDlgCheckServerUtility::OnSelchangeServer)
ON_COMMAND_RANGE(CDlgCheckServerUtility::IDC_CHK_FILE_INTEGRITY, CDlgCheckServerUtility::IDC_CHK_TAVIK_TABLES,
                 &CDlgCheckServerUtility::OnOptionClickedRange)
ON_COMMAND(CDlgCheckServerUtility::IDC_PB_CHECK, &CDlgCheckServerUtility::OnCheck)
ON_COMMAND(CDlgCheckServerUtility::IDC_PB_CHECK_PAUSE, &CDlgCheckServerUtility::OnCheckPauseContinue)
ON_COMMAND(CDlgCheckServerUtility::IDC_PB_FIX_ALL, &CDlgCheckServerUtility::OnFixAll)
ON_COMMAND(CDlgCheckServerUtility::IDC_PB_FIX_PAUSE, &CDlgCheckServerUtility::OnFixPauseContinue)
ON_COMMAND(CDlgCheckServerUtility::IDC_PB_REMOVE_FIXED, &CDlgCheckServerUtility::OnRemoveFixed)
ON_COMMAND(CDlgCheckServerUtility::IDC_PB_CLOSE, &CDlgCheckServerUtility::OnClose)
ON_COMMAND_RANGE(CDlgCheckServerUtility::ID_FIX_SELECTED, CDlgCheckServerUtility::ID_FIX_TAVIK,
                 &CDlgCheckServerUtility::OnContextMenuCommands)
ON_NOTIFY(TCN_SELCHANGE, CDlgCheckServerUtility::IDC_TAB, &CDlgCheckServerUtility::OnSelchangeTabNotify)
ON_NOTIFY(NM_CLICK, CDlgCheckServerUtility::IDC_LC_OBJECTS, &CDlgCheckServerUtility::OnClickLcObjects)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgCheckServerUtility::IDC_LC_OBJECTS, &CDlgCheckServerUtility::OnItemChangedLcObjects)
ON_NOTIFY(NM_DBLCLK, CDlgCheckServerUtility::IDC_LC_OBJECTS, &CDlgCheckServerUtility::OnDblclkLcObjects)
ON_NOTIFY(NM_RCLICK, CDlgCheckServerUtility::IDC_LC_OBJECTS, &CDlgCheckServerUtility::OnRclickLcObjects)
ON_NOTIFY(NM_CLICK, CDlgCheckServerUtility::IDC_LC_TAVIK, &CDlgCheckServerUtility::OnClickLcTavikErrors)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgCheckServerUtility::IDC_LC_TAVIK, &CDlgCheckServerUtility::OnClickLcTavikErrors)
ON_NOTIFY(NM_RCLICK, CDlgCheckServerUtility::IDC_LC_TAVIK, &CDlgCheckServerUtility::OnRclickLcTavikErrors)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CDlgCheckServerUtility::OnMsgAttachServer)
ON_REGISTERED_MESSAGE(CVThreadCheckServerCoordinator::m_stcuiEventMessage,
                      &CDlgCheckServerUtility::OnThreadCoordinatorEventMessage)
ON_REGISTERED_MESSAGE(CVThreadFixErrors::m_stcuiEventMessage, &CDlgCheckServerUtility::OnThreadErrorFixingEventMessage)
ON_REGISTERED_MESSAGE(SDBSearchExMessages::m_stcuiAddRowFiles, &CDlgCheckServerUtility::OnThreadDBSearchExAddRowFiles)
ON_REGISTERED_MESSAGE(SDBSearchExMessages::m_stcuiDone, &CDlgCheckServerUtility::OnThreadDBSearchExDone)
ON_REGISTERED_MESSAGE(SDBSearchExMessages::m_stcuiFinished, &CDlgCheckServerUtility::OnThreadDBSearchExFinished)
END_MESSAGE_MAP()

// ---- Opening ----

CDlgCheckServerUtility* CDlgCheckServerUtility::FindOpen()
{
    // The cast gives null both when no window is registered and when the registered one is of
    // another class.
    return dynamic_cast<CDlgCheckServerUtility*>(CVWindowsManager::GetManagedWnd(&kCheckServerWindowId));
}

void CDlgCheckServerUtility::Display(CWnd* parent, const std::uint16_t* serverIndex)
{
    // One window at a time: an open one is brought to the front and the requested server is
    // ignored, even if the window shows another.
    if (CVWindowsManager::ActivateManagedWindow(&kCheckServerWindowId))
        return;
    std::uint16_t chosen = 0;
    // A named server is tested with messages and is not replaced by another one when it fails. A
    // null pointer or a 0, as the main menu may pass, starts the search below instead.
    if (serverIndex && *serverIndex != 0) {
        if (!IsItPossibleToRunCheckServerUtility(*serverIndex, true))
            return;
        chosen = *serverIndex;
    } else {
        CKezDbManagerShellApp* app = GetKezDbManagerShellApp();
        const std::uint16_t current = app ? app->GetCurrentServerHandle() : 0;
        // The search is silent. The current server is preferred, then the global servers in
        // ascending order of id: with current 0 and the set {2, 5}, where 2 lacks the rights, 5 is
        // chosen.
        if (PassesAll(current)) {
            chosen = current;
        } else if (app) {
            if (const std::set<std::uint16_t>* servers = app->GetSetOfGlobalServers())
                for (const std::uint16_t id : *servers)
                    if (PassesAll(id)) {
                        chosen = id;
                        break;
                    }
        }
        // The single message for the whole search, which covers a missing application object as
        // well.
        if (chosen == 0) {
            const std::wstring text =
                L"Sorry, no servers are available which satisfy the following criteria.\n\nYou must be logged in as "
                L"an administrator on a server.\nThe server must have at least version '" +
                MinimumVersionText(CKezDbI::eFeatureCheckServer) + L"'.";
            ::MessageBoxW(parent ? parent->GetSafeHwnd() : nullptr, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    // From here the window owns itself and is deleted in PostNcDestroy. If no window could be
    // created, that deletion doesn't happen, so the object is deleted here.
    auto* window = new CDlgCheckServerUtility(parent, chosen);
    if (!window->GetSafeHwnd())
        delete window;
}

bool CDlgCheckServerUtility::IsItPossibleToRunCheckServerUtility(std::uint16_t serverIndex, bool showReasons)
{
    const auto refuse = [showReasons](const std::wstring& text) {
        if (showReasons)
            ::MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return false;
    };
    // The tests run from the most basic to the most specific, and the first that fails decides
    // which reason is shown. The two later tests need the server pointer that the first one
    // establishes.
    CKezDbServer* server = serverIndex == 0 || serverIndex == CCbServerBase::kAllServers
                               ? nullptr
                               : CKezDbServers::GetInstance()->GetServer(serverIndex);
    if (!server)
        return refuse(L"Sorry, the server is not available anymore.\nIt is not possible to run the 'Check server "
                      L"utility' on it.");
    if (!IsAdministrator(server))
        return refuse(L"Sorry, but you must be logged in as an administrator on this server\nto use the 'Check server "
                      L"utility'.");
    if (!server->Supports(CKezDbI::eFeatureCheckServer))
        return refuse(L"Sorry, but the server must have at least version '" +
                      MinimumVersionText(CKezDbI::eFeatureCheckServer) + L"'\nto use the 'Check server utility'.");
    return true;
}

// Creates the native window from within the constructor, so the caller checks GetSafeHwnd to learn
// whether it worked. The base class gets no parent here; the parent goes to Create, with the main
// window as a substitute for null.
CDlgCheckServerUtility::CDlgCheckServerUtility(CWnd* parent, std::uint16_t serverIndex)
    : CResizableDialog(IDD, nullptr),
      CKezDbServerListForCbServer(&m_cbServer, /*doCallOnPostAttachServer=*/true, /*doCallOnPreDetachServer=*/true,
                                  /*doCallOnBeforeChangingServer=*/false, /*supportAllServers=*/false),
      IVWindowManaged(&kCheckServerWindowId, &m_hWnd), m_usInitialServer(serverIndex)
{
    m_strCaption = L"Check server";
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // The size is given in dialog units and becomes pixels here, so it follows the dialog font.
    // Only width and height are kept; OnInitDialog sets the position.
    const RECT size = ::DialogUnitsToPixels(0, 0, kWidthDlu, kHeightDlu);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
    RegisterContextMenus();
    // The flag is set only after Create has succeeded. Should creation fail after a native window
    // already existed, PostNcDestroy finds it false and leaves the deletion to Display, which
    // avoids a double delete.
    if (Create(IDD, parent ? parent : AfxGetMainWnd()))
        m_bDeleteWithWindow = true;
}

CDlgCheckServerUtility::~CDlgCheckServerUtility()
{
    // OnDestroy stops the threads as well; this covers an object that is deleted without having
    // gone through it. The thread objects go before the rows of the lists are deleted.
    StopCoordinatorThread();
    StopFixErrorThread();
    m_pCoordinator.reset();
    m_pFixThread.reset();
    m_lcObjects.DeleteAllRows(false, false);
    m_lcTavik.DeleteAllRows(false, false);
}

void CDlgCheckServerUtility::PostNcDestroy()
{
    // False means that creation did not finish, and then the creator still holds the object.
    if (!m_bDeleteWithWindow)
        return;
    m_pCoordinator.reset();
    m_pFixThread.reset();
    // Must stay the last statement, as no member may be touched afterwards.
    delete this;
}

void CDlgCheckServerUtility::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
    // Relies on the ids of the boxes being consecutive in the order of EOption: box
    // IDC_CHK_FILE_INTEGRITY + i belongs to m_options[i]. A new option has to extend both alike.
    for (int i = 0; i < eOptCount; ++i)
        DDX_Check(pDX, IDC_CHK_FILE_INTEGRITY + i, m_options[static_cast<std::size_t>(i)]);
}

// ---- Initialisation ----

void CDlgCheckServerUtility::CreateControls()
{
    // Makes every control a visible child and converts its place from dialog units, so the numbers
    // below are dialog units and not pixels.
    const auto place = [this](CWnd& control, LPCWSTR className, const wchar_t* text, DWORD style, int id, int x, int y,
                              int cx, int cy) {
        control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy), this,
                       static_cast<UINT>(id));
    };
    place(m_gbServer, L"Button", L"Server to check:", 0, IDC_GB_SERVER, 6, 6, 222, 32);
    place(m_cbServer, L"ComboBox", L"", WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, IDC_CB_SERVER, 12, 19,
          210, 89);
    place(m_gbCheck, L"Button", L"Check", 0, IDC_GB_CHECK, 6, 43, 222, 143);
    place(m_gbFileIntegrity, L"Button", L"", 0, IDC_GB_FILE_INTEGRITY, 16, 58, 197, 74);
    struct SBox
    {
        EOption option;
        const wchar_t* text;
        int x, y, cx, cy;
    };
    // The entries may stand in any order, since each carries its option and both the array slot
    // and the control id are taken from that number.
    static constexpr SBox kBoxes[] = {
        {eOptFileIntegrity, L"Check file integrity", 12, 57, 75, 10},
        {eOptFolderLinks, L"Check folder links", 23, 73, 71, 10},
        {eOptFileLinks, L"Check file links", 23, 86, 62, 10},
        {eOptReferences, L"Check references", 23, 98, 72, 10},
        {eOptFolders, L"Check folders", 113, 73, 59, 10},
        {eOptIgnoreChecksum11, L"Ignore checksum 11", 113, 86, 80, 10},
        {eOptTryFileOpen, L"Try file open\nto find corrupt files", 113, 98, 90, 16},
        {eOptVerifyChecksum, L"Verify checksum", 113, 117, 90, 9},
        {eOptTavikTables, L"Check Tavik tables", 12, 137, 72, 10},
        {eOptAutoRemove, L"Automatically remove fixed entries", 12, 202, 122, 10},
    };
    for (const SBox& box : kBoxes)
        place(m_chkOptions[static_cast<std::size_t>(box.option)], L"Button", box.text, WS_TABSTOP,
              IDC_CHK_FILE_INTEGRITY + box.option, box.x, box.y, box.cx, box.cy);
    place(m_pcCheck, L"msctls_progress32", L"", WS_BORDER, IDC_PC_CHECK, 12, 149, 210, 11);
    place(m_pbCheckPause, L"Button", L"Pause", WS_TABSTOP, IDC_PB_CHECK_PAUSE, 12, 163, 57, 15);
    // Created visible by the helper, so it has to be hidden afterwards; the same goes for the
    // other Pause button.
    m_pbCheckPause.ShowWindow(SW_HIDE);
    place(m_pbCheck, L"Button", L"Check", WS_TABSTOP, IDC_PB_CHECK, 165, 163, 57, 15);
    place(m_gbFix, L"Button", L"Fix", 0, IDC_GB_FIX, 6, 190, 222, 80);
    place(m_pcFix, L"msctls_progress32", L"", WS_BORDER, IDC_PC_FIX, 12, 216, 210, 11);
    place(m_pbFixPause, L"Button", L"Pause", WS_TABSTOP, IDC_PB_FIX_PAUSE, 12, 231, 57, 15);
    m_pbFixPause.ShowWindow(SW_HIDE);
    place(m_pbFixAll, L"Button", L"Fix all", WS_TABSTOP, IDC_PB_FIX_ALL, 165, 231, 57, 15);
    place(m_pbRemoveFixed, L"Button", L"Remove fixed", WS_TABSTOP, IDC_PB_REMOVE_FIXED, 165, 250, 57, 15);
    m_tab.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, ::DialogUnitsToPixels(232, 5, 567, 271), this,
                 static_cast<UINT>(IDC_TAB));
    // With LVS_OWNERDATA the native list stores no cell texts and asks for them when it draws; the
    // rows are kept by the list class.
    const DWORD list = WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
    // Both lists take the same rectangle below the tab, so only one of them may be visible at a
    // time.
    place(m_lcObjects, L"ListView", L"", list, IDC_LC_OBJECTS, 238, 27, 551, 140);
    place(m_lcTavik, L"ListView", L"", list, IDC_LC_TAVIK, 238, 27, 551, 140);
    place(m_stInfo, L"Static", L"Info:", SS_LEFT, IDC_ST_INFO, 238, 170, 551, 8);
    place(m_reInfo, L"RichEdit20W", L"", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, IDC_RE_INFO, 238, 184,
          551, 84);
    place(m_pbClose, L"Button", L"Close", WS_TABSTOP, IDC_PB_CLOSE, 167, 274, 57, 15);
    SetDefID(IDC_PB_CHECK);
    if (QPushButton* button = m_pbCheck.Button())
        button->setDefault(true);
}

// Brings the window into its starting state. The order matters: option values before the controls,
// controls before the anchors and the servers, and m_bInitialised before the closing
// EnableControls.
BOOL CDlgCheckServerUtility::OnInitDialog()
{
    // The five file and folder checks start on. Ignoring checksum 11, opening files, verifying
    // checksums, the Tavik tables and the automatic removal start off.
    m_options.fill(0);
    for (EOption option : {eOptFileIntegrity, eOptFileLinks, eOptReferences, eOptFolders, eOptFolderLinks})
        m_options[static_cast<std::size_t>(option)] = 1;
    m_bFoldersPossible = true;
    m_bTavikPossible = true;
    m_bTavikCleanedUp = false;
    CResizableDialog::OnInitDialog();
    CreateControls();
    // The boxes exist only since CreateControls, so the option values are brought into them here
    // and not by the base class.
    UpdateData(FALSE);

    m_pHandshake = std::make_unique<CCheckServerHandShake>();
    m_reInfo.SetReadOnly(TRUE);
    if (CWinApp* app = AfxGetApp())
        if (auto* kezApp = dynamic_cast<CKezDbManagerApp*>(app))
            kezApp->ApplyMainFrameIcons(this);
    SetUpObjectsList();

    // Anchors need existing controls. The left column keeps its place and size, the tab and both
    // lists grow in both directions, and the info area stays at the bottom and grows in width.
    for (int id : {IDC_GB_SERVER, IDC_CB_SERVER, IDC_GB_CHECK, IDC_GB_FILE_INTEGRITY, IDC_PC_CHECK, IDC_PB_CHECK_PAUSE,
                   IDC_PB_CHECK, IDC_GB_FIX, IDC_PC_FIX, IDC_PB_FIX_PAUSE, IDC_PB_FIX_ALL, IDC_PB_REMOVE_FIXED})
        AddAnchor(static_cast<UINT>(id), TOP_LEFT, TOP_LEFT);
    for (int i = 0; i < eOptCount; ++i)
        AddAnchor(static_cast<UINT>(IDC_CHK_FILE_INTEGRITY + i), TOP_LEFT, TOP_LEFT);
    for (int id : {IDC_TAB, IDC_LC_OBJECTS, IDC_LC_TAVIK})
        AddAnchor(static_cast<UINT>(id), TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(static_cast<UINT>(IDC_ST_INFO), BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(static_cast<UINT>(IDC_RE_INFO), BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(static_cast<UINT>(IDC_PB_CLOSE), BOTTOM_LEFT, BOTTOM_LEFT);
    m_pcCheck.ShowWindow(SW_HIDE);
    m_pcFix.ShowWindow(SW_HIDE);
    SetMinTrackSize(CSize(kMinTrackWidth, kMinTrackHeight));
    ApplyTrackSizes();

    // A copy of the application's set; it stays empty without an application object, and then no
    // servers are attached from here.
    std::set<std::uint16_t> servers;
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp())
        if (const std::set<std::uint16_t>* global = app->GetSetOfGlobalServers())
            servers = *global;
    AttachServers(servers, m_usInitialServer, false);

    SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(SW_SHOW);

    // Until now EnableControls has returned at once, so calls made while servers are attached have
    // no effect. The call at the end of this method makes up for them.
    m_bInitialised = true;
    // The tab numbers are fixed: ChooseTab selects 0 for files and 1 for Tavik data.
    m_tab.InsertItem(0, L"Files");
    m_tab.InsertItem(1, L"Tavik data");
    // Matches the first tab, which is the one shown at the start. The list is disabled as well as
    // hidden, so it can't take the focus.
    m_lcTavik.ShowWindow(SW_HIDE);
    m_lcTavik.EnableWindow(FALSE);
    RefreshNumOfErrorShow(true);
    EnableControls();
    return TRUE;
}

// ---- Closing ----

void CDlgCheckServerUtility::OnCancel()
{
    // The base class would only end a modal loop and leave this modeless window alive, so Escape
    // takes the same way as the close button, with the same question.
    OnClose();
}

void CDlgCheckServerUtility::OnClose()
{
    // The question appears only during a run, and No is the default button. Any answer but Yes
    // leaves the window and the run as they are.
    if (IsRunActive() &&
        ShowAppMessageBox(
            L"The utility is currently busy!\n\nDo you want to cancel this operation and exit server check now?",
            L"Check utility still running", MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2, 0) != IDYES)
        return;
    // Leads through OnDestroy to PostNcDestroy, which deletes the object, so nothing may follow
    // this call.
    DestroyWindow();
}

void CDlgCheckServerUtility::OnDestroy()
{
    // Hidden first, so the window isn't seen half dismantled while the threads are being stopped.
    ShowWindow(SW_HIDE);
    CResizableDialog::OnDestroy();
    StopCoordinatorThread();
    StopFixErrorThread();
    // Closed after both threads were stopped, and the servers are detached last, so neither goes
    // away under a running thread. The handshake is null if the window is destroyed before
    // OnInitDialog has made it.
    if (m_pHandshake)
        m_pHandshake->Close();
    DetachAllServers();
}

// ---- Servers ----

std::wstring CDlgCheckServerUtility::ServerDisplayName(std::uint16_t serverIndex) const
{
    // An empty name stands for no selection, for "all servers" and for a server that is gone.
    CKezDbServer* server = serverIndex == 0 || serverIndex == CCbServerBase::kAllServers
                               ? nullptr
                               : CKezDbServers::GetInstance()->GetServer(serverIndex);
    return server ? CKezDbServerBase::GetDisplayName(server) : std::wstring();
}

void CDlgCheckServerUtility::OnSelchangeServer()
{
    std::uint16_t selected = 0;
    // Fills in the newly selected server; a 0 left there means that there is nothing to switch to.
    IsServerChanged(&selected);
    if (selected == 0)
        return;
    if (!IsItPossibleToRunCheckServerUtility(selected, true)) {
        // The box already shows the refused entry, while GetCurrentServer still gives the old
        // server because SelChangeServer hasn't run. The old entry is found by its text, as the
        // box is sorted and its position isn't stored.
        const std::wstring previous = CKezDbServers::GetInstance()->GetNameAndUser(GetCurrentServer());
        for (int i = 0; i < m_cbServer.GetCount(); ++i) {
            std::wstring text;
            m_cbServer.GetLBText(i, text);
            if (text == previous) {
                m_cbServer.SetCurSel(i);
                break;
            }
        }
        return;
    }
    SelChangeServer();
    // Every server starts as able to do both checks. Without this, a limit found on the previous
    // server would keep the boxes disabled, and PrepareCbCheckFoldersAccordingToDBVersion would
    // not show its message for the new one.
    m_bFoldersPossible = true;
    m_bTavikPossible = true;
    EnableControls();
}

bool CDlgCheckServerUtility::OnServerAttached(const HWND*, const unsigned short* serverHandle, bool flag)
{
    if (!serverHandle)
        return false;
    // Attaching is posted to this window and done later in OnMsgAttachServer, so true means that
    // the message was posted and not that the server is in the box. Detaching is done directly in
    // OnServerDetached.
    return PostMsgAttachServer(GetSafeHwnd(), *serverHandle, flag);
}

LRESULT CDlgCheckServerUtility::OnMsgAttachServer(WPARAM wParam, LPARAM lParam)
{
    // A server handle has 16 bits and 0 stands for none, so other values are turned away before
    // the base class sees them.
    if (wParam == 0 || wParam > 0xFFFF)
        return 1;
    return CKezDbServerList::OnMsgAttachServer(wParam, lParam);
}

bool CDlgCheckServerUtility::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    if (!serverHandle)
        return false;
    return DetachServer(*serverHandle, flag);
}

bool CDlgCheckServerUtility::OnPostAttachServer(CKezDbServer*)
{
    // A server that arrives during a run must not make the box usable again, since the run belongs
    // to the selected server.
    if (IsRunActive())
        m_cbServer.EnableWindow(FALSE);
    return true;
}

bool CDlgCheckServerUtility::OnPreDetachServer(CKezDbServer* server)
{
    const std::uint16_t selected = GetCurrentServer();
    CKezDbServer* current = selected == 0 || selected == CCbServerBase::kAllServers
                                ? nullptr
                                : CKezDbServers::GetInstance()->GetServer(selected);
    // The servers are compared by display name and not by pointer. Only the loss of the selected
    // server ends a run; other servers may go while it continues.
    if (server && current && CKezDbServerBase::GetDisplayName(current) == CKezDbServerBase::GetDisplayName(server)) {
        StopCoordinatorThread();
        StopFixErrorThread();
    }
    return true;
}

// Adapts the two version-dependent checks to the selected server. Each check has a flag that also
// remembers whether the user was told, so repeated calls for the same server stay quiet.
void CDlgCheckServerUtility::PrepareCbCheckFoldersAccordingToDBVersion()
{
    const std::uint16_t selected = GetCurrentServer();
    if (selected == 0 || selected == CCbServerBase::kAllServers)
        return;
    CKezDbServer* server = CKezDbServers::GetInstance()->GetServer(selected);
    if (!server)
        return;
    m_version = server->GetServerVersion(false);
    const auto apply = [this](CKezDbI::EFeature feature, EOption option, bool& possible, const wchar_t* what) {
        if (CKezDbI::Supports(m_version, feature, nullptr)) {
            possible = true;
            return;
        }
        // The message appears only if the check is switched on and was possible until now.
        // Example: Tavik tables are ticked and the server is too old, so the message comes up, the
        // option becomes 0 and the flag false; the next call passes over this block.
        if (GetOptionValue(option) == 1 && possible) {
            const std::wstring text = L"The server version '" + MinimumVersionText(feature) + what +
                                      L"\nEnabling this check is not possible.\nThis check will be ommited!";
            ShowAppMessageBox(text.c_str(), L"Server version", MB_OK | MB_ICONINFORMATION, 0);
            SetOptionValue(option, 0);
            // Writes all options to the boxes, so the cleared one loses its tick.
            UpdateData(FALSE);
        }
        possible = false;
    };
    apply(CKezDbI::eFeatureFreeTextSearch, eOptFolders, m_bFoldersPossible, L"' is needed to check folder errors.");
    apply(CKezDbI::eFeatureTavik, eOptTavikTables, m_bTavikPossible, L"' is needed to support tavik tables.");
    // The flags alone don't disable a box; this call applies them.
    EnableControls();
}

// ---- Enabling ----

void CDlgCheckServerUtility::OnOptionClickedRange(UINT)
{
    OnOptionClicked();
}

void CDlgCheckServerUtility::OnOptionClicked()
{
    // EnableControls works on the stored option values and not on the boxes, so the new ticks have
    // to be read first.
    UpdateData(TRUE);
    EnableControls();
}

void CDlgCheckServerUtility::EnableControls()
{
    // Called earlier, for example while servers are attached, this would work on a window that
    // isn't set up yet.
    if (!m_bInitialised)
        return;
    const bool checking = IsCoordinatorThreadActive();
    const bool repairing = IsFixErrorThreadActive();
    const bool idle = !checking && !repairing;
    const bool integrity = GetOptionValue(eOptFileIntegrity) != 0;
    const bool tavik = GetOptionValue(eOptTavikTables) != 0;
    const auto enable = [this](EOption option, bool on) { GetOptionBox(option).EnableWindow(on ? TRUE : FALSE); };
    enable(eOptFileIntegrity, idle);
    // These checks belong to the file integrity check and are greyed out without it, but they keep
    // their ticks for when it is switched on again.
    for (EOption option :
         {eOptFolderLinks, eOptFileLinks, eOptReferences, eOptIgnoreChecksum11, eOptTryFileOpen, eOptVerifyChecksum})
        enable(option, idle && integrity);
    enable(eOptFolders, idle && integrity && m_bFoldersPossible);
    enable(eOptTavikTables, idle && m_bTavikPossible);
    const bool fixable = HasFixableErrors(4);
    // The button stays enabled during its own run and is disabled during a repair. With no run
    // active it needs at least one of the two main checks. Fix all follows the same pattern, with
    // fixable errors as its condition.
    m_pbCheck.EnableWindow(checking || (!repairing && (integrity || tavik)) ? TRUE : FALSE);
    m_pbFixAll.EnableWindow(repairing || (!checking && fixable) ? TRUE : FALSE);
    enable(eOptAutoRemove, idle && fixable);
    // Needs something to remove: repaired rows in the objects list or Tavik data that was cleaned
    // up.
    m_pbRemoveFixed.EnableWindow(idle && (m_iRepairedListed > 0 || m_bTavikCleanedUp) ? TRUE : FALSE);
}

bool CDlgCheckServerUtility::HasFixableErrors(std::uint32_t mode) const
{
    // Mode is a set of bits, 2 for the objects list and 1 for the Tavik list. The value 4 takes
    // them from the options: both main checks on give 3, file integrity alone gives 2, and neither
    // gives 0 and so false.
    if (mode == 4)
        mode = (GetOptionValue(eOptFileIntegrity) == 1 ? 2u : 0u) + (GetOptionValue(eOptTavikTables) == 1 ? 1u : 0u);
    if ((mode & 2) != 0) {
        Rows rows;
        if (GetLCEntries(rows, false, false) > 0 && !rows.empty()) {
            long toFix = 0;
            long toRefix = 0;
            // Used for its two counts: rows not yet repaired and rows whose repair failed. Either
            // kind makes the list fixable.
            OnlyManuallyOrNotFixableOrFixedEntries(rows, &toFix, &toRefix);
            if (toFix > 0 || toRefix > 0)
                return true;
        }
    }
    // The Tavik list is judged as a whole: any row counts as long as no clean-up was done.
    return (mode & 1) != 0 && !m_bTavikCleanedUp && m_lcTavik.GetRowCount() > 0;
}

// ---- Error counters ----

void CDlgCheckServerUtility::IncrementNumOfErrors(int kind, std::int32_t by)
{
    // Kind 9, for example, adds to the folder counter. A kind without a counter changes no number,
    // and the line is merely written again.
    const int counter = kez::checkserver::CounterOfKind(kind);
    if (counter >= 0)
        m_counters[static_cast<std::size_t>(counter)] += by;
    RefreshNumOfErrorShow(false);
}

void CDlgCheckServerUtility::DecrementNumOfErrors(int kind)
{
    IncrementNumOfErrors(kind, -1);
}

void CDlgCheckServerUtility::RefreshNumOfErrorShow(bool reset)
{
    if (reset)
        m_counters.fill(0);
    // The counters may change before the label exists or after it is gone; then only the numbers
    // are kept.
    if (m_stInfo.GetSafeHwnd())
        m_stInfo.SetWindowText(kez::checkserver::ErrorCountsText(m_counters).c_str());
}

std::wstring CDlgCheckServerUtility::GetInfoLabelText() const
{
    std::wstring text;
    m_stInfo.GetWindowText(text);
    return text;
}

std::wstring CDlgCheckServerUtility::GetInfoText() const
{
    std::wstring text;
    m_reInfo.GetWindowText(text);
    return text;
}

void CDlgCheckServerUtility::SetInfoText(const std::wstring& text)
{
    m_reInfo.SetWindowText(text.c_str());
}

// ---- Access ----

CCheckButton& CDlgCheckServerUtility::GetOptionBox(EOption option)
{
    return m_chkOptions[static_cast<std::size_t>(option)];
}

CButton& CDlgCheckServerUtility::GetButton(int id)
{
    switch (id) {
    case IDC_PB_CHECK_PAUSE:
        return m_pbCheckPause;
    case IDC_PB_CHECK:
        return m_pbCheck;
    case IDC_PB_FIX_PAUSE:
        return m_pbFixPause;
    case IDC_PB_FIX_ALL:
        return m_pbFixAll;
    case IDC_PB_REMOVE_FIXED:
        return m_pbRemoveFixed;
    default:
        // A reference can't be empty, so an id that isn't listed gives the Close button instead of
        // an error.
        return m_pbClose;
    }
}

int CDlgCheckServerUtility::CountPasses() const
{
    int passes = 0;
    // The checks below file integrity keep their ticks while they are greyed out, so they count
    // only if the main check is on. The starting options give 1 + 4 = 5 passes.
    if (GetOptionValue(eOptFileIntegrity) != 0) {
        passes = 1;
        for (EOption option : {eOptFolderLinks, eOptFileLinks, eOptReferences, eOptFolders})
            if (GetOptionValue(option) != 0)
                ++passes;
        // Opening files and verifying checksums share one pass, so ticking both adds 1 and not 2.
        if (GetOptionValue(eOptTryFileOpen) != 0 || GetOptionValue(eOptVerifyChecksum) != 0)
            ++passes;
    }
    if (GetOptionValue(eOptTavikTables) != 0)
        ++passes;
    return passes;
}

std::uint32_t CDlgCheckServerUtility::GetOptionBits() const
{
    using C = CVThreadCheckServerCoordinator;
    // The bits mirror the stored option values one by one. Unlike CountPasses, this doesn't look
    // at file integrity before it adds the bits of the checks below it.
    std::uint32_t bits = GetOptionValue(eOptFileIntegrity) == 1 ? C::eOptionFileIntegrity : 0u;
    const std::pair<EOption, std::uint32_t> others[] = {
        {eOptFileLinks, C::eOptionFileLinks},
        {eOptReferences, C::eOptionReferences},
        {eOptFolders, C::eOptionFolders},
        {eOptFolderLinks, C::eOptionFolderLinks},
        {eOptTavikTables, C::eOptionTavikTables},
        {eOptTryFileOpen, C::eOptionTryFileOpen},
        {eOptVerifyChecksum, C::eOptionVerifyChecksum},
    };
    for (const auto& [option, bit] : others)
        if (GetOptionValue(option) > 0)
            bits |= bit;
    return bits;
}

void CDlgCheckServerUtility::ChooseTab()
{
    const bool objects = m_lcObjects.GetRowCount() > 0;
    const bool tavik = m_lcTavik.GetRowCount() > 0;
    // Equal means that both lists have rows or both are empty; neither case favours a tab, so the
    // user's choice stays.
    if (objects == tavik)
        return;
    const int tab = objects ? 0 : 1;
    if (m_tab.GetCurSel() != tab) {
        m_tab.SetCurSel(tab);
        // Selecting a tab from code sends no TCN_SELCHANGE, so the lists are switched by calling
        // the handler directly.
        OnSelchangeTab();
    }
}
