/*
 * Builds the wizard page on which the user enters the source connection, picks a target server and
 * an import mode, and sees earlier imports. Changing the source or moving to another server drops
 * the confirmation of the last check. Verifying, or changing the mode, starts a check through the
 * sheet; m_bChecking then locks the inputs until OnVerifyResult records the outcome. OnWizardNext
 * lets the user go on according to that outcome, the mode, the server and the user's group.
 * LoadSettings and SaveSettings move the entries between the page and the stored options.
 */
#include "gui/import/TavikImportPgConnect.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportTavik.h"
#include "base/platform/tavik/TavikSource.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/RowHistory.h"
#include "gui/import/TavikImportPgWork.h"
#include "gui/import/TavikImportSheet.h"
#include "gui/import/VTavikImportThread.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/PropertySheetDefs.h"
#include "gui/platform/ui/Resources.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QIcon>
#include <QPushButton>

#include <cwchar>
#include <cwctype>
#include <set>

namespace {

using Options = COptionsImportTavik;
using kez::preferences::CreatePageControl;

constexpr int kConnectPageWidthDlu = 521;
constexpr int kConnectPageHeightDlu = 350;
constexpr int kAdministratorsGroup = 1;
constexpr int kVerifyIconSize = 16;

// Gives an empty text for a control without a window, so callers can ask before the controls
// exist.
std::wstring TextOf(const CWnd& control)
{
    std::wstring text;
    if (control.GetSafeHwnd())
        control.GetWindowText(text);
    return text;
}

// A port as the edit holds it; 0 for anything but digits in range.
unsigned int PortOf(const std::wstring& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::iswspace(static_cast<wint_t>(text[begin])))
        ++begin;
    while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    if (begin == end)
        return 0;
    // The limit is tested after every digit, so the 64-bit value cannot overflow. " 1521 " gives
    // 1521, while "15x" and "4294967296" both give 0.
    unsigned long long value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return 0;
        value = value * 10 + static_cast<unsigned>(text[i] - L'0');
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    return static_cast<unsigned int>(value);
}

bool IsFieldSetComplete(const std::wstring& protocol, const std::wstring& host, unsigned int port,
                        const std::wstring& service, const std::wstring& user)
{
    // The password is not part of the test, so a source without one counts as complete. Port 0
    // stands for missing or unreadable.
    return !protocol.empty() && !host.empty() && port != 0 && !service.empty() && !user.empty();
}

// The log folder below the base folder, joined with one '/'.
std::wstring LogFolderOf(const std::wstring& base)
{
    // "D:/Tavik" gives "D:/Tavik/LogFiles/", and a base that already ends in a slash or backslash
    // gets no second one. An empty base gives the relative folder "LogFiles/".
    std::wstring folder = base;
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    return folder + L"LogFiles/";
}

} // namespace

// The two range entries cover every id numerically between their ends. A new control id placed
// between IDC_ED_HOST and IDC_ED_CONNECT would therefore be enabled and disabled together with the
// source fields.
BEGIN_MESSAGE_MAP(CTavikImportPgConnect, CTavikImportPgBase)
ON_WM_CLOSE()
ON_COMMAND(CTavikImportPgConnect::IDC_CK_CONNECTION_STRING, &CTavikImportPgConnect::OnConnectionStringClicked)
ON_COMMAND(CTavikImportPgConnect::IDC_RB_DELETE, &CTavikImportPgConnect::OnImportSettingChanged)
ON_COMMAND(CTavikImportPgConnect::IDC_RB_DELETE_AND_IMPORT, &CTavikImportPgConnect::OnImportSettingChanged)
ON_COMMAND(CTavikImportPgConnect::IDC_CK_ONLY_LIBRARY, &CTavikImportPgConnect::OnImportSettingChanged)
ON_COMMAND(CTavikImportPgConnect::IDC_PB_VERIFY, &CTavikImportPgConnect::OnVerifyConnection)
ON_CONTROL(CBN_SELCHANGE, CTavikImportPgConnect::IDC_CB_SERVER, &CTavikImportPgConnect::OnSelChangeServer)
ON_CONTROL(EN_CHANGE, CTavikImportPgConnect::IDC_ED_HOST, &CTavikImportPgConnect::OnSourceSettingChanged)
ON_CONTROL(EN_CHANGE, CTavikImportPgConnect::IDC_ED_PROTOCOL, &CTavikImportPgConnect::OnSourceSettingChanged)
ON_CONTROL(EN_CHANGE, CTavikImportPgConnect::IDC_ED_PORT, &CTavikImportPgConnect::OnSourceSettingChanged)
ON_CONTROL(EN_CHANGE, CTavikImportPgConnect::IDC_ED_SERVICE, &CTavikImportPgConnect::OnSourceSettingChanged)
ON_CONTROL(EN_CHANGE, CTavikImportPgConnect::IDC_ED_USER, &CTavikImportPgConnect::OnSourceSettingChanged)
ON_CONTROL(EN_CHANGE, CTavikImportPgConnect::IDC_ED_PASSWORD, &CTavikImportPgConnect::OnSourceSettingChanged)
ON_CONTROL(EN_CHANGE, CTavikImportPgConnect::IDC_ED_CONNECT, &CTavikImportPgConnect::OnSourceSettingChanged)
ON_REGISTERED_MESSAGE(CVTavikImportThread::ms_msgUpdateData, &CTavikImportPgConnect::OnUpdateData)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CTavikImportPgConnect::OnMsgAttachServer)
ON_UPDATE_COMMAND_UI_RANGE(CTavikImportPgConnect::IDC_ED_HOST, CTavikImportPgConnect::IDC_ED_CONNECT,
                           &CTavikImportPgConnect::OnUpdateSourceControl)
ON_UPDATE_COMMAND_UI(CTavikImportPgConnect::IDC_CK_CONNECTION_STRING, &CTavikImportPgConnect::OnUpdateSourceControl)
ON_UPDATE_COMMAND_UI(CTavikImportPgConnect::IDC_CB_SERVER, &CTavikImportPgConnect::OnUpdateServerCombo)
ON_UPDATE_COMMAND_UI_RANGE(CTavikImportPgConnect::IDC_RB_DELETE, CTavikImportPgConnect::IDC_RB_DELETE_AND_IMPORT,
                           &CTavikImportPgConnect::OnUpdateModeControl)
ON_UPDATE_COMMAND_UI(CTavikImportPgConnect::IDC_CK_ONLY_LIBRARY, &CTavikImportPgConnect::OnUpdateOnlyLibrary)
ON_UPDATE_COMMAND_UI(CTavikImportPgConnect::IDC_PB_VERIFY, &CTavikImportPgConnect::OnUpdateVerify)
END_MESSAGE_MAP()

// ---- Life ----

CTavikImportPgConnect::CTavikImportPgConnect(UINT captionId)
    : CTavikImportPgBase(IDD, captionId),
      CKezDbServerListForCbServer(&m_cbServer, /*doCallOnPostAttachServer=*/false, /*doCallOnPreDetachServer=*/true,
                                  /*doCallOnBeforeChangingServer=*/false, /*supportAllServers=*/false)
{
    if (captionId == 0)
        m_strCaption = L"Import Tavik data";
    // The size is in dialog units and leaves a margin of 7 around the controls: the history frame
    // ends at 7 + 507 = 514 of 521 across and at 130 + 213 = 343 of 350 down.
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kConnectPageWidthDlu, kConnectPageHeightDlu);
}

CTavikImportPgConnect::~CTavikImportPgConnect()
{
    m_lcHistory.DeleteAllRows(false, false);
}

void CTavikImportPgConnect::DetachAllServers()
{
    // While the flag is set, OnPreDetachServer skips its warning; otherwise closing the page would
    // report the selected server as lost.
    m_bDetachingAll = true;
    CKezDbServerList::DetachAllServers();
    m_bDetachingAll = false;
}

void CTavikImportPgConnect::OnClose()
{
    // Servers are detached while the window and its combo box still exist; the default handling of
    // the close comes after.
    DetachAllServers();
    Default();
}

// ---- Controls ----

void CTavikImportPgConnect::CreateControls()
{
    // Both source frames start at the same point, and the group switcher shows one of them at a
    // time. The second is lower because it holds a single field.
    CreatePageControl(m_gbSource, *this, L"Button", L"Oracle database", 0, IDC_GB_SOURCE, 7, 7, 254, 117);
    CreatePageControl(m_gbSourceString, *this, L"Button", L"Oracle database", 0, IDC_GB_SOURCE_STRING, 7, 7, 254, 40);
    // On the frames' caption line, outside both frames, so it shows in both modes.
    CreatePageControl(m_ckConnectionString, *this, L"Button", L"connection string", WS_TABSTOP | BS_LEFTTEXT,
                      IDC_CK_CONNECTION_STRING, 180, 5, 74, 10);
    struct SField
    {
        CStatic* label;
        UINT labelId;
        const wchar_t* text;
        CEdit* edit;
        UINT editId;
        DWORD style;
    };
    // One line per field, so label and edit cannot drift apart. ES_NUMBER keeps the port to digits
    // and ES_PASSWORD masks what is typed.
    const SField fields[] = {
        {&m_stHost, IDC_ST_HOST, L"Host", &m_edHost, IDC_ED_HOST, 0},
        {&m_stProtocol, IDC_ST_PROTOCOL, L"Protocol", &m_edProtocol, IDC_ED_PROTOCOL, 0},
        {&m_stPort, IDC_ST_PORT, L"Port", &m_edPort, IDC_ED_PORT, ES_NUMBER},
        {&m_stService, IDC_ST_SERVICE, L"Service", &m_edService, IDC_ED_SERVICE, 0},
        {&m_stUser, IDC_ST_USER, L"User", &m_edUser, IDC_ED_USER, 0},
        {&m_stPassword, IDC_ST_PASSWORD, L"Password", &m_edPassword, IDC_ED_PASSWORD, ES_PASSWORD},
    };
    // Edits start at 22 and follow every 16 units, so the sixth is at 22 + 5 * 16 = 102 and ends
    // at 114, inside the frame that ends at 124. Labels sit 2 lower to centre their 8 units on the
    // edit's 12.
    int y = 22;
    for (const SField& field : fields) {
        CreatePageControl(*field.label, *this, L"Static", field.text, SS_LEFT, field.labelId, 15, y + 2, 50, 8);
        CreatePageControl(*field.edit, *this, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | field.style,
                          field.editId, 70, y, 183, 12);
        y += 16;
    }
    // Takes the place of the Host line, which is hidden while the connection string is in use.
    CreatePageControl(m_stConnect, *this, L"Static", L"Connect", SS_LEFT, IDC_ST_CONNECT, 15, 24, 50, 8);
    CreatePageControl(m_edConnect, *this, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_CONNECT, 70, 22,
                      183, 12);

    CreatePageControl(m_gbServer, *this, L"Button", L"Server to import to", 0, IDC_GB_SERVER, 268, 7, 246, 40);
    // The box sorts its items, so an item's index says nothing about the server; GetSelectedServer
    // asks for the server of the item instead.
    CreatePageControl(m_cbServer, *this, L"ComboBox", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                      IDC_CB_SERVER, 276, 22, 148, 100);
    CreatePageControl(m_pbVerify, *this, L"Button", L"Verify connection...", WS_TABSTOP, IDC_PB_VERIFY, 428, 20, 80,
                      16);

    CreatePageControl(m_gbSettings, *this, L"Button", L"Import settings", 0, IDC_GB_SETTINGS, 268, 52, 246, 72);
    // WS_GROUP here and on the check box after the second radio button bounds the group, so the
    // two buttons exclude each other and nothing else.
    CreatePageControl(m_rbDelete, *this, L"Button", L"Delete Tavik data", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
                      IDC_RB_DELETE, 276, 66, 230, 10);
    CreatePageControl(m_rbDeleteAndImport, *this, L"Button", L"Delete and import Tavik data", BS_AUTORADIOBUTTON,
                      IDC_RB_DELETE_AND_IMPORT, 276, 80, 230, 10);
    CreatePageControl(m_ckOnlyLibrary, *this, L"Button", L"Only import library data elements", WS_TABSTOP | WS_GROUP,
                      IDC_CK_ONLY_LIBRARY, 276, 100, 230, 10);

    CreatePageControl(m_gbHistory, *this, L"Button", L"Import history", 0, IDC_GB_HISTORY, 7, 130, 507, 213);
    CreatePageControl(m_lcHistory, *this, L"ListView", L"",
                      WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, IDC_LC_HISTORY, 14, 143,
                      493, 193);
}

void CTavikImportPgConnect::AddAnchors()
{
    // The source controls are anchored through the switcher, which records their anchors and also
    // covers the linked frame. It passes them on to this page if the control exists, so
    // CreateControls and the switcher's Init must have run.
    const CTavikImportGroupSwitcher::Anchor topLeft{TOP_LEFT.x, TOP_LEFT.y};
    for (UINT id : {IDC_GB_SOURCE, IDC_GB_SOURCE_STRING, IDC_ST_HOST, IDC_ST_PROTOCOL, IDC_ST_PORT, IDC_ST_SERVICE,
                    IDC_ST_USER, IDC_ST_PASSWORD, IDC_ED_HOST, IDC_ED_PROTOCOL, IDC_ED_PORT, IDC_ED_SERVICE,
                    IDC_ED_USER, IDC_ED_PASSWORD, IDC_ST_CONNECT, IDC_ED_CONNECT})
        m_groupSwitcher.AddAnchor(id, topLeft, topLeft);
    for (UINT id : {IDC_CK_CONNECTION_STRING, IDC_GB_SERVER, IDC_CB_SERVER, IDC_PB_VERIFY, IDC_GB_SETTINGS,
                    IDC_RB_DELETE, IDC_RB_DELETE_AND_IMPORT, IDC_CK_ONLY_LIBRARY})
        AddAnchor(id, TOP_LEFT, TOP_LEFT);
    // The history frame and its list take up the extra space when the page grows; everything above
    // keeps its size and place.
    AddAnchor(IDC_GB_HISTORY, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_LC_HISTORY, TOP_LEFT, BOTTOM_RIGHT);
}

void CTavikImportPgConnect::ExchangeImportMode(CDataExchange* pDX)
{
    // A saving exchange reads the buttons into the member, with eModeNone when neither is checked.
    // The other direction sets both buttons, so eModeNone clears them.
    if (pDX->m_bSaveAndValidate) {
        m_iImportMode = m_rbDelete.GetCheck() == BST_CHECKED            ? eModeDelete
                        : m_rbDeleteAndImport.GetCheck() == BST_CHECKED ? eModeDeleteAndImport
                                                                        : eModeNone;
        return;
    }
    m_rbDelete.SetCheck(static_cast<int>(m_iImportMode == eModeDelete ? BST_CHECKED : BST_UNCHECKED));
    m_rbDeleteAndImport.SetCheck(static_cast<int>(m_iImportMode == eModeDeleteAndImport ? BST_CHECKED : BST_UNCHECKED));
}

void CTavikImportPgConnect::DoDataExchange(CDataExchange* pDX)
{
    CTavikImportPgBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ED_HOST, m_strHost);
    DDX_Text(pDX, IDC_ED_PROTOCOL, m_strProtocol);
    DDX_Text(pDX, IDC_ED_PORT, m_uiPort);
    DDX_Text(pDX, IDC_ED_SERVICE, m_strService);
    DDX_Text(pDX, IDC_ED_USER, m_strUser);
    DDX_Text(pDX, IDC_ED_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_ED_CONNECT, m_strConnectionString);
    // A failed text exchange ends here, leaving the mode and both check box members at their
    // previous values.
    if (pDX->Failed())
        return;
    ExchangeImportMode(pDX);
    DDX_Check(pDX, IDC_CK_CONNECTION_STRING, m_bUseConnectionString);
    DDX_Check(pDX, IDC_CK_ONLY_LIBRARY, m_bOnlyLibraryDataElements);
}

LRESULT CTavikImportPgConnect::OnUpdateData(WPARAM wParam, LPARAM)
{
    // A nonzero wParam reads the controls into the members; zero writes the members to the
    // controls.
    UpdateData(wParam != 0 ? TRUE : FALSE);
    return 0;
}

// ---- Initialisation ----

BOOL CTavikImportPgConnect::OnInitDialog()
{
    // The controls are made in code and have to exist before the base initialisation and the first
    // data exchange look them up by id.
    CreateControls();
    CTavikImportPgBase::OnInitDialog();

    const Options options = *CKezDbManagerOptions::Instance()->GetOptionsImportTavik();
    if (CTavikImportSheet* sheet = GetSheet())
        sheet->m_strLogDirectory = LogFolderOf(options.GetOptionString(Options::idLogBaseDir));
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);

    UpdateData(TRUE);
    // Init collects the first group by position, so it needs the finished controls, and AddAnchors
    // needs the link that Init stores. The connect label and edit lie inside the larger frame and
    // were collected with the first group, hence the two moves that follow.
    m_groupSwitcher.Init(this, IDC_GB_SOURCE, IDC_GB_SOURCE_STRING);
    AddAnchors();
    m_groupSwitcher.MoveToSecond(IDC_ST_CONNECT);
    m_groupSwitcher.MoveToSecond(IDC_ED_CONNECT);

    std::set<std::uint16_t> servers;
    std::uint16_t current = 0;
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp()) {
        if (const std::set<std::uint16_t>* global = app->GetSetOfGlobalServers())
            servers = *global;
        current = app->GetCurrentServerHandle();
    }
    AttachServers(servers, current, false);
    // With several servers none is preselected, so the user has to choose the target on purpose.
    if (m_cbServer.GetCount() > 1) {
        m_cbServer.EnableCombo(true);
        m_cbServer.SetCurSel(-1);
    }

    LoadSettings();
    // LoadSettings switches the groups when the stored mode differs from the current one; this
    // call settles the remaining case and does nothing if the right group is already shown.
    if (m_bUseConnectionString)
        m_groupSwitcher.ShowSecond();
    else
        m_groupSwitcher.ShowFirst();

    ShowWindow(SW_SHOW);
    const std::uint16_t destination = GetCurrentServer();
    if (destination != 0 && FindServer(destination) != nullptr) {
        // Set before the exchange, which then checks the matching radio button. The button is set
        // from code here, so no check is started by this line itself.
        m_iImportMode = eModeDeleteAndImport;
        UpdateData(FALSE);
        if (m_bUseConnectionString)
            m_edConnect.SetFocus();
        else
            m_edHost.SetFocus();
        // FALSE tells the dialog that the focus has been set here; TRUE would let it move the
        // focus to its default control.
        return FALSE;
    }
    // Reached when there is no current server or it is not in this page's list. The page still
    // opens, but the user is told that an import is not possible.
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->MessageImportNotPossible();
    return TRUE;
}

BOOL CTavikImportPgConnect::OnSetActive()
{
    CTavikImportPgBase::OnSetActive();
    // Posted rather than sent, so the buttons are set after the page change has finished. There is
    // no Back button on this page.
    if (CWnd* sheet = GetParent())
        sheet->PostMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(PSWIZB_NEXT | PSWIZB_CANCEL));
    // Queued behind the button message, so the refresh of the command states has the last word.
    PostMessage(GetTavikImporterMsgUpdateUI(), 0, 0);
    return TRUE;
}

// ---- Servers ----

bool CTavikImportPgConnect::CanAttachServer(std::uint16_t& serverId)
{
    // A server is offered if it is known to the list, supports the Tavik feature and is not a
    // deploy replication server.
    CKezDbServer* server = FindServer(serverId);
    return server != nullptr && server->Supports(CKezDbI::eFeatureTavik) && !server->IsDeployReplicationServer();
}

// Returns 0 when nothing is selected or the combo box does not exist yet; callers treat 0 as no
// server.
std::uint16_t CTavikImportPgConnect::GetSelectedServer()
{
    if (!m_cbServer.GetSafeHwnd())
        return 0;
    const int selection = m_cbServer.GetCurSel();
    return selection < 0 ? 0 : m_cbServer.GetServerOfItem(selection);
}

void CTavikImportPgConnect::OnAfterChangingServer() {}

LRESULT CTavikImportPgConnect::OnMsgAttachServer(WPARAM wParam, LPARAM lParam)
{
    // The list is updated first, because the command states that follow depend on the number of
    // servers and the selection.
    const LRESULT result = CKezDbServerList::OnMsgAttachServer(wParam, lParam);
    UpdateControls();
    return result;
}

void CTavikImportPgConnect::OnSelChangeServer()
{
    SelChangeServer();
    const std::uint16_t selected = GetSelectedServer();
    // Choosing the recorded destination again changes nothing. If it is server 3, moving to 5
    // drops the confirmation, and moving back to 3 does not restore it: a new check is needed.
    if (selected != m_uiVerifiedDestination) {
        if (CTavikImportSheet* sheet = GetSheet()) {
            sheet->m_bStartAllowed = false;
            // The work page may not have been created yet. With a single server no selection
            // change occurs, so OnVerifyResult passes the destination in that case.
            if (sheet->m_pgWork.GetSafeHwnd())
                sheet->m_pgWork.SetDestination(selected);
        }
        ForgetConfirmation();
    }
    UpdateControls();
    MarkSheetChanged();
}

// Returns true on every path, so this handler reports and resets but does not object to the
// detach.
bool CTavikImportPgConnect::OnPreDetachServer(CKezDbServer* server)
{
    if (server == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return true;
    }
    CTavikImportSheet* sheet = GetSheet();
    // Nothing is said when the whole list is being detached, when another server goes, or when the
    // import has already finished.
    if (m_bDetachingAll || FindServerId(server) != GetSelectedServer() || (sheet != nullptr && sheet->m_bFinished))
        return true;
    // Permission and confirmation are withdrawn before the message, since the page can still
    // receive messages while the box is open.
    if (sheet)
        sheet->m_bStartAllowed = false;
    ForgetConfirmation();
    Tell(L"Attention: The server '" + CKezDbServerBase::GetDisplayName(server) +
             L"' selected to import to is not available anymore!",
         MB_OK);
    UpdateControls();
    return true;
}

// ---- Source ----

bool CTavikImportPgConnect::ComposeConnectionString(std::wstring& connection) const
{
    if (m_bUseConnectionString) {
        connection = m_strConnectionString;
        return !connection.empty();
    }
    connection =
        kez::tavik::BuildOdbcConnection(m_strDriver, m_strHost, m_uiPort, m_strService, m_strUser, m_strPassword);
    return IsFieldSetComplete(m_strProtocol, m_strHost, m_uiPort, m_strService, m_strUser);
}

bool CTavikImportPgConnect::GetConnectionString(std::wstring& connection)
{
    // With a window the members are refreshed first. If that fails the output is cleared, so no
    // text from an earlier call remains in it.
    if (GetSafeHwnd() && !UpdateData(TRUE)) {
        connection.clear();
        return false;
    }
    return ComposeConnectionString(connection);
}

// Reads the controls rather than the members: it runs for each command-state update, where a
// validating exchange could prompt the user in the middle of typing. The field rule is the one
// ComposeConnectionString applies.
bool CTavikImportPgConnect::IsSourceComplete() const
{
    if (m_ckConnectionString.GetCheck() == BST_CHECKED)
        return !TextOf(m_edConnect).empty();
    return IsFieldSetComplete(TextOf(m_edProtocol), TextOf(m_edHost), PortOf(TextOf(m_edPort)), TextOf(m_edService),
                              TextOf(m_edUser));
}

void CTavikImportPgConnect::OnConnectionStringClicked()
{
    if (m_ckConnectionString.GetCheck() == BST_CHECKED)
        m_groupSwitcher.ShowSecond();
    else
        m_groupSwitcher.ShowFirst();
    // Kept in step with the check box at once, because ComposeConnectionString and SaveSettings
    // work from the member.
    m_bUseConnectionString = m_ckConnectionString.GetCheck() == BST_CHECKED ? TRUE : FALSE;
    OnSourceSettingChanged();
}

void CTavikImportPgConnect::OnSourceSettingChanged()
{
    // Any edit drops the confirmation, even one that restores the old text, because values are not
    // compared.
    ForgetConfirmation();
    MarkSheetChanged();
    UpdateControls();
}

void CTavikImportPgConnect::ForgetConfirmation()
{
    // The two flags differ after a failed check: OnVerifyResult clears m_bConfirmed alone, so
    // m_bConfirmedSinceChange still tells that a check succeeded since the last change.
    // OnWizardNext uses that for the delete mode.
    m_bConfirmed = false;
    m_bConfirmedSinceChange = false;
    SetResultIcon(0);
}

void CTavikImportPgConnect::SetResultIcon(UINT iconId)
{
    // The id is remembered even if the button does not exist yet; 0 stands for no icon.
    m_uiResultIcon = iconId;
    QPushButton* button = m_pbVerify.Button();
    if (!button)
        return;
    button->setIcon(iconId != 0 ? QIcon(kez::ui::LoadIconPixmap(iconId, kVerifyIconSize, kVerifyIconSize)) : QIcon());
    // Paints at once instead of waiting for the event loop, so the icon is current even if a
    // message box follows.
    button->repaint();
}

void CTavikImportPgConnect::MarkSheetChanged()
{
    if (CTavikImportSheet* sheet = GetSheet())
        sheet->m_bSettingsChanged = true;
}

int CTavikImportPgConnect::Tell(const std::wstring& text, UINT type)
{
    // The application's box gives an icon to a box without one; this one has none.
    if ((type & MB_ICONMASK) == 0) {
        // MB_OK alone takes this path, while MB_OK | MB_ICONWARNING goes to the application's box.
        // Both return the button pressed, which the retry question evaluates.
        const std::wstring caption = kez::win::GetApplicationCaption();
        return ::MessageBoxW(GetSafeHwnd(), text.c_str(), caption.c_str(), type);
    }
    return ShowAppMessageBox(text.c_str(), nullptr, type, 0);
}

// ---- Checks ----

bool CTavikImportPgConnect::StartSettingsCheck()
{
    if (GetSafeHwnd())
        UpdateData(TRUE);
    CTavikImportSheet* sheet = GetSheet();
    // Without a sheet the expression is false and nothing starts. The argument tells the sheet
    // whether the user wants to delete without importing.
    m_bChecking = sheet != nullptr && sheet->Import(m_iImportMode == eModeDelete);
    UpdateControls();
    MarkSheetChanged();
    return m_bChecking;
}

void CTavikImportPgConnect::OnImportSettingChanged()
{
    StartSettingsCheck();
}

void CTavikImportPgConnect::OnVerifyConnection()
{
    // A second request during a check would reset the flags that the running one still depends on.
    if (m_bChecking)
        return;
    m_bConfirmedSinceChange = false;
    // A verification started by hand may ask the retry question again.
    m_bRetryForced = false;
    CTavikImportSheet* sheet = GetSheet();
    // Passes false whatever mode is chosen, unlike StartSettingsCheck.
    m_bChecking = sheet != nullptr && sheet->Import(false);
    // The sheet needs no test of its own here, since m_bChecking can be true only if there is one.
    if (m_bChecking)
        sheet->m_pgWork.ClearAborted();
    UpdateControls();
}

std::wstring CTavikImportPgConnect::VerifyFailureText(int result)
{
    // The general text is set first, so a result without its own case keeps it.
    const wchar_t* cause = L"Unknown error detected.\nCheck log files.";
    switch (result) {
    case -1:
        cause = L"Cause: No connection to source.\nCheck connection settings.";
        break;
    case -2:
        cause = L"Cause: Wrong source encoding.";
        break;
    case -3:
        cause = L"Cause: Wrong target server version.";
        break;
    case -4:
        cause = L"Cause: Wrong source schema.";
        break;
    case -6:
        cause = L"Cause: There is already an import running on target database.";
        break;
    case -7:
        cause = L"Cause: Target tables are locked.";
        break;
    case -8:
        cause = L"Cause: No connection to QZ.\nCheck connection settings.";
        break;
    default:
        break;
    }
    return std::wstring(L"Failed to verify database connection.\n") + cause;
}

// Takes the outcome of a check, where 1 is success. It returns false in one case: the user chose
// retry and a new check has started. m_bChecking then stays set and the final steps wait for the
// next result.
bool CTavikImportPgConnect::OnVerifyResult(int result)
{
    m_bConfirmed = false;
    CTavikImportSheet* sheet = GetSheet();
    if (result == 1) {
        m_bConfirmed = true;
        m_bConfirmedSinceChange = true;
        if (sheet) {
            // Tested before m_bStartAllowed is set below, so the destination is handed over when
            // the start becomes allowed and not again with each later success.
            if (sheet->m_pgWork.GetSafeHwnd() && m_cbServer.GetCount() == 1 && !sheet->m_bStartAllowed)
                sheet->m_pgWork.SetDestination(GetSelectedServer());
            sheet->m_bStartAllowed = true;
            // The connection and its destination are recorded together when the sheet's last
            // connection text differs from the recorded one.
            if (sheet->m_strLastConnectionStrings != m_strVerifiedConnection) {
                m_strVerifiedConnection = sheet->m_strLastConnectionStrings;
                m_uiVerifiedDestination = GetSelectedServer();
            }
        }
    } else {
        // The flag limits the question to once per verification: if the forced check fails with -5
        // as well, the failure is reported directly.
        if (result == -5 && !m_bRetryForced) {
            constexpr wchar_t kQuestion[] =
                L"Running multiple import at the same time is not allowed.\nIf you are sure, that there is no other "
                L"import running, you may force to import anyway by choosing retry.";
            if (Tell(kQuestion, MB_RETRYCANCEL | MB_ICONINFORMATION) == IDRETRY) {
                // Set before the new check starts, so its result already finds the flag. If no
                // check can be started, the code goes on to report the failure.
                m_bRetryForced = true;
                if (StartSettingsCheck())
                    return false;
            }
        }
        // With the record empty, the next success with a non-empty connection text stores
        // connection and destination afresh.
        m_strVerifiedConnection.clear();
        HideProgress();
        Tell(VerifyFailureText(result), MB_OK | MB_ICONWARNING);
    }

    // The check is over on this path, so the inputs are released before UpdateControls evaluates
    // them.
    m_bChecking = false;
    m_bImportRunning = false;
    SetResultIcon(m_bConfirmed ? IDI_VERIFY_OK : IDI_VERIFY_FAILED);
    UpdateControls();
    // Warnings can accompany a success as well as a failure. The list is emptied after the
    // message, so a later result does not show the same warning again.
    if (sheet && !sheet->m_pgWork.GetWarnings().empty()) {
        HideProgress();
        Tell(L"Warning:\n" + sheet->m_pgWork.GetWarnings().front(), MB_OK | MB_ICONWARNING);
        sheet->m_pgWork.GetWarnings().clear();
    }
    return true;
}

void CTavikImportPgConnect::SetImportRunning(bool running)
{
    // Repeated reports of the same state cause no refresh.
    if (m_bImportRunning == running)
        return;
    m_bImportRunning = running;
    UpdateControls();
}

// Returns 0 to let the wizard move on and -1 to stay on this page. Each refusal tells the user one
// reason.
LRESULT CTavikImportPgConnect::OnWizardNext()
{
    if (!UpdateData(TRUE))
        return -1;
    const std::uint16_t selected = GetSelectedServer();
    // A confirmed connection is needed, with one relief: in delete mode a success since the last
    // change is enough. For example, a check succeeds, the user switches to delete and the new
    // check fails; going on is still possible.
    const bool mayGoOn = m_iImportMode != eModeNone && selected != 0 &&
                         (m_bConfirmed || (m_iImportMode == eModeDelete && m_bConfirmedSinceChange));
    if (!mayGoOn) {
        // This general text remains for the delete mode with a server selected but no successful
        // check since the last change.
        const wchar_t* text = L"Check your settings before proceeding to the next page.";
        // The missing confirmation is named first, so without it a missing server or mode is not
        // mentioned unless the mode is delete.
        if (!m_bConfirmed && m_iImportMode != eModeDelete)
            text = L"Please enter correct oracle database connection settings and\nclick [Verify connection] to test "
                   L"your settings.";
        else if (selected == 0)
            text = L"Choose a destination QZ for the import.";
        else if (m_iImportMode == eModeNone)
            text = L"Please choose your import settings.";
        Tell(text, MB_OK | MB_ICONINFORMATION);
        return -1;
    }
    CKezDbServer* server = FindServer(selected);
    // Membership is read from the user of the selected server. A server no longer in the list is
    // refused too and appears as "(unknown)" in the message.
    if (server != nullptr && server->GetUser().GetGroupID() == kAdministratorsGroup)
        return 0;
    const std::wstring name = server != nullptr ? CKezDbServerBase::GetDisplayName(server) : L"(unknown)";
    Tell(L"You need to have administrator priviledges on server \"" + name + L"\" in order to perform the import.",
         MB_OK | MB_ICONINFORMATION);
    return -1;
}

// ---- Command states ----

// A command-state handler of the message map, which takes no const members.
void CTavikImportPgConnect::OnUpdateSourceControl(CCmdUI* pCmdUI) // NOLINT(readability-make-member-function-const)
{
    pCmdUI->Enable(!m_bImportRunning && !m_bChecking);
}

void CTavikImportPgConnect::OnUpdateServerCombo(CCmdUI* pCmdUI)
{
    // With a single server there is nothing to choose, so the box stays disabled.
    pCmdUI->Enable(!m_bImportRunning && !m_bChecking && m_cbServer.GetCount() > 1);
}

void CTavikImportPgConnect::OnUpdateModeControl(CCmdUI* pCmdUI)
{
    // A change of mode starts a check, so the buttons need a target server and no check already
    // running.
    pCmdUI->Enable(!m_bImportRunning && GetSelectedServer() != 0 && !m_bChecking);
}

void CTavikImportPgConnect::OnUpdateOnlyLibrary(CCmdUI* pCmdUI)
{
    // The option belongs to an import, so it is disabled in delete mode. It reads the radio button
    // itself, as the member changes only with a data exchange.
    pCmdUI->Enable(!m_bImportRunning && GetSelectedServer() != 0 && !m_bChecking &&
                   m_rbDeleteAndImport.GetCheck() == BST_CHECKED);
}

void CTavikImportPgConnect::OnUpdateVerify(CCmdUI* pCmdUI)
{
    // The fields are examined on each update, so the button follows the typing without any
    // exchange.
    pCmdUI->Enable(!m_bImportRunning && GetSelectedServer() != 0 && IsSourceComplete() && !m_bChecking);
}

// ---- History ----

void CTavikImportPgConnect::SetImportHistory(const TalmoQZImporterWrapper::TextTable& history)
{
    // The table's first entry must hold the headers; an empty table leaves the list without rows.
    kez::import::FillHistoryList(m_lcHistory, history);
}

// ---- Settings ----

std::wstring CTavikImportPgConnect::SourceDatabaseCaption(const std::wstring& driver)
{
    // A driver named "X" gives "X database"; without a name the neutral caption is used.
    return driver.empty() ? std::wstring(L"Source database") : driver + L" database";
}

std::wstring CTavikImportPgConnect::ImportFromCaption(const std::wstring& driver)
{
    return driver.empty() ? std::wstring(L"Import from the source") : L"Import from " + driver;
}

// May run before the window exists: the members are filled in any case, while captions, controls
// and groups are updated if there is a window.
void CTavikImportPgConnect::LoadSettings()
{
    const Options options = *CKezDbManagerOptions::Instance()->GetOptionsImportTavik();
    const BOOL useConnectionString = options.GetValue<bool>(Options::idUseConnString) ? TRUE : FALSE;
    m_strHost = options.GetOptionString(Options::idHost);
    m_strProtocol = options.GetOptionString(Options::idProtocol);
    m_uiPort = options.GetValue<unsigned int>(Options::idPort);
    m_strService = options.GetOptionString(Options::idService);
    m_strUser = options.GetOptionString(Options::idUser);
    m_strDriver = options.GetOptionString(Options::idDriver);
    if (GetSafeHwnd()) {
        // The driver has no field on the page; it shows in the caption of both frames and goes
        // into the composed connection.
        const std::wstring caption = SourceDatabaseCaption(m_strDriver);
        m_gbSource.SetWindowTextW(caption.c_str());
        m_gbSourceString.SetWindowTextW(caption.c_str());
    }
    // A value this user's key does not open is dropped: the operator types it again.
    Options::OpenSecret(options.GetOptionString(Options::idConnString), m_strConnectionString);
    // Compared before the member is overwritten, since the old value tells which group is
    // currently shown.
    const bool modeChanged = useConnectionString != m_bUseConnectionString;
    m_bUseConnectionString = useConnectionString;
    if (GetSafeHwnd()) {
        UpdateData(FALSE);
        if (modeChanged) {
            if (m_bUseConnectionString)
                m_groupSwitcher.ShowSecond();
            else
                m_groupSwitcher.ShowFirst();
            // The confirmation was for the other way of connecting and no longer applies.
            ForgetConfirmation();
        }
    }
}

void CTavikImportPgConnect::SaveSettings()
{
    // Read without the validating exchange: the window is going, no prompt may show now.
    if (GetSafeHwnd()) {
        m_strHost = TextOf(m_edHost);
        m_strProtocol = TextOf(m_edProtocol);
        // An emptied field is stored as 0, but an unreadable one keeps the previous port: with
        // 1521 loaded, "" saves 0 and "15x" saves 1521.
        if (const unsigned int port = PortOf(TextOf(m_edPort)); port != 0 || TextOf(m_edPort).empty())
            m_uiPort = port;
        m_strService = TextOf(m_edService);
        m_strUser = TextOf(m_edUser);
        m_strPassword = TextOf(m_edPassword);
        m_strConnectionString = TextOf(m_edConnect);
        m_bUseConnectionString = m_ckConnectionString.GetCheck() == BST_CHECKED ? TRUE : FALSE;
    }
    CKezDbManagerOptions* all = CKezDbManagerOptions::Instance();
    // Works on a copy of the current options and hands it back whole, so options this page does
    // not set keep their values.
    Options options = *all->GetOptionsImportTavik();
    options.SetOptionValue<std::wstring>(Options::idHost, m_strHost);
    options.SetOptionValue<std::wstring>(Options::idProtocol, m_strProtocol);
    options.SetOptionValue<unsigned int>(Options::idPort, m_uiPort);
    options.SetOptionValue<std::wstring>(Options::idService, m_strService);
    options.SetOptionValue<std::wstring>(Options::idUser, m_strUser);
    // Password and connection string pass through SealSecret before they are stored. LoadSettings
    // reads the connection string back through OpenSecret, so the two calls must stay paired.
    options.SetOptionValue<std::wstring>(Options::idPwd, Options::SealSecret(m_strPassword));
    options.SetOptionValue<std::wstring>(Options::idConnString, Options::SealSecret(m_strConnectionString));
    options.SetOptionValue<bool>(Options::idUseConnString, m_bUseConnectionString != FALSE);
    all->SetOptionsImportTavik(options);
}
