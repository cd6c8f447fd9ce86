/*
 * Shows the connected servers in a sorted list and hands the caller the registered name of the one
 * the user picks; the log-off itself is not done here. OnInitDialog builds the controls, anchors
 * them, sets the size limits and fills the list. An entry carries a pointer to the registry's own
 * name string, which OnOK follows and copies into the result before the dialog closes.
 */
#include "gui/login/DlgDisconnect.h"

#include "base/servers/KezDbServers.h"
#include "base/utilities/LightLock.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/login/LoginApp.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Resources.h"

#include <QPushButton>
#include <QSizeGrip>

#include <algorithm>
#include <set>
#include <vector>

CDlgDisconnect::CDlgDisconnect(CWnd* pParent) : CResizableDialog(IDD, pParent)
{
    m_strCaption = L"Logout (disconnect from server)";
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 253, 63);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CDlgDisconnect::~CDlgDisconnect() = default;

void CDlgDisconnect::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
}

void CDlgDisconnect::CreateControls()
{
    using kez::controls::CreateDialogStatic;
    // The picture drawn at the size of its sunken frame, inside the frame's edges.
    const RECT frame = ::DialogUnitsToPixels(6, 6, 48, 50);
    // The smaller frame side, less 2 pixels per edge, gives a square: a frame of 96 by 100 pixels
    // gives a picture of 92 by 92.
    const int side = std::min(frame.right - frame.left, frame.bottom - frame.top) - 4;
    if (!m_bmPicture.IsCreated())
        m_bmPicture.CreateFromPixmap(kez::ui::LoadIconPixmap(IDB_DISCONNECT, side, side));
    CreateDialogStatic(m_stPicture, *this, IDC_ST_PICTURE, L"", SS_BITMAP | SS_SUNKEN | SS_CENTERIMAGE, 6, 6, 48, 50);
    m_stPicture.SetBitmap(m_bmPicture);
    CreateDialogStatic(m_stGroupFrame, *this, IDC_GB_SERVER, L"", SS_ETCHEDFRAME, 60, 6, 186, 27);
    CreateDialogStatic(m_stGroupTitle, *this, kez::controls::kUnnamedControlId, L"Server", SS_LEFT, 64, 3, 30, 8);
    m_cbServer.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                      ::DialogUnitsToPixels(66, 15, 174, 50), this, static_cast<UINT>(IDC_CB_SERVER));
    kez::controls::CreateDialogButton(m_pbOK, *this, IDOK, L"OK", 144, 42, 48, 14);
    kez::controls::CreateDialogButton(m_pbCancel, *this, IDCANCEL, L"Cancel", 198, 42, 48, 14);
    SetDefID(IDCANCEL);
    if (QPushButton* cancel = m_pbCancel.Button()) {
        cancel->setDefault(true);
        cancel->setFocus(Qt::OtherFocusReason);
    }
}

BOOL CDlgDisconnect::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);
    CreateControls();

    AddAnchor(IDC_ST_PICTURE, TOP_LEFT, BOTTOM_LEFT);
    AddAnchor(IDC_GB_SERVER, TOP_LEFT, BOTTOM_RIGHT);
    // The title has no control ID of its own, so it is anchored by its window handle.
    AddAnchor(m_stGroupTitle.GetSafeHwnd(), TOP_LEFT);
    AddAnchor(IDC_CB_SERVER, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDOK, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT);

    RECT rect{};
    GetWindowRect(&rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The limits derive from the opening size: a window of 400 by 100 pixels allows widths from
    // 272 and heights from 100 to 116.
    SetMaxTrackSize(CSize(kMaxTrackWidth, height + kExtraTrackHeight));
    SetMinTrackSize(CSize(width - kNarrowerBy, height));
    ApplyTrackSizes();

    // After a failed fill the entries added so far stay in the list without a selection, and OnOK
    // does nothing until one is picked.
    if (FillServers())
        SelectCurrentServer();
    return TRUE;
}

bool CDlgDisconnect::FillServers()
{
    std::vector<CKezDbServer*> servers;
    for (const auto& [id, server] : CKezDbServers::GetConnectedServers())
        servers.push_back(server);
    CKezDbServers* registry = CKezDbServers::GetInstance();
    for (CKezDbServer* server : servers) {
        const std::uint16_t id = registry->GetServerIdByName(CKezDbServerBase::GetDisplayName(server));
        if (id == CKezDbServersNoTS::kUnknownServer || id == CKezDbServersNoTS::kNoServer)
            return false;
        const std::wstring* name = registry->GetServerName(id);
        if (name == nullptr)
            return false;
        // The list is sorted, so AddString returns the place where the entry landed. The data has
        // to be attached at that index before the next insertion can shift it.
        const int index = m_cbServer.AddString(registry->GetNameAndUser(id).c_str());
        if (index == CB_ERR || index == CB_ERRSPACE)
            return false;
        // The list keeps the address, not a copy, so the registry's string has to outlive the open
        // dialog. The const_cast serves the parameter type; OnOK reads the string as const.
        m_cbServer.SetItemDataPtr(index, const_cast<std::wstring*>(name));
    }
    return true;
}

void CDlgDisconnect::SelectCurrentServer()
{
    CKezDbServer* current = kez::login::GetKezDbManagerApp().GetCurrentServer();
    if (current == nullptr)
        return;
    CKezDbServers* registry = CKezDbServers::GetInstance();
    const std::uint16_t id = registry->GetServerIdByName(CKezDbServerBase::GetDisplayName(current));
    // Built by the same GetNameAndUser call as the list entries, so the texts agree. An empty text
    // selects nothing.
    const std::wstring text = registry->GetNameAndUser(id);
    if (!text.empty())
        m_cbServer.SelectString(-1, text.c_str());
}

void CDlgDisconnect::OnOK()
{
    const int selected = m_cbServer.GetCurSel();
    if (selected == CB_ERR)
        return;
    const auto* name = static_cast<const std::wstring*>(m_cbServer.GetItemDataPtr(selected));
    // GetItemDataPtr reports failure as CB_ERR cast to a pointer, so a null test alone would let
    // -1 through.
    if (name == nullptr || name == reinterpret_cast<const std::wstring*>(static_cast<std::intptr_t>(CB_ERR)))
        return;
    m_strResult = *name;
    m_bChosen = true;
    EndDialog(IDOK);
}
