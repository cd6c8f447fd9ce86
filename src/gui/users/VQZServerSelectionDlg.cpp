#include "gui/users/VQZServerSelectionDlg.h"

#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <cstdint>

CVQZServerSelectionDlg::CVQZServerSelectionDlg(const std::set<CKezDbServer*>* servers, bool withUser, CWnd* pParent)
    : CResizableDialog(IDD, pParent), m_pServers(servers), m_bWithUser(withUser)
{
    m_strCaption = L"Select Kez Quozen";
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 220, 60);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CVQZServerSelectionDlg::~CVQZServerSelectionDlg() = default;

void CVQZServerSelectionDlg::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
}

void CVQZServerSelectionDlg::CreateControls()
{
    kez::controls::CreateDialogStatic(m_stLabel, *this, IDC_ST_LABEL, L"Kez Quozen:", SS_LEFT, 7, 7, 206, 8);
    m_cbServers.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                       ::DialogUnitsToPixels(7, 18, 206, 80), this, static_cast<UINT>(IDC_CB_SERVERS));
    kez::controls::CreateDialogButton(m_pbOK, *this, IDOK, L"OK", 109, 39, 50, 14);
    kez::controls::CreateDialogButton(m_pbCancel, *this, IDCANCEL, L"Cancel", 163, 39, 50, 14);
}

BOOL CVQZServerSelectionDlg::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    CreateControls();
    SetWindowTextW(m_strCaptionText.c_str());
    m_stLabel.SetWindowTextW(m_strLabelText.c_str());
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);

    AddAnchor(IDC_ST_LABEL, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_CB_SERVERS, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDOK, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT);

    RECT rect{};
    GetWindowRect(&rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    SetMaxTrackSize(CSize(kMaxTrackWidth, height + kExtraTrackHeight));
    SetMinTrackSize(CSize(width - kNarrowerBy, height));
    ApplyTrackSizes();

    FillCbServers();
    return TRUE;
}

std::wstring CVQZServerSelectionDlg::EntryText(std::uint16_t serverId, CKezDbServer* server) const
{
    return m_bWithUser ? CKezDbServers::GetInstance()->GetNameAndUser(serverId)
                       : CKezDbServerBase::GetDisplayName(server);
}

bool CVQZServerSelectionDlg::FillCbServers()
{
    if (!m_pServers)
        return false;
    const std::set<CKezDbServer*> servers = *m_pServers;
    CKezDbServers* registry = CKezDbServers::GetInstance();
    for (CKezDbServer* server : servers) {
        if (!server)
            return false;
        const std::uint16_t id = registry->GetServerIdByName(CKezDbServerBase::GetDisplayName(server));
        if (id == CKezDbServersNoTS::kUnknownServer || id == CKezDbServersNoTS::kNoServer)
            return false;
        const std::wstring* name = registry->GetServerName(id);
        if (!name)
            return false;
        const int index = m_cbServers.AddString(EntryText(id, server).c_str());
        if (index == CB_ERR || index == CB_ERRSPACE)
            return false;
        m_cbServers.SetItemDataPtr(index, const_cast<std::wstring*>(name));
    }

    int selected = CB_ERR;
    auto* app = dynamic_cast<CKezDbManagerShellApp*>(AfxGetApp());
    if (CKezDbServer* current = app ? app->GetCurrentServer() : nullptr) {
        const std::uint16_t id = registry->GetServerIdByName(CKezDbServerBase::GetDisplayName(current));
        if (id != CKezDbServersNoTS::kUnknownServer && id != CKezDbServersNoTS::kNoServer) {
            const std::wstring text = EntryText(id, current);
            if (!text.empty())
                selected = m_cbServers.SelectString(-1, text.c_str());
        }
    }
    if (selected == CB_ERR && m_cbServers.GetCount() > 0)
        m_cbServers.SetCurSel(0);
    return true;
}

void CVQZServerSelectionDlg::OnOK()
{
    const int selected = m_cbServers.GetCurSel();
    if (selected == CB_ERR)
        return;
    const auto* name = static_cast<const std::wstring*>(m_cbServers.GetItemDataPtr(selected));
    if (name == nullptr || name == reinterpret_cast<const std::wstring*>(static_cast<std::intptr_t>(CB_ERR)))
        return;
    m_pResult = name;
    EndDialog(IDOK);
}
