// Messages to every session, the command row with its history, disconnects and the session
// monitor of the online sessions window.

#include "gui/sessions/DlgOnlineUsers.h"

#include "base/abstractdata/RowKezDbSession.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtility.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/TextValidators.h"
#include "gui/actionlog/ActionLogWorkerDisconnectSessions.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "gui/sessions/DlgSessionHistory.h"
#include "gui/sessions/MonitorDetailsWindows.h"

#include <set>

namespace {

struct SCommandMode
{
    UINT id;
    const wchar_t* entry;
    const wchar_t* prefixWithAnswer;
    const wchar_t* prefixWithoutAnswer;
    const wchar_t* registryName;
};

constexpr SCommandMode kCommandModes[] = {
    {CDlgOnlineUsers::ID_MODE_COMMAND, L"Command", L"", L"", L"normal"},
    {CDlgOnlineUsers::ID_MODE_DBI, L"DBI command", L"@DBI:", L"@DBIQ:", L"dbi"},
    {CDlgOnlineUsers::ID_MODE_KEZ, L"KEZ command", L"@KEZ:", L"@KEZQ:", L"kez"},
    {CDlgOnlineUsers::ID_MODE_SESSION, L"Session cmd.", L"", L"", L"session"},
};

const SCommandMode* FindMode(UINT id)
{
    for (const SCommandMode& mode : kCommandModes)
        if (mode.id == id)
            return &mode;
    return nullptr;
}

bool IsSessionMode(UINT mode)
{
    return mode == CDlgOnlineUsers::ID_MODE_DBI || mode == CDlgOnlineUsers::ID_MODE_KEZ ||
           mode == CDlgOnlineUsers::ID_MODE_SESSION;
}

std::wstring WindowText(const CWnd& window)
{
    std::wstring text;
    window.GetWindowText(text);
    return text;
}

} // namespace

// ---- The message field ----

bool CDlgOnlineUsers::CanSendMessage()
{
    CKezDbServer* server = CurrentServer();
    return server && IsUserAdministrator(server) && m_reMessage.IsWindowEnabled() && m_reMessage.GetTextLength() > 0;
}

void CDlgOnlineUsers::UpdateSendMessageButton()
{
    m_pbSendMessage.EnableWindow(CanSendMessage() ? TRUE : FALSE);
}

void CDlgOnlineUsers::OnChangeMessage()
{
    if (m_bChangingMessage)
        return;
    std::wstring text = WindowText(m_reMessage);
    if (text.empty()) {
        m_pbSendMessage.EnableWindow(FALSE);
        return;
    }
    const std::size_t lastBreak = text.find_last_of(L"\n\r");
    if (lastBreak != std::wstring::npos) {
        // The caret goes where the last line break was, counted in the text without breaks.
        std::size_t caret = 0;
        for (std::size_t i = 0; i < lastBreak; ++i)
            if (text[i] != L'\n' && text[i] != L'\r')
                ++caret;
        std::erase_if(text, [](wchar_t c) { return c == L'\n' || c == L'\r'; });
        m_bChangingMessage = true;
        m_reMessage.SetWindowText(text.c_str());
        m_reMessage.SetSel(static_cast<long>(caret), static_cast<long>(caret));
        m_bChangingMessage = false;
        if (text.empty())
            m_pbSendMessage.EnableWindow(FALSE);
        else
            UpdateSendMessageButton();
        return;
    }
    std::wstring corrected;
    std::size_t first = kez::utils::kNoPosition;
    std::set<wchar_t> bad;
    if (!kez::utils::IsValidMessageText(text, &corrected, &first, &bad, L'_')) {
        UpdateSendMessageButton();
        return;
    }
    m_bChangingMessage = true;
    if (bad.size() == 1) {
        MessageBeep(MB_ICONEXCLAMATION);
        text.erase(first, 1);
        m_reMessage.SetWindowText(text.c_str());
        m_reMessage.SetSel(static_cast<long>(first), static_cast<long>(first));
        m_bChangingMessage = false;
        UpdateSendMessageButton();
        return;
    }
    m_reMessage.SetWindowText(corrected.c_str());
    m_bChangingMessage = false;
    std::wstring warning = L"The message contained " + std::to_wstring(bad.size()) +
                           L" characters that are not allowed!\nThey will be automatically replaced by '_'!\nSend "
                           L"the automatically corrected message now or\ncorrect it yourself before sending "
                           L"it.\nThe invalid characters were:";
    for (wchar_t c : bad)
        warning += std::wstring(L" '") + c + L"'";
    warning += L"!";
    ShowAppMessageBox(warning.c_str(), L"Warning", MB_ICONEXCLAMATION, 0);
    if (!corrected.empty())
        UpdateSendMessageButton();
    m_reMessage.SetSel(static_cast<long>(first), static_cast<long>(first));
}

void CDlgOnlineUsers::OnPbSendMessage()
{
    CKezDbServer* server = CurrentServer();
    if (!server)
        return;
    const std::wstring text = WindowText(m_reMessage);
    // The text travels as the call's data; it is never part of a query.
    if (server->SendGroupMessage(kez::utils::WideToUtf8(text).c_str(), -1)) {
        m_reMessage.SetWindowText(L"");
        UpdateSendMessageButton();
        SetStatusText(1, L"The message '" + text + L"' has been sent successfully.");
    } else {
        ShowAppMessageBox((L"The message '" + text + L"' could NOT be sent.").c_str(), L"Error", MB_ICONERROR, 0);
    }
}

// ---- The command row ----

std::wstring CDlgOnlineUsers::BuildCommandText(UINT mode, bool showAnswer, const std::wstring& command)
{
    const SCommandMode* entry = FindMode(mode);
    if (!entry)
        return command;
    return (showAnswer ? entry->prefixWithAnswer : entry->prefixWithoutAnswer) + command;
}

void CDlgOnlineUsers::FillCommandModes()
{
    m_cbCommandMode.ResetContent();
    int selected = 0;
    for (const SCommandMode& mode : kCommandModes) {
        const int index = m_cbCommandMode.AddString(mode.entry);
        m_cbCommandMode.SetItemData(index, mode.id);
        if (mode.id == m_uiCommandMode)
            selected = index;
    }
    m_cbCommandMode.SetCurSel(selected);
}

void CDlgOnlineUsers::SetCommandMode(UINT mode)
{
    m_uiCommandMode = mode;
    for (int i = 0; i < m_cbCommandMode.GetCount(); ++i)
        if (m_cbCommandMode.GetItemData(i) == mode)
            m_cbCommandMode.SetCurSel(i);
    UpdateCommandControls();
}

void CDlgOnlineUsers::TakeCommandFields()
{
    m_strCommand = WindowText(m_cbCommand);
    m_strModule = WindowText(m_edModule);
    m_strIpAddress = WindowText(m_edIp);
    const std::wstring session = WindowText(m_edSession);
    m_iSessionId = 0;
    if (!session.empty() && session.size() < 10 && session.find_first_not_of(L"0123456789") == std::wstring::npos)
        m_iSessionId = std::stoi(session);
    m_iRecipient = m_cbRecipient.GetCurSel();
    m_bUseGroups = m_chGroups.GetCheck() == BST_CHECKED;
    m_bShowAnswer = m_chShowAnswer.GetCheck() == BST_CHECKED;
}

void CDlgOnlineUsers::PutCommandFields()
{
    m_cbCommand.SetWindowTextW(m_strCommand.c_str());
    m_edModule.SetWindowTextW(m_strModule.c_str());
    m_edIp.SetWindowTextW(m_strIpAddress.c_str());
    m_edSession.SetWindowTextW(std::to_wstring(m_iSessionId).c_str());
    if (m_iRecipient >= 0 && m_iRecipient < m_cbRecipient.GetCount())
        m_cbRecipient.SetCurSel(m_iRecipient);
    m_chGroups.SetCheck(m_bUseGroups ? BST_CHECKED : BST_UNCHECKED);
    m_chShowAnswer.SetCheck(m_bShowAnswer ? BST_CHECKED : BST_UNCHECKED);
    UpdateCommandControls();
}

bool CDlgOnlineUsers::CanSendCommand()
{
    TakeCommandFields();
    if (m_strCommand.empty())
        return false;
    if (!IsSessionMode(m_uiCommandMode))
        return true;
    CKezDbServer* server = CurrentServer();
    if (m_iSessionId == 0 || !server || !server->Supports(CKezDbI::eFeatureSessionCommands, true, nullptr))
        return false;
    return m_uiCommandMode != ID_MODE_KEZ || m_strModule == L"kez";
}

void CDlgOnlineUsers::UpdateCommandControls()
{
    const bool sessionMode = IsSessionMode(m_uiCommandMode);
    m_chShowAnswer.EnableWindow(sessionMode);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_chGroups, &m_cbRecipient, &m_edIp, &m_edModule})
        control->EnableWindow(!sessionMode);
    m_pbSendCommand.EnableWindow(CanSendCommand());
}

void CDlgOnlineUsers::OnUpdateCommandRow(CCmdUI*)
{
    UpdateCommandControls();
}

void CDlgOnlineUsers::OnSelchangeCommandMode()
{
    const int index = m_cbCommandMode.GetCurSel();
    if (index >= 0)
        m_uiCommandMode = static_cast<UINT>(m_cbCommandMode.GetItemData(index));
    UpdateCommandControls();
}

void CDlgOnlineUsers::OnEditchangeCommand()
{
    UpdateCommandControls();
}

void CDlgOnlineUsers::OnSelchangeCommand()
{
    const int index = m_cbCommand.GetCurSel();
    if (index >= 0) {
        std::wstring text;
        m_cbCommand.GetLBText(index, text);
        m_cbCommand.SetWindowTextW(text.c_str());
    }
    UpdateCommandControls();
}

void CDlgOnlineUsers::AddCommandToHistory()
{
    // FindStringExact ignores case; the history keeps commands that differ in case apart.
    int exact = -1;
    for (int i = 0; i < m_cbCommand.GetCount(); ++i) {
        std::wstring entry;
        m_cbCommand.GetLBText(i, entry);
        if (entry == m_strCommand) {
            exact = i;
            break;
        }
    }
    if (exact == 0)
        return;
    if (exact > 0)
        m_cbCommand.DeleteString(static_cast<UINT>(exact));
    m_cbCommand.InsertString(0, m_strCommand.c_str());
    while (m_cbCommand.GetCount() > static_cast<int>(kMaxCommandHistory))
        m_cbCommand.DeleteString(static_cast<UINT>(kMaxCommandHistory));
    m_cbCommand.SetCurSel(0);
}

void CDlgOnlineUsers::OnBnClickedPbSendCommand()
{
    TakeCommandFields();
    AddCommandToHistory();
    const std::wstring text = BuildCommandText(m_uiCommandMode, m_bShowAnswer, m_strCommand);
    CKezDbServer* server = CurrentServer();
    if (!server)
        return;
    const std::string utf8 = kez::utils::WideToUtf8(text);
    if (!IsSessionMode(m_uiCommandMode)) {
        int group = -1;
        if (m_iRecipient >= 0 && m_iRecipient < m_cbRecipient.GetCount()) {
            const auto data = static_cast<int>(m_cbRecipient.GetItemData(m_iRecipient));
            group = data == 0 ? -1 : data;
        }
        server->SendCommand(utf8.c_str(), kez::utils::WideToUtf8(m_strModule).c_str(),
                            kez::utils::WideToUtf8(m_strIpAddress).c_str(), group, m_bUseGroups);
    } else if (m_iSessionId != 0) {
        server->SendCommand(m_iSessionId, utf8.c_str(), nullptr);
    }
}

void CDlgOnlineUsers::OnCbUseGroups()
{
    m_cbRecipient.ResetContent();
    const std::uint16_t serverId = GetCurrentServer();
    if (!CurrentServer())
        return;
    CVQZServersData::NameMap names;
    if (m_chGroups.GetCheck() == BST_CHECKED)
        CVQZServersData::GetGroupNames(serverId, &names);
    else
        CVQZServersData::GetUserNames(serverId, &names);
    for (const auto& [id, name] : names) {
        const int index = m_cbRecipient.AddString(name.c_str());
        m_cbRecipient.SetItemData(index, id);
    }
    m_cbRecipient.InsertString(0, L"anyone");
    m_cbRecipient.SetItemData(0, 0);
    m_cbRecipient.SetCurSel(0);
}

void CDlgOnlineUsers::OnClickLcOnlineUsers()
{
    if (!IsShowingFullTable() || m_lcSessions.GetSelectedCount() != 1)
        return;
    const int index = m_lcSessions.GetNextItem(-1, LVNI_SELECTED);
    auto* row = index < 0 ? nullptr : dynamic_cast<CRowKezDbSession*>(m_lcSessions.GetRowAt(index));
    if (!row)
        return;
    TakeCommandFields();
    m_strIpAddress = row->GetColumn<std::wstring>(CRowKezDbSession::eColHostAddress);
    m_strModule = row->GetColumn<std::wstring>(CRowKezDbSession::eColApplication);
    m_iSessionId = static_cast<int>(row->GetSessionId());
    PutCommandFields();
}

// ---- History in the registry ----

void CDlgOnlineUsers::LoadCommandHistory()
{
    CRegistryUtility registry(GetRegistryRootKeyPath() + L"\\" + GetCommandHistoryKey(), HKEY_CURRENT_USER);
    const int count = registry.GetInt(L"count", 0, false, false);
    m_cbCommand.ResetContent();
    for (int i = 1; i <= count && i <= static_cast<int>(kMaxCommandHistory); ++i) {
        const std::wstring entry = registry.GetString(L"command" + std::to_wstring(i), L"", false, false, false);
        if (i == 1)
            m_strCommand = entry;
        if (!entry.empty())
            m_cbCommand.AddString(entry.c_str());
    }
    // At once: the controls' updates take the command text from the combo.
    m_cbCommand.SetWindowTextW(m_strCommand.c_str());
    const std::wstring mode = registry.GetString(L"mode", L"normal", false, false, false);
    switch (mode.empty() ? L'\0' : mode.front()) {
    case L'd':
        m_uiCommandMode = ID_MODE_DBI;
        break;
    case L'n':
        m_uiCommandMode = ID_MODE_COMMAND;
        break;
    case L's':
        m_uiCommandMode = ID_MODE_SESSION;
        break;
    case L'k':
        m_uiCommandMode = ID_MODE_KEZ;
        break;
    default:
        break;
    }
}

void CDlgOnlineUsers::SaveCommandHistory()
{
    CRegistryUtility registry(GetRegistryRootKeyPath() + L"\\" + GetCommandHistoryKey(), HKEY_CURRENT_USER);
    const SCommandMode* mode = FindMode(m_uiCommandMode);
    registry.WriteString(L"mode", mode ? mode->registryName : L"", false, false);
    const int count = m_cbCommand.GetCount();
    registry.WriteInt(L"count", count, false, false);
    for (int i = 0; i < count; ++i) {
        std::wstring entry;
        m_cbCommand.GetLBText(i, entry);
        registry.WriteString(L"command" + std::to_wstring(i + 1), entry, false, false);
    }
}

// ---- Disconnects, history and the monitor ----

void CDlgOnlineUsers::OnContextMenuCommands(UINT id)
{
    const std::uint16_t serverId = GetCurrentServer();
    CKezDbServer* server = CurrentServer();
    // The context menu's rules hold for a command from anywhere.
    if (!server || !IsShowingFullTable())
        return;
    const int first = m_lcSessions.GetNextItem(-1, LVNI_SELECTED);
    if (first < 0)
        return;
    if (id == ID_SESSIONS_DISCONNECT) {
        if (server->GetServerVersion() < DBVERSION(2, 2, 2, 0, false))
            return;
        CActionLogWorkerDisconnectSessions::OpenActionLog(serverId, &m_lcSessions, first, this, true);
    } else if (id == ID_SESSIONS_HISTORY) {
        if (!m_bPooledMode || m_lcSessions.GetSelectedCount() != 1)
            return;
        const auto* row = dynamic_cast<const CRowKezDbSession*>(m_lcSessions.GetRowAt(static_cast<std::size_t>(first)));
        if (!row)
            return;
        CDlgSessionHistory::ShowForSession(this, serverId, static_cast<int>(row->GetSessionId()),
                                           row->GetColumn<std::wstring>(CRowKezDbSession::eColApplication));
    }
}

void CDlgOnlineUsers::OnShowSessionMonitor()
{
    const std::uint16_t serverId = GetCurrentServer();
    if (!CurrentServer())
        return;
    std::vector<int> sessions;
    for (int index = m_lcSessions.GetNextItem(-1, LVNI_SELECTED); index >= 0;
         index = m_lcSessions.GetNextItem(index, LVNI_SELECTED)) {
        if (auto* row = dynamic_cast<CRowKezDbSession*>(m_lcSessions.GetRowAt(index)))
            sessions.push_back(static_cast<int>(row->GetSessionId()));
    }
    if (sessions.empty())
        return;
    std::wstring notice;
    if (!kez::sessions::GetMonitorDetailsWindows().Display(serverId, true, sessions.front(), &notice) &&
        !notice.empty())
        SetStatusText(1, notice);
}
