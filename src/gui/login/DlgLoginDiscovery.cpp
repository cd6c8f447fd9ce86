// The login dialog's search for naming services and for the servers of the chosen one.

#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Text.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/controls/SpecialComboBox.h"
#include "gui/controls/VComboBox.h"
#include "gui/login/DlgLogin.h"
#include "gui/login/LoginApp.h"
#include "gui/login/LoginText.h"
#include "gui/login/NamingServiceSearch.h"
#include "gui/platform/ui/WaitCursor.h"

#include <QComboBox>

#include <set>

using kez::login::TrimBlanks;

namespace {

// The background of naming services known only from the auto-login list (pale yellow).
constexpr COLORREF kAutoLoginServiceBackground = 0x00DFFFFF;
constexpr unsigned kLogError = 8;

// The leading backslash is needed because this is appended directly to the registry root key path.
constexpr const wchar_t* kTerminalsSection = L"\\options\\terminals\\general";
constexpr int kDefaultUdpPort = 19394;
constexpr int kDefaultUdpTimeoutMs = 500;
// The broadcast waits this long at most: a stored time-out beyond it would freeze the
// dialog for minutes, and an answer from the local network comes within it.
constexpr int kMaxUdpTimeoutMs = 60000;

} // namespace

// Fills the naming service list from three sources in turn: service location, a UDP broadcast and
// the auto-login list. A failure of either search does not end the method, so whatever the other
// sources yield is still offered.
void CDlgLogin::SearchNamingServices()
{
    CWaitCursor wait;
    ResetControls(false);

    kez::login::INamingServiceSearch& search = kez::login::GetNamingServiceSearch();
    std::vector<std::string> names;
    const kezsd::SResult located = search.SearchByServiceLocation(names);
    if (located.IsNotOk())
        kez::login::GetKezDbManagerApp().LogMessage(kLogError, kez::utils::FromUtf8(located.ToString()));

    CRegistryUtilityCU terminals(GetRegistryRootKeyPath() + kTerminalsSection);
    int udpPort = terminals.GetInt(L"PortUDP", kDefaultUdpPort, false, false);
    // The range check has to come before the cast to 16 bits: a stored 70000 would otherwise wrap
    // to 4464.
    if (udpPort <= 0 || udpPort > 65535)
        udpPort = kDefaultUdpPort;
    int timeoutMs = terminals.GetInt(L"ReceiveUDPTimeout", kDefaultUdpTimeoutMs, false, false);
    // A negative value falls back to the default and one that is too large is capped: -1 gives
    // 500, 90000 gives 60000. Zero passes unchanged.
    if (timeoutMs < 0 || timeoutMs > kMaxUdpTimeoutMs)
        timeoutMs = timeoutMs < 0 ? kDefaultUdpTimeoutMs : kMaxUdpTimeoutMs;
    const int broadcast =
        search.SearchByBroadcast(names, static_cast<std::uint16_t>(udpPort), static_cast<unsigned>(timeoutMs));
    if (broadcast != 0) {
        const wchar_t* text = broadcast == 1   ? L"Could not open socket needed for searching naming services!"
                              : broadcast == 2 ? L"Could not send broadcast-message for searching naming services!"
                                               : L"Unknown error while searching for running naming services!";
        AfxMessageBox(text, MB_OK);
    }

    // Holds the names already in the list, in the form they are shown, so that the auto-login
    // services further down are added only if neither search found them.
    std::set<std::wstring> listed;
    bool localHost = false;
    for (const std::string& name : names) {
        // Upper case makes the comparison with LOCALHOST and the duplicate check independent of
        // how a service spelled its name.
        std::wstring text = kez::win::UpperCase(kez::utils::FromUtf8(name));
        if (text == L"LOCALHOST") {
            localHost = true;
            continue;
        }
        // This first check spares a host lookup for a name already listed. The insert after the
        // lookup is still needed, because two different names can resolve to the same shown text.
        if (listed.count(text))
            continue;
        std::wstring shown;
        if (CKezDbServerBase::ResolveHostAddress(text, &shown) && !shown.empty())
            text = shown;
        if (!listed.insert(text).second)
            continue;
        m_cbNamingService->AddItem(text.c_str());
    }
    // LOCALHOST is held back during the loop so that it is added once, unresolved and at the top,
    // however often it was reported.
    if (localHost) {
        m_cbNamingService->InsertItem(0, L"LOCALHOST");
        listed.insert(L"LOCALHOST");
    }

    std::vector<CRowServerCheckable*> rows;
    m_autoLoginServers.GetRows(rows, true);
    bool separated = false;
    // The loop owns the rows handed out by GetRows and must reach the delete for each one, so an
    // early continue here would leak.
    for (CRowServerCheckable* row : rows) {
        std::wstring server;
        std::wstring service;
        if (kez::login::SplitServerText(row->GetServer(), server, service) && listed.insert(service).second) {
            const int index = m_cbNamingService->AddItem(service.c_str(), &kAutoLoginServiceBackground);
            // The separator belongs to the entry above the first auto-login service. If that
            // service lands at index 0 there is nothing to separate, and the flag is still set so
            // that no later entry gets a line.
            if (!separated && index > 0)
                m_cbNamingService->SetItemSeparator(index - 1);
            separated = true;
        }
        delete row;
    }

    if (QComboBox* combo = m_cbNamingService->Combo())
        combo->setMaxVisibleItems(std::max(1, m_cbNamingService->GetCount()));
    m_cbNamingService->EnableWindow(TRUE);
    m_cbNamingService->UpdateWindow();
}

// Lists the servers of the chosen naming service and tries to preselect one: first the server from
// the login parameters, then the last used one, then the sole one found. With interactive false,
// an empty result shows only in the status text, and a preferred server is selected without
// calling SelectServer.
void CDlgLogin::SearchServers(bool interactive)
{
    m_strServer.clear();
    LoadDefaultPort();
    ResetControls(true);

    m_strNamingService = TrimBlanks(m_strNamingService);
    if (m_strNamingService.empty()) {
        SetStatusText(L"");
        m_strUser.clear();
        m_nUserGroupId = 0;
        m_cbUser.EnableWindow(FALSE);
        m_edtPassword.EnableWindow(FALSE);
        m_btnLogin.EnableWindow(FALSE);
        AppMessageBox(L"Please select a naming service or enter a name for it.", L"Hint", MB_OK | MB_ICONINFORMATION);
        kez::login::FocusWindow(*m_cbNamingService);
        return;
    }

    // The resolved name serves the display, the combo box and the last-used lookup, while the
    // query itself uses the name as entered.
    std::wstring shown = m_strNamingService;
    {
        std::wstring resolved;
        if (CKezDbServerBase::ResolveHostAddress(m_strNamingService, &resolved) && !resolved.empty())
            shown = resolved;
    }
    const std::wstring previousStatus = GetStatusText();
    SetStatusText(L"Status: Searching for servers on naming service '" + shown + L"'...");

    std::vector<CVDBServer> servers;
    std::string failure;
    // Kept apart from m_nPort, which may take the chosen server's port below, while the login
    // parameters receive this one.
    std::uint16_t queryPort = static_cast<std::uint16_t>(m_nPort);
    {
        // The inner scope ends the wait cursor before any message box opens.
        CPersistentWaitCursor wait;
        servers = kez::login::GetNamingServiceSearch().ListServers(kez::utils::ToUtf8(m_strNamingService), queryPort,
                                                                   failure);
    }
    int listedCount = 0;
    for (const CVDBServer& server : servers) {
        const std::wstring name = kez::utils::FromUtf8(server.Name());
        // A folder of the naming service that no server may be called is not offered.
        if (!kez::login::IsListableName(name))
            continue;
        // The port travels with the entry as item data and is read back on selection. An entry
        // that could not be added is not counted.
        const int index = m_cbServer.AddString(name.c_str());
        if (index >= 0) {
            m_cbServer.SetItemData(index, server.Port());
            ++listedCount;
        }
    }
    // With a single server there is nothing to choose, so the box stays disabled.
    m_cbServer.EnableWindow(listedCount >= 2 ? TRUE : FALSE);

    if (listedCount == 0) {
        SetStatusText(L"Status: No server running on naming service '" + m_strNamingService + L"'");
        m_strUser.clear();
        m_nUserGroupId = 0;
        m_cbUser.ResetContent();
        m_cbUser.EnableWindow(FALSE);
        m_edtPassword.EnableWindow(FALSE);
        m_btnLogin.EnableWindow(FALSE);
        if (interactive) {
            const std::wstring text =
                L"No server running on naming service '" + m_strNamingService +
                L"' could be found!\nPlease check the spelling of the naming service.\nIf it is correct, then there is "
                L"no server running at the moment!\nNote:\nYou may also try to enter its IP address." +
                // Why the naming service could not be asked: an untrusted certificate's
                // fingerprint is named here, for an administrator to pin.
                (failure.empty() ? std::wstring()
                                 : L"\n\nThe naming service could not be asked: " + kez::utils::FromUtf8(failure));
            AfxMessageBox(text.c_str(), MB_OK);
        }
        return;
    }

    SetStatusText(previousStatus);
    // A service typed by hand joins the list once it has proved to have servers.
    if (m_cbNamingService->FindStringExact(-1, shown.c_str()) == CB_ERR) {
        m_cbNamingService->InsertItem(0, shown.c_str());
        m_cbNamingService->SetCurSel(0);
    }

    m_loginParameters.strServer = TrimBlanks(m_loginParameters.strServer);
    m_loginParameters.nPort = queryPort;

    std::wstring preferred;
    if (!m_loginParameters.strServer.empty()) {
        preferred = m_loginParameters.strServer;
        // The preset server is used up here, so the next search falls back to the last used one.
        m_loginParameters.strServer.clear();
    } else {
        preferred = TrimBlanks(ReadLru(kLruSectionNamingService + shown, kLruServer, L""));
    }
    const int found = preferred.empty() ? -1 : ComboBoxFindStringExactCS(&m_cbServer, preferred.c_str(), true);
    if (found >= 0) {
        m_cbServer.SetCurSel(found);
        m_strServer = TrimBlanks(preferred);
        const auto port = static_cast<int>(m_cbServer.GetItemData(found));
        // Item data outside 1 to 65534, such as 0, leaves m_nPort as it was.
        if (port >= 1 && port <= 65534)
            m_nPort = port;
        if (interactive)
            SelectServer();
        return;
    }
    if (m_cbServer.GetCount() == 1) {
        m_cbServer.SetCurSel(0);
        std::wstring text;
        m_cbServer.GetLBText(0, text);
        m_strServer = TrimBlanks(text);
        SelectServer();
    } else {
        // Several servers and no match for the preferred one: m_strServer stays empty and the
        // opened list asks the user to choose.
        m_cbServer.ShowDropDown(TRUE);
    }
}
