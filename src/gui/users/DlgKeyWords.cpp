/*
 * Runs a modeless window that deletes itself and shows the keywords of one server at a time. A
 * change of server ends in OnAfterChangingServer, which calls FillKeywordList. That reads through
 * a loader with its own session, or on the window's connection when none is free.
 * OnMsgKeywordsRead leads a finished load to FinishLoad and ApplyKeywordRows, which hands the rows
 * to the list. Changes of the selection go through UpdateControls, which keeps the buttons and the
 * file list in step. A running load is cancelled before its server is detached or the window goes.
 */
#include "gui/users/DlgKeyWords.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/controls/WindowPlace.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/preferences/PageControls.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/users/KeywordListLoader.h"

#include <QCursor>
#include <QWidget>

#include <deque>

namespace {

// The address of this constant, not just its value, identifies the window to the windows manager.
// The constructor and Display have to pass the same object, or Display would not find a window
// that is already open.
constexpr unsigned kKeyWordsWindowId = CDlgKeyWords::IDD;
constexpr int kWidthDlu = 466;
constexpr int kHeightDlu = 425;
constexpr int kKeyWordsStatusBarHeight = 22;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

constexpr const wchar_t* kLoadModule = L"CDlgKeyWords::FillKeywordList";

void RegisterContextMenus()
{
    using kez::ui::MenuItem;
    using kez::ui::MenuPopup;
    using kez::ui::MenuSeparator;
    // A static local is initialised once, so the templates are registered with the first window
    // and later windows skip this.
    static const bool registered = [] {
        bool ok = kez::ui::RegisterMenuTemplate(
            CDlgKeyWords::IDR_MENU_KEYWORDS,
            {MenuPopup(L"Popup LcKeywords", {
                                                MenuItem(CDlgKeyWords::ID_KEYWORD_NEW, L"&New\tCtrl+N"),
                                                MenuSeparator(),
                                                MenuItem(CDlgKeyWords::ID_KEYWORD_RENAME, L"&Rename\tCtrl+R / F2"),
                                                MenuSeparator(),
                                                MenuItem(CDlgKeyWords::ID_KEYWORD_DELETE, L"&Delete\tDel"),
                                                MenuSeparator(),
                                                MenuItem(CDlgKeyWords::ID_KEYWORD_GET_FILES, L"&Get assigned files"),
                                                MenuSeparator(),
                                                MenuItem(CDlgKeyWords::ID_KEYWORD_REFRESH, L"R&efresh\tF5"),
                                            })});
        // The call stands to the left of && ok, so the files menu is registered even when the
        // keywords menu failed.
        ok = kez::ui::RegisterMenuTemplate(
                 CDlgKeyWords::IDR_MENU_FILES,
                 {MenuPopup(L"Popup LcAssignedfiles",
                            {
                                MenuItem(CDlgKeyWords::ID_FILE_PROPERTIES, L"&Properties..."),
                                MenuSeparator(),
                                MenuItem(CDlgKeyWords::ID_FILE_REMOVE_KEYWORDS, L"&Remove keyword(s)"),
                            })}) &&
             ok;
        return ok;
    }();
    (void)registered;
}

// Gives null for a negative index and for a row of another type. The -1 that GetNextItem returns
// at the end can therefore be passed straight in, and callers have to test the result.
const CRowKeyword* KeywordAt(const CVListCtrl& list, int index)
{
    if (index < 0)
        return nullptr;
    return dynamic_cast<const CRowKeyword*>(list.GetRowAt(static_cast<std::uint64_t>(index)));
}

// A row without the count column counts as 0 and is treated like an unused keyword: it may be
// deleted and has no files to get.
std::uint64_t ObjectCountOf(const CRowKeyword& row)
{
    return row.HasColumn(CRowKeyword::eColObjectCount) ? row.GetColumn<unsigned long>(CRowKeyword::eColObjectCount) : 0;
}

} // namespace

// The two command ranges take every id from their first to their last, so the menu ids between
// them have to stay in one run and each needs a case in its handler. Drags with the left and the
// right button share one handler. The registered messages get their numbers at run time and so
// need their own kind of entry.
BEGIN_MESSAGE_MAP(CDlgKeyWords, CResizableDialog)
ON_WM_DESTROY()
ON_CONTROL(CBN_SELCHANGE, CDlgKeyWords::IDC_CB_SERVER, &CDlgKeyWords::OnSelChangeServer)
ON_COMMAND(CDlgKeyWords::IDC_PB_NEW, &CDlgKeyWords::OnPbNew)
ON_COMMAND(CDlgKeyWords::IDC_PB_RENAME, &CDlgKeyWords::OnPbRename)
ON_COMMAND(CDlgKeyWords::IDC_PB_DELETE, &CDlgKeyWords::OnPbDelete)
ON_COMMAND(CDlgKeyWords::IDC_PB_REFRESH, &CDlgKeyWords::OnPbRefresh)
ON_COMMAND(CDlgKeyWords::IDC_PB_CLOSE, &CDlgKeyWords::OnPbClose)
ON_COMMAND(CDlgKeyWords::IDC_PB_GET_FILES, &CDlgKeyWords::GetFilesOfSelectedKeywords)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgKeyWords::IDC_LC_KEYWORDS, &CDlgKeyWords::OnLvnItemChangedKeywords)
ON_NOTIFY(NM_DBLCLK, CDlgKeyWords::IDC_LC_KEYWORDS, &CDlgKeyWords::OnNmDblclkKeywords)
ON_NOTIFY(NM_RCLICK, CDlgKeyWords::IDC_LC_KEYWORDS, &CDlgKeyWords::OnNmRclickKeywords)
ON_NOTIFY(LVN_BEGINDRAG, CDlgKeyWords::IDC_LC_KEYWORDS, &CDlgKeyWords::OnLvnBeginDragKeywords)
ON_NOTIFY(LVN_BEGINRDRAG, CDlgKeyWords::IDC_LC_KEYWORDS, &CDlgKeyWords::OnLvnBeginDragKeywords)
ON_NOTIFY(LVN_BEGINLABELEDIT, CDlgKeyWords::IDC_LC_KEYWORDS, &CDlgKeyWords::OnLvnBeginLabelEdit)
ON_NOTIFY(LVN_ENDLABELEDIT, CDlgKeyWords::IDC_LC_KEYWORDS, &CDlgKeyWords::OnLvnEndLabelEdit)
ON_NOTIFY(CDlgKeyWords::kNotifyDeleteKey, CDlgKeyWords::IDC_LC_KEYWORDS, &CDlgKeyWords::OnDeleteKeyKeywords)
ON_NOTIFY(NM_DBLCLK, CDlgKeyWords::IDC_LC_FILES, &CDlgKeyWords::OnNmDblclkFiles)
ON_NOTIFY(NM_RCLICK, CDlgKeyWords::IDC_LC_FILES, &CDlgKeyWords::OnNmRclickFiles)
ON_COMMAND_RANGE(CDlgKeyWords::ID_KEYWORD_NEW, CDlgKeyWords::ID_KEYWORD_REFRESH, &CDlgKeyWords::OnKeywordCommand)
ON_COMMAND_RANGE(CDlgKeyWords::ID_FILE_PROPERTIES, CDlgKeyWords::ID_FILE_REMOVE_KEYWORDS, &CDlgKeyWords::OnFileCommand)
ON_REGISTERED_MESSAGE(CLabelEdit::m_stcuiMessageIdEditLabel, &CDlgKeyWords::OnMsgEditLabel)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CDlgKeyWords::OnMsgAttachServer)
ON_REGISTERED_MESSAGE(CDlgKeyWords::m_msgKeywordsRead, &CDlgKeyWords::OnMsgKeywordsRead)
END_MESSAGE_MAP()

const UINT CDlgKeyWords::m_msgKeywordsRead = ::RegisterWindowMessageW(L"CDlgKeyWords::m_msgKeywordsRead");

// ---- Life ----

CDlgKeyWords* CDlgKeyWords::Display(CWnd* parent)
{
    // There is one such window at most: a further call brings the open one to the front and
    // returns it.
    if (CVWindowsManager::ActivateManagedWindow(&kKeyWordsWindowId))
        return dynamic_cast<CDlgKeyWords*>(CVWindowsManager::GetManagedWnd(&kKeyWordsWindowId));
    auto* window = new CDlgKeyWords(parent);
    // The constructor has already tried to create the window, so a missing handle means that this
    // failed. m_bDeleteWithWindow is still false then, and the object has to be deleted here.
    if (!window->GetSafeHwnd()) {
        delete window;
        return nullptr;
    }
    return window;
}

CDlgKeyWords::CDlgKeyWords(CWnd* parent)
    : CResizableDialog(IDD, nullptr),
      CKezDbServerListForCbServer(&m_cbServer, /*doCallOnPostAttachServer=*/false, /*doCallOnPreDetachServer=*/false,
                                  /*doCallOnBeforeChangingServer=*/false, /*supportAllServers=*/false),
      IVWindowManaged(&kKeyWordsWindowId, &m_hWnd)
{
    m_strCaption = L"Keywords";
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE;
    m_dwExStyle = WS_EX_APPWINDOW;
    const RECT size = ::DialogUnitsToPixels(0, 0, kWidthDlu, kHeightDlu);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
    RegisterContextMenus();
    // From here on PostNcDestroy frees the object together with its window, so nobody else may
    // delete it. The flag is set only after Create has succeeded, which leaves a failed object to
    // Display.
    if (Create(IDD, parent ? parent : AfxGetMainWnd()))
        m_bDeleteWithWindow = true;
}

// Repeats the clearing of OnDestroy for an object whose window was never created. After a normal
// OnDestroy there is nothing left to do: CancelLoad returns at once without a loader, and the
// lists are already empty.
CDlgKeyWords::~CDlgKeyWords()
{
    CancelLoad();
    m_lcKeywords.DeleteAllRows(false, false);
    m_lcFiles.DeleteAllRows(false, false);
}

void CDlgKeyWords::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
}

void CDlgKeyWords::PostNcDestroy()
{
    m_pStatusBar.reset();
    // A window whose creation failed is deleted by Display.
    if (m_bDeleteWithWindow)
        delete this;
}

void CDlgKeyWords::OnCancel()
{
    // Modeless: never ended, only destroyed.
    DestroyWindow();
}

void CDlgKeyWords::OnPbClose()
{
    OnCancel();
}

void CDlgKeyWords::OnDestroy()
{
    ShowWindow(SW_HIDE);
    // The load has to end before the servers are detached, as it reads from one of them, and
    // before the list it would fill is cleared.
    CancelLoad();
    CResizableDialog::OnDestroy();
    DetachAllServers();
    m_lcKeywords.DeleteAllRows(false, false);
    m_lcFiles.DeleteAllRows(false, false);
    if (m_pStatusBar)
        m_pStatusBar->DestroyWindow();
}

// ---- Initialisation ----

void CDlgKeyWords::CreateControls()
{
    using kez::controls::CreateDialogButton;
    using kez::controls::CreateDialogStatic;
    // The server box spans the list and the buttons up to the separator: a server's name with
    // its user is wider than the list.
    m_gbServer.Create(L"Button", L"Server", WS_CHILD | WS_VISIBLE, ::DialogUnitsToPixels(5, 5, 200, 30), this,
                      static_cast<UINT>(IDC_GB_SERVER));
    m_cbServer.Create(L"ComboBox", nullptr, kChild | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL,
                      ::DialogUnitsToPixels(10, 15, 190, 55), this, static_cast<UINT>(IDC_CB_SERVER));
    CreateDialogStatic(m_stKeywords, *this, IDC_ST_KEYWORDS, L"Keywords:", SS_LEFT, 5, 40, 145, 8);
    // LVS_SHOWSELALWAYS keeps the selection visible while a button has the focus, which matters
    // because the buttons act on it. LVS_EDITLABELS allows renaming in place, and LVS_OWNERDATA
    // makes the control ask for its texts instead of storing them.
    m_lcKeywords.Create(L"ListView", nullptr,
                        kChild | WS_BORDER | LVS_REPORT | LVS_EDITLABELS | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                        ::DialogUnitsToPixels(5, 50, 145, 360), this, static_cast<UINT>(IDC_LC_KEYWORDS));
    CreateDialogButton(m_pbNew, *this, IDC_PB_NEW, L"&New", 155, 49, 50, 14);
    CreateDialogButton(m_pbRename, *this, IDC_PB_RENAME, L"&Rename", 155, 69, 50, 14);
    CreateDialogButton(m_pbDelete, *this, IDC_PB_DELETE, L"&Delete", 155, 89, 50, 14);
    CreateDialogButton(m_pbRefresh, *this, IDC_PB_REFRESH, L"R&efresh", 155, 114, 50, 14);
    CreateDialogStatic(m_stSeparator, *this, IDC_ST_SEPARATOR, L"", SS_ETCHEDVERT | SS_SUNKEN, 210, 5, 1, 405);
    m_stSeparator.EnableWindow(FALSE);
    CreateDialogButton(m_pbGetFiles, *this, IDC_PB_GET_FILES, L"Get files containing the selected keyword(s)", 215, 15,
                       245, 14);
    // Nothing is selected yet. UpdateButtons enables the button once the selection has objects.
    m_pbGetFiles.EnableWindow(FALSE);
    CreateDialogStatic(m_stFiles, *this, IDC_ST_FILES, L"Files containing the selected keyword(s):", SS_LEFT, 215, 40,
                       245, 8);
    m_lcFiles.Create(L"ListView", nullptr, kChild | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                     ::DialogUnitsToPixels(215, 50, 245, 360), this, static_cast<UINT>(IDC_LC_FILES));
    CreateDialogButton(m_pbClose, *this, IDC_PB_CLOSE, L"Close", 155, 395, 50, 14);

    RECT client{};
    GetClientRect(&client);
    // A strip along the lower edge of the client area: with a client height of 800 pixels it runs
    // from 778 to 800.
    const RECT bar{0, client.bottom - kKeyWordsStatusBarHeight, client.right, client.bottom};
    m_pStatusBar = std::make_unique<CStatusBarCtrl>();
    m_pStatusBar->Create(WS_CHILD | WS_VISIBLE, bar, this, static_cast<UINT>(IDC_STATUS_BAR));
}

void CDlgKeyWords::SetUpKeywordList()
{
    m_lcKeywords.SetExtendedStyle(m_lcKeywords.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    // The Del key comes back as a notification with this code, which the message map sends to
    // OnDeleteKeyKeywords.
    m_lcKeywords.SetNotifyDeleteKey(kNotifyDeleteKey);
    const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::ADTexterNull(L"N/A"), L"N/A");
    const SVListCtrlColumnNullInfo plainOrder(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    // Names are ordered with regard to case, unlike the numeric columns, which use the plain
    // order.
    const SVListCtrlColumnNullInfo nameOrder(
        ADLesser<std::wstring, ADLesserDataCaseRegarding>(ADLesserDataCaseRegarding(true)),
        KezAD::GetGlobalDefaultNullLesser());
    const SVListCtrlColumn common;
    // Fixes what the columns have in common, so that the definitions below differ only in id,
    // name, width, alignment and order.
    const auto column = [&](std::int32_t id, const wchar_t* name, std::uint32_t width, std::uint32_t alignment,
                            const SVListCtrlColumnNullInfo& order) {
        return SVListCtrlColumn(id, name, width, alignment, false, text, order, false, 0, false,
                                common.m_uiBackgroundColor, true, true, true);
    };
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(CRowKeyword::eColKeyword,
                         column(CRowKeyword::eColKeyword, L"Keyword", 145, SVListCtrlColumn::kAlignLeft, nameOrder));
    columns.emplace_back(CRowKeyword::eColObjectCount,
                         column(CRowKeyword::eColObjectCount, L"No. of obj.", SVListCtrlColumn::kWidthFill,
                                SVListCtrlColumn::kAlignRight, plainOrder));
    columns.emplace_back(CRowKeyword::eColKeywordId,
                         column(CRowKeyword::eColKeywordId, L"Id", 40, SVListCtrlColumn::kAlignRight, plainOrder));
    m_lcKeywords.SetColumns(columns);
    // The id column is defined above but not displayed. It still forms a column set of its own
    // below.
    m_lcKeywords.DisplayColumns({CRowKeyword::eColKeyword, CRowKeyword::eColObjectCount}, false);
    m_lcKeywords.SortByColumn(CRowKeyword::eColKeyword, false, false, false, true);
    m_lcKeywords.AddToColumnSet(CRowKeyword::eColKeyword);
    m_lcKeywords.AddColumnSet({CRowKeyword::eColKeywordId});
}

BOOL CDlgKeyWords::OnInitDialog()
{
    CPersistentWaitCursor wait;
    CResizableDialog::OnInitDialog();
    if (CWinApp* app = AfxGetApp())
        if (auto* kezApp = dynamic_cast<CKezDbManagerApp*>(app))
            kezApp->ApplyMainFrameIcons(this);
    kez::ui::InstallPreTranslateWalk();
    CreateControls();
    SetUpKeywordList();
    SetUpFileList();

    // The controls have to exist before they can be anchored. Both lists grow with the window's
    // height, but of the two only the file list also grows in width, so the left half keeps its
    // layout.
    AddAnchor(IDC_GB_SERVER, TOP_LEFT, TOP_LEFT);
    AddAnchor(IDC_CB_SERVER, TOP_LEFT, TOP_LEFT);
    AddAnchor(IDC_ST_KEYWORDS, TOP_LEFT, TOP_LEFT);
    AddAnchor(IDC_LC_KEYWORDS, TOP_LEFT, BOTTOM_LEFT);
    for (int id : {IDC_PB_NEW, IDC_PB_RENAME, IDC_PB_DELETE, IDC_PB_REFRESH})
        AddAnchor(static_cast<UINT>(id), TOP_LEFT, TOP_LEFT);
    AddAnchor(IDC_ST_SEPARATOR, TOP_LEFT, BOTTOM_LEFT);
    AddAnchor(IDC_PB_GET_FILES, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ST_FILES, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_LC_FILES, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_CLOSE, BOTTOM_LEFT, BOTTOM_LEFT);
    AddAnchor(IDC_STATUS_BAR, BOTTOM_LEFT, BOTTOM_RIGHT);
    SetMinTrackSize(CSize(kMinTrackWidth, kMinTrackHeight));
    ApplyTrackSizes();
    kez::controls::KeepWindowPlace(*this, GetWindowStateKey());

    std::set<std::uint16_t> servers;
    std::uint16_t current = 0;
    // Without the shell application the set stays empty and the current server 0, and the window
    // opens with no server.
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp()) {
        if (const std::set<std::uint16_t>* global = app->GetSetOfGlobalServers())
            servers = *global;
        current = app->GetCurrentServerHandle();
    }
    AttachServers(servers, current, false);
    // Without a current server the attaching has not led to OnAfterChangingServer, so it is called
    // here to set the caption, the disabled buttons and the count.
    if (GetCurrentServer() == 0) {
        EnDisableCbServer();
        OnAfterChangingServer();
    }

    SetDefID(IDC_PB_CLOSE);
    m_lcKeywords.SetFocus();
    ShowWindow(SW_SHOW);
    // FALSE tells the dialog that the focus has already been set. TRUE would move it from the
    // keyword list to the first control.
    return FALSE;
}

// An id without a case, IDC_PB_CLOSE among them, gives the Close button, so a new button needs a
// case of its own here.
CButton& CDlgKeyWords::GetButton(int id)
{
    switch (id) {
    case IDC_PB_NEW:
        return m_pbNew;
    case IDC_PB_RENAME:
        return m_pbRename;
    case IDC_PB_DELETE:
        return m_pbDelete;
    case IDC_PB_REFRESH:
        return m_pbRefresh;
    case IDC_PB_GET_FILES:
        return m_pbGetFiles;
    default:
        return m_pbClose;
    }
}

// ---- Servers ----

CKezDbServer* CDlgKeyWords::GetServer() const
{
    const std::uint16_t id = GetCurrentServer();
    if (id == 0)
        return nullptr;
    // The constructor turns off support for the entry that stands for all servers, so meeting it
    // here is reported as an error and treated like no server.
    if (id == CCbServerBase::kAllServers) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return nullptr;
    }
    // Under the registry's lock; ids above its count give null.
    return CKezDbServers::GetInstance()->GetServer(id);
}

std::uint16_t CDlgKeyWords::GetServerIdOfCurrent() const
{
    CKezDbServer* server = GetServer();
    if (!server)
        return 0;
    // Looks the id up by the server's display name instead of returning the combo's handle. Both
    // no server and the id for all servers come out as 0, so callers have a single value to test.
    const std::uint16_t id = CKezDbServers::GetInstance()->GetServerIdByName(CKezDbServerBase::GetDisplayName(server));
    return id == CCbServerBase::kAllServers ? 0 : id;
}

void CDlgKeyWords::OnSelChangeServer()
{
    SelChangeServer();
}

void CDlgKeyWords::OnAfterChangingServer()
{
    CKezDbServer* server = GetServer();
    if (server) {
        SetWindowText((L"Administer keywords on server '" + CKezDbServerBase::GetDisplayName(server) + L"'").c_str());
        ApplyServerToFileList(GetServerIdOfCurrent());
        m_pbNew.EnableWindow(TRUE);
    } else {
        // Rename and Delete are switched off here but not switched on in the other branch, because
        // with a server they depend on the selection and are left to UpdateButtons.
        SetWindowText(L"Administer keywords");
        m_pbNew.EnableWindow(FALSE);
        m_pbRename.EnableWindow(FALSE);
        m_pbDelete.EnableWindow(FALSE);
    }
    m_pbRefresh.EnableWindow(server ? TRUE : FALSE);
    // The listed rows belong to the previous server, so their selection means nothing for the new
    // one. The flag makes the fill empty the list first and select the first row at its end.
    m_bRefreshKeepsSelection = false;
    FillKeywordList();
}

bool CDlgKeyWords::OnServerAttached(const HWND*, const unsigned short* serverHandle, bool flag)
{
    if (!serverHandle)
        return false;
    // The attaching is not done here but left to a message to this window, which OnMsgAttachServer
    // handles.
    return PostMsgAttachServer(GetSafeHwnd(), *serverHandle, flag);
}

LRESULT CDlgKeyWords::OnMsgAttachServer(WPARAM wParam, LPARAM lParam)
{
    // Server handles have 16 bits and 0 means none, so only 1 to 65535 pass. Without the upper
    // check a value of 65536 would be cut down to 0.
    if (wParam == 0 || wParam > 0xFFFF)
        return 1;
    return CKezDbServerList::OnMsgAttachServer(wParam, lParam);
}

bool CDlgKeyWords::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    if (!serverHandle)
        return false;
    // Has to be read before DetachServer, which may change the current server. The load is
    // cancelled first for the same server, as it would go on reading from one that is leaving.
    const bool wasCurrent = GetCurrentServer() == *serverHandle;
    if (wasCurrent)
        CancelLoad();
    const bool detached = DetachServer(*serverHandle, flag);
    // The combo base only tells of a change to another server; the last one leaving is
    // told here.
    if (wasCurrent && GetCurrentServer() == 0)
        OnAfterChangingServer();
    return detached;
}

// ---- Filling ----

void CDlgKeyWords::SetKeywordCountText()
{
    // The bar is created last in CreateControls and released in PostNcDestroy, so a call outside
    // that span does nothing.
    if (m_pStatusBar && m_pStatusBar->GetSafeHwnd())
        m_pStatusBar->SetText((L"Keywords: " + std::to_wstring(m_lcKeywords.GetRowCount())).c_str(), 0, 0);
}

void CDlgKeyWords::FillKeywordList()
{
    // A fill that empties the list stays one when a refresh replaces it before its end.
    const bool keep = m_bRefreshKeepsSelection && !(m_pLoader && !m_bLoadKeepsSelection);
    // Must come after keep is worked out, since it drops the loader looked at there. Example: a
    // change of server starts a load that does not keep the selection, and F5 follows before its
    // end. The refresh asks to keep it, but the unfinished load makes keep false, so the list
    // still ends with its first row selected.
    CancelLoad();
    CKezDbServer* server = GetServer();
    // When the selection is kept, the old rows stay in view until the new ones are merged in.
    // Otherwise the list is emptied at once, and the buttons and file list follow.
    if (!server || !keep) {
        m_lcKeywords.DeleteAllRows(server == nullptr, true);
        SetKeywordCountText();
        UpdateControls();
    }
    if (!server)
        return;

    m_bLoadKeepsSelection = keep;
    // Each load gets a number of its own, by which OnMsgKeywordsRead tells its message from that
    // of a load already replaced.
    auto loader = std::make_unique<CKeywordListLoader>(GetSafeHwnd(), m_msgKeywordsRead, ++m_wpLoadNumber);
    auto session = std::make_unique<CVAcquireExecuteSession>();
    session->AcquireSilently(GetCurrentServer(), kLoadModule, loader.get(), false, nullptr);
    // m_pLoader is set only for a load that has started, as CancelLoad and FinishLoad take its
    // presence to mean that one is under way. If there is no session or the start fails, the local
    // loader is dropped and the code below reads instead. The wait cursor lasts as long as the
    // load.
    if (session->GetSession() && loader->Start(std::move(session))) {
        m_pLoader = std::move(loader);
        m_pLoadWaitCursor = std::make_unique<CPersistentWaitCursor>();
        return;
    }
    // Without a free session the window's own connection reads here.
    std::deque<CRowKeyword*> read;
    CRowKeyword::SGetKeywordsParams params;
    params.db = server;
    params.rows = &read;
    // This reads on the calling thread, so the window does not respond until it returns. The rows
    // are applied straight away, without a message.
    CRowKeyword::GetKeywords(params);
    ApplyKeywordRows(read, keep);
}

// Cancel asks the load to stop and Wait stays until it has, so the loader is not destroyed while
// still at work. The rows it has read are not shown. Without a load this does nothing, so it can
// be called at any time.
void CDlgKeyWords::CancelLoad()
{
    if (!m_pLoader)
        return;
    m_pLoader->Cancel();
    m_pLoader->Wait();
    m_pLoader.reset();
    m_pLoadWaitCursor.reset();
}

void CDlgKeyWords::FinishLoad()
{
    if (!m_pLoader)
        return;
    // Returns at once when called for the loader's message, as the load has ended by then. Called
    // from PreTranslateMessage it may block until the rows are there.
    m_pLoader->Wait();
    const bool cancelled = m_pLoader->IsCancelled();
    // The rows are taken out and the loader is released before they are applied, so handlers run
    // by the filling of the list find no load under way.
    std::deque<CRowKeyword*> read = m_pLoader->TakeRows();
    m_pLoader.reset();
    m_pLoadWaitCursor.reset();
    if (!cancelled)
        ApplyKeywordRows(read, m_bLoadKeepsSelection);
    // ApplyKeywordRows empties the deque when it takes the rows over, so this frees only those of
    // a cancelled load.
    for (CRowKeyword* row : read)
        delete row;
}

LRESULT CDlgKeyWords::OnMsgKeywordsRead(WPARAM wParam, LPARAM)
{
    // A message from a replaced load may still arrive: if load 4 was cancelled and load 5 is
    // running, one carrying 4 is ignored and the loader of 5 is left alone.
    if (m_pLoader && wParam == m_pLoader->GetLoadNumber() && m_pLoader->HasEnded())
        FinishLoad();
    return 0;
}

// Takes over the rows and leaves the deque empty, so the caller must not free or use them
// afterwards.
void CDlgKeyWords::ApplyKeywordRows(std::deque<CRowKeyword*>& read, bool keepSelection)
{
    if (keepSelection) {
        CVListCtrl::SyncRows rows;
        for (CRowKeyword* row : read) {
            if (!row) {
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
                continue;
            }
            // With two rows of the same key emplace keeps the first. The second is in no container
            // then and has to be deleted here.
            if (!rows.emplace(row->GetKeyText(), row).second) {
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
                delete row;
            }
        }
        read.clear();
        // Merges by key instead of refilling: rows whose key was not read again are removed and
        // the values of the others are updated, which lets the selection survive.
        m_lcKeywords.SyncRowsByKey(rows, /*deleteMissing=*/true, /*updateValues=*/true, /*forceResort=*/false);
    } else {
        const CVListCtrl::Rows rows(read.begin(), read.end());
        read.clear();
        // Drawing is off while the rows are added and sorted, so the list does not flicker through
        // an unsorted state. It has to be turned on again before Invalidate can show the result.
        m_lcKeywords.SetRedraw(FALSE);
        m_lcKeywords.AddRows(rows, /*updateCount=*/true, /*allowScroll=*/false, /*invalidateAll=*/true);
        // The count column fills what the others leave of the list's viewport, which is
        // narrower by the vertical scroll bar once the rows overflow a page.
        m_lcKeywords.Sort(false);
        m_lcKeywords.SetRedraw(TRUE);
        m_lcKeywords.Invalidate();
    }
    SetKeywordCountText();
    // A fresh fill starts with the first row selected. UpdateControls is called in addition
    // because an empty list has no row to select and so nothing that would report a change.
    if (!keepSelection) {
        if (m_lcKeywords.GetRowCount() > 0)
            m_lcKeywords.SelectRowAt(0, true, true);
        UpdateControls();
    }
}

// ---- Selection ----

bool CDlgKeyWords::AreAllSelectedKeywordsUsed() const
{
    // Stops at the first selected keyword without objects, so counts of 3 and 0 give false, while
    // 3 and 1 give true. The variable any makes an empty selection false too, which a plain loop
    // would report as all used.
    bool any = false;
    for (int i = m_lcKeywords.GetNextItem(-1, LVNI_SELECTED); i != -1; i = m_lcKeywords.GetNextItem(i, LVNI_SELECTED)) {
        const CRowKeyword* row = KeywordAt(m_lcKeywords, i);
        if (!row || ObjectCountOf(*row) == 0)
            return false;
        any = true;
    }
    return any;
}

std::uint64_t CDlgKeyWords::GetObjectCountOfSelection() const
{
    // The sum runs over keywords, and UpdateButtons and PrepareKeywordMenu only ask whether it is
    // above 0.
    std::uint64_t sum = 0;
    for (int i = m_lcKeywords.GetNextItem(-1, LVNI_SELECTED); i != -1; i = m_lcKeywords.GetNextItem(i, LVNI_SELECTED))
        if (const CRowKeyword* row = KeywordAt(m_lcKeywords, i))
            sum += ObjectCountOf(*row);
    return sum;
}

void CDlgKeyWords::UpdateButtons()
{
    // Without a list window the selection counts as empty, which leaves the three buttons
    // disabled.
    const UINT selected = m_lcKeywords.GetSafeHwnd() ? m_lcKeywords.GetSelectedCount() : 0;
    const bool server = GetServer() != nullptr;
    m_pbRename.EnableWindow(server && selected == 1 ? TRUE : FALSE);
    // Delete needs at least one unused keyword, not a wholly unused selection: with counts of 3
    // and 0 it is enabled, with 3 and 1 it is not.
    m_pbDelete.EnableWindow(server && selected > 0 && !AreAllSelectedKeywordsUsed() ? TRUE : FALSE);
    m_pbGetFiles.EnableWindow(server && selected > 0 && GetObjectCountOfSelection() > 0 ? TRUE : FALSE);
}

void CDlgKeyWords::UpdateControls()
{
    UpdateButtons();
    const UINT selected = m_lcKeywords.GetSafeHwnd() ? m_lcKeywords.GetSelectedCount() : 0;

    // m_nFilesKeywordId names the keyword whose files are listed, and 0 stands for none. The file
    // list stays only while that keyword is the single one selected. With files of id 12 listed,
    // selecting id 15, or 12 and 15 together, clears them and sets the id back to 0.
    bool matches = m_nFilesKeywordId == 0 && selected == 0;
    if (selected == 1 && m_nFilesKeywordId > 0) {
        const CRowKeyword* row = KeywordAt(m_lcKeywords, m_lcKeywords.GetNextItem(-1, LVNI_SELECTED));
        matches = row && row->GetKeywordID() == static_cast<unsigned short>(m_nFilesKeywordId);
    }
    if (!matches) {
        if (m_lcFiles.GetRowCount() > 0)
            m_lcFiles.DeleteAllRows(true, true);
        m_nFilesKeywordId = 0;
    }
}

void CDlgKeyWords::OnLvnItemChangedKeywords(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    UpdateControls();
}

// ---- Keys and menus ----

BOOL CDlgKeyWords::PreTranslateMessage(MSG* pMsg)
{
    // While a label is being edited the keys belong to the edit control, so a refresh or a second
    // rename cannot cut into the typing.
    if (pMsg && pMsg->message == WM_KEYDOWN && !m_lcKeywords.GetEditControl()) {
        const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const WPARAM key = pMsg->wParam;
        const bool handled = ((key == 'N' || key == 'R') && ctrl) || key == VK_F2 || key == VK_F5;
        if (handled) {
            // Rename needs the selection of the list read.
            if (key != VK_F5)
                FinishLoad();
            if (CWnd::GetFocus() != &m_lcKeywords)
                m_lcKeywords.SetFocus();
            if (key == 'N')
                OnPbNew();
            else if (key == VK_F5)
                OnPbRefresh();
            else if (m_lcKeywords.GetSelectedCount() == 1)
                OnPbRename();
            // TRUE ends the handling of the key. This also holds for F2 or Ctrl+R with no or
            // several keywords selected, which do nothing.
            return TRUE;
        }
    }
    return CResizableDialog::PreTranslateMessage(pMsg);
}

void CDlgKeyWords::PrepareKeywordMenu(CMenu& popup) const
{
    const UINT selected = m_lcKeywords.GetSelectedCount();
    popup.EnableMenuItem(ID_KEYWORD_RENAME, MF_BYCOMMAND | (selected == 1 ? MF_ENABLED : MF_GRAYED));
    // Follows the rules of UpdateButtons, so a change to one has to be made in the other as well.
    popup.EnableMenuItem(ID_KEYWORD_DELETE,
                         MF_BYCOMMAND | (selected == 0 || AreAllSelectedKeywordsUsed() ? MF_GRAYED : MF_ENABLED));
    const bool files = selected > 0 && GetObjectCountOfSelection() > 0;
    popup.EnableMenuItem(ID_KEYWORD_GET_FILES, MF_BYCOMMAND | (files ? MF_ENABLED : MF_GRAYED));
    // Get assigned files is shown as the default item when it can be used. The value -1 leaves the
    // menu without a default.
    popup.SetDefaultItem(files ? ID_KEYWORD_GET_FILES : static_cast<UINT>(-1), FALSE);
    popup.EnableMenuItem(ID_KEYWORD_NEW, MF_BYCOMMAND | MF_ENABLED);
    popup.EnableMenuItem(ID_KEYWORD_REFRESH, MF_BYCOMMAND | MF_ENABLED);
}

void CDlgKeyWords::OnNmRclickKeywords(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    CMenu menu;
    if (!menu.LoadMenu(IDR_MENU_KEYWORDS))
        return;
    // The submenu belongs to menu, which therefore has to live until TrackPopupMenu is done with
    // it.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    PrepareKeywordMenu(*popup);
    const QPoint at = QCursor::pos();
    // The chosen item reaches this window as a command and goes to OnKeywordCommand by the id
    // range.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x(), at.y(), this);
}

void CDlgKeyWords::OnKeywordCommand(UINT nID)
{
    switch (nID) {
    case ID_KEYWORD_NEW:
        OnPbNew();
        break;
    case ID_KEYWORD_RENAME:
        OnPbRename();
        break;
    case ID_KEYWORD_DELETE:
        OnPbDelete();
        break;
    case ID_KEYWORD_GET_FILES:
        GetFilesOfSelectedKeywords();
        break;
    case ID_KEYWORD_REFRESH:
        OnPbRefresh();
        break;
    // Reached by an id inside the mapped range that has no case here, such as one newly added
    // between the first and the last.
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        break;
    }
}

void CDlgKeyWords::OnLvnBeginDragKeywords(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    CKezDbServer* server = GetServer();
    // The server's display name goes along with the dragged keywords, so without a server no drag
    // is started.
    if (!server)
        return;
    m_lcKeywords.SetFocus();
    ClipboardUtility::CopyOrDragSelectedRowKeywords(m_lcKeywords, CKezDbServerBase::GetDisplayName(server), 0, true);
}

// ---- Commands ----

void CDlgKeyWords::OnPbRefresh()
{
    if (!GetServer())
        return;
    m_lcKeywords.SetFocus();
    // Stays set until the next change of server clears it. FillKeywordList may still decide
    // against keeping the selection when it replaces an unfinished first fill.
    m_bRefreshKeepsSelection = true;
    FillKeywordList();
}

void CDlgKeyWords::ShowMessage(const std::wstring& text) const
{
    ShowAppMessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION, 0);
}
