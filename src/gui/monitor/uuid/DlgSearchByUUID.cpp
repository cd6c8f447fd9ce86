/*
 * Runs a single modeless look-up window that builds its own controls and deletes itself when
 * destroyed. Each edit change passes through OnEnChangeUUID, which cleans the text, puts it back
 * through PutText and sets the Properties button. OnOK parses the text again, asks the selected
 * server for the object's name, type and size, and opens the property sheet. Servers that come and
 * go reach the combo through the attach and detach callbacks, and the caption follows the chosen
 * server.
 */
#include "gui/monitor/uuid/DlgSearchByUUID.h"

#include "base/platform/dbcommon/UUID.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/TextValidators.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/WindowPlace.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <set>

namespace {

constexpr unsigned kSearchByUuidWindowId = IDW_MANAGED_SEARCH_BY_UUID;
constexpr wchar_t kReplacement = L'?';

} // namespace

BEGIN_MESSAGE_MAP(CDlgSearchByUUID, CDialog)
ON_WM_DESTROY()
ON_CONTROL(EN_CHANGE, CDlgSearchByUUID::IDC_RE_UUID, &CDlgSearchByUUID::OnEnChangeUUID)
ON_CONTROL(CBN_SELCHANGE, CDlgSearchByUUID::IDC_CB_SERVER, &CDlgSearchByUUID::OnCbnSelchangeCbServer)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CDlgSearchByUUID::OnMsgAttachServer)
END_MESSAGE_MAP()

void CDlgSearchByUUID::Display(CWnd* parent)
{
    if (CVWindowsManager::ActivateManagedWindow(&kSearchByUuidWindowId))
        return;
    auto* window = new CDlgSearchByUUID(parent ? parent : AfxGetMainWnd());
    // A window that failed to build must be deleted here, since PostNcDestroy deletes only after
    // m_bCreated is set.
    if (!window->m_bCreated)
        delete window;
}

CDlgSearchByUUID* CDlgSearchByUUID::GetOpen()
{
    return dynamic_cast<CDlgSearchByUUID*>(CVWindowsManager::GetManagedWnd(&kSearchByUuidWindowId));
}

// The server list base receives the combo's address before the combo is constructed, so its
// constructor may keep the pointer but not use it. Create runs OnInitDialog before it returns, so
// m_bCreated is still false during the whole set-up, and a failure there leaves the object to
// Display.
CDlgSearchByUUID::CDlgSearchByUUID(CWnd* parent)
    : CDialog(IDD, parent), CKezDbServerListForCbServer(&m_cbServer, false, false, false, false),
      IVWindowManaged(&kSearchByUuidWindowId, &m_hWnd)
{
    m_strCaption = L"Search by UUID";
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 244, 102);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
    m_bCreated = Create(IDD, parent) != FALSE;
}

CDlgSearchByUUID::~CDlgSearchByUUID() = default;

// Attaching goes through a posted message, so the combo changes when the window handles
// OnMsgAttachServer; detaching is done at once.
bool CDlgSearchByUUID::OnServerAttached(const HWND*, const unsigned short* serverHandle, bool flag)
{
    return serverHandle && CKezDbServerList::PostMsgAttachServer(m_hWnd, *serverHandle, flag);
}

bool CDlgSearchByUUID::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    return serverHandle && DetachServer(*serverHandle, flag);
}

LRESULT CDlgSearchByUUID::OnMsgAttachServer(WPARAM wParam, LPARAM lParam)
{
    // Handle 0 stands for no server, as in SelectedServer, and is ignored.
    if (wParam != 0)
        AttachServer(static_cast<std::uint16_t>(wParam), lParam != 0);
    return 0;
}

void CDlgSearchByUUID::CreateControls()
{
    using kez::controls::CreateDialogButton;
    using kez::controls::CreateDialogStatic;
    CreateDialogStatic(m_gbServer, *this, IDC_GB_SERVER, L"", SS_ETCHEDFRAME, 6, 6, 174, 30);
    CreateDialogStatic(m_stServerCaption, *this, kez::controls::kUnnamedControlId, L"Server", SS_LEFT, 12, 2, 24, 8);
    m_cbServer.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                      ::DialogUnitsToPixels(12, 18, 162, 30), this, static_cast<UINT>(IDC_CB_SERVER));
    CreateDialogButton(m_pbCancel, *this, IDCANCEL, L"Cancel", 186, 18, 50, 14);
    CreateDialogStatic(m_stFormat, *this, IDC_ST_FORMAT,
                       L"Enter the UUID of an item in the following format "
                       L"'?\?\?\?\?\?\?\?-?\?\?\?-?\?\?\?-?\?\?\?-?\?\?\?\?\?\?\?\?\?\?\?' (8-4-4-4-12) \nwhere each "
                       L"'?' must be '0-9' or 'A-F' "
                       L"(or 'a-f'):",
                       SS_LEFT, 6, 48, 234, 24);
    m_reUUID.Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL,
                    ::DialogUnitsToPixels(6, 78, 174, 14), this, static_cast<UINT>(IDC_RE_UUID));
    // The button carries IDOK and is made the default below, so Enter leads to OnOK as a click
    // does. It stays disabled until the edit holds a UUID that parses.
    CreateDialogButton(m_pbProperties, *this, IDOK, L"Properties...", 186, 78, 50, 14);
    m_pbProperties.EnableWindow(FALSE);
    SetDefID(IDOK);
}

BOOL CDlgSearchByUUID::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);
    CreateControls();
    // A rich edit sends EN_CHANGE only when its event mask asks for it; without this
    // OnEnChangeUUID would not run.
    m_reUUID.SetEventMask(m_reUUID.GetEventMask() | ENM_CHANGE);
    kez::controls::KeepWindowPlace(*this, GetWindowStateKey());

    if (auto* shellApp = dynamic_cast<CKezDbManagerShellApp*>(AfxGetApp())) {
        if (const std::set<std::uint16_t>* servers = shellApp->GetSetOfGlobalServers())
            AttachServers(*servers, shellApp->GetCurrentServerHandle(), false);
    }
    // No server became current, so the combo's state and the plain caption are set here.
    if (GetCurrentServer() == 0) {
        EnDisableCbServer();
        OnAfterChangingServer();
    }
    m_reUUID.SetFocus();
    ShowWindow(SW_SHOW);
    // FALSE keeps the focus set above; TRUE would let the dialog give it to its first tab stop.
    return FALSE;
}

CKezDbServer* CDlgSearchByUUID::SelectedServer() const
{
    const std::uint16_t current = GetCurrentServer();
    // The "all servers" entry is no single server to ask, so it counts as no selection; callers
    // must check for null.
    return current == 0 || current == CCbServerBase::kAllServers ? nullptr : FindServer(current);
}

// The caption names the server and its host: server 'db' on host 'h1' gives "Search by UUID on
// server 'db@h1'".
void CDlgSearchByUUID::OnAfterChangingServer()
{
    std::wstring caption = L"Search by UUID";
    if (CKezDbServer* server = SelectedServer())
        caption += L" on server '" + server->GetServerName() + L"@" + server->GetHost() + L"'";
    SetWindowTextW(caption.c_str());
}

void CDlgSearchByUUID::OnCbnSelchangeCbServer()
{
    SelChangeServer();
}

// OnEnChangeUUID returns at once while the flag is set, so the caller has to set the Properties
// button itself.
void CDlgSearchByUUID::PutText(const std::wstring& text, long caret)
{
    m_bPuttingText = true;
    m_reUUID.SetWindowText(text.c_str());
    m_reUUID.SetSel(caret, caret);
    m_bPuttingText = false;
}

void CDlgSearchByUUID::OnEnChangeUUID()
{
    if (m_bPuttingText)
        return;
    std::wstring text;
    m_reUUID.GetWindowText(text);
    if (text.empty()) {
        m_pbProperties.EnableWindow(FALSE);
        return;
    }

    // The edit is multiline, so its text can hold line breaks, which are taken out before parsing.
    // For "AB\r\nCD" the last line feed is at index 3, the cleaned text is "ABCD" and the caret
    // becomes 2, between B and C.
    const std::size_t lastLineFeed = text.rfind(L'\n');
    if (lastLineFeed != std::wstring::npos) {
        // The caret goes where the last line break began, counted in the cleaned text.
        std::wstring cleaned;
        long caret = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\n' || text[i] == L'\r')
                continue;
            cleaned += text[i];
            if (i < lastLineFeed)
                ++caret;
        }
        text = cleaned;
        PutText(text, caret);
        if (text.empty()) {
            m_pbProperties.EnableWindow(FALSE);
            return;
        }
    }

    CUUID uuid;
    if (uuid.initFromString(kez::utils::WideToUtf8(text))) {
        m_pbProperties.EnableWindow(TRUE);
        const std::wstring canonical = kez::utils::Utf8ToWide(uuid.ToString_8_4_4_4_12());
        // A text that parses but is spelled differently is replaced by its canonical form, with a
        // beep and the caret at the end.
        if (canonical != text) {
            MessageBeep(MB_ICONEXCLAMATION);
            PutText(canonical, static_cast<long>(canonical.size()));
        }
        return;
    }

    std::wstring corrected;
    std::size_t first = std::wstring::npos;
    std::set<wchar_t> bad;
    // On false the edit keeps what was typed and no correction is taken over.
    if (!kez::utils::IsHexDigitsOnly(text, &corrected, &first, &bad, kReplacement)) {
        m_pbProperties.EnableWindow(uuid.initFromString(kez::utils::WideToUtf8(text)) ? TRUE : FALSE);
        return;
    }
    // The caret goes to the first corrected position, or to the end when there is none.
    const long caret = static_cast<long>(first == std::wstring::npos ? corrected.size() : first);
    if (bad.empty()) {
        PutText(corrected, caret);
        m_pbProperties.EnableWindow(uuid.initFromString(kez::utils::WideToUtf8(corrected)) ? TRUE : FALSE);
        return;
    }
    // The set counts distinct characters. For "12G" with first at 2, the corrected "12?" loses its
    // placeholder and "12" remains with the caret at 2. A character replaced by the delimiter '-'
    // is not erased.
    if (bad.size() == 1) {
        // The wrong keystroke simply disappears.
        MessageBeep(MB_ICONEXCLAMATION);
        if (first < corrected.size() && corrected[first] == kReplacement)
            corrected.erase(first, 1);
        PutText(corrected, caret);
        m_pbProperties.EnableWindow(FALSE);
        return;
    }
    std::wstring message = L"The UUID string contained " + std::to_wstring(bad.size()) +
                           L" characters that are not allowed!\nThey have been automatically replaced by '?' (or by "
                           L"'-' in case it is on the position of a delimiter)!\nPlease correct the wrong UUID string "
                           L"now.\nThe invalid characters were:";
    // The set is ordered, so each wrong character is listed once, by character code.
    for (wchar_t c : bad)
        message += std::wstring(L" '") + c + L"'";
    message += L"!";
    ShowAppMessageBox(message.c_str(), L"Warning", MB_ICONEXCLAMATION | MB_OK, 0);
    PutText(corrected, caret);
    m_pbProperties.EnableWindow(FALSE);
}

void CDlgSearchByUUID::ReturnFocusToEdit()
{
    m_reUUID.SetFocus();
}

void CDlgSearchByUUID::OnOK()
{
    std::wstring text;
    m_reUUID.GetWindowText(text);
    CUUID uuid;
    if (!uuid.initFromString(kez::utils::WideToUtf8(text))) {
        ShowAppMessageBox(L"The UUID you entered is not a valid UUID!", L"", MB_OK, 0);
        ReturnFocusToEdit();
        return;
    }
    // The button follows the text alone and can be enabled with no server chosen, so the server is
    // checked here.
    CKezDbServer* server = SelectedServer();
    if (!server) {
        ShowAppMessageBox(L"Sorry,\nthere is no server selected.", L"", MB_OK, 0);
        return;
    }
    const std::wstring name = server->GetName(uuid);
    const std::wstring displayName = CKezDbServerBase::GetDisplayName(server);
    // An empty name is how an unknown UUID shows; type and size are asked only for an object that
    // was found.
    if (name.empty()) {
        const std::wstring message = L"An object with this UUID could not be found on server '" + displayName + L"'!";
        ShowAppMessageBox(message.c_str(), L"", MB_OK, 0);
        ReturnFocusToEdit();
        return;
    }
    const std::uint16_t type = server->GetTypeEx(uuid);
    if (type == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    const std::uint64_t size = server->GetFileSize(uuid);
    // The sheet takes a server id, looked up by display name; it stays 0 when there is no server
    // list.
    std::uint16_t serverId = 0;
    if (CKezDbServers* servers = CKezDbServers::Instance())
        serverId = servers->GetServerIdByName(displayName);
    kez::properties::GetPropPageObjectNavigation().ShowProperties(this, serverId, uuid, name, type, size);
}

// A modeless window is destroyed, not ended: OnDestroy runs next, then PostNcDestroy frees the
// object.
void CDlgSearchByUUID::OnCancel()
{
    DestroyWindow();
}

void CDlgSearchByUUID::OnDestroy()
{
    // The place is saved first, while the window still exists and is visible.
    SaveStateOnDestroy();
    ShowWindow(SW_HIDE);
    CDialog::OnDestroy();
    DetachAllServers();
}

void CDlgSearchByUUID::PostNcDestroy()
{
    // Nothing may use the object after this, so it belongs in the last step of destruction.
    if (m_bCreated)
        delete this;
}
