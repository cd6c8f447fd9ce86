#include "gui/monitor/duplicates/DlgDuplicates.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogWorkerDeleteRowFiles.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/controls/WindowPlace.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QCursor>

#include <algorithm>
#include <cwchar>
#include <set>
#include <vector>

namespace {

constexpr unsigned kDuplicatesWindowId = IDW_MANAGED_DUPLICATES;
constexpr int kStatusBarHeight = 20;
// The window's size at its first opening, in dialog units.
constexpr int kOpenWidth = 300;
constexpr int kOpenHeight = 270;
constexpr int kMinTrackHeight = 290;
constexpr std::uint32_t kFolderLinkRequest = eRequestFolderLinkPath;
constexpr const wchar_t* kPause = L"Pause";
constexpr const wchar_t* kContinue = L"Continue";
constexpr const wchar_t* kModuleName = L"CDlgDuplicates: CVDBAdmin::GetNextDuplicate";

void DeleteTypeName(void* name)
{
    delete static_cast<std::wstring*>(name);
}

void DeleteGroup(void* group)
{
    CDlgDuplicates::DeleteRowGroup(static_cast<CDlgDuplicates::RowGroup*>(group));
}

HTREEITEM InsertTreeItem(CTreeCtrl& tree, const std::wstring& text, int image, HTREEITEM parent, HTREEITEM after,
                         bool children, LPARAM data)
{
    TVINSERTSTRUCTW insert;
    insert.hParent = parent;
    insert.hInsertAfter = after;
    // Without the children flag an item shows a button only once it has children.
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | (children ? TVIF_CHILDREN : 0u);
    insert.item.pszText = const_cast<LPWSTR>(text.c_str());
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.cChildren = children ? 1 : 0;
    insert.item.lParam = data;
    return tree.InsertItem(&insert);
}

std::wstring FileItemText(const CRowFiles& row)
{
    wchar_t counts[48];
    std::swprintf(counts, sizeof counts / sizeof counts[0], L" (%d/%d)", static_cast<int>(row.GetReferencedByCount()),
                  static_cast<int>(row.GetFolderLinkCount()));
    return row.GetName().GetText() + counts;
}

} // namespace

const UINT CDlgDuplicates::g_uiInsertType = kez::win::RegisterWindowMessageOwned(
    L"DlgDuplicates::g_uiInsertType", kez::win::EParamOwner::WParam, &DeleteTypeName);
const UINT CDlgDuplicates::g_uiInsertDuplicates = kez::win::RegisterWindowMessageOwned(
    L"DlgDuplicates::g_uiInsertDuplicates", kez::win::EParamOwner::WParam, &DeleteGroup);
const UINT CDlgDuplicates::g_uiRemoveType = RegisterWindowMessageW(L"DlgDuplicates::g_uiRemoveType");
const UINT CDlgDuplicates::g_uiFinished = RegisterWindowMessageW(L"DlgDuplicates::g_uiFinished");

BEGIN_MESSAGE_MAP(CDlgDuplicates, CResizableDialog)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_COMMAND_RANGE(CDlgDuplicates::ID_POPUP_PROPERTIES, CDlgDuplicates::ID_POPUP_OPEN_IN_EXPLORER,
                 &CDlgDuplicates::OnPopupTcDuplicates)
ON_NOTIFY(NM_RCLICK, CDlgDuplicates::IDC_TC_DUPLICATES, &CDlgDuplicates::OnRclickTcDuplicates)
ON_NOTIFY(NM_DBLCLK, CDlgDuplicates::IDC_TC_DUPLICATES, &CDlgDuplicates::OnDblclkTcDuplicates)
ON_NOTIFY(TVN_ITEMEXPANDING, CDlgDuplicates::IDC_TC_DUPLICATES, &CDlgDuplicates::OnItemExpandingTcDuplicates)
ON_NOTIFY(TVN_DELETEITEM, CDlgDuplicates::IDC_TC_DUPLICATES, &CDlgDuplicates::OnDeleteitemTcDuplicates)
ON_COMMAND(CDlgDuplicates::IDC_PB_PAUSE_CONTINUE, &CDlgDuplicates::OnClickedPbPauseContinue)
ON_CONTROL(CBN_SELCHANGE, CDlgDuplicates::IDC_CB_SERVER, &CDlgDuplicates::OnSelchangeServer)
ON_REGISTERED_MESSAGE(CDlgDuplicates::g_uiInsertType, &CDlgDuplicates::OnInsertType)
ON_REGISTERED_MESSAGE(CDlgDuplicates::g_uiInsertDuplicates, &CDlgDuplicates::OnInsertDuplicates)
ON_REGISTERED_MESSAGE(CDlgDuplicates::g_uiRemoveType, &CDlgDuplicates::OnRemoveType)
ON_REGISTERED_MESSAGE(CDlgDuplicates::g_uiFinished, &CDlgDuplicates::OnFinished)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CDlgDuplicates::OnMsgAttachServer)
END_MESSAGE_MAP()

// ---- Rules ----

int CDlgDuplicates::GetImageIndexForLink(int image)
{
    return image >= 40 && image <= 151 && (image - 40) % 8 == 0 ? image + 1 : image;
}

bool CDlgDuplicates::LessForDuplicateRows(const CRowFiles* left, const CRowFiles* right)
{
    if (left->GetReferencedByCount() != right->GetReferencedByCount())
        return left->GetReferencedByCount() < right->GetReferencedByCount();
    if (left->GetFolderLinkCount() != right->GetFolderLinkCount())
        return left->GetFolderLinkCount() < right->GetFolderLinkCount();
    return left->GetName().GetText() < right->GetName().GetText();
}

COLORREF CDlgDuplicates::GetColorOfRow(const CRowFiles& row)
{
    if (row.GetReferencedByCount() != 0)
        return kRed;
    return row.GetFolderLinkCount() < 2 ? kGreen : kBlue;
}

void CDlgDuplicates::DeleteRowGroup(RowGroup* group)
{
    if (!group)
        return;
    for (CRowFiles* row : *group)
        delete row;
    delete group;
}

// ---- Opening and lifetime ----

void CDlgDuplicates::Display(CWnd* parent)
{
    if (CVWindowsManager::ActivateManagedWindow(&kDuplicatesWindowId))
        return;
    auto* window = new CDlgDuplicates(parent ? parent : AfxGetMainWnd());
    if (!window->m_bCreated)
        delete window;
}

CDlgDuplicates* CDlgDuplicates::GetOpen()
{
    return dynamic_cast<CDlgDuplicates*>(CVWindowsManager::GetManagedWnd(&kDuplicatesWindowId));
}

CDlgDuplicates::CDlgDuplicates(CWnd* parent)
    : CResizableDialog(IDD, parent), CKezDbServerListForCbServer(&m_cbServer, false, true, true, false),
      IVWindowManaged(&kDuplicatesWindowId, &m_hWnd)
{
    m_strCaption = L"Duplicates";
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE;
    m_dwExStyle = WS_EX_APPWINDOW;
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 181, 393);
    m_rcInitial = RECT{0, 0, size.width(), size.height() + kStatusBarHeight};
    m_bCreated = Create(IDD, parent) != FALSE;
}

CDlgDuplicates::~CDlgDuplicates()
{
    // A window that never got as far as its destruction still stops its search.
    KillWorkerAndCleanupSession();
}

bool CDlgDuplicates::OnServerAttached(const HWND*, const unsigned short* serverHandle, bool flag)
{
    return serverHandle && CKezDbServerList::PostMsgAttachServer(m_hWnd, *serverHandle, flag);
}

bool CDlgDuplicates::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    return serverHandle && DetachServer(*serverHandle, flag);
}

LRESULT CDlgDuplicates::OnMsgAttachServer(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 0)
        AttachServer(static_cast<std::uint16_t>(wParam), lParam != 0);
    return 0;
}

void CDlgDuplicates::CreateControls()
{
    using kez::controls::CreateDialogButton;
    using kez::controls::CreateDialogStatic;
    CreateDialogStatic(m_gbServer, *this, IDC_GB_SERVER, L"", SS_ETCHEDFRAME, 5, 8, 170, 30);
    CreateDialogStatic(m_stServerCaption, *this, kez::controls::kUnnamedControlId, L"Selected Server", SS_LEFT, 10, 4,
                       60, 8);
    CreateDialogStatic(m_stServer, *this, IDC_ST_SERVER, L"Server:", SS_LEFT, 10, 20, 24, 8);
    m_cbServer.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                      ::DialogUnitsToPixels(40, 18, 130, 55), this, static_cast<UINT>(IDC_CB_SERVER));
    CreateDialogStatic(m_gbDuplicates, *this, IDC_GB_DUPLICATES, L"", SS_ETCHEDFRAME, 5, 43, 170, 310);
    CreateDialogStatic(m_stDuplicatesCaption, *this, kez::controls::kUnnamedControlId, L"Duplicates", SS_LEFT, 10, 39,
                       40, 8);
    m_tree.Create(L"SysTreeView32", L"",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                      TVS_TRACKSELECT,
                  ::DialogUnitsToPixels(10, 53, 160, 295), this, static_cast<UINT>(IDC_TC_DUPLICATES));
    CreateDialogButton(m_pbPauseContinue, *this, IDC_PB_PAUSE_CONTINUE, kPause, 65, 358, 50, 14);
    CreateDialogButton(m_pbClose, *this, IDCANCEL, L"Close", 125, 358, 50, 14);
    SetDefID(IDCANCEL);

    m_pStatusBar = std::make_unique<CStatusBarCtrl>();
    RECT client{};
    GetClientRect(&client);
    const RECT bar{0, client.bottom - kStatusBarHeight, client.right, client.bottom};
    m_pStatusBar->Create(WS_CHILD | WS_VISIBLE, bar, this, static_cast<UINT>(IDC_STATUS_BAR));
}

BOOL CDlgDuplicates::OnInitDialog()
{
    CPersistentWaitCursor wait;
    CResizableDialog::OnInitDialog();
    CKezDbManagerApp* app = GetKezDbManagerApp();
    if (app)
        app->ApplyMainFrameIcons(this);
    CreateControls();
    if (app)
        m_tree.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);

    const struct
    {
        int id;
        ANCHOR topLeft;
        ANCHOR bottomRight;
    } anchors[] = {
        {IDC_GB_SERVER, TOP_LEFT, TOP_LEFT},         {IDC_ST_SERVER, TOP_LEFT, TOP_LEFT},
        {IDC_CB_SERVER, TOP_LEFT, TOP_LEFT},         {IDC_GB_DUPLICATES, TOP_LEFT, BOTTOM_RIGHT},
        {IDC_TC_DUPLICATES, TOP_LEFT, BOTTOM_RIGHT}, {IDC_PB_PAUSE_CONTINUE, BOTTOM_RIGHT, BOTTOM_RIGHT},
        {IDCANCEL, BOTTOM_RIGHT, BOTTOM_RIGHT},      {IDC_STATUS_BAR, BOTTOM_LEFT, BOTTOM_RIGHT},
    };
    for (const auto& anchor : anchors)
        AddAnchor(static_cast<UINT>(anchor.id), anchor.topLeft, anchor.bottomRight);
    AddAnchor(m_stServerCaption.GetSafeHwnd(), TOP_LEFT, TOP_LEFT);
    AddAnchor(m_stDuplicatesCaption.GetSafeHwnd(), TOP_LEFT, TOP_LEFT);
    CRect window;
    GetWindowRect(&window);
    SetMinTrackSize(CSize(window.Width(), kMinTrackHeight));
    ApplyTrackSizes();
    // Wider and lower than the template, the tree's rows showing whole.
    const QRect opened = kez::controls::DialogUnitsToPixels(0, 0, kOpenWidth, kOpenHeight);
    SetWindowPos(nullptr, 0, 0, std::max(window.Width(), opened.width()), std::max(kMinTrackHeight, opened.height()),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ArrangeLayout();
    // Where and as large as it was closed; centred over its owner the first time.
    kez::controls::KeepWindowPlace(*this, GetWindowStateKey());

    if (auto* shellApp = dynamic_cast<CKezDbManagerShellApp*>(app)) {
        if (const std::set<std::uint16_t>* servers = shellApp->GetSetOfGlobalServers())
            AttachServers(*servers, shellApp->GetCurrentServerHandle(), false);
    }
    if (GetCurrentServer() == 0)
        EnDisableCbServer();
    m_bInitialised = true;
    OnAfterChangingServer();
    ShowWindow(SW_SHOW);
    return TRUE;
}

CKezDbServer* CDlgDuplicates::SelectedServer() const
{
    const std::uint16_t current = GetCurrentServer();
    return current == 0 || current == CCbServerBase::kAllServers ? nullptr : FindServer(current);
}

void CDlgDuplicates::SetStatusText(const std::wstring& text)
{
    if (m_pStatusBar)
        m_pStatusBar->SetText(text.c_str(), 0, 0);
}

void CDlgDuplicates::SetPauseContinue(bool enable, const wchar_t* text)
{
    m_pbPauseContinue.EnableWindow(enable ? TRUE : FALSE);
    m_pbPauseContinue.SetWindowTextW(text);
}

CRowFiles* CDlgDuplicates::GetRowOfItem(HTREEITEM item) const
{
    return item ? reinterpret_cast<CRowFiles*>(m_tree.GetItemData(item)) : nullptr;
}

CRowFiles* CDlgDuplicates::GetFileRow(HTREEITEM item, CRowFiles** linkRow) const
{
    *linkRow = nullptr;
    CRowFiles* row = GetRowOfItem(item);
    if (!row || row->GetType() != kTypeFolderLink)
        return row;
    *linkRow = row;
    return GetRowOfItem(m_tree.GetParentItem(item));
}

// ---- Sessions and the search ----

void CDlgDuplicates::OnAfterChangingServer()
{
    if (!m_bInitialised)
        return;
    if (m_pThread)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    CKezDbServer* server = SelectedServer();
    if (server) {
        const std::wstring caption =
            L"Duplicates on server '" + server->GetServerName() + L"@" + server->GetHost() + L"'";
        SetWindowTextW(caption.c_str());
        CKezDbServers* servers = CKezDbServers::Instance();
        m_usServerId = servers ? servers->GetServerIdByName(CKezDbServerBase::GetDisplayName(server)) : 0;
        if (m_usServerId != 0 && !CreateSession())
            m_usServerId = 0;
    } else {
        SetWindowTextW(L"Duplicates");
        m_usServerId = 0;
    }
    if (m_usServerId == 0) {
        m_pbPauseContinue.EnableWindow(FALSE);
        return;
    }
    GetTypes();
    m_pThread = std::make_unique<CVThreadLoadDuplicates>(this);
    int result = 0;
    if (!m_pThread->Start(&result)) {
        m_pThread.reset();
        CleanupSession();
        m_pbPauseContinue.EnableWindow(FALSE);
        return;
    }
    m_pbPauseContinue.EnableWindow(TRUE);
}

bool CDlgDuplicates::CreateSession()
{
    if (m_pSession.load() || m_pAdmin.load())
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    CKezDbServer* server = SelectedServer();
    if (!server) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    CVExecuteSessions* pool = KezServers::GetWorkSessions();
    std::uint32_t reason = 0;
    CVDBConstants::DBERROR error;
    CKezDbServerBase* session = pool ? pool->Acquire(kModuleName, m_usServerId, false, server, nullptr, &reason, &error,
                                                     true, CVExecuteSessions::kNoTryLimit)
                                     : nullptr;
    if (!session) {
        ShowAppMessageBox(L"Sorry, there is no session available at the moment.\nPlease try again later!", L"", MB_OK,
                          0);
        return false;
    }
    m_pSession = session;
    m_pAdmin = new CVDBAdmin(session);
    return true;
}

void CDlgDuplicates::CleanupSession()
{
    delete m_pAdmin.exchange(nullptr);
    CKezDbServerBase* session = m_pSession.exchange(nullptr);
    if (!session)
        return;
    CVExecuteSessions* pool = KezServers::GetWorkSessions();
    if (!pool || !pool->Release(&session) || session)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

void CDlgDuplicates::GetTypes()
{
    m_mapTypes.clear();
    if (m_usServerId == 0)
        return;
    CVQZServersData::GetTypeNames(m_usServerId, &m_mapTypes);
    m_mapTypes.erase(1);
    m_mapTypes.erase(2);
}

void CDlgDuplicates::PauseThreadInternal()
{
    if (!m_pThread) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return;
    }
    // Waits until the thread stands at its pause point or has left its body.
    if (m_pThread->GetPauseCode() == 0)
        m_pThread->Pause(nullptr, 1);
    CleanupSession();
}

void CDlgDuplicates::ContinueThreadInternal()
{
    if (!m_pThread) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return;
    }
    if (CreateSession() && m_pThread->GetPauseCode() != 0)
        m_pThread->Continue(nullptr);
}

void CDlgDuplicates::OnClickedPbPauseContinue()
{
    std::wstring text;
    m_pbPauseContinue.GetWindowText(text);
    if (text == kPause) {
        PauseThreadInternal();
        m_pbPauseContinue.SetWindowTextW(kContinue);
    } else {
        ContinueThreadInternal();
        m_pbPauseContinue.SetWindowTextW(kPause);
    }
}

void CDlgDuplicates::KillWorker()
{
    SetPauseContinue(false, kPause);
    if (m_pThread) {
        if (m_pThread->IsRunning() && !m_pThread->Stop(nullptr, 1) && m_pThread->SetSelfDeleting()) {
            // Still running after the stop time-out: it deletes itself when it ends.
            (void)m_pThread.release();
        }
        m_pThread.reset();
    }
    if (m_hWnd) {
        for (UINT message : {g_uiInsertType, g_uiInsertDuplicates, g_uiRemoveType, g_uiFinished})
            kez::win::RemovePostedMessages(m_hWnd, message);
    }
    m_hCurrentType = nullptr;
    m_uiFilesShown = 0;
}

void CDlgDuplicates::KillWorkerAndCleanupSession()
{
    KillWorker();
    CleanupSession();
}

// ---- The thread ----

CDlgDuplicates::CVThreadLoadDuplicates::CVThreadLoadDuplicates(CDlgDuplicates* dialog)
    : CVThread(nullptr, 3, 0, "CVThread", true, false), m_pDialog(dialog),
      m_hReceiver(dialog ? dialog->GetSafeHwnd() : nullptr)
{
    if (!dialog)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

CDlgDuplicates::CVThreadLoadDuplicates::~CVThreadLoadDuplicates()
{
    // The body uses the dialog, so it ends before the object goes.
    if (IsRunning() && !IsSelfDeleting()) {
        Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
}

void CDlgDuplicates::CVThreadLoadDuplicates::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (PostMessageW(m_hReceiver, message, wParam, lParam))
        return;
    // A post that failed keeps its payload with the sender.
    if (message == g_uiInsertType)
        DeleteTypeName(reinterpret_cast<void*>(wParam));
    else if (message == g_uiInsertDuplicates)
        DeleteGroup(reinterpret_cast<void*>(wParam));
}

bool CDlgDuplicates::CVThreadLoadDuplicates::GoOn()
{
    PausePoint();
    return !IsStopRequested(nullptr);
}

void CDlgDuplicates::CVThreadLoadDuplicates::LoadGroup(std::uint16_t type, const CCRC64& checksum, int image)
{
    CKezDbServerBase* session = m_pDialog->m_pSession.load();
    if (!session)
        return;
    const CVDBFile file(session);
    CUUID uuid;
    if (!file.GetNextDuplicate(checksum, type, uuid))
        return;
    const CUUID first = uuid;
    CUUID other;
    if (!file.GetNextDuplicate(first, other, false))
        return;
    std::vector<CUUID> uuids{first};
    while (file.GetNextDuplicate(checksum, type, uuid))
        uuids.push_back(uuid);

    if (m_pDialog->m_pGroupUnderCollection)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    auto collected = std::make_unique<RowGroup>();
    m_pDialog->m_pGroupUnderCollection = collected.get();
    session->EnumTree(uuids, &CDlgDuplicates::EnumTreeCallback, m_pDialog, kGroupRequest, 0, nullptr, -1);
    m_pDialog->m_pGroupUnderCollection = nullptr;
    auto* group = new (std::nothrow) RowGroup(collected->begin(), collected->end());
    if (!group) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
        for (CRowFiles* row : *collected)
            delete row;
        return;
    }
    Post(g_uiInsertDuplicates, reinterpret_cast<WPARAM>(group), image);
}

DWORD CDlgDuplicates::CVThreadLoadDuplicates::DoProcessing()
{
    if (!m_pDialog || !m_pDialog->m_pSession.load()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        Post(g_uiFinished, 0, 0);
        return 1;
    }
    CCRC64 checksum(0, 0);
    bool stopped = false;
    for (const auto& [type, name] : m_pDialog->m_mapTypes) {
        if (!GoOn())
            break;
        const int image = kez::explore::GetImageIndexForObjectType(type);
        Sleep(0);
        Post(g_uiInsertType, reinterpret_cast<WPARAM>(new std::wstring(name)), image);
        checksum = CCRC64(0, 0);
        CVDBAdmin* admin = m_pDialog->m_pAdmin.load();
        int result = admin ? admin->GetNextDuplicate(type, checksum) : 0;
        while (result > 0) {
            if (!GoOn()) {
                stopped = true;
                break;
            }
            Sleep(0);
            LoadGroup(type, checksum, image);
            admin = m_pDialog->m_pAdmin.load();
            result = admin ? admin->GetNextDuplicate(type, checksum) : 0;
        }
        if (stopped)
            break;
        Post(g_uiRemoveType, 0, 0);
        // A failed query is no end of the duplicates: the search stops and says why.
        if (result < 0) {
            CKezDbServerBase* session = m_pDialog->m_pSession.load();
            m_pDialog->m_strSearchFailure = session ? kez::utils::FromUtf8(session->GetLastErrorStr()) : std::wstring();
            if (m_pDialog->m_strSearchFailure.empty())
                m_pDialog->m_strSearchFailure = L"the server did not answer";
            Post(g_uiFinished, kFinishedFailed, 0);
            return 1;
        }
    }
    Post(g_uiFinished, 0, 0);
    return 0;
}

bool CDlgDuplicates::EnumTreeCallback(const char* /*path*/, const VDBFD* data, void* context)
{
    auto* dialog = static_cast<CDlgDuplicates*>(context);
    if (!dialog) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    if (!data || !dialog->m_pGroupUnderCollection)
        return true;
    auto* row = new (std::nothrow)
        CRowFiles(dialog->m_usServerId, data->uuid, kez::utils::FromUtf8(data->name), data->type, data->size, false);
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
        return true;
    }
    row->AddDateCreated(CTimeVQZA(data->dateCreated));
    row->AddFolderLinks(data->folderLinks);
    row->AddFileLinks(data->fileLinks);
    dialog->m_pGroupUnderCollection->push_back(row);
    return true;
}

// ---- Receiving ----

LRESULT CDlgDuplicates::OnInsertType(WPARAM wParam, LPARAM lParam)
{
    const std::unique_ptr<std::wstring> name(reinterpret_cast<std::wstring*>(wParam));
    if (m_hCurrentType)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    m_hCurrentType =
        InsertTreeItem(m_tree, name ? *name : std::wstring(), static_cast<int>(lParam), TVI_ROOT, TVI_SORT, true, 0);
    if (!m_hCurrentType)
        KEZ_REPORT_ERROR(KezDebug::eFailedPostcondition, L"", true);
    return 0;
}

LRESULT CDlgDuplicates::OnInsertDuplicates(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<RowGroup, void (*)(RowGroup*)> group(reinterpret_cast<RowGroup*>(wParam), &DeleteRowGroup);
    if (!m_hCurrentType) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return 0;
    }
    if (!group || group->empty())
        return 0;

    const CRowFiles* representative = group->front();
    for (const CRowFiles* row : *group)
        if (row->GetDateCreated().GetTime() < representative->GetDateCreated().GetTime())
            representative = row;
    std::wstring count;
    KezAD::ADTexterDataDefault().GetText(count, static_cast<std::uint64_t>(group->size()));
    const std::wstring groupText = representative->GetName().GetText() + L" (" + count + L")";
    HTREEITEM groupItem = InsertTreeItem(m_tree, groupText, kGroupImage, m_hCurrentType, TVI_SORT, false, 0);
    if (!groupItem)
        return 0;

    std::stable_sort(group->begin(), group->end(), &LessForDuplicateRows);
    m_tree.SetItemColor(groupItem, GetColorOfRow(*group->front()));
    while (!group->empty()) {
        CRowFiles* row = group->front();
        HTREEITEM item = InsertTreeItem(m_tree, FileItemText(*row), static_cast<int>(lParam), groupItem, TVI_LAST, true,
                                        reinterpret_cast<LPARAM>(row));
        group->pop_front();
        if (!item) {
            delete row;
            continue;
        }
        m_tree.SetItemColor(item, GetColorOfRow(*row));
        ++m_uiFilesShown;
    }
    SetStatusText(L"Duplicates: " + KezUtilities::FormatNumber(m_uiFilesShown));
    return 0;
}

LRESULT CDlgDuplicates::OnRemoveType(WPARAM, LPARAM)
{
    if (!m_hCurrentType) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return 0;
    }
    if (!m_tree.GetChildItem(m_hCurrentType))
        m_tree.DeleteItem(m_hCurrentType);
    m_hCurrentType = nullptr;
    return 0;
}

LRESULT CDlgDuplicates::OnFinished(WPARAM wParam, LPARAM)
{
    SetPauseContinue(false, kPause);
    m_hCurrentType = nullptr;
    if (wParam == kFinishedFailed)
        SetStatusText(L"Duplicates: " + KezUtilities::FormatNumber(m_uiFilesShown) + L" ...search failed: " +
                      m_strSearchFailure);
    else
        SetStatusText(L"Duplicates: " + KezUtilities::FormatNumber(m_uiFilesShown) + L" ...done!");
    KillWorkerAndCleanupSession();
    return 0;
}

void CDlgDuplicates::OnDeleteitemTcDuplicates(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* notify = reinterpret_cast<const NMTREEVIEWW*>(header);
    delete reinterpret_cast<CRowFiles*>(notify->itemOld.lParam);
}

// ---- Folder links ----

void CDlgDuplicates::OnItemExpandingTcDuplicates(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* notify = reinterpret_cast<const NMTREEVIEWW*>(header);
    HTREEITEM item = notify->itemNew.hItem;
    CRowFiles* row = GetRowOfItem(item);
    if (!row || row->GetType() == kTypeFolderLink || !m_tree.ItemHasChildren(item) || m_tree.GetChildItem(item))
        return;
    CKezDbServer* server = SelectedServer();
    if (!server)
        return;
    m_hExpandingItem = item;
    m_expandingFile = row->GetUUID();
    m_bExpandingItemIsRed = m_tree.GetItemColor(item) == kRed;
    m_iLinkIcon = GetImageIndexForLink(kez::explore::GetImageIndexForObjectType(row->GetType()));
    const CVDBFile file(server);
    file.EnumFolderLinks(m_expandingFile, &CDlgDuplicates::EnumFolderLinksCallback, this, kFolderLinkRequest);
    m_hExpandingItem = nullptr;
}

bool CDlgDuplicates::EnumFolderLinksCallback(const char* path, const VDBFD* data, void* context)
{
    auto* dialog = static_cast<CDlgDuplicates*>(context);
    CKezDbServer* server = dialog ? dialog->SelectedServer() : nullptr;
    if (!server || !data || !dialog->m_hExpandingItem)
        return false;
    // A link to a folder that no longer exists leads nowhere; the server check lists it.
    if (data->IsMissing())
        return true;
    auto* row = new (std::nothrow) CRowFiles(0, data->uuid, std::wstring(), kTypeFolderLink, 0, false);
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
        return true;
    }
    std::wstring folder = path ? kez::utils::FromUtf8(path) : std::wstring();
    if (!folder.empty())
        folder.erase(0, 1);
    const std::wstring text = server->GetName(data->uuid, dialog->m_expandingFile) + L" (" + folder + L")";
    HTREEITEM item = InsertTreeItem(dialog->m_tree, text, dialog->m_iLinkIcon, dialog->m_hExpandingItem, TVI_SORT,
                                    false, reinterpret_cast<LPARAM>(row));
    if (!item) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        delete row;
        return true;
    }
    dialog->m_tree.SetItemColor(item, dialog->m_bExpandingItemIsRed ? kRed : kGreen);
    return true;
}

// ---- Commands ----

void CDlgDuplicates::OnRclickTcDuplicates(NMHDR*, LRESULT* result)
{
    *result = 0;
    const QPoint cursor = QCursor::pos();
    HTREEITEM item = m_tree.GetDropHilightItem();
    if (!item) {
        CPoint client(cursor.x(), cursor.y());
        m_tree.ScreenToClient(&client);
        item = m_tree.HitTest(client);
    }
    if (item)
        m_tree.SelectItem(item);
    else
        item = m_tree.GetSelectedItem();
    const CRowFiles* row = GetRowOfItem(item);
    if (!row)
        return;
    kez::properties::RegisterObjectLinksMenu();
    CMenu menu;
    CMenu* popup = nullptr;
    if (!menu.LoadMenu(kez::properties::kIdrMenuObjectLinks) || !(popup = menu.GetSubMenu(0))) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    if (row->GetType() == kTypeFolderLink)
        popup->SetDefaultItem(ID_POPUP_PROPERTIES);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x(), cursor.y(), this);
    menu.DestroyMenu();
}

void CDlgDuplicates::OnPopupTcDuplicates(UINT id)
{
    CRowFiles* linkRow = nullptr;
    CRowFiles* fileRow = GetFileRow(m_tree.GetSelectedItem(), &linkRow);
    if (!fileRow)
        return;
    kez::properties::IPropPageObjectNavigation& navigation = kez::properties::GetPropPageObjectNavigation();
    if (id == ID_POPUP_PROPERTIES) {
        m_hPropertySheet =
            navigation.ShowProperties(this, fileRow->GetServerIndex(), fileRow->GetUUID(), fileRow->GetName().GetText(),
                                      fileRow->GetType(), fileRow->GetSizeAndType().m_ui64Size);
        return;
    }
    if (id != ID_POPUP_OPEN_IN_EXPLORER)
        return;
    CUUID folder;
    if (linkRow) {
        folder = linkRow->GetUUID();
    } else {
        std::vector<CRowFiles> folders;
        CRowFiles::SFolderLinksOptions options;
        options.firstOnly = true;
        if (CRowFiles::GetFolderLinks(fileRow->GetServerIndex(), fileRow->GetUUID(), folders, options) > 0)
            folder = folders.front().GetUUID();
    }
    if (folder.IsNull() || !fileRow->GetKezDbServer())
        return;
    navigation.SelectInExplorer(fileRow->GetServerIndex(), folder, fileRow->GetUUID());
}

void CDlgDuplicates::OnDblclkTcDuplicates(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (GetCurrentServer() == 0 || !GetRowOfItem(m_tree.GetSelectedItem()))
        return;
    OnPopupTcDuplicates(ID_POPUP_PROPERTIES);
    SetTimer(kPropertiesTimer, 0);
}

void CDlgDuplicates::OnTimer(UINT_PTR id)
{
    if (id != kPropertiesTimer)
        return;
    KillTimer(kPropertiesTimer);
    if (m_hPropertySheet && ::IsWindow(m_hPropertySheet)) {
        if (CWnd* sheet = CWnd::FromHandle(m_hPropertySheet))
            sheet->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    m_hPropertySheet = nullptr;
}

BOOL CDlgDuplicates::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg || pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_DELETE)
        return CResizableDialog::PreTranslateMessage(pMsg);
    CRowFiles* linkRow = nullptr;
    const CRowFiles* fileRow = GetFileRow(m_tree.GetSelectedItem(), &linkRow);
    if (!fileRow)
        return TRUE;
    // The item keeps its own row: a later delete of the file item must not carry this folder.
    CRowFiles entry(*fileRow);
    if (linkRow)
        entry.SetOrAddSourceFolderUUID(linkRow->GetUUID());
    CActionLogWorkerDeleteRowFiles::OpenActionLog(entry.GetServerIndex(), {&entry}, AfxGetMainWnd(), true, nullptr, 0);
    return TRUE;
}

// ---- Server changes and closing ----

void CDlgDuplicates::OnSelchangeServer()
{
    KillWorkerAndCleanupSession();
    SelChangeServer();
}

void CDlgDuplicates::OnBeforeChangingServer()
{
    if (!m_bInitialised || !SelectedServer())
        return;
    KillWorkerAndCleanupSession();
    m_tree.DeleteAllItems();
}

bool CDlgDuplicates::OnPreDetachServer(CKezDbServer* server)
{
    if (!m_bInitialised || m_usServerId == 0 || !server)
        return true;
    CKezDbServers* servers = CKezDbServers::Instance();
    CKezDbServer* current = servers ? servers->GetServer(m_usServerId) : nullptr;
    if (current && CKezDbServerBase::GetDisplayName(server) == CKezDbServerBase::GetDisplayName(current)) {
        KillWorkerAndCleanupSession();
        m_tree.DeleteAllItems();
    }
    return true;
}

void CDlgDuplicates::OnCancel()
{
    DestroyWindow();
}

void CDlgDuplicates::OnDestroy()
{
    ShowWindow(SW_HIDE);
    CResizableDialog::OnDestroy();
    DetachAllServers();
    // Whatever the detach left: the search stops and every row goes with its item.
    KillWorkerAndCleanupSession();
    m_tree.DeleteAllItems();
    if (m_pStatusBar)
        m_pStatusBar->DestroyWindow();
}

void CDlgDuplicates::PostNcDestroy()
{
    m_mapTypes.clear();
    m_pStatusBar.reset();
    if (m_bCreated)
        delete this;
}
