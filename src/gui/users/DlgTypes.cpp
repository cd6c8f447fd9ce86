/*
 * Shows the object types of one selected server in a modeless window that exists at most once
 * through Display. The constructor creates the window itself, and OnInitDialog builds the controls
 * and attaches the known servers. When the current server changes, OnAfterChangingServer renews
 * the title and refills the list. Servers attached later arrive by a posted message, while
 * detaching happens at once. After a successful creation the window owns itself and is deleted in
 * PostNcDestroy, so callers must not delete it.
 */
#include "gui/users/DlgTypes.h"

#include "base/abstractdata/RowKezDbType.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/controls/WindowPlace.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QPushButton>

namespace {

// The window manager is given the address of this constant, so it must keep static storage and not
// become a local.
constexpr unsigned kTypesWindowId = IDW_MANAGED_OBJECT_TYPES;
constexpr wchar_t kCaption[] = L"Object types";
// In pixels, unlike the control positions in CreateControls, which are dialog units.
constexpr int kTypesStatusBarHeight = 20;
// LVS_OWNERDATA makes the control ask for its contents, so the rows must live in the list class
// for as long as they are shown.
constexpr DWORD kListStyle =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;

} // namespace

BEGIN_MESSAGE_MAP(CDlgTypes, CResizableDialog)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CDlgTypes::OnAttachServerMessage)
ON_CONTROL(CBN_SELCHANGE, CDlgTypes::IDC_CB_SERVER, &CDlgTypes::OnSelchangeServer)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgTypes* CDlgTypes::Display(CWnd* pParent)
{
    // An existing window is brought forward and returned, and pParent is then ignored. The cast
    // gives null if the window registered under this id has another type.
    if (CVWindowsManager::FindManagedWindow(&kTypesWindowId)) {
        CVWindowsManager::ActivateManagedWindow(&kTypesWindowId);
        return dynamic_cast<CDlgTypes*>(CVWindowsManager::GetManagedWnd(&kTypesWindowId));
    }
    auto* window = new CDlgTypes(pParent ? pParent : AfxGetMainWnd());
    // PostNcDestroy deletes the object only if m_bCreated is set. After a failed creation that
    // does not happen, so this delete is the one that frees it.
    if (!window->m_bCreated) {
        // Never shown: the object goes with its registration.
        delete window;
        return nullptr;
    }
    return window;
}

CDlgTypes::CDlgTypes(CWnd* pParent)
    : CResizableDialog(IDD, pParent), CKezDbServerListForCbServer(&m_cbServer, false, false, false, false),
      IVWindowManaged(&kTypesWindowId, &m_hWnd)
{
    // The base classes received the addresses of m_cbServer and m_hWnd. The combo is constructed
    // after the bases, so their constructors may store its address but not use it.
    m_strCaption = kCaption;
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE;
    // WS_EX_APPWINDOW gives the window its own taskbar button although it has a parent.
    m_dwExStyle = WS_EX_APPWINDOW;
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 260, 220);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
    // Comes last, since caption, styles and size have to be in place by then. m_bCreated receives
    // its result only after Create has returned.
    m_bCreated = Create(IDD, pParent) != FALSE;
}

CDlgTypes::~CDlgTypes() = default;

void CDlgTypes::CreateControls()
{
    using kez::controls::CreateDialogStatic;
    CreateDialogStatic(m_stServer, *this, IDC_ST_SERVER, L"Server:", SS_LEFT, 7, 9, 30, 8);
    m_cbServer.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                      ::DialogUnitsToPixels(40, 7, 150, 80), this, static_cast<UINT>(IDC_CB_SERVER));
    CreateDialogStatic(m_stTypes, *this, IDC_ST_TYPES, L"Object types", SS_LEFT, 7, 26, 100, 8);
    m_lcTypes.Create(L"ListView", nullptr, kListStyle, ::DialogUnitsToPixels(7, 37, 246, 140), this,
                     static_cast<UINT>(IDC_LC_TYPES));
    kez::controls::CreateDialogButton(m_pbClose, *this, IDCANCEL, L"Close", 203, 183, 50, 14);
    // Makes Close the default button, so Enter closes the window just as Escape does.
    SetDefID(IDCANCEL);
    if (QPushButton* close = m_pbClose.Button())
        close->setDefault(true);

    m_pStatusBar = std::make_unique<CStatusBarCtrl>();
    RECT client{};
    GetClientRect(&client);
    // Takes the bottom strip of the client area: with a height of 400 pixels the bar reaches from
    // 380 to 400.
    const RECT bar{0, client.bottom - kTypesStatusBarHeight, client.right, client.bottom};
    m_pStatusBar->Create(WS_CHILD | WS_VISIBLE, bar, this, static_cast<UINT>(IDC_STATUS_BAR));
}

void CDlgTypes::DefineColumns()
{
    // Adds to the present styles, so those already set on the list are kept.
    m_lcTypes.SetExtendedStyle(m_lcTypes.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
    const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    // A default column that is not shown itself; it supplies the colours and shading for the real
    // ones.
    const SVListCtrlColumn common;
    const struct
    {
        std::int32_t id;
        const wchar_t* title;
        // A starting width; FillListOfTypes fits the columns to their contents after filling.
        std::uint32_t width;
    } columns[] = {{eColId, L"Id", 60}, {eColName, L"Name", 20}};
    CVListCtrl::ColumnDefinitions definitions;
    for (const auto& column : columns)
        definitions.emplace_back(column.id,
                                 SVListCtrlColumn(column.id, column.title, column.width, SVListCtrlColumn::kAlignLeft,
                                                  false, text, order, common.m_bOwnTextColor, common.m_uiTextColor,
                                                  common.m_bOwnBackgroundColor, common.m_uiBackgroundColor,
                                                  common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, true));
    m_lcTypes.SetColumns(definitions);
    m_lcTypes.DisplayAllColumns();
}

BOOL CDlgTypes::OnInitDialog()
{
    CPersistentWaitCursor wait;
    CResizableDialog::OnInitDialog();
    CKezDbManagerApp* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    if (app)
        app->ApplyMainFrameIcons(this);
    // The image list, columns and anchors below all need the controls to exist.
    CreateControls();
    if (app)
        m_lcTypes.SetImageList(app->GetCImageListOfTreeIcons(), LVSIL_SMALL);
    DefineColumns();

    // The list grows with the window, the status bar keeps to the bottom edge and Close to the
    // lower right corner. The anchors are set before KeepWindowPlace, so a change of size made
    // there already moves the controls.
    AddAnchor(IDC_ST_SERVER, TOP_LEFT);
    AddAnchor(IDC_CB_SERVER, TOP_LEFT);
    AddAnchor(IDC_ST_TYPES, TOP_LEFT);
    AddAnchor(IDC_LC_TYPES, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT);
    AddAnchor(IDC_STATUS_BAR, BOTTOM_LEFT, BOTTOM_RIGHT);
    kez::controls::KeepWindowPlace(*this, GetWindowStateKey());

    // The cast of a null app gives null as well, so no separate check is needed.
    auto* shellApp = dynamic_cast<CKezDbManagerShellApp*>(app);
    if (shellApp) {
        if (const std::set<std::uint16_t>* servers = shellApp->GetSetOfGlobalServers())
            AttachServers(*servers, shellApp->GetCurrentServerHandle(), false);
    }
    // Without a current server, the title and the empty list are set up here by hand.
    if (GetCurrentServer() == 0) {
        EnDisableCbServer();
        OnAfterChangingServer();
    }
    ShowWindow(SW_SHOW);
    return TRUE;
}

bool CDlgTypes::OnServerAttached(const HWND*, const unsigned short* serverHandle, bool flag)
{
    // The server is not attached here: the request is posted to the window and carried out in
    // OnAttachServerMessage. True therefore means that the message was posted, not that the server
    // is attached.
    return serverHandle && CKezDbServerList::PostMsgAttachServer(m_hWnd, *serverHandle, flag);
}

bool CDlgTypes::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    return serverHandle && DetachServer(*serverHandle, flag);
}

LRESULT CDlgTypes::OnAttachServerMessage(WPARAM wParam, LPARAM lParam)
{
    // Handle 0 stands for no server and is ignored. The handle comes in wParam and the flag in
    // lParam.
    if (wParam != 0)
        AttachServer(static_cast<std::uint16_t>(wParam), lParam != 0);
    return 0;
}

void CDlgTypes::OnSelchangeServer()
{
    SelChangeServer();
}

void CDlgTypes::OnAfterChangingServer()
{
    std::wstring caption = kCaption;
    // A server named "main" on host "alpha" gives "Object types on server 'main@alpha'". If no
    // server is found, the plain caption stays.
    if (CKezDbServer* server = FindServer(GetCurrentServer()))
        caption = L"Object types on server '" + server->GetServerName() + L"@" + server->GetHost() + L"'";
    SetWindowTextW(caption.c_str());
    FillListOfTypes();
}

void CDlgTypes::FillListOfTypes()
{
    // Cleared before anything can return early, so rows of the previous server never remain.
    m_lcTypes.DeleteAllRows(true, true);
    const std::uint16_t current = GetCurrentServer();
    // This list can show the types of one server only, so the choice of all servers is reported
    // and then treated like no server.
    if (current == CCbServerBase::kAllServers)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    CKezDbServer* server = current == CCbServerBase::kAllServers ? nullptr : FindServer(current);
    if (!server)
        return;
    CKezDbServers* registry = CKezDbServers::PeekInstance();
    // The type names are looked up by the registry's id and not by the handle from the combo. The
    // display name links the two; without a registry the id is 0.
    const std::uint16_t serverId =
        registry ? registry->GetServerIdByName(CKezDbServerBase::GetDisplayName(server)) : std::uint16_t{0};
    CVQZServersData::NameMap names;
    CVQZServersData::GetTypeNames(serverId, &names);
    for (const auto& [typeId, name] : names) {
        auto row = std::make_unique<CRowKezDbTypeIS>(typeId, name, 0, 0);
        row->SetImageSmall(kez::explore::GetImageIndexForObjectType(typeId));
        // The row belongs to the unique_ptr until the list has accepted it. On failure it is freed
        // there and filling stops; on success release() leaves it to the list, which avoids a
        // double delete.
        if (!m_lcTypes.InsertRow(row.get(), true, false, false, true, 0, nullptr, false, false))
            break;
        row.release();
    }
    m_lcTypes.AutoSizeColumns();
    // The number is taken from the list and not from the name map, so it stays right when filling
    // stopped early.
    if (m_pStatusBar)
        m_pStatusBar->SetText((L"ObjectTypes: " + std::to_wstring(m_lcTypes.GetRowCount())).c_str(), 0, 0);
}

void CDlgTypes::OnCancel()
{
    // A modeless dialog has to be destroyed, as EndDialog would merely hide it. The destruction
    // ends in PostNcDestroy, which deletes the object, so no member may be used after this call.
    DestroyWindow();
}

void CDlgTypes::OnDestroy()
{
    ShowWindow(SW_HIDE);
    CResizableDialog::OnDestroy();
    // The object still exists at this point, since it is deleted later in PostNcDestroy.
    DetachAllServers();
}

void CDlgTypes::PostNcDestroy()
{
    m_pStatusBar.reset();
    // Must remain the last statement, because no member is valid afterwards. When m_bCreated is
    // not set, Display frees the object instead.
    if (m_bCreated)
        delete this;
}
