#include "gui/login/DlgAutoLogin.h"

#include "base/options/CurrentLoginProfile.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralLogin.h"
#include "base/options/OptionsLoginProfiles.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/login/AutoLoginServers.h"
#include "gui/login/DlgAutoLoginRow.h"
#include "gui/login/DlgLogin.h"
#include "gui/login/LoginApp.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/CommonDialogs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/HeaderCtrl.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/UiThread.h"

#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace {

constexpr WORD kBnClicked = 0;
constexpr UINT kSizeMinimized = 1;

// The auto-login dialog's context menu.
const kez::ui::CMenuTemplateRegistrar g_menuAutoLogin(
    CDlgAutoLogin::IDR_MENU_AUTO_LOGIN,
    {kez::ui::MenuPopup(L"AutoLogin", {kez::ui::MenuItem(CDlgAutoLogin::ID_REMOVE_SELECTED, L"&Remove selected\tDel"),
                                       kez::ui::MenuSeparator(),
                                       kez::ui::MenuItem(CDlgAutoLogin::ID_TEXT_COLOR_IN_EXPLORER,
                                                         L"Text &color in explorer...\tShift+Ctrl+C")})});

// The role text of a server type; the utilities' text counts a type it does not know as a
// fault, while a stored list may hold any number.
std::wstring RoleText(const unsigned char* role)
{
    if (role == nullptr)
        return std::wstring();
    return *role <= 3 ? KezUtilities::ServerRoleToString(*role) : std::wstring(L"Unknown");
}

// The texter of the server role column: the role text, empty for null.
class CServerTypeTexter : public KezAD::ADTexterBase
{
public:
    std::wstring& GetText(std::wstring& out, const KezAD::ADBase* value) const override
    {
        const auto* typed = KezAD::ADCast<unsigned char>(value);
        out = RoleText(typed ? typed->Get() : nullptr);
        return out;
    }
    KezAD::ADTexterBase* Clone() const override { return new CServerTypeTexter(*this); }
};

// Orders server roles by their texts.
class CServerTypeLesser : public KezAD::ADLesserBase
{
public:
    bool IsLess(const KezAD::ADBase* a, const KezAD::ADBase* b) const override { return Text(a) < Text(b); }
    KezAD::ADLesserBase* Clone() const override { return new CServerTypeLesser(*this); }

private:
    static std::wstring Text(const KezAD::ADBase* value)
    {
        const auto* typed = KezAD::ADCast<unsigned char>(value);
        return RoleText(typed ? typed->Get() : nullptr);
    }
};

RECT Du(int x, int y, int cx, int cy)
{
    return DialogUnitsToPixels(x, y, cx, cy);
}

void FocusWindow(CWnd& wnd)
{
    if (QWidget* widget = wnd.GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
}

} // namespace

const UINT CDlgAutoLogin::m_stcuiThreadFinished = ::RegisterWindowMessageW(L"CDlgAutoLogin::m_stcuiThreadFinished");

BEGIN_MESSAGE_MAP(CDlgAutoLogin, CResizableDialog)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_COMMAND_RANGE(CDlgAutoLogin::ID_REMOVE_SELECTED, CDlgAutoLogin::ID_TEXT_COLOR_IN_EXPLORER,
                 &CDlgAutoLogin::OnContextMenuCommands)
ON_NOTIFY(CDlgAutoLogin::kNotifyDeleteKey, CDlgAutoLogin::IDC_LC_SERVERS, &CDlgAutoLogin::OnRemoveSelectedFromLcServers)
ON_CONTROL(kBnClicked, CDlgAutoLogin::IDC_CB_USE_LOGIN_PROFILE, &CDlgAutoLogin::OnBnClickedUseLoginProfile)
ON_CONTROL(CBN_SELCHANGE, CDlgAutoLogin::IDC_CB_LOGIN_PROFILE, &CDlgAutoLogin::OnCbnSelchangeLoginProfile)
ON_NOTIFY(NM_CLICK, CDlgAutoLogin::IDC_SL_TOGGLE_ALL, &CDlgAutoLogin::OnNMClickSlToggleAll)
ON_NOTIFY(NM_CLICK, CDlgAutoLogin::IDC_SL_TOGGLE_STANDARD, &CDlgAutoLogin::OnNMClickSlToggleStandard)
ON_NOTIFY(NM_CLICK, CDlgAutoLogin::IDC_SL_TOGGLE_MAIN, &CDlgAutoLogin::OnNMClickSlToggleMain)
ON_NOTIFY(NM_CLICK, CDlgAutoLogin::IDC_SL_TOGGLE_REPLICATION, &CDlgAutoLogin::OnNMClickSlToggleReplication)
// Enter on a focused link toggles as a click does.
ON_NOTIFY(NM_RETURN, CDlgAutoLogin::IDC_SL_TOGGLE_ALL, &CDlgAutoLogin::OnNMClickSlToggleAll)
ON_NOTIFY(NM_RETURN, CDlgAutoLogin::IDC_SL_TOGGLE_STANDARD, &CDlgAutoLogin::OnNMClickSlToggleStandard)
ON_NOTIFY(NM_RETURN, CDlgAutoLogin::IDC_SL_TOGGLE_MAIN, &CDlgAutoLogin::OnNMClickSlToggleMain)
ON_NOTIFY(NM_RETURN, CDlgAutoLogin::IDC_SL_TOGGLE_REPLICATION, &CDlgAutoLogin::OnNMClickSlToggleReplication)
// The list names the row in the notification's id, so every id is taken.
ON_NOTIFY_RANGE(CDlgAutoLogin::kNotifyCheckedCountChanged, 0, 0xFFFFFFFF, &CDlgAutoLogin::OnCheckedCountNotify)
ON_REGISTERED_MESSAGE(CDlgAutoLogin::m_stcuiThreadFinished, &CDlgAutoLogin::OnThreadFinished)
END_MESSAGE_MAP()

CDlgAutoLogin::CDlgAutoLogin(CWnd* pParent, bool bPasswordRequired, const std::wstring& strStoredPassword,
                             bool bStartAutomatically, unsigned char ucTries)
    : CResizableDialog(IDD, pParent), m_bPasswordRequired(bPasswordRequired), m_strStoredPassword(strStoredPassword),
      m_bStartAutomatically(bStartAutomatically), m_ucTriesAllowed(ucTries),
      m_pRendezVous(std::make_unique<RendezVous::CAsyncRendezVous>(m_stcuiThreadFinished, nullptr, 0)),
      m_lcServers(true)
{
    m_strCaption = L"Auto login";
    const RECT size = Du(0, 0, 340, 218);
    m_rcInitial = RECT{0, 0, size.right, size.bottom + 20};
}

CDlgAutoLogin::~CDlgAutoLogin()
{
    // Stops a running job and waits for it; the calls it makes to the GUI thread meanwhile
    // are served by this wait and still find the controls.
    ::SetEvent(m_pRendezVous->GetStopEvent());
    m_pRendezVous.reset();
}

CAutoLoginServers* CDlgAutoLogin::GetAutoLoginServers() const
{
    return m_pAutoLoginServers ? m_pAutoLoginServers : CDlgLogin::GetAutoLoginServersOfApp();
}

CLinkCtrl& CDlgAutoLogin::GetToggleLink(int role)
{
    switch (role) {
    case 1:
        return m_slToggleStandard;
    case 2:
        return m_slToggleMain;
    case 3:
        return m_slToggleReplication;
    default:
        return m_slToggleAll;
    }
}

CRowServerCheckableIS* CDlgAutoLogin::GetServerRow(std::uint64_t index) const
{
    CRowForVListCtrl* row = m_lcServers.GetRowAt(index);
    auto* server = dynamic_cast<CRowServerCheckableIS*>(row);
    if (row != nullptr && server == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    return server;
}

void CDlgAutoLogin::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
}

void CDlgAutoLogin::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_cbUseLoginProfile.Create(L"Button", L"&Use Login profile:", child, Du(7, 7, 85, 10), this,
                               IDC_CB_USE_LOGIN_PROFILE);
    m_cbLoginProfile.Create(L"ComboBox", nullptr, child | CBS_DROPDOWNLIST, Du(95, 5, 160, 80), this,
                            IDC_CB_LOGIN_PROFILE);
    m_lcServers.Create(L"ListView", nullptr, child | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                       Du(7, 22, 326, 150), this, IDC_LC_SERVERS);
    m_slToggleAll.Create(L"<a>Toggle all</a>", child, Du(7, 177, 45, 9), this, IDC_SL_TOGGLE_ALL);
    m_slToggleStandard.Create(L"<a>Toggle standard</a>", child, Du(55, 177, 62, 9), this, IDC_SL_TOGGLE_STANDARD);
    m_slToggleMain.Create(L"<a>Toggle main</a>", child, Du(120, 177, 50, 9), this, IDC_SL_TOGGLE_MAIN);
    m_slToggleReplication.Create(L"<a>Toggle replication</a>", child, Du(173, 177, 80, 9), this,
                                 IDC_SL_TOGGLE_REPLICATION);
    m_stPassword.Create(L"Static", L"&Password:", WS_CHILD | WS_VISIBLE | SS_LEFT, Du(160, 194, 40, 8), this,
                        IDC_ST_PASSWORD);
    m_edPassword.Create(L"Edit", nullptr, child | ES_PASSWORD | ES_AUTOHSCROLL, Du(202, 192, 60, 12), this,
                        IDC_ED_PASSWORD);
    m_pbOk.Create(L"Button", L"&Login", child, Du(266, 191, 33, 14), this, IDOK);
    m_pbCancel.Create(L"Button", L"&Cancel", child, Du(302, 191, 33, 14), this, IDCANCEL);
}

int CDlgAutoLogin::OnCreate(LPCREATESTRUCT)
{
    m_pWaitCursor = std::make_unique<CPersistentWaitCursor>();
    CreateControls();
    RECT client{};
    GetClientRect(&client);
    const RECT barRect{0, client.bottom - 20, client.right, client.bottom};
    if (!m_wndStatusBar.Create(WS_CHILD | WS_VISIBLE, barRect, this, IDC_STATUS_BAR))
        return -1;
    SetStatusBarParts(client.right);
    m_pProgressBar = std::make_unique<CProgressBar>();
    if (!m_pProgressBar->Create(L"", &m_wndStatusBar, 1, 100, 0)) {
        m_pProgressBar.reset();
        return -1;
    }
    return 0;
}

void CDlgAutoLogin::MoveListTopToCombo()
{
    const CRect combo = kez::ui::GetRectInAncestor(m_cbLoginProfile, *this);
    CRect list = kez::ui::GetRectInAncestor(m_lcServers, *this);
    list.top = combo.top;
    kez::ui::MoveInAncestor(m_lcServers, *this, list);
}

BOOL CDlgAutoLogin::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    if (QWidget* widget = GetWidget())
        widget->setAttribute(Qt::WA_DontShowOnScreen, !m_bListFilled);
    if (m_pProgressBar)
        m_pProgressBar->ShowWindow(SW_HIDE);
    else
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (CKezDbManagerApp* app = ::GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);
    m_pRendezVous->SetWindow(m_hWnd);

    // Login profiles.
    COptionsLoginProfiles* profiles = CKezDbManagerOptions::GetInstance()->GetOptionsLoginProfiles();
    const std::map<std::wstring, COptionsLoginProfiles::SProfile> profileMap =
        profiles ? profiles->GetProfiles() : std::map<std::wstring, COptionsLoginProfiles::SProfile>();
    if (profileMap.empty()) {
        m_cbUseLoginProfile.SetCheck(BST_UNCHECKED);
        m_cbUseLoginProfile.EnableWindow(FALSE);
        m_cbUseLoginProfile.ShowWindow(SW_HIDE);
        m_cbLoginProfile.EnableWindow(FALSE);
        m_cbLoginProfile.ShowWindow(SW_HIDE);
        MoveListTopToCombo();
    } else {
        for (const auto& [name, profile] : profileMap)
            m_cbLoginProfile.AddString(name.c_str());
        std::wstring name;
        COptionsLoginProfiles::GetLastUsedProfileName(name);
        if (!name.empty()) {
            for (int i = 0; i < m_cbLoginProfile.GetCount(); ++i) {
                std::wstring item;
                m_cbLoginProfile.GetLBText(i, item);
                if (item == name) {
                    m_cbLoginProfile.SetCurSel(i);
                    m_iProfileIndex = i;
                    break;
                }
            }
        }
        if (m_iProfileIndex == -1) {
            if (m_cbLoginProfile.GetCount() == 0) {
                name.clear();
                m_cbUseLoginProfile.SetCheck(BST_UNCHECKED);
                m_cbLoginProfile.EnableWindow(FALSE);
            } else {
                m_cbLoginProfile.SetCurSel(0);
                if (name.empty())
                    m_iProfileIndex = -1;
                else
                    m_cbLoginProfile.GetLBText(0, name);
            }
        }
        if (!name.empty()) {
            const auto found = profileMap.find(name);
            const bool empty = found == profileMap.end() ||
                               (found->second.m_setServers.empty() && found->second.m_setDeployAgents.empty());
            if (empty) {
                m_cbUseLoginProfile.SetCheck(BST_UNCHECKED);
                m_cbLoginProfile.EnableWindow(FALSE);
                m_iProfileIndex = -1;
            } else {
                m_cbUseLoginProfile.SetCheck(BST_CHECKED);
                if (m_iProfileIndex == -1)
                    m_iProfileIndex = m_cbLoginProfile.GetCurSel();
            }
        } else {
            m_cbUseLoginProfile.SetCheck(BST_UNCHECKED);
            m_cbLoginProfile.EnableWindow(FALSE);
        }
        // With login profiles the dialog never logs in by itself.
        m_bStartAutomatically = false;
    }

    // Status bar over the last 20 pixels.
    RECT client{};
    GetClientRect(&client);
    m_wndStatusBar.MoveWindow(0, client.bottom - 20, client.right, 20);
    SetStatusBarParts(client.right);
    if (m_pProgressBar)
        m_pProgressBar->Resize();

    AddAnchor(IDC_CB_USE_LOGIN_PROFILE, TOP_LEFT);
    AddAnchor(IDC_CB_LOGIN_PROFILE, TOP_LEFT);
    AddAnchor(IDC_LC_SERVERS, TOP_LEFT, BOTTOM_RIGHT);
    for (int id : {IDC_SL_TOGGLE_ALL, IDC_SL_TOGGLE_STANDARD, IDC_SL_TOGGLE_MAIN, IDC_SL_TOGGLE_REPLICATION})
        AddAnchor(static_cast<UINT>(id), BOTTOM_LEFT);
    for (int id : {IDC_ST_PASSWORD, IDC_ED_PASSWORD, static_cast<int>(IDOK), static_cast<int>(IDCANCEL)})
        AddAnchor(static_cast<UINT>(id), BOTTOM_RIGHT);
    AddAnchor(IDC_STATUS_BAR, BOTTOM_LEFT, BOTTOM_RIGHT);
    RECT window{};
    GetWindowRect(&window);
    SetMinTrackSize(
        CSize(std::max<LONG>(0, window.right - window.left - 49), std::max<LONG>(0, window.bottom - window.top - 89)));

    // The list.
    m_lcServers.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADTexterNull emptyNull(L"");
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    const SVListCtrlColumn common;
    struct SColumn
    {
        std::int32_t id;
        const wchar_t* header;
        std::uint32_t width;
        bool flag;
        const KezAD::ADTexterBase& texter;
        const KezAD::ADLesserBase& lesser;
        const wchar_t* missing;
    };
    const CServerTypeTexter typeTexter;
    const CServerTypeLesser typeLesser;
    const SColumn columns[] = {
        {CRowServer::eColServer, L"Name", 202, false, KezAD::GetPlainTexter(), KezAD::GetPlainLesser(), L"N/A"},
        {CRowServer::eColType, L"Type", 64, true, typeTexter, typeLesser, L"N/A"},
        {CRowServer::eColVersion, L"Version", 50, true, KezAD::GetPlainTexter(), KezAD::GetPlainLesser(), L"N/A"},
        {CRowServer::eColUserName, L"User", 62, true, KezAD::GetPlainTexter(), KezAD::GetPlainLesser(), L"N/A"},
        {CRowServer::eColAsSysAdmin, L"SysA", 40, true, KezAD::GetPlainTexter(), KezAD::GetPlainLesser(), L"N/A"},
        {static_cast<std::int32_t>(eColInfo), L"Info", SVListCtrlColumn::kWidthFill, true, KezAD::GetPlainTexter(),
         KezAD::GetPlainLesser(), L""},
    };
    CVListCtrl::ColumnDefinitions definitions;
    for (const SColumn& column : columns) {
        const KezAD::ADTexterNullBase& nulls = column.id == static_cast<std::int32_t>(eColInfo)
                                                   ? static_cast<const KezAD::ADTexterNullBase&>(emptyNull)
                                                   : nullTexter;
        definitions.emplace_back(
            column.id, SVListCtrlColumn(column.id, column.header, column.width, SVListCtrlColumn::kAlignLeft,
                                        column.flag, SVListCtrlColumnADInfo(column.texter, nulls, column.missing),
                                        SVListCtrlColumnNullInfo(column.lesser, nullLesser), common.m_bOwnTextColor,
                                        common.m_uiTextColor, common.m_bOwnBackgroundColor, common.m_uiBackgroundColor,
                                        common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, common.m_bSortable));
    }
    m_lcServers.SetColumns(definitions);
    m_lcServers.DisplayAllColumns();
    m_lcServers.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    m_lcServers.SetSortOnHeaderClick(false);
    m_lcServers.SetNotifyDeleteKey(kNotifyDeleteKey);

    if (!m_bPasswordRequired) {
        m_stPassword.EnableWindow(FALSE);
        m_stPassword.ShowWindow(SW_HIDE);
        m_edPassword.EnableWindow(FALSE);
        m_edPassword.ShowWindow(SW_HIDE);
    }

    // Not tried, logged in, failed, spare.
    m_ilSmall.Create(16, 16, ILC_MASK | ILC_COLOR32, 4, 1);
    for (COLORREF color : {RGB(160, 160, 160), RGB(0, 160, 0), RGB(200, 0, 0), RGB(0, 0, 200)})
        m_ilSmall.Add(color);
    m_lcServers.SetImageList(&m_ilSmall, LVSIL_SMALL);

    EnableSaveRestore((m_strLayoutKey + L"resizable state").c_str(), TRUE);
    m_lcServers.LoadSettingsFromRegistry(GetRegistryRootKeyPath() + L"\\" + m_strLayoutKey + L"listcontrols\\main",
                                         L"");

    StartAvailabilityCheck();
    return TRUE;
}

void CDlgAutoLogin::SetCheckedCountNotification(bool on)
{
    m_lcServers.SetNotifyCheckCountChanged(on ? kNotifyCheckedCountChanged : 0);
}

void CDlgAutoLogin::StartAvailabilityCheck()
{
    SetCheckedCountNotification(false);
    m_lcServers.DeleteAllRows();
    HideToggleLinks();
    const bool profilesExist = m_cbLoginProfile.GetCount() > 0;
    if (profilesExist) {
        m_cbUseLoginProfile.EnableWindow(FALSE);
        m_cbLoginProfile.EnableWindow(FALSE);
    }
    m_lcServers.EnableWindow(FALSE);
    if (m_bPasswordRequired) {
        m_stPassword.EnableWindow(FALSE);
        m_edPassword.EnableWindow(FALSE);
    }
    m_pbOk.EnableWindow(FALSE);
    m_pbOk.SetWindowTextW(L"C&heck");
    m_pbCancel.EnableWindow(FALSE);
    m_pbCancel.SetWindowTextW(L"&Cancel");

    m_pRendezVous->RemoveAllThreads();
    m_pRendezVous->AddThread(&CDlgAutoLogin::AvailabilityCheckThreadFunction, true, reinterpret_cast<DWORD_PTR>(this),
                             "DlgAutoLoginAvailabilityCheck");
    m_pRendezVous->WaitForAllThreads(INFINITE);
}

void CDlgAutoLogin::StartLoginRun()
{
    m_pRendezVous->RemoveAllThreads();
    m_pRendezVous->AddThread(&CDlgAutoLogin::AutoLoginThreadFunction, true, reinterpret_cast<DWORD_PTR>(this),
                             "DlgAutoLoginAutoLogin");
    m_pRendezVous->WaitForAllThreads(INFINITE);
}

void CDlgAutoLogin::OnBnClickedUseLoginProfile()
{
    const bool checked = m_cbUseLoginProfile.GetCheck() == static_cast<int>(BST_CHECKED);
    m_cbLoginProfile.EnableWindow(checked ? TRUE : FALSE);
    OnCbnSelchangeLoginProfile();
}

void CDlgAutoLogin::OnCbnSelchangeLoginProfile()
{
    const int index = m_cbLoginProfile.IsWindowEnabled() ? m_cbLoginProfile.GetCurSel() : -1;
    if (index == m_iProfileIndex)
        return;
    m_iProfileIndex = index;
    StartAvailabilityCheck();
}

bool CDlgAutoLogin::IsProfileInUse() const
{
    return m_iProfileIndex != -1 && m_cbUseLoginProfile.GetCheck() == static_cast<int>(BST_CHECKED);
}

std::wstring CDlgAutoLogin::GetSelectedProfileName() const
{
    std::wstring name;
    if (IsProfileInUse())
        m_cbLoginProfile.GetLBText(m_iProfileIndex, name);
    return name;
}

void CDlgAutoLogin::SetDefaultButton(CButton& button, UINT nID)
{
    SetDefID(nID);
    for (CButton* other : {&m_pbOk, &m_pbCancel})
        if (QPushButton* push = other->Button())
            push->setDefault(other == &button);
    FocusWindow(button);
}

void CDlgAutoLogin::DeleteWaitCursor()
{
    m_pWaitCursor.reset();
}

void CDlgAutoLogin::ShowWhenFilled()
{
    m_bListFilled = true;
    if (QWidget* widget = GetWidget(); widget && widget->testAttribute(Qt::WA_DontShowOnScreen)) {
        const bool visible = widget->isVisible();
        if (visible)
            widget->hide();
        widget->setAttribute(Qt::WA_DontShowOnScreen, false);
        if (visible)
            widget->show();
    }
    DeleteWaitCursor();
}

bool CDlgAutoLogin::IsCheckStillRunning() const
{
    std::wstring text;
    m_pbOk.GetWindowText(text);
    return text == L"C&heck" || text == L"&OK";
}

LRESULT CDlgAutoLogin::OnThreadFinished(WPARAM wParam, LPARAM lParam)
{
    if (wParam != TRUE || lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    DeleteWaitCursor();
    if (IsCheckStillRunning()) {
        m_pRendezVous->RemoveAllThreads();
        if (!m_bListFilled)
            ShowWhenFilled();
        if (m_cbLoginProfile.GetCount() > 0) {
            m_cbUseLoginProfile.EnableWindow(TRUE);
            if (m_cbUseLoginProfile.GetCheck() == static_cast<int>(BST_CHECKED))
                m_cbLoginProfile.EnableWindow(TRUE);
        }
        m_lcServers.EnableWindow(TRUE);
        if (m_bPasswordRequired) {
            m_stPassword.EnableWindow(TRUE);
            m_edPassword.EnableWindow(TRUE);
        }
        std::wstring ok;
        m_pbOk.GetWindowText(ok);
        if (ok != L"&OK")
            m_pbOk.SetWindowTextW(L"&Login");
        m_pbCancel.SetWindowTextW(L"&Close");
        m_pbCancel.EnableWindow(TRUE);
        SetCheckedCountNotification(true);
        if (UpdateLoginButtons(~std::uint64_t{0}, false) && !m_bPasswordRequired && m_bStartAutomatically) {
            if (m_cbLoginProfile.GetCount() > 0) {
                m_cbUseLoginProfile.EnableWindow(FALSE);
                m_cbLoginProfile.EnableWindow(FALSE);
            }
            m_lcServers.EnableWindow(FALSE);
            m_pbOk.ShowWindow(SW_HIDE);
            StartLoginRun();
        }
        return 0;
    }

    m_pbCancel.SetWindowTextW(L"&Close");
    if (m_ullErrorCount == 0) {
        m_pbCancel.EnableWindow(FALSE);
        OnCancel();
        return 0;
    }
    for (std::size_t i = 0; i < m_lcServers.GetRowCount(); ++i) {
        CRowForVListCtrl* row = m_lcServers.GetRowAt(i);
        if (row != nullptr && row->GetImageSmall() == eImageFailed) {
            m_lcServers.EnsureVisible(static_cast<int>(i), FALSE);
            break;
        }
    }
    m_lcServers.EnableWindow(TRUE);
    m_lcServers.SetSortOnHeaderClick(true);
    m_pbCancel.EnableWindow(TRUE);
    SetDefaultButton(m_pbCancel, IDCANCEL);
    return 0;
}

bool CDlgAutoLogin::UpdateLoginButtons(std::uint64_t index, bool fromToggle)
{
    if (index != ~std::uint64_t{0}) {
        m_wndStatusBar.SetText(L"", 1, 0);
        std::vector<std::uint64_t> looked;
        if ((index & 0xFFFFFFFFu) == 0xFFFFFFFFu) {
            for (std::uint64_t i = 0; i < m_lcServers.GetRowCount(); ++i)
                if (CRowForVListCtrl* row = m_lcServers.GetRowAt(i); row && row->IsChecked())
                    looked.push_back(i);
        } else if (CRowForVListCtrl* row = m_lcServers.GetRowAt(index); row && row->IsChecked()) {
            looked.push_back(index);
        }
        std::vector<std::wstring> refused;
        for (std::uint64_t i : looked) {
            CRowServerCheckableIS* row = GetServerRow(i);
            if (row == nullptr)
                continue;
            if (FindLoggedInServer(row->GetServer(), nullptr, nullptr) != nullptr) {
                m_lcServers.SetRowCheck(i, false);
                refused.push_back(row->GetServer());
            }
        }
        if (!refused.empty()) {
            const std::wstring text =
                refused.size() == 1
                    ? L"You are already logged in to server '" + refused.front() +
                          L"'. Therefore you cannot log in again!"
                    : std::wstring(L"You are already logged in to at least some of the checked servers. Therefore you "
                                   L"cannot log in again!");
            m_wndStatusBar.SetText(text.c_str(), 1, 0);
            MessageBeep(MB_ICONEXCLAMATION);
            return false;
        }
    }

    const bool anyChecked = m_lcServers.GetCheckedCount() > 0;
    if (m_bPasswordRequired) {
        m_stPassword.EnableWindow(anyChecked ? TRUE : FALSE);
        m_edPassword.EnableWindow(anyChecked ? TRUE : FALSE);
    }
    if (anyChecked) {
        const bool probing = CKezDbManagerOptions::GetInstance()->GetOptionsGeneralLogin()->CopyValue<bool>(
            COptionsGeneralLogin::idAutoLoginCheckAvailability);
        if (!fromToggle && !m_bPasswordRequired && m_bStartAutomatically && probing)
            return true;
        m_pbOk.EnableWindow(TRUE);
        SetDefaultButton(m_pbOk, IDOK);
        return true;
    }

    bool switchNeeded = false;
    if (IsProfileInUse()) {
        const std::wstring selected = GetSelectedProfileName();
        std::wstring current;
        GetCurrentLoginProfileName(current);
        if (selected == current) {
            switchNeeded = IsCurrentLoginProfileChanged();
        } else {
            switchNeeded = true;
            for (std::uint64_t i = 0; i < m_lcServers.GetRowCount(); ++i) {
                CRowServerCheckableIS* row = GetServerRow(i);
                if (row == nullptr || FindLoggedInServer(row->GetServer(), nullptr, nullptr) == nullptr) {
                    switchNeeded = false;
                    break;
                }
            }
        }
    }
    if (switchNeeded) {
        m_pbOk.SetWindowTextW(L"&OK");
        m_pbOk.EnableWindow(TRUE);
        SetDefaultButton(m_pbOk, IDOK);
    } else {
        m_pbOk.SetWindowTextW(L"&Login");
        m_pbOk.EnableWindow(FALSE);
        SetDefaultButton(m_pbCancel, IDCANCEL);
    }
    return false;
}

void CDlgAutoLogin::OnCheckedCountNotify(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pNMHDR != nullptr && pNMHDR->hwndFrom == m_lcServers.GetSafeHwnd())
        OnNumberOfCheckedServersChanged(pNMHDR, pResult);
}

void CDlgAutoLogin::OnNumberOfCheckedServersChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    UpdateLoginButtons(pNMHDR ? static_cast<std::uint64_t>(pNMHDR->idFrom) : ~std::uint64_t{0}, false);
    if (pResult)
        *pResult = 0;
}

void CDlgAutoLogin::ToggleCheckedStateOfServers(unsigned char role)
{
    SetCheckedCountNotification(false);
    const unsigned long colored[] = {kColorAlreadyLoggedIn, kColorNotUsable};
    for (std::uint64_t i = 0; i < m_lcServers.GetRowCount(); ++i) {
        if (m_lcServers.GetItemState(static_cast<int>(i), LVIS_SELECTED) & LVIS_SELECTED)
            continue;
        CRowServerCheckableIS* row = GetServerRow(i);
        if (row == nullptr)
            continue;
        if (role != 0 && CAutoLoginServers::GetType(*row) != role)
            continue;
        if (std::any_of(std::begin(colored), std::end(colored), [&](unsigned long color) {
                return row->HasColor(0, KezAutoLoginRow::kColorKindBackground, &color);
            }))
            continue;
        m_lcServers.ToggleRowCheck(i);
    }
    UpdateLoginButtons(~std::uint64_t{0}, true);
    SetCheckedCountNotification(true);
}

void CDlgAutoLogin::OnNMClickSlToggleAll(NMHDR*, LRESULT* pResult)
{
    ToggleCheckedStateOfServers(0);
    if (pResult)
        *pResult = 0;
}

void CDlgAutoLogin::OnNMClickSlToggleStandard(NMHDR*, LRESULT* pResult)
{
    ToggleCheckedStateOfServers(1);
    if (pResult)
        *pResult = 0;
}

void CDlgAutoLogin::OnNMClickSlToggleMain(NMHDR*, LRESULT* pResult)
{
    ToggleCheckedStateOfServers(2);
    if (pResult)
        *pResult = 0;
}

void CDlgAutoLogin::OnNMClickSlToggleReplication(NMHDR*, LRESULT* pResult)
{
    ToggleCheckedStateOfServers(3);
    if (pResult)
        *pResult = 0;
}

void CDlgAutoLogin::ShowToggleLinks(unsigned int standard, unsigned int main, unsigned int replication, bool afterCheck)
{
    if (!m_bPasswordRequired || (afterCheck && m_bStartAutomatically) || standard + main + replication == 0)
        return;
    auto show = [](CLinkCtrl& link) {
        link.ShowWindow(SW_SHOW);
        link.EnableWindow(TRUE);
    };
    show(m_slToggleAll);
    const unsigned int counts[] = {standard, main, replication};
    CLinkCtrl* links[] = {&m_slToggleStandard, &m_slToggleMain, &m_slToggleReplication};
    for (int i = 0; i < 3; ++i) {
        const bool others = counts[(i + 1) % 3] != 0 || counts[(i + 2) % 3] != 0;
        if (counts[i] != 0 && others)
            show(*links[i]);
    }
}

void CDlgAutoLogin::HideToggleLinks()
{
    for (CLinkCtrl* link : {&m_slToggleAll, &m_slToggleStandard, &m_slToggleMain, &m_slToggleReplication}) {
        link->ShowWindow(SW_HIDE);
        link->EnableWindow(FALSE);
    }
}

void CDlgAutoLogin::SetStatusBarParts(int width)
{
    const int shrunk = static_cast<int>(width - static_cast<int>(width * -33.3333 / 100.0)) / 2;
    const int parts[] = {std::min(shrunk, 340), width};
    m_wndStatusBar.SetParts(2, parts);
}

void CDlgAutoLogin::OnSize(UINT nType, int cx, int cy)
{
    CResizableDialog::OnSize(nType, cx, cy);
    if (nType == kSizeMinimized || cx <= 0)
        return;
    if (m_wndStatusBar.GetSafeHwnd() == nullptr)
        return;
    SetStatusBarParts(cx);
    if (m_pProgressBar)
        m_pProgressBar->SetSize(100);
}

void CDlgAutoLogin::OnContextMenu(CWnd* pWnd, CPoint point)
{
    // The click may name a part of the list (its view or header) rather than the list.
    bool fromList = false;
    for (CWnd* wnd = pWnd; wnd != nullptr && !fromList; wnd = wnd->GetParent())
        fromList = wnd == &m_lcServers;
    if (!fromList || (pWnd != &m_lcServers && pWnd == m_lcServers.GetHeaderCtrl()))
        return;
    POINT at{point.x, point.y};
    if (point.x == -1 && point.y == -1) {
        CRect list;
        m_lcServers.GetWindowRect(&list);
        at.x = list.left + 4;
        const int selected = m_lcServers.GetNextItem(-1, LVNI_SELECTED);
        if (selected >= 0) {
            m_lcServers.EnsureVisible(selected, FALSE);
            CRect item;
            m_lcServers.GetItemRect(selected, &item, LVIR_BOUNDS);
            m_lcServers.ClientToScreen(&item);
            at.y = item.top + 4;
        } else {
            CRect header;
            if (CHeaderCtrl* headerCtrl = m_lcServers.GetHeaderCtrl())
                headerCtrl->GetWindowRect(&header);
            else
                header = list;
            at.y = header.bottom + 4;
        }
    } else if (CHeaderCtrl* headerCtrl = m_lcServers.GetHeaderCtrl()) {
        CRect header;
        headerCtrl->GetWindowRect(&header);
        if (header.PtInRect(point))
            return;
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_MENU_AUTO_LOGIN)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    const UINT selectedCount = m_lcServers.GetSelectedCount();
    if (m_lcServers.GetRowCount() == 0 || selectedCount == 0) {
        popup->EnableMenuItem(ID_REMOVE_SELECTED, MF_BYCOMMAND | MF_GRAYED);
        popup->EnableMenuItem(ID_TEXT_COLOR_IN_EXPLORER, MF_BYCOMMAND | MF_GRAYED);
    } else if (selectedCount > 1) {
        popup->EnableMenuItem(ID_TEXT_COLOR_IN_EXPLORER, MF_BYCOMMAND | MF_GRAYED);
    }
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

void CDlgAutoLogin::OnContextMenuCommands(UINT nID)
{
    if (nID == ID_REMOVE_SELECTED)
        DoRemoveSelectedFromLcServers(false);
    else if (nID == ID_TEXT_COLOR_IN_EXPLORER)
        DoSetTextColor();
}

void CDlgAutoLogin::OnRemoveSelectedFromLcServers(NMHDR*, LRESULT* pResult)
{
    DoRemoveSelectedFromLcServers(true);
    if (pResult)
        *pResult = 0;
}

void CDlgAutoLogin::DoRemoveSelectedFromLcServers(bool ask)
{
    const UINT count = m_lcServers.GetSelectedCount();
    if (count == 0)
        return;
    if (ask) {
        const std::wstring text = L"You are about to remove " + std::to_wstring(count) + L" server" +
                                  (count == 1 ? L"" : L"s") + L" from Auto login.\nAre you sure you want to do so?";
        if (AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    CAutoLoginServers* servers = GetAutoLoginServers();
    for (std::int64_t i = static_cast<std::int64_t>(m_lcServers.GetRowCount()) - 1; i >= 0; --i) {
        if (!(m_lcServers.GetItemState(static_cast<int>(i), LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        CRowServerCheckableIS* row = GetServerRow(static_cast<std::uint64_t>(i));
        if (row == nullptr || servers == nullptr || !servers->SetChecked(row->GetServer(), false))
            m_lcServers.SetItemState(static_cast<int>(i), 0, LVIS_SELECTED);
    }
    if (servers != nullptr)
        servers->Write();
    m_lcServers.DeleteSelectedRows();
}

void CDlgAutoLogin::DoSetTextColor()
{
    if (m_lcServers.GetSelectedCount() != 1)
        return;
    const int index = m_lcServers.GetNextItem(-1, LVNI_SELECTED);
    CRowServerCheckableIS* row = index >= 0 ? GetServerRow(static_cast<std::uint64_t>(index)) : nullptr;
    if (row == nullptr)
        return;
    const COLORREF old = CAutoLoginServers::GetTextColor(*row);
    CMFCColorDialog dialog(old, 0, this);
    if (dialog.DoModal() != IDOK || dialog.GetColor() == old)
        return;
    CAutoLoginServers::SetTextColor(*row, dialog.GetColor());
    m_lcServers.RedrawItem(static_cast<std::uint64_t>(index), true);
    // The explorer keeps and shows the colour; without one the list keeps it.
    if (kez::login::GetKezDbManagerApp().SetServerTextColor(row->GetServer(), dialog.GetColor(), old))
        return;
    if (CAutoLoginServers* servers = GetAutoLoginServers()) {
        if (CRowServerCheckable* entry = servers->Find(row->GetServer()))
            CAutoLoginServers::SetTextColor(*entry, dialog.GetColor());
        servers->Write();
    }
}

BOOL CDlgAutoLogin::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
        if (control && shift && !alt) {
            if (pMsg->wParam == 'C') {
                DoSetTextColor();
                return TRUE;
            }
            if (pMsg->wParam == 'P')
                return TRUE;
        }
        if (control && !shift && !alt) {
            switch (pMsg->wParam) {
            case '1':
                m_lcServers.MoveSelectedToTop();
                return TRUE;
            case '2':
                m_lcServers.MoveSelectedUp();
                return TRUE;
            case '3':
                m_lcServers.MoveSelectedDown();
                return TRUE;
            case '4':
                m_lcServers.MoveSelectedToBottom();
                return TRUE;
            default:
                break;
            }
        }
    }
    return CResizableDialog::PreTranslateMessage(pMsg);
}

void CDlgAutoLogin::OnCancel()
{
    if (m_pRendezVous->AreThreadsRunning(
            0, m_pRendezVous->GetThreadCount() == 0 ? 0 : m_pRendezVous->GetThreadCount() - 1)) {
        if (!m_pWaitCursor)
            m_pWaitCursor = std::make_unique<CPersistentWaitCursor>();
        m_pbCancel.EnableWindow(FALSE);
        ::SetEvent(m_pRendezVous->GetStopEvent());
        return;
    }
    ShowWindow(SW_HIDE);
    EndDialog(IDCANCEL);
}

void CDlgAutoLogin::OnClose()
{
    std::wstring text;
    m_pbCancel.GetWindowText(text);
    if (text == L"&Close")
        OnCancel();
}

void CDlgAutoLogin::OnDestroy()
{
    // The progress bar is a child of the status bar and goes with it; deleting it here would
    // pull a window out of the tree being destroyed.
    ShowWindow(SW_HIDE);
    kez::login::GetKezDbManagerApp().BuildAndSetMainWindowTitle();
    m_lcServers.ClearSortKeys();
    m_lcServers.SaveSettingsToRegistry(GetRegistryRootKeyPath() + L"\\" + m_strLayoutKey + L"listcontrols\\main", L"");
    CResizableDialog::OnDestroy();
}

int CDlgAutoLogin::ShowError(const std::wstring& text, UINT nType)
{
    return ShowAppMessageBox(text.c_str(), L"Error", nType, 0);
}
