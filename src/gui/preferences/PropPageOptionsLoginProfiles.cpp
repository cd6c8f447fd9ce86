#include "gui/preferences/PropPageOptionsLoginProfiles.h"

#include "base/abstractdata/RowServer.h"
#include "base/options/CurrentLoginProfile.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/controls/DialogControls.h"
#include "gui/login/AutoLoginServers.h"
#include "gui/login/LoginApp.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/preferences/PropSheetOptions.h"

#include <cstdint>
#include <iterator>

namespace {

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED | LVS_REPORT | LVS_OWNERDATA;
constexpr DWORD kListExtendedStyle = LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_CHECKBOXES;

// The server type as the console names it.
struct ADTexterDataServerType
{
    std::wstring& GetText(std::wstring& out, const unsigned char& type) const
    {
        out = KezUtilities::ServerRoleToString(type);
        return out;
    }
};

struct SColumn
{
    std::int32_t id;
    const wchar_t* name;
    std::uint32_t width;
    std::uint32_t alignment;
    const KezAD::ADTexterBase& texter;
};

void SetColumns(CVListCtrl& list, const SColumn* first, const SColumn* last)
{
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    const SVListCtrlColumn common;
    CVListCtrl::ColumnDefinitions definitions;
    for (const SColumn* column = first; column != last; ++column)
        definitions.emplace_back(
            column->id,
            SVListCtrlColumn(column->id, column->name, column->width, column->alignment, false,
                             SVListCtrlColumnADInfo(column->texter, nullTexter, L"N/A"),
                             SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), nullLesser), common.m_bOwnTextColor,
                             common.m_uiTextColor, common.m_bOwnBackgroundColor, common.m_uiBackgroundColor,
                             common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, common.m_bSortable));
    list.SetColumns(definitions);
    list.DisplayAllColumns();
}

// The text of a row's column; empty when the row lacks it.
std::wstring ColumnText(const CRowForVListCtrl* row, std::int32_t id)
{
    std::wstring text;
    if (const KezAD::ADBase* value = row ? row->FindValue(static_cast<unsigned int>(id)) : nullptr)
        value->GetText(text);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CPropPageOptionsLoginProfiles, CPropPageOptionsBase)
ON_COMMAND(CPropPageOptionsLoginProfiles::IDC_PB_NEW, &CPropPageOptionsLoginProfiles::OnBnClickedNew)
ON_COMMAND(CPropPageOptionsLoginProfiles::IDC_PB_DELETE, &CPropPageOptionsLoginProfiles::OnBnClickedDelete)
ON_COMMAND(CPropPageOptionsLoginProfiles::IDC_PB_REVERT, &CPropPageOptionsLoginProfiles::OnBnClickedRevert)
ON_CONTROL(CBN_EDITCHANGE, CPropPageOptionsLoginProfiles::IDC_CB_PROFILE,
           &CPropPageOptionsLoginProfiles::OnCbnEditchangeProfile)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsLoginProfiles::IDC_CB_PROFILE,
           &CPropPageOptionsLoginProfiles::OnCbnSelchangeProfile)
END_MESSAGE_MAP()

CPropPageOptionsLoginProfiles::CPropPageOptionsLoginProfiles()
    : CPropPageOptionsBase(IDD, L"General::Login::Login profiles", IDI_TREE), m_Options(HKEY_CURRENT_USER),
      m_OptionsLoaded(HKEY_CURRENT_USER), m_lcDeployAgents(false)
{
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 316, 238);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CPropPageOptionsLoginProfiles::~CPropPageOptionsLoginProfiles() = default;

void CPropPageOptionsLoginProfiles::DoDataExchange(CDataExchange* pDX)
{
    CPropPageOptionsBase::DoDataExchange(pDX);
}

void CPropPageOptionsLoginProfiles::CreateControls()
{
    using kez::controls::CreateDialogButton;
    using kez::controls::CreateDialogStatic;
    kez::preferences::CreatePageControl(m_gbProfiles, *this, L"Button",
                                        L"Login profiles (Note: They will only be used if Auto login is enabled)", 0,
                                        IDC_GB_PROFILES, 7, 7, 302, 224);
    m_cbProfile.Create(L"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED | CBS_DROPDOWN | CBS_SORT,
                       ::DialogUnitsToPixels(14, 20, 196, 100), this, IDC_CB_PROFILE);
    CreateDialogButton(m_pbNew, *this, IDC_PB_NEW, L"&New", 216, 19, 42, 14);
    CreateDialogButton(m_pbDelete, *this, IDC_PB_DELETE, L"&Delete", 262, 19, 42, 14);
    m_pbDelete.EnableWindow(FALSE);
    CreateDialogStatic(m_stServersCaption, *this, IDC_ST_SERVERS_CAPTION, L"Choose servers for use in login profile:",
                       SS_LEFT, 14, 40, 290, 8);
    m_lcServers.Create(L"ListView", nullptr, kListStyle, ::DialogUnitsToPixels(14, 50, 290, 70), this, IDC_LC_SERVERS);
    CreateDialogStatic(m_stServersCount, *this, IDC_ST_SERVERS_COUNT, L"n servers in login profile", SS_LEFT, 14, 122,
                       290, 8);
    CreateDialogStatic(m_stDeployAgentsCaption, *this, IDC_ST_AGENTS_CAPTION,
                       L"Choose deploy agents for use in login profile:", SS_LEFT, 14, 134, 290, 8);
    m_lcDeployAgents.Create(L"ListView", nullptr, kListStyle, ::DialogUnitsToPixels(14, 144, 290, 60), this,
                            IDC_LC_AGENTS);
    CreateDialogStatic(m_stDeployAgentsCount, *this, IDC_ST_AGENTS_COUNT, L"n deploy agents in login profile", SS_LEFT,
                       14, 206, 230, 8);
    CreateDialogButton(m_pbRevert, *this, IDC_PB_REVERT, L"&Revert...", 254, 214, 50, 14);
}

BOOL CPropPageOptionsLoginProfiles::OnInitDialog()
{
    CPropPageOptionsBase::OnInitDialog();
    CreateControls();

    AddAnchor(IDC_GB_PROFILES, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_CB_PROFILE, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ST_SERVERS_CAPTION, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_PB_NEW, TOP_RIGHT);
    AddAnchor(IDC_PB_DELETE, TOP_RIGHT);
    AddAnchor(IDC_LC_SERVERS, TOP_LEFT, MIDDLE_RIGHT);
    AddAnchor(IDC_ST_SERVERS_COUNT, MIDDLE_LEFT, MIDDLE_RIGHT);
    AddAnchor(IDC_ST_AGENTS_CAPTION, MIDDLE_LEFT, MIDDLE_RIGHT);
    AddAnchor(IDC_LC_AGENTS, MIDDLE_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_ST_AGENTS_COUNT, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_REVERT, BOTTOM_RIGHT);
    return TRUE;
}

void CPropPageOptionsLoginProfiles::DefineListColumns()
{
    static const ADTexter<unsigned char, ADTexterDataServerType> s_typeTexter;
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    constexpr std::uint32_t left = SVListCtrlColumn::kAlignLeft;
    constexpr std::uint32_t right = SVListCtrlColumn::kAlignRight;
    const SColumn servers[] = {
        {CRowServer::eColServer, L"Name", 190, left, plain},
        {CRowServer::eColType, L"Type", 70, left, s_typeTexter},
        {CRowServer::eColVersion, L"Version", 50, left, plain},
        {CRowServer::eColUserName, L"User", SVListCtrlColumn::kWidthFill, left, plain},
        {CRowServer::eColAsSysAdmin, L"SysA", 40, left, plain},
    };
    const SColumn agents[] = {
        {1, L"IP address", 190, left, plain},
        {4, L"Name", 124, left, plain},
        {2, L"UDP port", 56, right, plain},
        {3, L"Receive timeout (in ms)", 122, right, plain},
    };
    // Rows are found by their name or address, never by key. A tick given to several
    // selected rows at once reports each row, so that each reaches the profile.
    for (CVListCtrl* list : {&m_lcServers, &m_lcDeployAgents}) {
        list->SetExtendedStyle(list->GetExtendedStyle() | kListExtendedStyle);
        list->SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
        list->SetCheckNotificationPerRow(true);
    }
    SetColumns(m_lcServers, std::begin(servers), std::end(servers));
    SetColumns(m_lcDeployAgents, std::begin(agents), std::end(agents));
}

BOOL CPropPageOptionsLoginProfiles::OnSetActive()
{
    if (!CPropPageOptionsBase::OnSetActive())
        return FALSE;
    if (!m_bActivated) {
        m_bActivated = true;
        m_bServersChanged = false;
        m_bDeployAgentsChanged = false;
        m_cbProfile.SetCaseSensitive(TRUE);
        DefineListColumns();
        m_stServersCount.EnableWindow(FALSE);
        m_stDeployAgentsCount.EnableWindow(FALSE);
        ResetProfileCombo();
        // Changes other pages made through the working copy before the page was shown stay.
        ReloadProfiles(true, 0, m_bLoaded);
        return TRUE;
    }
    if (!m_bServersChanged && !m_bDeployAgentsChanged)
        return TRUE;
    if (m_bServersChanged)
        FillServerList(true);
    if (m_bDeployAgentsChanged)
        FillDeployAgentList(true);
    COptionsLoginProfiles::CNameSet servers;
    COptionsLoginProfiles::CNameSet agents;
    if (!m_strDisplayedProfile.empty() && m_Options.GetProfile(m_strDisplayedProfile, servers, agents)) {
        if (m_bServersChanged)
            CheckServersOfProfile(servers);
        if (m_bDeployAgentsChanged)
            CheckDeployAgentsOfProfile(agents);
    }
    m_bServersChanged = false;
    m_bDeployAgentsChanged = false;
    return TRUE;
}

COptionsLoginProfiles& CPropPageOptionsLoginProfiles::GetWorkingOptions()
{
    if (!m_bLoaded) {
        m_Options = *CKezDbManagerOptions::Instance()->GetOptionsLoginProfiles();
        m_bLoaded = true;
    }
    return m_Options;
}

bool CPropPageOptionsLoginProfiles::DiffersFromStored() const
{
    return m_Options != *CKezDbManagerOptions::Instance()->GetOptionsLoginProfiles();
}

// ---- Combo items

std::wstring CPropPageOptionsLoginProfiles::ItemText(int index) const
{
    std::wstring text;
    if (index >= 0 && index < m_cbProfile.GetCount())
        m_cbProfile.GetLBText(index, text);
    return text;
}

bool CPropPageOptionsLoginProfiles::LoadedNameOf(int index, std::wstring& name) const
{
    if (index < 0 || index >= m_cbProfile.GetCount())
        return false;
    const DWORD_PTR data = m_cbProfile.GetItemData(index);
    if (data == 0 || data == static_cast<DWORD_PTR>(CB_ERR) || data > m_vecLoadedNames.size())
        return false;
    name = m_vecLoadedNames[data - 1];
    return true;
}

void CPropPageOptionsLoginProfiles::ResetProfileCombo()
{
    m_cbProfile.ResetContent();
    m_vecLoadedNames.clear();
}

// ---- Loading and showing a profile

void CPropPageOptionsLoginProfiles::ReloadProfiles(bool refill, int index, bool keepWorking)
{
    m_OptionsLoaded = *CKezDbManagerOptions::Instance()->GetOptionsLoginProfiles();
    if (!keepWorking)
        m_Options = m_OptionsLoaded;
    m_bLoaded = true;
    if (!refill)
        m_cbProfile.SetEditBkColor(CLR_DEFAULT);
    const auto& loaded = m_OptionsLoaded.GetProfiles();
    const auto& profiles = m_Options.GetProfiles();
    if (!profiles.empty()) {
        for (const auto& [name, profile] : profiles) {
            const int item = m_cbProfile.AddString(name.c_str());
            if (item < 0)
                continue;
            DWORD_PTR data = 0;
            if (loaded.count(name) != 0) {
                m_vecLoadedNames.push_back(name);
                data = m_vecLoadedNames.size();
            }
            m_cbProfile.SetItemData(item, data);
        }
        if (index < 0 || m_cbProfile.SetCurSel(index) == CB_ERR)
            m_cbProfile.SetCurSel(0);
    } else {
        EnableProfileControls(false);
        m_pbNew.EnableWindow(TRUE);
    }
    OnProfileSelected(m_cbProfile.GetCurSel(), refill);
    SetModifiedAndRevert(keepWorking && DiffersFromStored());
}

void CPropPageOptionsLoginProfiles::OnProfileSelected(int index, bool refill)
{
    m_pbDelete.EnableWindow(FALSE);
    m_pbNew.EnableWindow(TRUE);
    FillServerList(refill);
    FillDeployAgentList(refill);
    const std::wstring text = ItemText(index);
    if (index >= 0 && !text.empty()) {
        m_strDisplayedProfile = text;
        COptionsLoginProfiles::CNameSet servers;
        COptionsLoginProfiles::CNameSet agents;
        if (m_Options.GetProfile(text, servers, agents)) {
            CheckServersOfProfile(servers);
            CheckDeployAgentsOfProfile(agents);
            EnableProfileControls(true);
            return;
        }
    }
    m_strDisplayedProfile.clear();
    UpdateCaptionsAndCounts();
}

bool CPropPageOptionsLoginProfiles::CopySheetServers(std::vector<CRowServerCheckable*>& rows)
{
    CPropSheetOptions* sheet = GetOptionsSheet();
    if (!sheet)
        return false;
    sheet->LoadAutoLoginServers();
    sheet->GetAutoLoginServers().GetRows(rows, false);
    return true;
}

bool CPropPageOptionsLoginProfiles::GetSheetDeployAgentRows(CVListCtrl::Rows& rows)
{
    CPropSheetOptions* sheet = GetOptionsSheet();
    if (!sheet)
        return false;
    sheet->LoadDeployAgents();
    for (CRowForVListCtrl* row : sheet->GetDeployAgentRows())
        if (row)
            rows.push_back(row);
    return true;
}

void CPropPageOptionsLoginProfiles::OnDeployAgentsChanged()
{
    m_bDeployAgentsChanged = true;
    if (m_lcDeployAgents.GetSafeHwnd())
        m_lcDeployAgents.DeleteAllRows();
}

void CPropPageOptionsLoginProfiles::FillServerList(bool refill)
{
    m_lcServers.SetNotifyCheckCountChanged(0);
    if (!refill) {
        m_lcServers.SetAllRowsCheck(false);
    } else {
        m_lcServers.SetRedraw(FALSE);
        std::vector<CRowServerCheckable*> copies;
        CWaitCursor wait;
        if (CopySheetServers(copies)) {
            m_lcServers.DeleteAllRows(false, false);
            for (CRowServerCheckable* copy : copies) {
                auto* row = new CRowServerCheckable(*copy);
                row->SetCheck(false);
                if (!m_lcServers.AddRow(row, false))
                    delete row;
            }
            m_lcServers.SetItemCount(static_cast<int>(m_lcServers.GetRowCount()));
        }
        for (CRowServerCheckable* copy : copies)
            delete copy;
        m_lcServers.SetRedraw(TRUE);
        m_lcServers.Invalidate();
    }
    m_lcServers.SetNotifyCheckCountChanged(kNotifyCheckedCountChanged);
}

void CPropPageOptionsLoginProfiles::FillDeployAgentList(bool refill)
{
    m_lcDeployAgents.SetNotifyCheckCountChanged(0);
    if (!refill) {
        m_lcDeployAgents.SetAllRowsCheck(false);
    } else {
        m_lcDeployAgents.SetRedraw(FALSE);
        CWaitCursor wait;
        CVListCtrl::Rows rows;
        m_lcDeployAgents.DeleteAllRows(false, false);
        if (GetSheetDeployAgentRows(rows)) {
            for (CRowForVListCtrl* row : rows)
                row->SetCheck(false);
            m_lcDeployAgents.SetRows(rows, false, false);
        }
        m_lcDeployAgents.SetRedraw(TRUE);
        m_lcDeployAgents.Invalidate();
    }
    m_lcDeployAgents.SetNotifyCheckCountChanged(kNotifyCheckedCountChanged);
}

void CPropPageOptionsLoginProfiles::CheckServersOfProfile(const COptionsLoginProfiles::CNameSet& servers)
{
    m_lcServers.SetNotifyCheckCountChanged(0);
    for (std::uint64_t index = 0; index < m_lcServers.GetRowCount(); ++index)
        if (servers.count(ColumnText(m_lcServers.GetRowAt(index), CRowServer::eColServer)) != 0)
            m_lcServers.SetRowCheck(index, true);
    UpdateServerCaption();
    UpdateServerCount();
    m_lcServers.SetNotifyCheckCountChanged(kNotifyCheckedCountChanged);
}

void CPropPageOptionsLoginProfiles::CheckDeployAgentsOfProfile(const COptionsLoginProfiles::CNameSet& agents)
{
    m_lcDeployAgents.SetNotifyCheckCountChanged(0);
    for (std::uint64_t index = 0; index < m_lcDeployAgents.GetRowCount(); ++index)
        if (agents.count(ColumnText(m_lcDeployAgents.GetRowAt(index), 1)) != 0)
            m_lcDeployAgents.SetRowCheck(index, true);
    UpdateDeployAgentCaption();
    UpdateDeployAgentCount();
    m_lcDeployAgents.SetNotifyCheckCountChanged(kNotifyCheckedCountChanged);
}

// ---- Captions and counts

void CPropPageOptionsLoginProfiles::UpdateCaption(CColorCtrl<CStatic>& label, const wchar_t* text)
{
    std::wstring caption = text;
    if (!m_strDisplayedProfile.empty())
        caption += L" '" + m_strDisplayedProfile + L"'";
    caption += L":";
    label.SetWindowText(caption.c_str());
    label.EnableWindow(m_strDisplayedProfile.empty() ? FALSE : TRUE);
}

void CPropPageOptionsLoginProfiles::UpdateCount(CColorCtrl<CStatic>& label, const CVListCtrl& list, const wchar_t* noun)
{
    if (m_strDisplayedProfile.empty()) {
        label.SetWindowText(L"");
        label.SetTextColor(CColorCtrl<CStatic>::kDefaultColor);
        label.EnableWindow(FALSE);
        return;
    }
    std::size_t checked = 0;
    for (const CRowForVListCtrl* row : list.GetRows())
        if (row && row->IsChecked())
            ++checked;
    std::wstring text = std::to_wstring(checked) + noun;
    if (checked != 1)
        text += L"s";
    text += L" in login profile '" + m_strDisplayedProfile + L"'";
    label.SetWindowText(text.c_str());
    label.SetTextColor(checked == 0 ? kNoneCheckedColor : CColorCtrl<CStatic>::kDefaultColor);
    label.EnableWindow(TRUE);
}

void CPropPageOptionsLoginProfiles::UpdateServerCaption()
{
    UpdateCaption(m_stServersCaption, L"Choose servers for use in login profile");
}

void CPropPageOptionsLoginProfiles::UpdateDeployAgentCaption()
{
    UpdateCaption(m_stDeployAgentsCaption, L"Choose deploy agents for use in login profile");
}

void CPropPageOptionsLoginProfiles::UpdateServerCount()
{
    UpdateCount(m_stServersCount, m_lcServers, L" server");
}

void CPropPageOptionsLoginProfiles::UpdateDeployAgentCount()
{
    UpdateCount(m_stDeployAgentsCount, m_lcDeployAgents, L" deploy agent");
}

void CPropPageOptionsLoginProfiles::UpdateCaptionsAndCounts()
{
    UpdateServerCaption();
    UpdateServerCount();
    UpdateDeployAgentCaption();
    UpdateDeployAgentCount();
}

void CPropPageOptionsLoginProfiles::EnableProfileControls(bool enable)
{
    const BOOL state = enable ? TRUE : FALSE;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_gbProfiles, &m_cbProfile, &m_pbNew, &m_pbDelete, &m_lcServers,
                                                      &m_lcDeployAgents})
        control->EnableWindow(state);
}

void CPropPageOptionsLoginProfiles::SetModifiedAndRevert(bool modified)
{
    SetModified(modified ? TRUE : FALSE);
    m_pbRevert.EnableWindow(modified ? TRUE : FALSE);
}

// ---- Check marks

BOOL CPropPageOptionsLoginProfiles::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY && lParam != 0) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == kNotifyCheckedCountChanged) {
            if (header->hwndFrom != nullptr && header->hwndFrom == m_lcServers.GetSafeHwnd()) {
                OnCheckedCountChangedServers(header->idFrom);
                return TRUE;
            }
            if (header->hwndFrom != nullptr && header->hwndFrom == m_lcDeployAgents.GetSafeHwnd()) {
                OnCheckedCountChangedDeployAgents(header->idFrom);
                return TRUE;
            }
        }
    }
    return CPropPageOptionsBase::OnWndMsg(message, wParam, lParam, pResult);
}

void CPropPageOptionsLoginProfiles::OnCheckedCountChangedServers(UINT_PTR row)
{
    if (row == CVListCtrl::kNotifyManyRows || row >= m_lcServers.GetRowCount())
        return;
    const CRowForVListCtrl* server = m_lcServers.GetRowAt(row);
    if (!server || ItemText(m_cbProfile.GetCurSel()) != m_strDisplayedProfile || m_strDisplayedProfile.empty())
        return;
    const std::wstring name = ColumnText(server, CRowServer::eColServer);
    if (server->IsChecked())
        m_Options.AddServerToProfile(m_strDisplayedProfile, name);
    else
        m_Options.RemoveServerFromProfile(m_strDisplayedProfile, name);
    UpdateServerCount();
    SetModifiedAndRevert(DiffersFromStored());
}

void CPropPageOptionsLoginProfiles::OnCheckedCountChangedDeployAgents(UINT_PTR row)
{
    if (row == CVListCtrl::kNotifyManyRows || row >= m_lcDeployAgents.GetRowCount())
        return;
    const CRowForVListCtrl* agent = m_lcDeployAgents.GetRowAt(row);
    if (!agent || ItemText(m_cbProfile.GetCurSel()) != m_strDisplayedProfile || m_strDisplayedProfile.empty())
        return;
    const std::wstring address = ColumnText(agent, 1);
    if (agent->IsChecked())
        m_Options.AddDeployAgentToProfile(m_strDisplayedProfile, address);
    else
        m_Options.RemoveDeployAgentFromProfile(m_strDisplayedProfile, address);
    UpdateDeployAgentCount();
    SetModifiedAndRevert(DiffersFromStored());
}

// ---- Buttons

void CPropPageOptionsLoginProfiles::OnBnClickedNew()
{
    const std::wstring base = L"Login profile " + std::to_wstring(m_Options.GetProfiles().size() + 1);
    std::wstring candidate = base;
    COptionsLoginProfiles::CNameSet servers;
    COptionsLoginProfiles::CNameSet agents;
    for (wchar_t letter = L'a'; m_Options.GetProfile(candidate, servers, agents); ++letter) {
        if (letter > L'z')
            return;
        candidate = base + letter;
    }
    if (!m_Options.AddProfile(candidate, {}, {}))
        return;
    const int index = m_cbProfile.AddString(candidate.c_str());
    if (index < 0) {
        m_Options.RemoveProfile(candidate);
        return;
    }
    m_cbProfile.SetItemData(index, 0);
    if (m_cbProfile.SetCurSel(index) == CB_ERR) {
        m_cbProfile.DeleteString(static_cast<UINT>(index));
        m_Options.RemoveProfile(candidate);
        return;
    }
    m_cbProfile.SetEditBkColor(CLR_DEFAULT);
    OnProfileSelected(index, false);
    SetModifiedAndRevert(true);
}

void CPropPageOptionsLoginProfiles::OnBnClickedDelete()
{
    const int index = m_cbProfile.GetCurSel();
    const std::wstring text = ItemText(index);
    if (index < 0 || text.empty() || text != m_strDisplayedProfile)
        return;
    if (m_cbProfile.DeleteString(static_cast<UINT>(index)) == CB_ERR)
        return;
    if (!m_Options.RemoveProfile(text))
        return;
    SetModifiedAndRevert(DiffersFromStored());
    EnableProfileControls(false);
    m_lcServers.DeselectAllRows();
    m_lcDeployAgents.DeselectAllRows();
    m_cbProfile.SetEditBkColor(CLR_DEFAULT);
    if (m_cbProfile.SetCurSel(index) == CB_ERR) {
        const int before = index > 0 ? index - 1 : 0;
        const int selected = m_cbProfile.SetCurSel(before);
        // No profile left: the deleted name goes from the edit too.
        if (selected == CB_ERR)
            m_cbProfile.SetWindowText(L"");
        OnProfileSelected(selected, false);
        m_pbNew.EnableWindow(TRUE);
    } else {
        OnProfileSelected(index, false);
    }
}

void CPropPageOptionsLoginProfiles::OnBnClickedRevert()
{
    if (::AfxMessageBox(L"Do you really want to revert all changes made in 'Login profiles' so far?",
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDNO)
        return;
    const int selection = m_cbProfile.GetCurSel();
    ResetProfileCombo();
    ReloadProfiles(false, selection);
}

// ---- The profile combo

void CPropPageOptionsLoginProfiles::OnCbnEditchangeProfile()
{
    if (m_strDisplayedProfile.empty() ||
        ComboBoxFindStringExactCS(&m_cbProfile, m_strDisplayedProfile.c_str(), false) == CB_ERR)
        return;
    const DWORD selection = m_cbProfile.GetEditSel();
    std::wstring text;
    m_cbProfile.GetWindowText(text);
    const auto restoreSelection = [&] {
        m_cbProfile.SetEditSel(static_cast<int>(selection & 0xFFFF), static_cast<int>((selection >> 16) & 0xFFFF));
    };
    if (text.empty() || !m_Options.RenameProfile(m_strDisplayedProfile, text)) {
        m_cbProfile.SetEditBkColor(kInvalidNameColor);
        restoreSelection();
        return;
    }
    m_cbProfile.SetEditBkColor(CLR_DEFAULT);
    SetModifiedAndRevert(DiffersFromStored());
    const int old = ComboBoxFindStringExactCS(&m_cbProfile, m_strDisplayedProfile.c_str(), false);
    const DWORD_PTR data = m_cbProfile.GetItemData(old);
    m_cbProfile.DeleteString(static_cast<UINT>(old));
    const int added = m_cbProfile.AddString(text.c_str());
    if (added >= 0)
        m_cbProfile.SetItemData(added, data);
    m_cbProfile.SetCurSel(ComboBoxFindStringExactCS(&m_cbProfile, text.c_str(), false));
    restoreSelection();
    m_strDisplayedProfile = text;
    UpdateCaptionsAndCounts();
}

void CPropPageOptionsLoginProfiles::OnCbnSelchangeProfile()
{
    const int index = m_cbProfile.GetCurSel();
    const std::wstring text = ItemText(index);
    if (index < 0 || text.empty())
        return;
    m_cbProfile.SetEditBkColor(CLR_DEFAULT);
    if (text != m_strDisplayedProfile) {
        EnableProfileControls(false);
        OnProfileSelected(index, false);
    }
}

// ---- Validation and apply

bool CPropPageOptionsLoginProfiles::OnValidate()
{
    if (!GetSafeHwnd() || m_strDisplayedProfile.empty() || !m_cbProfile.GetSafeHwnd())
        return true;
    std::wstring text;
    m_cbProfile.GetWindowText(text);
    if (text == m_strDisplayedProfile)
        return true;
    const std::wstring message =
        text.empty() ? std::wstring(L"Please enter a name for the login profile '") + m_strDisplayedProfile + L"'."
                     : L"A login profile named '" + text +
                           L"' exists already.\nPlease enter a different name for the login profile '" +
                           m_strDisplayedProfile + L"'.";
    return RefuseInput(message, IDC_CB_PROFILE);
}

BOOL CPropPageOptionsLoginProfiles::OnApply()
{
    if (!m_bLoaded)
        return TRUE;
    COptionsLoginProfiles& stored = *CKezDbManagerOptions::Instance()->GetOptionsLoginProfiles();
    if (!(m_Options != stored)) {
        SetModifiedAndRevert(false);
        return TRUE;
    }
    // A shown page also checks the profile in use and reloads when its own Apply state is
    // clean and only another page changed the working copy.
    const bool reload = GetSafeHwnd() != nullptr;
    bool changed = false;
    bool renamed = false;
    std::wstring presentName;
    std::wstring current;
    if (reload && GetCurrentLoginProfileName(current)) {
        for (int index = 0; index < m_cbProfile.GetCount(); ++index) {
            std::wstring loaded;
            if (!LoadedNameOf(index, loaded) || loaded != current)
                continue;
            presentName = ItemText(index);
            COptionsLoginProfiles::CNameSet storedServers;
            COptionsLoginProfiles::CNameSet storedAgents;
            COptionsLoginProfiles::CNameSet workingServers;
            COptionsLoginProfiles::CNameSet workingAgents;
            if (stored.GetProfile(loaded, storedServers, storedAgents) &&
                m_Options.GetProfile(presentName, workingServers, workingAgents))
                changed = storedServers != workingServers || storedAgents != workingAgents;
            renamed = loaded != presentName;
            break;
        }
    }

    CKezDbManagerOptions::Instance()->SetOptionsLoginProfiles(m_Options);

    if (changed) {
        SetCurrentLoginProfileChanged(true);
        ::AfxMessageBox(L"Changes to the current login profile will have no affect until next login.", MB_OK);
    }
    if (renamed) {
        COptionsLoginProfiles::SetLastUsedProfileName(presentName);
        SetCurrentLoginProfileName(presentName);
        kez::login::GetKezDbManagerApp().BuildAndSetMainWindowTitle();
    }
    if (reload) {
        const int selection = m_cbProfile.GetCurSel();
        ResetProfileCombo();
        ReloadProfiles(false, selection);
    }
    SetModifiedAndRevert(false);
    return TRUE;
}
