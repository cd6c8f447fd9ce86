/*
 * Searches the network by UDP for Kez QZ Terminals and lists them in a modeless window, from which
 * the user can log in to a server or start a server or naming service. OnPbRefresh empties the
 * list and runs the search; an accepted answer becomes a CRowTerminal that then opens its TCP
 * connection. Later reports arrive as window messages carrying the row's address, which FindRow
 * checks against the list before it is used. User commands pass IsIdle first, so they are dropped
 * while a search runs. Attached and detached servers update the logged-in state of the matching
 * row.
 */
#include "gui/sessions/DlgTerminals.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowTerminal.h"
#include "base/abstractdata/VHosts.h"
#include "base/platform/net/UdpSearch.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TCPConnectionHandlerForTCPConnectionContainedInRowTerminal.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/MessageBoxNonBlocking.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/login/DlgLogin.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/sessions/DlgTerminalsAdvancedOptions.h"
#include "gui/sessions/DlgTerminalsPictures.h"
#include "gui/sessions/DlgTerminalsSearch.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <arpa/inet.h>
#include <initializer_list>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cwchar>
#include <memory>

namespace {

using Commands = CKezDbTerminalCommands;
using Handler = CTCPConnectionHandlerForTCPConnectionContainedInRowTerminal;

// Handed over by address, both to ActivateManagedWindow and to the IVWindowManaged base, so it has
// to be an object that outlives the windows and not a literal.
constexpr unsigned kTerminalsWindowId = IDW_MANAGED_TERMINALS;
constexpr int kWidthDlu = 460;
constexpr int kHeightDlu = 250;
// Pixels taken off the initial size to get the smallest size the user can drag to: an initial
// width of 920 pixels allows no less than 861.
constexpr int kMinWidthLess = 59;
constexpr int kMinHeightLess = 220;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr WPARAM kKeyF7 = 0x76;
constexpr WPARAM kKeyF8 = 0x77;

// These message numbers come from calls at run time, so the message map below refers to variables
// instead of constants. They have to stand before the map in this file.
const UINT g_msgServerMainInfo = Handler::GetServerMainInfoMessage();
const UINT g_msgNamingServiceMainInfo = Handler::GetNamingServiceMainInfoMessage();
const UINT g_msgRedrawRow = CRowContainingTCPConnection::GetRedrawMessage();
const UINT g_msgHostResolved = CVHosts::GetMessageSentWhenResolved();

void RegisterContextMenu()
{
    using kez::ui::MenuItem;
    using kez::ui::MenuPopup;
    using kez::ui::MenuSeparator;
    // The static local makes the registration run once per process, however often the window is
    // opened. It has to happen before OnInitDialog loads the menu by the same id. The single popup
    // becomes submenu 0, which DisplayContextMenu fetches. The key names after the tabs are only
    // text; PreTranslateMessage does the work for them.
    static const bool registered = kez::ui::RegisterMenuTemplate(
        CDlgTerminals::IDR_MENU_TERMINALS,
        {MenuPopup(L"Popup LcTerminals",
                   {
                       MenuItem(CDlgTerminals::ID_TERMINALS_REFRESH, L"&Refresh\tF5"),
                       MenuSeparator(),
                       MenuItem(CDlgTerminals::ID_TERMINALS_LOGIN, L"&Login...\tF6"),
                       MenuSeparator(),
                       MenuItem(CDlgTerminals::ID_TERMINALS_START_SERVER, L"&Start server\tF7"),
                       MenuItem(CDlgTerminals::ID_TERMINALS_START_NAMING_SERVICE, L"Start &namingservice\tF8"),
                   })});
    (void)registered;
}

std::wstring TextColumn(const CRowTerminal& row, unsigned column)
{
    // A row need not have a value in a column yet. An absent one reads as empty text, so the
    // comparisons with incoming reports need no case of their own for it.
    return row.HasColumn(column) ? row.GetColumn<std::wstring>(column) : std::wstring();
}

bool FlagColumn(const CRowTerminal& row, unsigned column)
{
    // An absent flag counts as false: a server whose state is not known is treated as not running,
    // and StartOnSelectedRows will try to start it.
    return row.HasColumn(column) && row.GetColumn<bool>(column);
}

unsigned short PortColumn(const CRowTerminal& row, unsigned column)
{
    // An absent port reads as 0.
    return row.HasColumn(column) ? row.GetColumn<unsigned short>(column) : static_cast<unsigned short>(0);
}

// A number stored as decimal text; the default for anything else.
std::uint32_t ReadNumber(CRegistryUtilityCU& key, const wchar_t* name, std::uint32_t defaultValue)
{
    // The default goes in as text too, so a missing entry runs through the same parsing as a
    // stored one.
    const std::wstring text = key.GetString(name, std::to_wstring(defaultValue), false, false, true);
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(text.c_str(), &end, 10);
    // The order matters: empty text is caught by the first test, which keeps front() from being
    // called on an empty string. "50ab" fails because parsing stops at the a. The minus sign needs
    // its own test because wcstoull accepts it and wraps the value around. Numbers too large for
    // 64 bits come back as the maximum and fail the last test, as does 4294967296, while
    // 4294967295 is still accepted.
    if (end == text.c_str() || *end != L'\0' || text.front() == L'-' || value > UINT32_MAX)
        return defaultValue;
    return static_cast<std::uint32_t>(value);
}

std::wstring SettingsKeyPath()
{
    // No separator is put between the two parts, so one of them has to bring the backslash.
    return GetRegistryRootKeyPath() + CDlgTerminals::kSettingsKey;
}

std::wstring ListLayoutKeyPath()
{
    // The root gets a backslash here, but nothing is put between kLayoutKey and the rest;
    // kLayoutKey must end the way the path needs it. The window position uses the same prefix with
    // "resizable state".
    return GetRegistryRootKeyPath() + L"\\" + CDlgTerminals::kLayoutKey + L"listcontrols\\main";
}

} // namespace

// Buttons and menu items have separate ids that end in the same methods: the buttons directly, the
// menu through one range entry and OnPopupLcTerminals. The range runs from the refresh id to the
// naming service id, so a new menu command must be numbered between them or get its own entry.
BEGIN_MESSAGE_MAP(CDlgTerminals, CResizableDialog)
ON_WM_DESTROY()
ON_COMMAND(CDlgTerminals::IDC_PB_REFRESH, &CDlgTerminals::OnPbRefresh)
ON_COMMAND(CDlgTerminals::IDC_PB_LOGIN, &CDlgTerminals::OnPbLogin)
ON_COMMAND(CDlgTerminals::IDC_PB_START_SERVER, &CDlgTerminals::OnPbStartServer)
ON_COMMAND(CDlgTerminals::IDC_PB_START_NAMING_SERVICE, &CDlgTerminals::OnPbStartNamingService)
ON_COMMAND(CDlgTerminals::IDC_PB_ADVANCED_OPTIONS, &CDlgTerminals::OnPbAdvancedOptions)
ON_COMMAND(CDlgTerminals::IDC_CB_SINGLE_USER, &CDlgTerminals::OnCbDoShowSingleUserServersOnOtherMachines)
ON_COMMAND_RANGE(CDlgTerminals::ID_TERMINALS_REFRESH, CDlgTerminals::ID_TERMINALS_START_NAMING_SERVICE,
                 &CDlgTerminals::OnPopupLcTerminals)
ON_NOTIFY(NM_RCLICK, CDlgTerminals::IDC_LC_TERMINALS, &CDlgTerminals::OnRclickLcTerminals)
ON_NOTIFY(NM_DBLCLK, CDlgTerminals::IDC_LC_TERMINALS, &CDlgTerminals::OnDblclkLcTerminals)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CDlgTerminals::OnAttachServerMessage)
ON_REGISTERED_MESSAGE(g_msgHostResolved, &CDlgTerminals::OnHostResolved)
ON_REGISTERED_MESSAGE(g_msgServerMainInfo, &CDlgTerminals::OnServerMainInfo)
ON_REGISTERED_MESSAGE(g_msgNamingServiceMainInfo, &CDlgTerminals::OnNamingServiceMainInfo)
ON_REGISTERED_MESSAGE(g_msgRedrawRow, &CDlgTerminals::OnRowTerminalRedrawRowBecauseConnectionInfoHasChanged)
END_MESSAGE_MAP()

// ---- Life ----

void CDlgTerminals::Display(CWnd* parent)
{
    // At most one such window is wanted: if one is already managed under this id it is brought
    // forward and nothing is created.
    if (CVWindowsManager::ActivateManagedWindow(&kTerminalsWindowId))
        return;
    auto* window = new CDlgTerminals(parent ? parent : AfxGetMainWnd());
    // The constructor creates the window itself, so a missing handle means that creation failed,
    // and the object has to be deleted here. After a success the window owns the object and
    // PostNcDestroy deletes it; the pointer must not be kept.
    if (!window->GetSafeHwnd())
        delete window;
}

// The managed-window base gets the address of m_hWnd, not its value, since there is no window yet
// at this point.
CDlgTerminals::CDlgTerminals(CWnd* parent)
    : CResizableDialog(IDD, nullptr), CKezDbServerList(true, true), IVWindowManaged(&kTerminalsWindowId, &m_hWnd)
{
    m_strCaption = L"Terminals";
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // The size is defined in dialog units and converted to pixels, so it follows the dialog font.
    // OnInitDialog derives the minimum size from the same rectangle.
    const RECT size = ::DialogUnitsToPixels(0, 0, kWidthDlu, kHeightDlu);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
    RegisterContextMenu();
    // Set only after Create has succeeded. Until then PostNcDestroy leaves the object alone, so
    // that a failed creation cannot delete it while its constructor is still running; Display does
    // it afterwards.
    if (Create(IDD, parent))
        m_bDeleteWithWindow = true;
}

CDlgTerminals::~CDlgTerminals()
{
    // OnDestroy has already emptied the list of a window that was closed normally. This call
    // covers an object that goes away without having come that far.
    m_lcTerminals.DeleteAllRows(false, false);
}

void CDlgTerminals::PostNcDestroy()
{
    // Deletes the object as the last act of its window, so nothing may touch a member after this.
    if (m_bDeleteWithWindow)
        delete this;
}

void CDlgTerminals::OnCancel()
{
    // Closing is ignored during a search, because DoBroadcastForRunningTerminals goes on using the
    // list and the window when the search returns. The window is modeless, so it is destroyed
    // instead of ended with a dialog result.
    if (IsIdle())
        DestroyWindow();
}

void CDlgTerminals::OnDestroy()
{
    // The order matters here. Position and column layout are read from the live window and list,
    // so they are saved first. The host registration goes while m_hWnd is still valid, and the
    // servers are detached while the rows still exist, since PreDetachServer walks through them.
    // The images go last, after the rows that are drawn with them.
    ShowWindow(SW_HIDE);
    SaveWindowRect((std::wstring(kLayoutKey) + L"resizable state").c_str(), TRUE);
    if (m_lcTerminals.GetSafeHwnd())
        m_lcTerminals.SaveSettingsToRegistry(ListLayoutKeyPath(), L"");
    CVHosts::UnregisterWindow(m_hWnd);
    CResizableDialog::OnDestroy();
    DetachAllServers();
    // The rows finish their connections as they go.
    m_lcTerminals.DeleteAllRows(false, false);
    m_images.DeleteImageList();
}

// ---- Opening ----

void CDlgTerminals::CreateControls()
{
    using kez::controls::CreateDialogButton;
    using kez::controls::CreateDialogStatic;
    // Positions are in dialog units within the 460 by 250 of the window. The list starts at 7 and
    // is 446 wide, so it ends at 453 and leaves the same margin of 7 on the right.
    CreateDialogStatic(m_stTerminals, *this, IDC_ST_TERMINALS,
                       L"Available Kez QZ Terminals (servers and naming services):", SS_LEFT, 7, 7, 250, 8);
    m_cbSingleUser.Create(L"Button", L"Show single-user servers on other computers", kChild,
                          ::DialogUnitsToPixels(283, 6, 170, 10), this, static_cast<UINT>(IDC_CB_SINGLE_USER));
    // With LVS_OWNERDATA the control stores no items of its own; the rows live in m_lcTerminals.
    // LVS_SHOWSELALWAYS keeps the selection visible when the focus moves to one of the buttons
    // that act on it.
    m_lcTerminals.Create(L"ListView", nullptr, kChild | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                         ::DialogUnitsToPixels(7, 19, 446, 190), this, static_cast<UINT>(IDC_LC_TERMINALS));
    CreateDialogStatic(m_stStatus, *this, IDC_ST_STATUS, L"", SS_LEFT, 7, 213, 446, 8);
    CreateDialogButton(m_pbRefresh, *this, IDC_PB_REFRESH, L"&Refresh", 7, 229, 60, 14);
    CreateDialogButton(m_pbLogin, *this, IDC_PB_LOGIN, L"&Login...", 71, 229, 60, 14);
    CreateDialogButton(m_pbStartServer, *this, IDC_PB_START_SERVER, L"&Start server", 135, 229, 60, 14);
    CreateDialogButton(m_pbStartNamingService, *this, IDC_PB_START_NAMING_SERVICE, L"Start &namings.", 199, 229, 60,
                       14);
    CreateDialogButton(m_pbAdvancedOptions, *this, IDC_PB_ADVANCED_OPTIONS, L"&Advanced options...", 309, 229, 80, 14);
    // Using IDCANCEL sends the button, like the Escape key, through OnCancel and its check for a
    // running search.
    CreateDialogButton(m_pbClose, *this, IDCANCEL, L"&Close", 393, 229, 60, 14);
}

void CDlgTerminals::DefineColumns()
{
    m_lcTerminals.SetExtendedStyle(m_lcTerminals.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    // Shown in place of a value the row does not have, whatever the type of the column.
    const KezAD::ADTexterNull missing(CRowTerminal::kNotAvailable);
    const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), missing, CRowTerminal::kNotAvailable);
    const SVListCtrlColumnADInfo digits(ADTexter<unsigned short, ADTexterDataUnformatted>(), missing,
                                        CRowTerminal::kNotAvailable);
    const SVListCtrlColumnADInfo duration(ADTexter<unsigned long, ADTexterDataDurationInSecondsFromTicks>(), missing,
                                          CRowTerminal::kNotAvailable);
    // Two sort orders are prepared, and the caseSensitive flag in the table picks one per column.
    // The server name and server info columns regard case, in line with the exact comparison of
    // server names elsewhere in this class, where host names are compared without case.
    const SVListCtrlColumnNullInfo plainOrder(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    const SVListCtrlColumnNullInfo caseOrder(
        ADLesser<std::wstring, ADLesserDataCaseRegarding>(ADLesserDataCaseRegarding(true)),
        KezAD::GetGlobalDefaultNullLesser());
    const SVListCtrlColumn common;
    constexpr std::uint32_t left = SVListCtrlColumn::kAlignLeft;
    constexpr std::uint32_t right = SVListCtrlColumn::kAlignRight;
    const struct
    {
        // One line per column. The texts pointer may be left out, and the column is then formatted
        // as plain text; the port and duration columns name their own formatter because their
        // values are numbers.
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
        std::uint32_t alignment;
        bool caseSensitive;
        const SVListCtrlColumnADInfo* texts = nullptr;
    } columns[] = {
        {CRowTerminal::eColName, L"Terminal", 120, left, false},
        {CRowTerminal::eColServerInfo, L"Server info", 205, left, true},
        {CRowTerminal::eColNamingServiceInfo, L"Namingservice info ", 134, left, false},
        {CRowTerminal::eColConnectionStatus, L"Connection", 120, left, false},
        {CRowTerminal::eColServer, L"Server", 80, left, true},
        {CRowTerminal::eColServerHost, L"S. host", 80, left, false},
        {CRowTerminal::eColServerPort, L"S. port", 45, right, false, &digits},
        {CRowTerminal::eColServerUp, L"S. up?", 40, left, false},
        {CRowTerminal::eColServerKnown, L"S. in?", 40, left, false},
        {CRowTerminal::eColNamingService, L"Namingservice", 85, left, false},
        {CRowTerminal::eColNamingServicePort, L"Ns. port", 45, right, false, &digits},
        {CRowTerminal::eColNamingServiceUp, L"Ns. up?", 40, left, false},
        {CRowTerminal::eColPort, L"T. TCP-port", 50, right, false, &digits},
        {CRowTerminal::eColHostNetworkName, L"Terminal host network name", 180, left, false},
        {CRowTerminal::eColHostNetworkNameDuration, L"Terminal host network name duration", 195, right, false,
         &duration},
        {CRowTerminal::eColHostNetworkIP, L"Terminal host network IP", 135, right, false},
    };
    CVListCtrl::ColumnDefinitions definitions;
    for (const auto& column : columns)
        definitions.emplace_back(column.id, SVListCtrlColumn(column.id, column.title, column.width, column.alignment,
                                                             false, column.texts ? *column.texts : text,
                                                             column.caseSensitive ? caseOrder : plainOrder, false, 0,
                                                             false, common.m_uiBackgroundColor, true, true, true));
    // The columns have to be known to the list before they can be displayed or sorted by id, so
    // this comes before the loop and SortByColumn.
    m_lcTerminals.SetColumns(definitions);
    // In this order; the network name is defined but shown only when the user displays it.
    for (const std::int32_t id : std::initializer_list<std::int32_t>{
             CRowTerminal::eColName, CRowTerminal::eColServerInfo, CRowTerminal::eColNamingServiceInfo,
             CRowTerminal::eColConnectionStatus, CRowTerminal::eColServer, CRowTerminal::eColServerHost,
             CRowTerminal::eColServerPort, CRowTerminal::eColServerUp, CRowTerminal::eColServerKnown,
             CRowTerminal::eColNamingService, CRowTerminal::eColNamingServicePort, CRowTerminal::eColNamingServiceUp,
             CRowTerminal::eColPort, CRowTerminal::eColHostNetworkIP, CRowTerminal::eColHostNetworkNameDuration})
        m_lcTerminals.DisplayColumn(id, false);
    m_lcTerminals.SortByColumn(CRowTerminal::eColName, false, false, false, true);
}

void CDlgTerminals::LoadSettings()
{
    CRegistryUtilityCU key(SettingsKeyPath());
    const std::uint32_t stored = ReadNumber(key, L"PortUDP", m_settings.portUDP);
    // A stored value beyond 16 bits is cut to its lower 16 and written back, so the registry and
    // the running program agree: 70000 becomes 4464. The comparison below needs the uncut value,
    // which is why both are kept.
    m_settings.portUDP = stored & 0xFFFFu;
    if (stored > 0xFFFFu)
        key.WriteString(L"PortUDP", std::to_wstring(m_settings.portUDP), false, false);
    // The current member value serves as the default, so a missing or unreadable entry leaves the
    // timeout as it was.
    m_settings.receiveTimeoutMs = ReadNumber(key, L"ReceiveUDPTimeout", m_settings.receiveTimeoutMs);
}

// The steps build on each other: controls first, then images and columns, then the anchors, which
// need the controls, then the stored layout, which overrides the defaults set before it. Servers
// are attached before the first search, because the search asks for them to decide which rows are
// logged in.
BOOL CDlgTerminals::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    kez::ui::InstallPreTranslateWalk();
    CreateControls();
    m_stStatus.SetWindowTextW(L"");

    // Works only because the constructor registered the template under this id. A failure is
    // reported but does not stop the window from opening; DisplayContextMenu then finds no submenu
    // and shows nothing.
    if (m_menu.LoadMenu(IDR_MENU_TERMINALS) == FALSE)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    using Pictures = CDlgTerminalsPictures;
    // The same picture is given for the checked and the unchecked state. The menu refers to the
    // bitmap without taking it over, so it has to be a member that lives as long as the menu.
    // Without a picture the item just shows its text.
    if (m_bmpStartNamingService.CreateFromPixmap(Pictures::Draw(Pictures::IDB_START_NAMING_SERVICE)))
        m_menu.SetMenuItemBitmaps(ID_TERMINALS_START_NAMING_SERVICE, MF_BYCOMMAND, &m_bmpStartNamingService,
                                  &m_bmpStartNamingService);
    if (m_bmpStartServer.CreateFromPixmap(Pictures::Draw(Pictures::IDB_START_SERVER)))
        m_menu.SetMenuItemBitmaps(ID_TERMINALS_START_SERVER, MF_BYCOMMAND, &m_bmpStartServer, &m_bmpStartServer);

    const QScreen* screen = QGuiApplication::primaryScreen();
    // Screens deeper than 16 bits get 32-bit images; others, and the case without a primary
    // screen, get 24-bit ones.
    const UINT colours = screen && screen->depth() > 16 ? ILC_COLOR32 : ILC_COLOR24;
    m_images.Create(Pictures::kSize, Pictures::kSize, colours | ILC_MASK, 4, 0);
    // Adds the pictures in the order of StateImageId, so that position in the list and state
    // number stay the same. A new state needs a higher count here and in Create.
    for (int image = 0; image < 4; ++image)
        m_images.Add(Pictures::Draw(Pictures::StateImageId(image)));
    m_lcTerminals.SetImageList(&m_images, LVSIL_SMALL);
    DefineColumns();
    LoadSettings();

    // The anchors decide what moves on resizing: the list grows with both edges, the status line
    // and the left group of buttons stay at the bottom left, and the two right buttons follow the
    // right corner.
    AddAnchor(IDC_ST_TERMINALS, TOP_LEFT);
    AddAnchor(IDC_CB_SINGLE_USER, TOP_RIGHT);
    AddAnchor(IDC_LC_TERMINALS, TOP_LEFT, BOTTOM_RIGHT);
    for (int id : {IDC_ST_STATUS, IDC_PB_REFRESH, IDC_PB_LOGIN, IDC_PB_START_SERVER, IDC_PB_START_NAMING_SERVICE})
        AddAnchor(static_cast<UINT>(id), BOTTOM_LEFT);
    AddAnchor(IDC_PB_ADVANCED_OPTIONS, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT);
    SetMinTrackSize(CSize(m_rcInitial.right - m_rcInitial.left - kMinWidthLess,
                          m_rcInitial.bottom - m_rcInitial.top - kMinHeightLess));
    ApplyTrackSizes();
    // Restored after the minimum size is set and the columns are defined, so that the user's saved
    // window and column layout replaces the defaults.
    LoadWindowRect((std::wstring(kLayoutKey) + L"resizable state").c_str(), TRUE);
    m_lcTerminals.LoadSettingsFromRegistry(ListLayoutKeyPath(), L"");

    // Without a main window there is no application to ask for servers; the window then opens
    // without any attached.
    if (CKezDbManagerShellApp* app = AfxGetMainWnd() ? GetKezDbManagerShellApp() : nullptr) {
        if (const std::set<std::uint16_t>* servers = app->GetSetOfGlobalServers())
            AttachServers(*servers, app->GetCurrentServerHandle(), false);
    }

    // Shown before the search starts, so the user sees the window and its status text while
    // OnPbRefresh waits for answers.
    ShowWindow(SW_SHOW);
    OnPbRefresh();
    return TRUE;
}

// ---- Search ----

bool CDlgTerminals::IsIdle() const
{
    // The flag covers a running search; the button tests cover the time before the controls exist
    // and any moment at which they are disabled. Commands from keys and menus do not go through a
    // disabled button, so they have to ask here.
    return !m_bSearching && m_pbRefresh.GetSafeHwnd() && m_pbRefresh.IsWindowEnabled();
}

void CDlgTerminals::EnableControls(bool enable)
{
    // Includes the close button, but not the list itself, which stays enabled during a search.
    for (CWnd* control : std::initializer_list<CWnd*>{&m_pbRefresh, &m_cbSingleUser, &m_pbLogin, &m_pbStartServer,
                                                      &m_pbStartNamingService, &m_pbAdvancedOptions, &m_pbClose})
        control->EnableWindow(enable ? TRUE : FALSE);
}

void CDlgTerminals::OnPbRefresh()
{
    if (!IsIdle())
        return;
    CPersistentWaitCursor wait;
    // The flag goes up before anything else and comes down last, after the controls are enabled
    // again, so a second refresh arriving in between is refused by IsIdle.
    m_bSearching = true;
    EnableControls(false);
    CVHosts::Instance();
    // The registrations belong to the addresses of the old rows. They are dropped together with
    // the rows, and the search registers the new addresses one by one.
    CVHosts::UnregisterWindow(m_hWnd);
    m_lcTerminals.DeleteAllRows(true, true);
    DoBroadcastForRunningTerminals();
    m_lcTerminals.Invalidate();
    EnableControls(true);
    m_bSearching = false;
}

void CDlgTerminals::DoBroadcastForRunningTerminals()
{
    // Restarts the numbering of the rows, too: the counter is passed to each new CRowTerminal and
    // then raised.
    m_uiFound = 0;
    UpdateFoundTerminalsText();

    const std::wstring& localName = GetLocalComputerName();
    std::vector<CDlgTerminalsSearch::SFound> found;
    int result = kez::net::eSearchOk;
    const std::uint16_t port = static_cast<std::uint16_t>(m_settings.portUDP);
    const unsigned timeout = m_settings.receiveTimeoutMs;
    // The window keeps painting meanwhile; input waits.
    kez::ui::RunAwayFromUiThread(
        [&] { result = CDlgTerminalsSearch::Run(port, timeout, kez::utils::ToUtf8(localName), found); });
    // On either failure the list stays empty, since OnPbRefresh has already deleted the old rows.
    // The status text is still updated so that it matches.
    if (result == kez::net::eSearchNoSocket) {
        AfxMessageBox(L"Could not open socket needed for searching running terminals!", MB_OK | MB_ICONERROR);
        UpdateFoundTerminalsText();
        return;
    }
    if (result == kez::net::eSearchNotSent) {
        AfxMessageBox(L"Could not send broadcast-message for searching running terminals!", MB_OK | MB_ICONERROR);
        UpdateFoundTerminalsText();
        return;
    }

    const bool showSingleUser = m_cbSingleUser.GetCheck() == BST_CHECKED;
    const bool withName = m_lcTerminals.IsColumnDisplayed(CRowTerminal::eColHostNetworkName);
    // The duration is looked up only together with the host name. With the name column hidden
    // neither is asked for, and the row gets two null pointers.
    const bool withDuration = withName && m_lcTerminals.IsColumnDisplayed(CRowTerminal::eColHostNetworkNameDuration);
    for (const CDlgTerminalsSearch::SFound& terminal : found) {
        const std::wstring name = kez::utils::Utf8ToWide(terminal.terminal.m_host);
        const bool singleUser =
            IsSingleUserServerOnOtherMachine(kez::utils::Utf8ToWide(terminal.infos.m_namingServiceHost), name);
        // Skipped before it is counted or given a row, so hidden terminals do not appear in the
        // status text and open no connection.
        if (singleUser && !showSingleUser)
            continue;
        // A row counts as logged in only if its server is up, can be reached from here and is
        // among the application's attached servers. The cheap tests come first, as the last one
        // walks through the servers.
        const bool loggedIn = terminal.infos.m_serverUp && !singleUser &&
                              ExistsServerInSetOfGlobalServers(kez::utils::Utf8ToWide(terminal.infos.m_serverName),
                                                               kez::utils::Utf8ToWide(terminal.infos.m_serverHost));
        const std::string addressText = kez::net::ToText(terminal.address);
        const std::wstring ip = kez::utils::Utf8ToWide(addressText.substr(0, addressText.rfind(':')));

        ADMT<std::wstring>* hostName = nullptr;
        ADMT<unsigned long>* duration = nullptr;
        if (withName) {
            // The lock covers just the lookup and ends with this block, before the row is built
            // and inserted.
            CVLightLockGuard lock(CVHosts::m_stcLockHosts);
            if (CVHosts::SHostEntry* entry = CVHosts::GetHostInfo(ip)) {
                hostName = entry->m_pHostNameWithDomain;
                if (withDuration)
                    duration = entry->m_pDuration;
            }
        }
        // The socket address holds port and IP in network byte order, while ACE_INET_Addr takes
        // numbers in host order, hence both conversions.
        const ACE_INET_Addr address(ntohs(terminal.address.sin_port), ntohl(terminal.address.sin_addr.s_addr));
        auto row = std::make_unique<CRowTerminal>(m_hWnd, m_uiFound++, address, name, terminal.terminal.m_port,
                                                  terminal.infos, loggedIn, &ip, hostName, duration);
        CRowTerminal* added = row.get();
        // Ownership passes to the list only if the insertion succeeds. Until release() the
        // unique_ptr still holds the row, so a refused row is deleted by the continue. The raw
        // pointer was saved beforehand because row is empty after release().
        if (!m_lcTerminals.InsertRow(row.get(), true, false, false, true)) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
            continue;
        }
        row.release();
        CVHosts::RegisterWindow(m_hWnd, ip);
        // Connecting comes after the insertion, because reports name the row by its address and
        // FindRow ignores rows that are not in the list. The result is not needed here;
        // StartOnSelectedRows connects again before it sends anything.
        added->EstablishTCPConnection();
    }
    // Rows arrive in the order of the answers, so the list is sorted once after the loop.
    m_lcTerminals.SortByColumn(CRowTerminal::eColName, true, false, false, true);
    UpdateFoundTerminalsText();
}

void CDlgTerminals::UpdateFoundTerminalsText()
{
    // Does nothing before the status control exists.
    if (m_stStatus.GetSafeHwnd())
        m_stStatus.SetWindowTextW(GetStatusText().c_str());
}

std::wstring CDlgTerminals::GetStatusText() const
{
    // Shows the rows now in the list, so the number also follows when single-user rows are
    // removed. The timeout is kept in milliseconds and shown in seconds: 2500 appears as 2.5 with
    // the number format applied.
    const std::uint64_t rows = m_lcTerminals.GetRowCount();
    return KezUtilities::FormatNumber(rows) + L" Kez QZ Terminal" + (m_uiFound == 1 ? L"" : L"s") +
           L" (found by using UDP-port " + std::to_wstring(m_settings.portUDP) +
           L" with a broadcast receive timeout of " +
           KezUtilities::FormatNumber(static_cast<double>(m_settings.receiveTimeoutMs) / 1000.0, 2) + L" seconds)";
}

// ---- Rows and servers ----

CRowTerminal* CDlgTerminals::GetTerminalAt(std::size_t index) const
{
    return dynamic_cast<CRowTerminal*>(m_lcTerminals.GetRowAt(index));
}

// Null for a zero address, for a row no longer in the list and for a row that is not a
// CRowTerminal. Callers must handle null as a normal outcome.
CRowTerminal* CDlgTerminals::FindRow(WPARAM row) const
{
    // A message may still be queued for a row a refresh deleted: only a row of the list
    // is looked at.
    const auto* candidate = reinterpret_cast<const CRowForVListCtrl*>(row);
    std::uint64_t index = 0;
    if (candidate == nullptr || !m_lcTerminals.FindRowIndexByPointer(candidate, index))
        return nullptr;
    return GetTerminalAt(static_cast<std::size_t>(index));
}

bool CDlgTerminals::IsSingleUserServerOnOtherMachine(const std::wstring& serverHost, const std::wstring& terminalName)
{
    // A server that gives its host as "localhost" can be reached only from its own computer.
    // Reported by terminal PC7 to a program running on PC3, this yields true; on PC7 itself, even
    // if written pc7, it yields false.
    return kez::utils::EqualsNoCase(serverHost, L"localhost") &&
           !kez::utils::EqualsNoCase(terminalName, GetLocalComputerName());
}

bool CDlgTerminals::ExistsServerInSetOfGlobalServers(const std::wstring& server, const std::wstring& host)
{
    // The application's servers exist only with its main window.
    CKezDbManagerShellApp* app = AfxGetMainWnd() ? GetKezDbManagerShellApp() : nullptr;
    const std::set<std::uint16_t>* servers = app ? app->GetSetOfGlobalServers() : nullptr;
    if (!servers)
        return false;
    // An id may have no connection in this window's own list, in which case it is passed over. The
    // server name must match exactly, the host without regard to case.
    for (std::uint16_t id : *servers) {
        const CKezDbServer* connection = FindServer(id);
        if (connection && connection->GetServerName() == server &&
            kez::utils::EqualsNoCase(connection->GetHost(), host))
            return true;
    }
    return false;
}

// Finds the first row that shows this server and sets its logged-in state, then stops. Single-user
// rows are passed over first: their "localhost" means another computer and could otherwise match a
// local server.
void CDlgTerminals::UpdateLoggedInState(CKezDbServer* server, bool attached)
{
    if (!server)
        return;
    for (std::size_t i = 0; i < m_lcTerminals.GetRowCount(); ++i) {
        CRowTerminal* row = GetTerminalAt(i);
        if (!row)
            continue;
        const std::wstring host = TextColumn(*row, CRowTerminal::eColServerHost);
        const std::wstring name = TextColumn(*row, CRowTerminal::eColServer);
        if (IsSingleUserServerOnOtherMachine(host, TextColumn(*row, CRowTerminal::eColName)) ||
            !kez::utils::EqualsNoCase(host, server->GetHost()) || name != server->GetServerName())
            continue;
        // An attached server is certainly up. On detaching it stays shown as up unless bit 0x10 is
        // set in its session state: a state of 0x10 gives down, a state of 0x03 gives up.
        const bool up = attached || (server->GetSessionState() & 0x10u) == 0;
        row->SetServerInfo(name, host, PortColumn(*row, CRowTerminal::eColServerPort), up, attached, nullptr, true);
        m_lcTerminals.RedrawRow(row, false);
        return;
    }
}

bool CDlgTerminals::PostAttachServer(CKezDbServer* server, bool)
{
    UpdateLoggedInState(server, true);
    return true;
}

bool CDlgTerminals::PreDetachServer(CKezDbServer* server, bool, bool)
{
    // Runs before the server leaves the list, so its name, host and session state can still be
    // read.
    UpdateLoggedInState(server, false);
    return true;
}

bool CDlgTerminals::OnServerAttached(const HWND*, const unsigned short* serverHandle, bool flag)
{
    // Attaching goes through a message to this window, which ends in OnAttachServerMessage,
    // whereas OnServerDetached below acts at once. A null handle yields false in both.
    return serverHandle && CKezDbServerList::PostMsgAttachServer(m_hWnd, *serverHandle, flag);
}

bool CDlgTerminals::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    return serverHandle && DetachServer(*serverHandle, flag);
}

LRESULT CDlgTerminals::OnAttachServerMessage(WPARAM wParam, LPARAM lParam)
{
    return OnMsgAttachServer(wParam, lParam);
}

LRESULT CDlgTerminals::OnHostResolved(WPARAM wParam, LPARAM)
{
    // The message object arrives as a raw pointer and belongs to this handler from here on; the
    // unique_ptr frees it on every return path, including the one for a hidden window.
    std::unique_ptr<CVHosts::CVMessageHostResolved> message(reinterpret_cast<CVHosts::CVMessageHostResolved*>(wParam));
    if (!message) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return 0;
    }
    if (!IsWindowVisible())
        return 0;
    for (std::size_t i = 0; i < m_lcTerminals.GetRowCount(); ++i) {
        CRowTerminal* row = GetTerminalAt(i);
        if (row && TextColumn(*row, CRowTerminal::eColHostNetworkIP) == message->m_strAddress) {
            m_lcTerminals.RedrawRowCell(row, CRowTerminal::eColHostNetworkName, false);
            m_lcTerminals.RedrawRowCell(row, CRowTerminal::eColHostNetworkNameDuration, false);
            break;
        }
    }
    return 0;
}

// ---- Reports ----

LRESULT CDlgTerminals::OnServerMainInfo(WPARAM wParam, LPARAM lParam)
{
    // Takes over the report before the row is looked up, so it is freed even if the row has gone.
    std::unique_ptr<Commands::SServerMainInfo> report(reinterpret_cast<Commands::SServerMainInfo*>(lParam));
    CRowTerminal* row = FindRow(wParam);
    if (!report || !row) {
        // A row that has left the list is normal after a refresh and is passed over silently. Only
        // a missing report or a zero row address is an error of the sender.
        if (!report || wParam == 0)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return 0;
    }
    const std::wstring terminal = TextColumn(*row, CRowTerminal::eColName);
    const std::wstring name = kez::utils::Utf8ToWide(report->m_name);
    const std::wstring host = kez::utils::Utf8ToWide(report->m_host);
    const auto port = static_cast<unsigned short>(report->m_port & 0xFFFFu);
    const bool singleUser = IsSingleUserServerOnOtherMachine(host, terminal);
    // Many reports repeat what the row already shows. Comparing first avoids a needless update and
    // redraw, and it also saves the walk through the attached servers below.
    const bool same = name == TextColumn(*row, CRowTerminal::eColServer) &&
                      kez::utils::EqualsNoCase(host, TextColumn(*row, CRowTerminal::eColServerHost)) &&
                      port == PortColumn(*row, CRowTerminal::eColServerPort) &&
                      report->m_up == FlagColumn(*row, CRowTerminal::eColServerUp);
    if (!same) {
        const bool loggedIn = report->m_up && !singleUser && ExistsServerInSetOfGlobalServers(name, host);
        row->SetServerInfo(name, host, port, report->m_up, loggedIn, nullptr, true);
        m_lcTerminals.RedrawRow(row, false);
    }
    report.reset();
    // Runs even if the report changed nothing, since a failed start typically leaves the server
    // data as it was. A result counts only while this row is waiting for one; both outcomes end
    // the wait, but only a failure is shown to the user.
    const std::uint32_t kind = row->TakeLastCommandFromTerminal();
    if ((kind == Commands::eCommandFromTerminalServerStarted ||
         kind == Commands::eCommandFromTerminalServerStartFailed) &&
        row->IsStartServerPending()) {
        row->ClearStartServerPending();
        if (kind == Commands::eCommandFromTerminalServerStartFailed)
            Warn(L"The server on terminal '" + terminal + L"' could not be started!");
    }
    return 0;
}

LRESULT CDlgTerminals::OnNamingServiceMainInfo(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<Commands::SNamingServiceMainInfo> report(
        reinterpret_cast<Commands::SNamingServiceMainInfo*>(lParam));
    CRowTerminal* row = FindRow(wParam);
    if (!report || !row) {
        // As in OnServerMainInfo, a row deleted in the meantime is no error.
        if (!report || wParam == 0)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return 0;
    }
    const std::wstring host = kez::utils::Utf8ToWide(report->m_host);
    const auto port = static_cast<unsigned short>(report->m_port & 0xFFFFu);
    const bool same = kez::utils::EqualsNoCase(host, TextColumn(*row, CRowTerminal::eColNamingService)) &&
                      port == PortColumn(*row, CRowTerminal::eColNamingServicePort) &&
                      report->m_up == FlagColumn(*row, CRowTerminal::eColNamingServiceUp);
    if (!same) {
        row->SetNamingServiceInfo(host, port, report->m_up, nullptr, true);
        m_lcTerminals.RedrawRow(row, false);
    }
    report.reset();
    const std::uint32_t kind = row->TakeLastCommandFromTerminal();
    // The same scheme as for the server, with a pending flag of its own, so both starts can be
    // under way on one terminal without ending each other's wait.
    if ((kind == Commands::eCommandFromTerminalNamingServiceStarted ||
         kind == Commands::eCommandFromTerminalNamingServiceStartFailed) &&
        row->IsStartNamingServicePending()) {
        row->ClearStartNamingServicePending();
        if (kind == Commands::eCommandFromTerminalNamingServiceStartFailed)
            Warn(L"The naming service on terminal '" + TextColumn(*row, CRowTerminal::eColName) +
                 L"' could not be started!");
    }
    return 0;
}

LRESULT CDlgTerminals::OnRowTerminalRedrawRowBecauseConnectionInfoHasChanged(WPARAM wParam, LPARAM lParam)
{
    // This message carries nothing but the row address, so a non-zero lParam means that it was
    // sent wrongly.
    if (lParam != 0 || wParam == 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return 0;
    }
    if (CRowTerminal* row = FindRow(wParam))
        m_lcTerminals.RedrawRow(row, false);
    return 0;
}

// ---- Commands ----

void CDlgTerminals::Warn(const std::wstring& text) const
{
    // Does not wait for an answer, so message handlers return and StartOnSelectedRows goes on to
    // the next terminal while warnings are open.
    AfxMessageBoxNonBlocking(text, MB_ICONWARNING, GetApplicationName());
}

void CDlgTerminals::OnPbLogin()
{
    if (!IsIdle())
        return;
    // Searching from -1 gives the first selected row; login works on that one only.
    const int index = m_lcTerminals.GetNextItem(-1, LVNI_SELECTED);
    CRowTerminal* row = index >= 0 ? GetTerminalAt(static_cast<std::size_t>(index)) : nullptr;
    if (!row) {
        AfxMessageBox(L"No terminal selected!", MB_OK | MB_ICONWARNING);
        return;
    }
    const std::wstring host = TextColumn(*row, CRowTerminal::eColServerHost);
    if (IsSingleUserServerOnOtherMachine(host, TextColumn(*row, CRowTerminal::eColName))) {
        AfxMessageBox(L"It is not possible to login to a single user server running on another computer!",
                      MB_OK | MB_ICONWARNING);
        return;
    }
    // Host, port and name are handed over from the row, so the login dialog opens for the server
    // as the terminal reported it.
    if (!CDlgLogin::OpenForServer(host, PortColumn(*row, CRowTerminal::eColServerPort),
                                  TextColumn(*row, CRowTerminal::eColServer)))
        AfxMessageBox(L"The login dialog is not available.", MB_OK | MB_ICONWARNING);
}

// Serves both start commands; server chooses the flag column, the command and the texts. A problem
// with one terminal is reported and the loop goes on with the next, so a selection of several is
// always worked through to its end.
void CDlgTerminals::StartOnSelectedRows(bool server)
{
    if (!IsIdle())
        return;
    if (m_lcTerminals.GetSelectedCount() == 0) {
        AfxMessageBox(L"No terminal selected!", MB_OK);
        return;
    }
    // Each search starts behind the last index found and ends with -1 when no selected row is
    // left.
    for (int index = m_lcTerminals.GetNextItem(-1, LVNI_SELECTED); index >= 0;
         index = m_lcTerminals.GetNextItem(index, LVNI_SELECTED)) {
        CRowTerminal* row = GetTerminalAt(static_cast<std::size_t>(index));
        if (!row)
            continue;
        const std::wstring terminal = TextColumn(*row, CRowTerminal::eColName);
        if (FlagColumn(*row, server ? CRowTerminal::eColServerUp : CRowTerminal::eColNamingServiceUp)) {
            Warn((server ? L"The server on terminal '" : L"The naming service on terminal '") + terminal +
                 L"' is already running!");
            continue;
        }
        // The terminal may have closed since the search, so the connection is made sure of before
        // the command is sent.
        if (!row->EstablishTCPConnection()) {
            Warn(L"Could not connect to terminal '" + terminal +
                 L"'!\nIt seems to have been closed!\nCheck with 'Refresh', if it is available again.");
            continue;
        }
        // A sent command is not yet a started service. The outcome comes later as a report, in
        // OnServerMainInfo or OnNamingServiceMainInfo.
        const bool sent =
            server ? row->SendStartServerCommand(kSendTimeoutMs) : row->SendStartNamingServiceCommand(kSendTimeoutMs);
        if (!sent)
            Warn(std::wstring(server ? L"Failed to send the 'start server' command to terminal '"
                                     : L"Failed to send the 'start naming service' command to terminal '") +
                 terminal + L"'!\nTry again later.");
    }
}

void CDlgTerminals::OnPbStartServer()
{
    StartOnSelectedRows(true);
}

void CDlgTerminals::OnPbStartNamingService()
{
    StartOnSelectedRows(false);
}

void CDlgTerminals::OnPbAdvancedOptions()
{
    if (!IsIdle())
        return;
    // The dialog edits a copy, so cancelling leaves the current settings untouched.
    SSettings settings = m_settings;
    CDlgTerminalsAdvancedOptions dialog(L"Terminals - Advanced options", &settings, this);
    if (dialog.DoModal() != IDOK)
        return;
    CRegistryUtilityCU key(SettingsKeyPath());
    // Only changed values are written, as decimal text, the form ReadNumber expects. The new
    // values take effect with the next refresh; no search is started here.
    if (settings.portUDP != m_settings.portUDP)
        key.WriteString(L"PortUDP", std::to_wstring(settings.portUDP), false, false);
    if (settings.receiveTimeoutMs != m_settings.receiveTimeoutMs)
        key.WriteString(L"ReceiveUDPTimeout", std::to_wstring(settings.receiveTimeoutMs), false, false);
    m_settings = settings;
}

void CDlgTerminals::OnCbDoShowSingleUserServersOnOtherMachines()
{
    if (!IsIdle())
        return;
    // Showing them takes a new search, because the last one left these terminals out and nothing
    // about them was kept. Hiding them only needs their rows removed, which is done below without
    // a search.
    if (m_cbSingleUser.GetCheck() == BST_CHECKED) {
        OnPbRefresh();
        return;
    }
    // The deletion below removes whatever is selected, so the user's own selection has to be
    // cleared first or those rows would go too.
    m_lcTerminals.DeselectAllRows();
    std::set<const CRowForVListCtrl*> singleUser;
    // The rows are collected first and deleted afterwards, since deleting inside the loop would
    // shift the indexes.
    for (std::size_t i = 0; i < m_lcTerminals.GetRowCount(); ++i) {
        const CRowTerminal* row = GetTerminalAt(i);
        if (row && IsSingleUserServerOnOtherMachine(TextColumn(*row, CRowTerminal::eColServerHost),
                                                    TextColumn(*row, CRowTerminal::eColName)))
            singleUser.insert(row);
    }
    if (!singleUser.empty()) {
        m_lcTerminals.SelectRows(singleUser, true);
        m_lcTerminals.DeleteSelectedRows(true, true);
    }
    UpdateFoundTerminalsText();
}

// ---- Menu and keys ----

void CDlgTerminals::PrepareContextMenu(CMenu& popup) const
{
    const UINT selected = m_lcTerminals.GetSelectedCount();
    popup.EnableMenuItem(ID_TERMINALS_REFRESH, MF_BYCOMMAND | MF_ENABLED);
    // Login needs exactly one row, while the start commands accept one or more.
    popup.EnableMenuItem(ID_TERMINALS_LOGIN, MF_BYCOMMAND | (selected == 1 ? MF_ENABLED : MF_GRAYED));
    for (UINT id : {ID_TERMINALS_START_SERVER, ID_TERMINALS_START_NAMING_SERVICE})
        popup.EnableMenuItem(id, MF_BYCOMMAND | (selected > 0 ? MF_ENABLED : MF_GRAYED));
}

void CDlgTerminals::DisplayContextMenu(const POINT* at)
{
    if (!IsIdle())
        return;
    CMenu* popup = m_menu.GetSubMenu(0);
    if (!popup)
        return;
    PrepareContextMenu(*popup);
    POINT point{};
    if (at) {
        point = *at;
    } else {
        // Opened by key, the menu has no mouse position to go by and is placed at the first
        // selected row. That row is scrolled into view before its rectangle is read. A label with
        // right edge 120 and top 40 puts the menu at 116, 44.
        const int index = m_lcTerminals.GetNextItem(-1, LVNI_SELECTED);
        RECT rect{};
        if (index >= 0) {
            m_lcTerminals.EnsureVisible(index, FALSE);
            m_lcTerminals.GetItemRect(index, &rect, LVIR_LABEL);
            point = POINT{rect.right - 4, rect.top + 4};
        } else {
            point = POINT{4, 4};
            if (CWnd* header = m_lcTerminals.GetHeaderCtrl()) {
                // The rectangle is in screen coordinates, but only its height is used: a header 24
                // pixels high puts the menu at y 28, just below it.
                header->GetWindowRect(&rect);
                point.y = (rect.bottom - rect.top) + 4;
            }
        }
        // Only the points computed here are relative to the list; a position passed in is already
        // in screen coordinates.
        m_lcTerminals.ClientToScreen(&point);
    }
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CDlgTerminals::OnRclickLcTerminals(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // The global cursor position is in screen coordinates, as DisplayContextMenu expects.
    const QPoint cursor = QCursor::pos();
    const POINT at{cursor.x(), cursor.y()};
    DisplayContextMenu(&at);
}

void CDlgTerminals::OnDblclkLcTerminals(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
}

void CDlgTerminals::OnPopupLcTerminals(UINT nID)
{
    switch (nID) {
    case ID_TERMINALS_REFRESH:
        OnPbRefresh();
        break;
    case ID_TERMINALS_LOGIN:
        OnPbLogin();
        break;
    case ID_TERMINALS_START_SERVER:
        OnPbStartServer();
        break;
    case ID_TERMINALS_START_NAMING_SERVICE:
        OnPbStartNamingService();
        break;
    // Reached only by an id that lies within the mapped range but has no case here.
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        break;
    }
}

BOOL CDlgTerminals::PreTranslateMessage(MSG* pMsg)
{
    // Catches the keys before the focused control sees them. WM_SYSKEYDOWN is included because
    // Windows sends F10 and Alt combinations that way. The function keys count as handled even if
    // the command is refused during a search.
    if (pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)) {
        const WPARAM key = pMsg->wParam;
        const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        switch (key) {
        case VK_F5:
            OnPbRefresh();
            return TRUE;
        case VK_F6:
            OnPbLogin();
            return TRUE;
        case kKeyF7:
            OnPbStartServer();
            return TRUE;
        case kKeyF8:
            OnPbStartNamingService();
            return TRUE;
        case VK_F10:
        case VK_APPS:
            // Opens the menu for the context key or Shift+F10, without Alt and only with the focus
            // on the list. Plain F10 fails the test and goes on to the base class.
            if (!alt && (key == VK_APPS || shift) && CWnd::GetFocus() == &m_lcTerminals) {
                DisplayContextMenu(nullptr);
                return TRUE;
            }
            break;
        default:
            break;
        }
    }
    return CResizableDialog::PreTranslateMessage(pMsg);
}
