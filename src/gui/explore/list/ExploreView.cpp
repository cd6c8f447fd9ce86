/*
 * Shows the objects of one server folder in a list and keeps them in line with the server.
 * LoadInternal either removes rows in place or lets StartLoad borrow a session and start a
 * CExploreListLoader, whose messages come back through OnRowsReady to TakeRows. A first load adds
 * rows as they arrive, a refresh synchronises by key in steps, and a load of containers alone
 * merges them at its end; FinishLoad and CompleteLoad close a load. Messages carry the load
 * number, so those of an earlier load are dropped. Change notifications are held while m_bLoading
 * is set and settled by ApplyHeldChanges.
 */
#include "gui/explore/list/ExploreView.h"

#include "gui/explore/ExploreAssignedAddOns.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/abstractdata/TextWithUShort.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/controls/VListCtrlRowSync.h"
#include "gui/explore/drops/DropTargetLcFoldersAndFiles.h"
#include "gui/explore/list/ExploreListChangesApply.h"
#include "gui/explore/list/ExploreListLoader.h"
#include "gui/explore/list/ExploreListMenu.h"
#include "gui/explore/toolbars/ExploreToolBarFoldersAndFiles.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/Resources.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include "base/platform/win/Messages.h"
#include "gui/controls/ContainerType.h"
#include "gui/explore/ExploreListImages.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <chrono>
#include <set>

IMPLEMENT_DYNCREATE(CVExploreView, "CVExploreView", CView)

const UINT CVExploreView::m_stcuiMessageRowsReady = ::RegisterWindowMessageW(L"CVExploreView::m_stcuiMessageRowsReady");

namespace {

// The value of the current folder while nothing is loaded.
const CUUID& NothingLoaded()
{
    // The null UUID cannot stand for nothing loaded, because it is the folder of a server's top
    // level. Sixteen bytes of 0x11 serve as the mark instead.
    static const CUUID value = [] {
        std::array<std::uint8_t, 16> bytes;
        bytes.fill(0x11);
        return CUUID::FromBytes(bytes);
    }();
    return value;
}

constexpr const wchar_t* kFullLoadModule =
    L"CVExploreView::LoadInternal: GetFileCount + eventually EnumTree for projects and folders + EnumTree for files";
constexpr const wchar_t* kContainersModule = L"CVExploreView::LoadInternal: EnumTree for projects and folders";
constexpr const wchar_t* kConnectionLost = L"Connection to server not available anymore!";

constexpr UINT kSizeMinimized = 1;

// The lParam of the rows-ready message that asks for the next step of a key synchronisation.
constexpr LPARAM kKeySyncStepPosted = 1;
// The list's sort on a thread of its own has ended.
constexpr LPARAM kSortDonePosted = 2;
// A first load of at least this many rows sorts them off the GUI thread.
constexpr std::uint64_t kBackgroundSortRows = 20000;

// Whether the loader's order of the rows is the list's order now.
bool SameSortKeys(const std::vector<SVListCtrlResolvedSortKey>& a, const std::vector<SVListCtrlResolvedSortKey>& b)
{
    // The form of std::equal with both ends also compares the lengths, so one key against the same
    // key plus a second one is a difference. The order of the keys counts as well, since the first
    // decides before the later ones.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.columnId == y.columnId && x.lesser == y.lesser && x.nullLesser == y.nullLesser &&
               x.ascending == y.ascending;
    });
}

constexpr std::int32_t kDisplayedAtStart[] = {2, 5, 3, 6, 7, 9, 11, 13, 15, 17, 20};

} // namespace

// ---- Receiver ----

CVExploreView::CVUpdateInDBEngineReceiver::CVUpdateInDBEngineReceiver(HWND& ownerWindow, CVExploreView* view)
    : IVUpdateInDBEngineReceiverWin(ownerWindow), m_pView(view)
{
}

bool CVExploreView::CVUpdateInDBEngineReceiver::OnNotification(const std::uint16_t& serverId,
                                                               const SUpdateInDBEngine& item)
{
    return m_pView && m_pView->IsWanted(serverId, item);
}

// ---- View ----

BEGIN_MESSAGE_MAP(CVExploreView, CFormView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_TIMER()
ON_REGISTERED_MESSAGE(CVExploreView::m_stcuiMessageRowsReady, &CVExploreView::OnRowsReady)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId, &CVExploreView::OnUpdateInDBEngine)
// Keyboard, clipboard, drags, delete and the right-drop commands.
ON_NOTIFY(NM_DBLCLK, CVExploreView::kListId, &CVExploreView::OnDblclkLcFoldersAndFiles)
ON_NOTIFY(LVN_BEGINDRAG, CVExploreView::kListId, &CVExploreView::OnBegindragLcFoldersAndFiles)
ON_NOTIFY(LVN_BEGINRDRAG, CVExploreView::kListId, &CVExploreView::OnBeginrdragLcFoldersAndFiles)
ON_NOTIFY(LVN_ITEMCHANGED, CVExploreView::kListId, &CVExploreView::OnItemchangedLcFoldersAndFiles)
ON_NOTIFY(CVExploreView::kNotifyDelete, CVExploreView::kListId, &CVExploreView::OnDeleteFromLcFoldersAndFiles)
ON_COMMAND_RANGE(CVExploreView::kCmdDelete, CVExploreView::kCmdDeleteWithAllReferences, &CVExploreView::DoDelete)
ON_COMMAND_RANGE(CVExploreView::kCmdLinkHere, CVExploreView::kCmdCancelDrop,
                 &CVExploreView::OnPopupLcFoldersAndFilesRightDrag)
ON_WM_KILLFOCUS()
// Context menu, its commands, label editing and the replace-references hand-off.
ON_NOTIFY(NM_RCLICK, CVExploreView::kListId, &CVExploreView::OnRclickLcFoldersAndFiles)
ON_NOTIFY(LVN_BEGINLABELEDIT, CVExploreView::kListId, &CVExploreView::OnBeginlabeleditLcFoldersAndFiles)
ON_NOTIFY(LVN_ENDLABELEDIT, CVExploreView::kListId, &CVExploreView::OnEndlabeleditLcFoldersAndFiles)
ON_COMMAND_RANGE(kez::explore::listmenu::kShowAsIcons, kez::explore::listmenu::kProperties,
                 &CVExploreView::OnPopupCommand)
ON_COMMAND_RANGE(kez::explore::listmenu::kSetExpirationDate, kez::explore::listmenu::kResave,
                 &CVExploreView::OnPopupCommand)
ON_UPDATE_COMMAND_UI_RANGE(kez::explore::listmenu::kShowAsIcons, kez::explore::listmenu::kProperties,
                           &CVExploreView::OnUpdatePopupCommand)
ON_UPDATE_COMMAND_UI_RANGE(kez::explore::listmenu::kSetExpirationDate, kez::explore::listmenu::kResave,
                           &CVExploreView::OnUpdatePopupCommand)
ON_UPDATE_COMMAND_UI_RANGE(kez::explore::listmenu::kDelete, kez::explore::listmenu::kDeleteWithAllReferences,
                           &CVExploreView::OnUpdatePopupCommand)
ON_COMMAND(kez::explore::listmenu::kCreateDeployTask, &CVExploreView::OnCreateDeployTask)
ON_REGISTERED_MESSAGE(CLabelEdit::m_stcuiMessageIdEditLabel, &CVExploreView::OnEditLabel)
ON_REGISTERED_MESSAGE(CVExploreView::m_stcuiMessageReplaceReferencesStarting,
                      &CVExploreView::OnReplaceReferencesModelessPreparationStarting)
ON_REGISTERED_MESSAGE(CVExploreView::m_stcuiMessageReplaceReferencesFinished,
                      &CVExploreView::OnDlgReplaceReferencesClosed)
END_MESSAGE_MAP()

CVExploreView::CVExploreView()
    : CVViewWithFrameBase<CVExploreFrame>(IDD), m_receiver(m_hWnd, this), m_uuidCurrentFolder(NothingLoaded())
{
}

CVExploreView::~CVExploreView()
{
    // The loader's thread and the synchronisation end before the rows and the list go.
    m_pSync.reset();
    m_pSyncReleasing.reset();
    m_pLoader.reset();
    UnregisterReceiver();
}

CVExploreView* CVExploreView::GetFromFrame(CVExploreFrame* frame)
{
    return frame ? dynamic_cast<CVExploreView*>(frame->GetViewWnd()) : nullptr;
}

bool CVExploreView::IsAnythingLoaded() const
{
    // A folder whose session could not be borrowed counts as loaded too, as StartLoad has set
    // server and folder by then; a later reload can therefore try it again.
    return m_uiCurrentServer != 0 && m_uuidCurrentFolder != NothingLoaded();
}

bool CVExploreView::IsReceiverServer(std::uint16_t serverId) const
{
    // m_uiReceiverServer is 0 while no receiver is registered, so server 0 must not match it. The
    // lock is the one under which registering and unregistering write the value.
    std::lock_guard<std::mutex> lock(m_csReceiverState);
    return serverId != 0 && serverId == m_uiReceiverServer;
}

int CVExploreView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The list fills the view and follows its size through the anchor.
    RECT client{0, 0, std::max(lpCreateStruct->cx, 0), std::max(lpCreateStruct->cy, 0)};
    // With LVS_OWNERDATA the control holds no rows of its own, only their number, and asks for the
    // content by index. Whenever rows come or go it must be told the new count, which is what the
    // SetItemCountEx calls further down do.
    if (!m_LcFoldersAndFiles.Create(L"ListView", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                                    client, this, kListId))
        return -1;
    // Drops onto the list: the list keeps a copy of the prototype.
    RegisterDropTarget(&m_LcFoldersAndFiles, CVDropTargetLcFoldersAndFiles());
    // Called by hand and only after Create has succeeded, as it sets columns, images and styles on
    // the list.
    OnInitDialog();
    return 0;
}

BOOL CVExploreView::OnInitDialog()
{
    BuildLargeImageList();
    AddAnchor(m_LcFoldersAndFiles.GetSafeHwnd(), TOP_LEFT, BOTTOM_RIGHT);
    m_LcFoldersAndFiles.SetExtendedStyle(m_LcFoldersAndFiles.GetExtendedStyle() | LVS_EX_HEADERDRAGDROP |
                                         LVS_EX_FULLROWSELECT);
    m_LcFoldersAndFiles.SetIconSpacing(70, 90);
    m_LcFoldersAndFiles.SetNotifyDeleteKey(kNotifyDelete);
    // The columns must exist before DisplayColumn and SortByColumn name them by id. The sort by
    // name asks for no resort, because there are no rows yet.
    DefineColumns();
    for (std::int32_t id : kDisplayedAtStart)
        m_LcFoldersAndFiles.DisplayColumn(id, false);
    m_LcFoldersAndFiles.SortByColumn(CRowFiles::eColName, /*resort=*/false, /*addKey=*/false, /*removeKey=*/false,
                                     /*ascending=*/true);
    m_LcFoldersAndFiles.AddColumnSet({CRowFiles::eColUUID});
    m_LcFoldersAndFiles.AddColumnSet({CRowFiles::eColChecksum});
    // Without an application object (a frame on its own) the rows show no small icons.
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        m_LcFoldersAndFiles.SetImageList(app->GetCImageListOfTreeIcons(), LVSIL_SMALL);
    m_LcFoldersAndFiles.SetImageList(&m_ilLarge, LVSIL_NORMAL);
    m_crDefaultText = m_crText = m_LcFoldersAndFiles.GetTextColor();
    return TRUE;
}

void CVExploreView::OnInitialUpdate()
{
    CVViewWithFrameBase<CVExploreFrame>::OnInitialUpdate();
    UpdateStatusText();
}

void CVExploreView::OnDestroy()
{
    if (m_bRemovalTimerSet)
        KillTimer(kTimerRemoveRows);
    m_bRemovalTimerSet = false;
    m_setQueuedRemovals.clear();
    // The destructor of the loader joins its thread, so after this line nothing more is posted to
    // the window that is going away. Rows not taken yet are deleted with it.
    m_pLoader.reset();
    m_pWaitCursor.reset();
    UnregisterReceiver();
    RevokeDropTarget(&m_LcFoldersAndFiles);
    m_ilLarge.DeleteImageList();
    CResizableFormView::OnDestroy();
}

void CVExploreView::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
    if (nType != kSizeMinimized && m_LcFoldersAndFiles.GetSafeHwnd() && IsIconView())
        m_LcFoldersAndFiles.Invalidate();
}

void CVExploreView::BuildLargeImageList()
{
    if (m_ilLarge.IsCreated())
        return;
    const UINT flags = (ScreenDepth() > 16 ? ILC_COLOR32 : ILC_COLOR24) | ILC_MASK;
    m_ilLarge.Create(64, 64, flags, 5, 50);
    // Drawn when the icon view first shows them: loading them is most of a start-up's cost.
    for (UINT id : kLargeIconResources)
        m_ilLarge.AddDeferred([id] { return kez::ui::LoadIconPixmap(id, 64, 64); });
}

void CVExploreView::DefineColumns()
{
    // A column pairs a texter, which makes the shown text, with a lesser, which decides the order.
    // Type and user columns hold ids but are shown and sorted by name, so both parts need the
    // server the ids belong to; SetServerIndexOfColumns exchanges them once it is known.
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding> nameLesser(ADLesserDataCaseRegarding(true));
    const ADTexter<unsigned short, ADTexterDataTypeNameFromId> typeTexter;
    const ADLesser<unsigned short, ADLesserDataTypeNameFromId> typeLesser;
    const ADTexter<unsigned short, ADTexterDataUserNameFromId> userTexter;
    const ADLesser<unsigned short, ADLesserDataUserNameFromId> userLesser;
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTexter(DateTimeTexter(L"N/A"));
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> expirationTexter(DateTimeTexter(L"none"));
    const ADTexter<unsigned short, ADTexterDataAccess> accessTexter;
    const ADLesser<unsigned short, ADLesserDataAccess> accessLesser;

    struct SColumn
    {
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
        bool right;
        bool removable;
        const KezAD::ADTexterBase& texter;
        const KezAD::ADLesserBase& lesser;
    };
    // Name and UUID are the two columns marked as not removable. The two date texters differ only
    // in the text they are given, N/A for ordinary dates and none for the expiration.
    const SColumn columns[] = {
        {CRowFiles::eColName, L"Name", 162, false, false, plainTexter, nameLesser},
        {CRowFiles::eColSizeAndType, L"Size", 75, true, true, plainTexter, plainLesser},
        {CRowFiles::eColType, L"Type", 75, false, true, typeTexter, typeLesser},
        {CRowFiles::eColDateModified, L"Date modified", 115, false, true, dateTexter, plainLesser},
        {CRowFiles::eColModifiedBy, L"Modified by", 70, false, true, userTexter, userLesser},
        {CRowFiles::eColDateCreated, L"Date created", 115, false, true, dateTexter, plainLesser},
        {CRowFiles::eColOwner, L"Owner", 55, false, true, userTexter, userLesser},
        {CRowFiles::eColCheckedOutBy, L"Checked out by", 90, false, true, userTexter, userLesser},
        {CRowFiles::eColLockedBy, L"Locked by", 70, false, true, userTexter, userLesser},
        {CRowFiles::eColAccessRights, L"Access rights (U/G/W)", 80, false, true, accessTexter, accessLesser},
        {CRowFiles::eColExpirationDate, L"Date expiration", 115, false, true, expirationTexter, plainLesser},
        {CRowFiles::eColFolderLinks, L"Folder links", 40, true, true, plainTexter, plainLesser},
        {CRowFiles::eColChecksum, L"Checksum", 160, false, true, plainTexter, plainLesser},
        {CRowFiles::eColOriginalFileChecksum, L"Original file checksum", 160, false, true, plainTexter, plainLesser},
        {CRowFiles::eColUUID, L"UUID", 230, false, false, plainTexter, plainLesser},
    };
    CVListCtrl::ColumnDefinitions definitions;
    for (const SColumn& column : columns)
        definitions.emplace_back(column.id, SVListCtrlColumn::Plain(column.id, column.title, column.width,
                                                                    column.right ? SVListCtrlColumn::kAlignRight
                                                                                 : SVListCtrlColumn::kAlignLeft,
                                                                    column.removable, column.texter, column.lesser));
    m_LcFoldersAndFiles.SetColumns(definitions);
}

void CVExploreView::SetServerIndexOfColumns(std::uint16_t serverIndex)
{
    // Type and user ids mean something only within one server, so the columns must follow a change
    // of server. Texter and lesser are exchanged together: with only one of them the list would
    // show the names of one server and sort by those of another. Index 255 is turned into 0.
    const unsigned short index = serverIndex == 255 ? 0 : serverIndex;
    if (SVListCtrlColumn* type = m_LcFoldersAndFiles.GetColumn(CRowFiles::eColType)) {
        type->m_ValueText.m_pTexter =
            std::make_unique<ADTexter<unsigned short, ADTexterDataTypeNameFromId>>(ADTexterDataTypeNameFromId(index));
        type->m_ValueOrder.m_pLesser =
            std::make_unique<ADLesser<unsigned short, ADLesserDataTypeNameFromId>>(ADLesserDataTypeNameFromId(index));
    } else {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVExploreView: the type column is missing", true);
    }
    for (std::int32_t id :
         {CRowFiles::eColModifiedBy, CRowFiles::eColOwner, CRowFiles::eColCheckedOutBy, CRowFiles::eColLockedBy}) {
        SVListCtrlColumn* column = m_LcFoldersAndFiles.GetColumn(id);
        if (!column) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVExploreView: a user column is missing", true);
            continue;
        }
        column->m_ValueText.m_pTexter =
            std::make_unique<ADTexter<unsigned short, ADTexterDataUserNameFromId>>(ADTexterDataUserNameFromId(index));
        column->m_ValueOrder.m_pLesser =
            std::make_unique<ADLesser<unsigned short, ADLesserDataUserNameFromId>>(ADLesserDataUserNameFromId(index));
    }
}

std::uint16_t CVExploreView::GetColumnServerIndex() const
{
    // The index is not stored in the view but read back from the texter of the type column. After
    // SetServerIndexOfColumns(7) it is 7, after 255 it is 0; a missing column or a texter of
    // another kind also gives 0.
    const SVListCtrlColumn* type = m_LcFoldersAndFiles.GetColumn(CRowFiles::eColType);
    const auto* texter = type ? dynamic_cast<const ADTexter<unsigned short, ADTexterDataTypeNameFromId>*>(
                                    type->m_ValueText.m_pTexter.get())
                              : nullptr;
    return texter ? texter->GetData().GetServerId() : 0;
}

// ---- Frame and toolbar ----

CVExploreFrame* CVExploreView::GetExploreFrame()
{
    if (!m_pExploreFrame)
        m_pExploreFrame = GetFrame();
    return m_pExploreFrame;
}

CVExploreToolBarFoldersAndFiles* CVExploreView::GetFoldersAndFilesToolBar()
{
    return dynamic_cast<CVExploreToolBarFoldersAndFiles*>(CVExploreDockablePanesManager::GetToolBarFoldersAndFiles(
        CVExploreFrame::GetExplorePanesManager(GetExploreFrame())));
}

bool CVExploreView::IsShowingProjectsAndFolders()
{
    CVExploreToolBarFoldersAndFiles* toolBar = GetFoldersAndFilesToolBar();
    // Without a toolbar nothing is filtered: projects and folders are shown, and
    // GetToolbarTypeFilter answers kTypeFilterAll.
    return toolBar ? toolBar->IsShowProjectsAndFolders() : true;
}

int CVExploreView::GetToolbarTypeFilter()
{
    CVExploreToolBarFoldersAndFiles* toolBar = GetFoldersAndFilesToolBar();
    return toolBar ? toolBar->GetObjectType() : kTypeFilterAll;
}

void CVExploreView::TellObjectTypeServer(std::uint16_t serverId)
{
    CVExploreToolBarFoldersAndFiles* toolBar = GetFoldersAndFilesToolBar();
    if (toolBar && toolBar->SetServerId(serverId))
        toolBar->FillObjectTypes();
}

CFMFCStatusBar* CVExploreView::GetStatusBar()
{
    CVExploreFrame* frame = GetExploreFrame();
    // Null also while the status bar has no window, so callers must test the pointer before each
    // use.
    return frame && frame->GetStatusBar().GetSafeHwnd() ? &frame->GetStatusBar() : nullptr;
}

void CVExploreView::SetStatusPaneText(int pane, const std::wstring& text)
{
    if (CFMFCStatusBar* bar = GetStatusBar())
        bar->SetPaneText(pane, text.c_str(), TRUE);
}

// ---- Status ----

void CVExploreView::FormatObjectCountText(std::wstring& text, std::uint64_t projects, std::uint64_t folders,
                                          std::uint64_t files)
{
    // One project and three files give "4 objects (1 project, 3 files)"; three files alone give "3
    // files" without the total, and nothing at all gives "0 objects". Kinds with count 0 are left
    // out, so the plain "1 project" form needs no zero case here.
    const auto part = [](std::uint64_t count, const wchar_t* noun) {
        std::wstring out = KezUtilities::FormatNumber(count) + L" " + noun;
        if (count > 1)
            out += L"s";
        return out;
    };
    std::vector<std::wstring> parts;
    if (projects > 0)
        parts.push_back(part(projects, L"project"));
    if (folders > 0)
        parts.push_back(part(folders, L"folder"));
    if (files > 0)
        parts.push_back(part(files, L"file"));
    if (parts.empty()) {
        text = L"0 objects";
        return;
    }
    if (parts.size() == 1) {
        text = parts.front();
        return;
    }
    text = KezUtilities::FormatNumber(projects + folders + files) + L" objects (";
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i ? L", " : L"") + parts[i];
    text += L")";
}

void CVExploreView::UpdateStatusText()
{
    std::wstring text;
    FormatObjectCountText(text, m_ui64Projects, m_ui64Folders, m_ui64Files);
    m_strStatusText = text;
    SetStatusPaneText(0, text);
    if (m_ui64Projects == 0 && m_ui64Folders == 0 && m_ui64Files == 0)
        SetStatusPaneText(1, L"");
}

std::uint32_t CVExploreView::GetFilePoolRequestByActuallyDisplayedColumns() const
{
    // Only what is displayed is requested, plus the columns that icons and colours depend on.
    // Without the extra ones BuildListRow would take a locked or expiring file for an ordinary one
    // as soon as its column is hidden.
    std::set<unsigned int> extra(std::begin(kez::explore::kAlwaysRequestedColumns),
                                 std::end(kez::explore::kAlwaysRequestedColumns));
    return CRowFilesForVListCtrlHelper::GetFilePoolRequestFromShownColumns(m_LcFoldersAndFiles, &extra, nullptr,
                                                                           nullptr);
}

// ---- Receiver registration ----

void CVExploreView::RegisterReceiver()
{
    // Does nothing when the receiver is already registered for this server. The call in
    // CompleteLoad therefore only matters when the one in StartLoad was refused.
    if (m_uiCurrentServer == 0 || m_uiReceiverServer == m_uiCurrentServer)
        return;
    UnregisterReceiver();
    CKezDbManagerShellApp* app = GetKezDbManagerShellApp();
    if (!app)
        return;
    {
        // Server and folder are set before the receiver is added, so that a notification arriving
        // during the call already finds them. The lock is released first, as the test of a
        // notification may need it; a refusal sets the server back to 0.
        std::lock_guard<std::mutex> lock(m_csReceiverState);
        m_uiReceiverServer = m_uiCurrentServer;
        m_uuidReceiverFolder = m_uuidCurrentFolder;
    }
    if (!app->AddUpdateInDBEngineReceiver(m_uiCurrentServer, &m_receiver, true)) {
        std::lock_guard<std::mutex> lock(m_csReceiverState);
        m_uiReceiverServer = 0;
    }
}

void CVExploreView::UnregisterReceiver()
{
    // The server is taken and set to 0 in one step under the lock, and the removal follows outside
    // it. A second call finds 0 and returns, so the destructor may call this again after
    // OnDestroy.
    std::uint16_t server = 0;
    {
        std::lock_guard<std::mutex> lock(m_csReceiverState);
        server = m_uiReceiverServer;
        m_uiReceiverServer = 0;
    }
    if (server == 0)
        return;
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp())
        app->RemoveUpdateInDBEngineReceiver(server, &m_receiver);
}

// ---- Clearing ----

void CVExploreView::Clear()
{
    // Queued removals and a running load both work on the rows, so they are settled before the
    // rows are deleted below.
    RemoveQueuedRows();
    CancelLoad();
    UnregisterReceiver();
    // A forced reload keeps the rows, because the synchronisation compares them with what the
    // server sends. Otherwise the images added later are removed from the end, which leaves the
    // first kLargeImagesFixed images at their indexes.
    if (!m_bReloadForced) {
        while (m_ilLarge.GetImageCount() > kLargeImagesFixed)
            m_ilLarge.Remove(m_ilLarge.GetImageCount() - 1);
        if (m_LcFoldersAndFiles.GetSafeHwnd())
            m_LcFoldersAndFiles.DeleteAllRows(true, true);
    }
    m_ui64ExpectedCount = 0;
    m_ui64Projects = m_ui64Folders = m_ui64Files = 0;
    m_uuidCurrentFolder = NothingLoaded();
    m_uiCurrentServer = 0;
    // Changes held for the folder that is left have no rows to act on any more; a refresh reads
    // its folder anew in any case.
    m_vecHeldChanges.clear();
    UpdateStatusText();
}

void CVExploreView::ClearServer(std::uint16_t serverId)
{
    if (serverId == 0 || serverId != m_uiCurrentServer)
        return;
    Clear();
    TellObjectTypeServer(0);
    if (CVExploreFrame* frame = GetExploreFrame())
        kez::explore::GetAssignedAddOnsView().ClearServer(frame, serverId);
}

// ---- Selection and view ----

void CVExploreView::SelectObject(const CUUID& uuid)
{
    // A null UUID means that nothing is to be selected, which is the state of m_uuidObjectToSelect
    // after a full load has ended. When the object is not listed, the present selection stays.
    if (uuid.IsNull() || !m_LcFoldersAndFiles.GetSafeHwnd())
        return;
    // A temporary row that carries only the server and the UUID serves as the search key; name,
    // type and size are left empty.
    const CRowFiles key(m_uiCurrentServer, uuid, L"", 0, 0, false);
    std::uint64_t index = 0;
    if (!m_LcFoldersAndFiles.FindMatchingRowIndex(key, index))
        return;
    m_LcFoldersAndFiles.DeselectAllRows();
    m_LcFoldersAndFiles.SelectRowAt(index, true, true);
}

void CVExploreView::SwitchView()
{
    m_LcFoldersAndFiles.ToggleReportView();
}

bool CVExploreView::IsIconView() const
{
    return m_LcFoldersAndFiles.GetSafeHwnd() && m_LcFoldersAndFiles.GetViewStyle() == LVS_ICON;
}

void CVExploreView::SetServerTextColor(std::uint16_t serverId, COLORREF color)
{
    if (serverId == 0 || serverId != m_uiCurrentServer || !m_LcFoldersAndFiles.GetSafeHwnd())
        return;
    m_crText = color;
    m_LcFoldersAndFiles.SetTextColor(color);
    m_LcFoldersAndFiles.Invalidate();
}

COLORREF CVExploreView::GetListTextColor() const
{
    return m_crText;
}

// ---- List settings ----

std::wstring CVExploreView::GetListSettingsPath(const std::wstring& layoutPath)
{
    return GetRegistryRootKeyPath() + L"\\" + layoutPath;
}

void CVExploreView::LoadListSettings(const std::wstring& layoutPath)
{
    if (layoutPath.empty() || !m_LcFoldersAndFiles.GetSafeHwnd())
        return;
    m_LcFoldersAndFiles.LoadSettingsFromRegistry(GetListSettingsPath(layoutPath), kListSettingsKey);
    // The stored settings may have switched the list to icons. The toolbar is toggled only when it
    // does not show that state yet, as a second toggle would turn it back.
    if (IsIconView()) {
        CVExploreToolBarFoldersAndFiles* toolBar = GetFoldersAndFilesToolBar();
        if (toolBar && !toolBar->IsIconView())
            toolBar->ToggleViewType();
    }
}

void CVExploreView::SaveListSettings(const std::wstring& layoutPath)
{
    if (layoutPath.empty() || !m_LcFoldersAndFiles.GetSafeHwnd())
        return;
    m_LcFoldersAndFiles.SaveSettingsToRegistry(GetListSettingsPath(layoutPath), kListSettingsKey);
}

// ---- Loading ----

void CVExploreView::ReloadCurrentFolder(bool removeProjectsAndFolders, bool addProjectsAndFolders, int newTypeFilter,
                                        int oldTypeFilter)
{
    // LoadInternal locks the same mutex again on this thread, so it has to be a recursive one.
    std::lock_guard<std::recursive_mutex> lock(m_csLoad);
    if (m_bLoading) {
        // The running load ends; a full forced reload brings what it handed over in line.
        CancelLoad();
        removeProjectsAndFolders = addProjectsAndFolders = false;
        newTypeFilter = oldTypeFilter = kTypeFilterAll;
    }
    if (!IsAnythingLoaded())
        return;
    // Holds only during the call below. It lets LoadInternal pass although the folder is the
    // current one, makes Clear keep the rows and makes StartLoad ask the loader to keep its rows
    // until the end.
    m_bReloadForced = true;
    LoadInternal(m_uiCurrentServer, m_uuidCurrentFolder, false, removeProjectsAndFolders, addProjectsAndFolders,
                 newTypeFilter, oldTypeFilter);
    m_bReloadForced = false;
}

void CVExploreView::LoadInternal(std::uint16_t serverId, const CUUID& folderArgument, bool fromTree,
                                 bool removeProjectsAndFolders, bool addProjectsAndFolders, int newTypeFilter,
                                 int oldTypeFilter)
{
    // A copy: the argument may be the current folder itself, which Clear resets.
    const CUUID folder = folderArgument;
    // Selecting the folder already shown does nothing; only a forced reload reads it again.
    if (!m_bReloadForced && serverId == m_uiCurrentServer && folder == m_uuidCurrentFolder)
        return;
    // A new selection ends the load that still runs; its rows go with the Clear below.
    CancelLoad();
    RemoveQueuedRows();
    std::lock_guard<std::recursive_mutex> lock(m_csLoad);
    CWaitCursor wait;
    const bool showContainers = IsShowingProjectsAndFolders();
    // Only a narrowing can be done on the rows already there. From all types to type 17 the result
    // is 17 and the other files are removed in place. From 17 to 18 it is kTypeFilterAll, which
    // leads to a full load, because rows of type 18 were not loaded; from 17 back to all it is a
    // full load too.
    const int effectiveFilter =
        (newTypeFilter == kTypeFilterAll || oldTypeFilter == kTypeFilterAll) ? newTypeFilter : kTypeFilterAll;

    if (removeProjectsAndFolders || effectiveFilter != kTypeFilterAll) {
        // Rows are removed in place only within a forced reload of the folder shown, and only for
        // one reason at a time: the containers or a file type. Removing containers also needs a
        // toolbar that already hides them, otherwise the list and the toolbar would disagree.
        if (!m_bReloadForced || fromTree || addProjectsAndFolders ||
            (removeProjectsAndFolders && (effectiveFilter != kTypeFilterAll || showContainers))) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"CVExploreView::LoadInternal: removal not possible", true);
            return;
        }
        RemoveRows(removeProjectsAndFolders, effectiveFilter);
        return;
    }
    if (addProjectsAndFolders) {
        // The containers are merged into the rows present, so server and folder must be those
        // shown, and the toolbar must already show containers.
        if (!m_bReloadForced || fromTree || !showContainers || serverId != m_uiCurrentServer ||
            folder != m_uuidCurrentFolder) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"CVExploreView::LoadInternal: adding not possible", true);
            return;
        }
        StartLoad(serverId, folder, false, true);
        return;
    }
    StartLoad(serverId, folder, true, showContainers);
}

// With fullLoad the folder is counted and its files are read, with the containers if wanted;
// without it only projects and folders are read and merged into the rows present. Any earlier load
// must have been cancelled, as LoadInternal does.
void CVExploreView::StartLoad(std::uint16_t serverId, CUUID folder, bool fullLoad, bool containers)
{
    auto session = std::make_unique<CVAcquireExecuteSession>();
    // Raised before anything else, so messages still queued from an earlier load no longer match
    // and OnRowsReady drops them.
    const std::uint64_t loadNumber = ++m_ui64LoadNumber;
    SExploreListLoad load;
    load.serverId = serverId;
    load.folder = folder;
    load.containers = containers;
    load.files = fullLoad;
    load.count = fullLoad;
    load.target = m_hWnd;
    load.message = m_stcuiMessageRowsReady;
    load.loadNumber = static_cast<WPARAM>(loadNumber);
    // Rows a refresh brings are marked as a first load marks them.
    load.colourEmptyFiles = true;
    load.typeFilter = GetToolbarTypeFilter();
    load.request = GetFilePoolRequestByActuallyDisplayedColumns();
    // A refresh brings its rows in one piece, ordered on the loader thread unless the
    // keywords, which only this thread names, are a sort key.
    load.keepRows = fullLoad && m_bReloadForced;
    if (load.keepRows) {
        load.sortKeys = m_LcFoldersAndFiles.ResolveSortKeys();
        // With the keys cleared OrderKeptRows reports the rows as unsorted, and FinishLoad sorts
        // the list itself once the names are there.
        if (std::any_of(load.sortKeys.begin(), load.sortKeys.end(),
                        [](const auto& key) { return key.columnId == CRowFiles::eColKeywords; }))
            load.sortKeys.clear();
    }
    auto loader = std::make_unique<CExploreListLoader>(load);

    CKezDbServer* server = nullptr;
    // The loader exists before the session is borrowed, because it is handed over as the holder
    // that can be asked to stop. Server 0 is not asked for a session at all.
    const bool acquired =
        serverId != 0 && session->AcquireSilently(serverId, fullLoad ? kFullLoadModule : kContainersModule,
                                                  loader.get(), false, &server);

    // A refresh without a session leaves the rows, their counts and the receiver as they are.
    if (fullLoad && m_bReloadForced && !acquired)
        return;
    if (fullLoad) {
        // Compared before Clear, which sets m_uiCurrentServer to 0. Type list, columns and colour
        // change only with the server, so moving between folders of one server leaves them alone.
        if (acquired && serverId != m_uiCurrentServer) {
            TellObjectTypeServer(serverId);
            SetServerIndexOfColumns(serverId);
            // The colour the tree gives the server; the list's own without one.
            const COLORREF color = CVExploreViewServersAndFolders::GetServerTextColor(serverId);
            m_crText = color != 0 ? color : m_crDefaultText;
            m_LcFoldersAndFiles.SetTextColor(m_crText);
        }
        // Clear resets server and folder and removes the old receiver, so the new values can only
        // be set after it. They are set even without a session; the list is then empty but belongs
        // to the chosen folder.
        Clear();
        m_uiCurrentServer = serverId;
        m_uuidCurrentFolder = folder;
        if (!acquired) {
            TellObjectTypeServer(serverId);
            return;
        }
        // Changes from here on are held until the load has ended.
        RegisterReceiver();
    } else if (!acquired) {
        TellObjectTypeServer(serverId);
        return;
    }

    m_uiRequest = load.request;
    // The load outlives this call while m_bReloadForced is reset as soon as it returns, so the
    // later steps need a copy of their own.
    m_bLoadForced = m_bReloadForced;
    m_bLoadAdds = !fullLoad;
    m_bLoadFull = fullLoad;
    m_mapSync.clear();
    m_ui64ExpectedCount = 0;
    m_ui64Progress = 0;
    m_bProgressShown = false;
    // Set before the thread starts: from here on OnUpdateInDBEngine holds changes back instead of
    // applying them to rows that are still arriving.
    m_bLoading = true;
    m_pWaitCursor = std::make_unique<CPersistentWaitCursor>();
    m_pLoader = std::move(loader);
    if (!m_pLoader->Start(std::move(session))) {
        // No thread could be started. For a full load kCountNotKnown, which is negative, makes
        // FinishLoad report the lost connection; for a load of containers it merges an empty map,
        // which leaves the rows as they are.
        m_pLoader.reset();
        FinishLoad(false, false, CExploreListLoader::kCountNotKnown, {});
    }
}

LRESULT CVExploreView::OnRowsReady(WPARAM wParam, LPARAM lParam)
{
    // The loader posts with lParam 0, a synchronisation step with 1 and the end of the sort with
    // 2. They share one message and one load number, so this single test drops whatever an earlier
    // load left in the queue.
    if (wParam != static_cast<WPARAM>(m_ui64LoadNumber))
        return 0;
    if (lParam == kKeySyncStepPosted)
        ContinueKeySync();
    else if (lParam == kSortDonePosted)
        FinishBackgroundSort();
    else if (m_pLoader)
        TakeRows();
    return 0;
}

void CVExploreView::ContinueKeySync()
{
    if (!m_pSync)
        return;
    // One step is done per message and the next one is posted, so the window handles input between
    // two steps. The work is over when either Step or IsInLine says so.
    if (!m_pSync->Step(kKeySyncStep) && !m_pSync->IsInLine()) {
        ::PostMessageW(m_hWnd, m_stcuiMessageRowsReady, static_cast<WPARAM>(m_ui64LoadNumber), kKeySyncStepPosted);
        return;
    }
    const double longest = m_pSync->GetLongestStep();
    const std::size_t steps = m_pSync->GetSteps();
    // Moved aside before FinishLoad, which may start another reload through the held changes:
    // CancelLoad must not see a synchronisation running then. The object is kept until the next
    // refresh replaces it or the view is destroyed.
    m_pSyncReleasing = std::move(m_pSync);
    // FinishLoad sets the phase times back to zero, so the figures read above are stored only
    // after it. The loader is gone by now; the expected count stands in for its count result and
    // is not negative.
    FinishLoad(true, false, static_cast<int>(m_ui64ExpectedCount), {});
    m_lastPhaseTimes.keySync = std::max(m_lastPhaseTimes.keySync, longest);
    m_lastPhaseTimes.keySyncSteps = steps;
}

void CVExploreView::TakeRows()
{
    if (!m_pLoader)
        return;
    std::vector<CRowFilesForVListCtrlIIS*> rows;
    kez::explore::SListRowCounts counts;
    CExploreListLoader::KeywordIds keywords;
    // Ownership of the rows passes to this method: each row must end up in the list, in m_mapSync
    // or deleted.
    const bool ended = m_pLoader->Take(rows, counts, &keywords);
    // Keyword names come from the server's cache, which only this thread reads.
    for (auto& [row, ids] : keywords)
        kez::explore::AddKeywordsOfRow(*row, ids);
    m_ui64Projects += counts.projects;
    m_ui64Folders += counts.folders;
    m_ui64Files += counts.files;

    const int count = m_pLoader->GetCountResult();
    // Runs until the bar is shown once. The maximum is the number of files only, as GetFileCount
    // counts no containers, so an expected count of 0 shows no bar even when folders arrive.
    if (m_bLoadFull && count >= 0 && !m_bProgressShown) {
        m_ui64ExpectedCount = static_cast<std::uint64_t>(count);
        if (m_ui64ExpectedCount > 0 && m_pLoader->HasEnumerated()) {
            if (CFMFCStatusBar* bar = GetStatusBar())
                bar->EnablePaneProgressBar(1, static_cast<long>(m_ui64ExpectedCount), TRUE);
            m_bProgressShown = true;
        }
    }

    if (!rows.empty()) {
        // Only a load of containers brings rows through here, and they wait in the map for the
        // merge in FinishLoad. The rows of a refresh stay with the loader and come through
        // TakeKept, so for it just the counts arrive. Of two rows with one key the first stays.
        if (m_bLoadForced || m_bLoadAdds) {
            for (CRowFilesForVListCtrlIIS* row : rows) {
                auto [it, inserted] = m_mapSync.emplace(row->GetKeyText(), row);
                if (!inserted) {
                    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVExploreView: two rows of one key", true);
                    delete row;
                }
            }
        } else {
            CVListCtrl::Rows batch(rows.begin(), rows.end());
            if (!m_LcFoldersAndFiles.AddRows(batch, /*updateCount=*/true, /*allowScroll=*/false,
                                             /*invalidateAll=*/false)) {
                // Refused rows (a key already listed) stay with the caller.
                for (CRowForVListCtrl* row : batch) {
                    std::uint64_t index = 0;
                    if (!m_LcFoldersAndFiles.FindRowIndexByPointer(row, index))
                        delete row;
                }
            }
        }
    }

    // Progress every 10 objects, never beyond the expected count.
    const std::uint64_t reported = m_ui64Projects + m_ui64Folders + m_ui64Files;
    if (m_bProgressShown) {
        // With 27 objects reported and 100 expected this gives 20, so the pane is redrawn only
        // when a full ten is reached. With 57 reported but only 25 files expected, the rest being
        // containers, it gives 25.
        const std::uint64_t progress = std::min(reported - reported % 10, m_ui64ExpectedCount);
        if (progress != m_ui64Progress) {
            m_ui64Progress = progress;
            if (CFMFCStatusBar* bar = GetStatusBar())
                bar->SetPaneProgress(1, static_cast<long>(progress), TRUE);
        }
    }
    UpdateStatusText();

    if (ended) {
        const bool enumerated = m_pLoader->HasEnumerated();
        const bool failed = m_pLoader->HasFailed();
        // Copied, because the loader that holds the text is deleted before FinishLoad gets it.
        const std::string failure = m_pLoader->GetFailureText();
        // Only a complete refresh may be synchronised, since rows missing from the entries count
        // as gone from the server. A failed one goes on to FinishLoad, and the kept rows are
        // deleted with the loader.
        if (m_pLoader->GetLoad().keepRows && enumerated && !failed && count >= 0) {
            std::vector<CVListCtrlRowSync::SEntry> entries;
            std::vector<CRowFilesForVListCtrlIIS*> duplicates;
            const bool sorted = m_pLoader->TakeKept(entries, duplicates);
            // The loader sorted by the keys as they were when the load began. If the user has
            // chosen another order since, the entries count as unsorted and FinishLoad sorts.
            m_bSyncSorted =
                sorted && SameSortKeys(m_pLoader->GetLoad().sortKeys, m_LcFoldersAndFiles.ResolveSortKeys());
            // The loader counted each record, also those of a double key: three records with one
            // key among them twice count as three files but give two rows.
            m_bSyncRecount = !duplicates.empty();
            for (CRowFilesForVListCtrlIIS* row : duplicates) {
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVExploreView: two rows of one key", true);
                delete row;
            }
            m_pLoader.reset();
            // The previous synchronisation, if one is still kept, is deleted before a new one is
            // made for the same list.
            m_pSyncReleasing.reset();
            m_pSync = std::make_unique<CVListCtrlRowSync>(m_LcFoldersAndFiles, std::move(entries));
            ContinueKeySync();
            return;
        }
        m_pLoader.reset();
        FinishLoad(enumerated, failed, count, failure);
    }
}

void CVExploreView::FinishLoad(bool enumerated, bool failed, int countResult, const std::string& failure)
{
    // Covers a negative answer of GetFileCount as well as kCountNotKnown from a thread that did
    // not start. No rows were read in either case, so there is nothing to sort or to merge. The
    // loading flag is cleared before the held changes, as these may start a reload.
    if (m_bLoadFull && countResult < 0) {
        m_pWaitCursor.reset();
        m_mapSync.clear();
        m_bLoading = false;
        TellObjectTypeServer(m_uiCurrentServer);
        SetStatusPaneText(0, kConnectionLost);
        ApplyHeldChanges();
        return;
    }
    m_lastPhaseTimes = {};
    const auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const auto start = std::chrono::steady_clock::now();
    if (failed && (m_bLoadForced || m_bLoadAdds)) {
        // What was read is only part of the container: synchronising against it would
        // delete every row not read yet, so the list stays as it was.
        for (auto& [key, row] : m_mapSync)
            delete row;
        // The counts were raised while the rows came in, although none of them reached the list,
        // so they are taken from the list again.
        RecountRows();
    } else if (m_bLoadAdds) {
        // The map holds projects and folders only. With deleteMissing every file in the list would
        // look missing and be removed.
        m_LcFoldersAndFiles.SyncRowsByKey(m_mapSync, /*deleteMissing=*/false, /*updateValues=*/true,
                                          /*forceResort=*/false);
        RecountRows();
        m_lastPhaseTimes.keySync = since(start);
    } else if (enumerated) {
        if (m_bLoadForced) {
            // The rows are in line with the server's by now (ContinueKeySync); the counts
            // are the loader's unless it met a key twice.
            if (!m_bSyncSorted) {
                // Skipped when the loader's order is still the one the list wants, which spares
                // the GUI thread a second sort of the same rows.
                m_LcFoldersAndFiles.Sort(false);
                m_lastPhaseTimes.sort = since(start);
            }
            if (m_bSyncRecount)
                RecountRows();
        } else if (m_LcFoldersAndFiles.GetRowCount() > 0) {
            m_LcFoldersAndFiles.SetItemCountEx(static_cast<int>(m_LcFoldersAndFiles.GetRowCount()),
                                               LVSICF_NOINVALIDATEALL);
            // A large list is put in order on a thread of its own; the load ends when it is.
            if (m_LcFoldersAndFiles.GetRowCount() >= kBackgroundSortRows &&
                m_LcFoldersAndFiles.StartBackgroundSort(m_hWnd, m_stcuiMessageRowsReady,
                                                        static_cast<WPARAM>(m_ui64LoadNumber), kSortDonePosted)) {
                m_lastPhaseTimes.sort = since(start);
                // The outcome of the load is put aside until FinishBackgroundSort passes it on to
                // CompleteLoad. Meanwhile m_bLoading stays set, so changes are still held and do
                // not alter the rows being sorted.
                m_sortEnd = {true, failed, failure};
                return;
            }
            // Reached with fewer than kBackgroundSortRows rows, for example 19999, and also when
            // StartBackgroundSort has answered false.
            m_LcFoldersAndFiles.Sort(false);
            m_lastPhaseTimes.sort = since(start);
            // Looked up after the sort, because the index found before it would be that of another
            // row.
            SelectObject(m_uuidObjectToSelect);
        }
    }
    CompleteLoad(failed, failure);
}

void CVExploreView::FinishBackgroundSort()
{
    // A message may still arrive after CancelLoad has given the sort up; awaited is false then and
    // there is nothing to finish.
    if (!m_sortEnd.awaited)
        return;
    const auto start = std::chrono::steady_clock::now();
    // A sort of the list's own meanwhile (a header click) has put the rows in order already.
    const bool running = m_LcFoldersAndFiles.ContinueBackgroundSort() == CVListCtrl::EBackgroundSort::eRunning;
    if (!running)
        SelectObject(m_uuidObjectToSelect);
    // The sort's stall on the GUI thread: the longest of its steps.
    m_lastPhaseTimes.sort = std::max(m_lastPhaseTimes.sort,
                                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (running)
        return;
    // Taken out and reset before CompleteLoad, which may start a reload: its CancelLoad would
    // otherwise take the finished sort for one still awaited.
    const SSortEnd end = std::move(m_sortEnd);
    m_sortEnd = {};
    CompleteLoad(end.failed, end.failure);
}

void CVExploreView::CompleteLoad(bool failed, const std::string& failure)
{
    m_pWaitCursor.reset();
    m_mapSync.clear();
    // The object to select is used up by a full load only; a load that just adds containers leaves
    // it for the next one.
    if (m_bLoadFull)
        m_uuidObjectToSelect = CUUID();
    UpdateStatusText();
    if (m_bProgressShown) {
        if (CFMFCStatusBar* bar = GetStatusBar()) {
            // Closes the bar at its end value first. Rows can outnumber the expected files because
            // of the containers, and they can be fewer after a failure, so the smaller number is
            // taken. A total of -1 then switches the bar off.
            bar->SetPaneProgress(
                1, static_cast<long>(std::min<std::uint64_t>(m_ui64ExpectedCount, m_LcFoldersAndFiles.GetRowCount())),
                TRUE);
            bar->EnablePaneProgressBar(1, -1);
        }
        m_bProgressShown = false;
    }
    // A first load that failed keeps the rows it got. This text replaces the count that
    // UpdateStatusText has just written to the same pane, so it has to come second.
    if (failed) {
        std::wstring text = kLoadIncomplete;
        if (!failure.empty())
            text += L" (Reason: " + kez::utils::Utf8ToWide(failure) + L")";
        SetStatusPaneText(0, text);
    }
    // Must be cleared before ApplyHeldChanges, which reads the flag after its reload to learn
    // whether a new load has started.
    m_bLoading = false;
    if (m_bLoadFull)
        RegisterReceiver();
    ApplyHeldChanges();
    // Rows remembered across the reload of their folder.
    if (m_bLoadFull)
        SelectRememberedRowsAfterLoad();
}

void CVExploreView::RecountRows()
{
    // Whatever is neither project nor folder counts as a file, even a row of another class, whose
    // type is taken as 0. The three counts together therefore equal the number of rows.
    m_ui64Projects = m_ui64Folders = m_ui64Files = 0;
    for (const CRowForVListCtrl* row : m_LcFoldersAndFiles.GetRows()) {
        const auto* file = dynamic_cast<const CRowFiles*>(row);
        const unsigned short type = file ? file->GetType() : 0;
        if (type == CRowFiles::kTypeProject)
            ++m_ui64Projects;
        else if (type == CRowFiles::kTypeFolder)
            ++m_ui64Folders;
        else
            ++m_ui64Files;
    }
}

void CVExploreView::CountShownRows()
{
    RecountRows();
    UpdateStatusText();
}

void CVExploreView::CancelLoad()
{
    // A load is in one of three phases: the loader runs, the keys are synchronised or a background
    // sort is awaited. The load number is not raised here, but messages still queued do no harm,
    // since each handler first tests whether its own phase is active.
    if (!m_pLoader && !m_pSync && !m_sortEnd.awaited)
        return;
    // The rows stay in the order they came.
    m_LcFoldersAndFiles.CancelBackgroundSort();
    m_sortEnd = {};
    // Rows brought in line so far stay; those not entered yet go with the synchronisation.
    m_pSync.reset();
    if (m_pLoader) {
        // Waits on the GUI thread until the loader has noticed the flag at its next object or at
        // the end of its current call. This cannot block both sides, because the loader only posts
        // messages and does not wait for the window.
        m_pLoader->Cancel();
        m_pLoader->Join();
    }
    // What the loader built but the list had not taken yet goes with it.
    m_pLoader.reset();
    // Rows collected for a merge are not in the list yet and belong to the view, so they are
    // deleted here.
    for (auto& [key, row] : m_mapSync)
        delete row;
    m_mapSync.clear();
    m_pWaitCursor.reset();
    if (m_bProgressShown) {
        if (CFMFCStatusBar* bar = GetStatusBar())
            bar->EnablePaneProgressBar(1, -1);
        m_bProgressShown = false;
    }
    m_bLoading = false;
    UpdateStatusText();
}

void CVExploreView::RemoveRows(bool removeContainers, int effectiveFilter)
{
    const std::size_t count = m_LcFoldersAndFiles.GetRowCount();
    if (count == 0 || (removeContainers && m_ui64Projects == 0 && m_ui64Folders == 0))
        return;
    // Painting is off while rows, selection and count do not fit together; it is switched on again
    // only after the control has the new count.
    m_LcFoldersAndFiles.SetRedraw(FALSE);
    // The selection is kept as row pointers, because indexes shift when rows are deleted.
    std::set<const CRowForVListCtrl*> selection;
    m_LcFoldersAndFiles.DeselectAllRows(&selection);
    std::set<std::uint64_t> doomed;
    for (std::size_t i = count; i-- > 0;) {
        const auto* row = dynamic_cast<const CRowFiles*>(m_LcFoldersAndFiles.GetRowAt(i));
        if (!row)
            continue;
        const unsigned short type = row->GetType();
        const bool container = IsContainerType(type);
        // When containers go, the files stay. With effectiveFilter 17 a file of type 18 goes,
        // while files of type 17 and all containers stay.
        if (removeContainers ? container : (!container && type != effectiveFilter)) {
            doomed.insert(i);
            // Taken out of the saved selection while the row still exists; SelectRows would
            // otherwise be given a pointer to a deleted row.
            selection.erase(m_LcFoldersAndFiles.GetRowAt(i));
            if (!container && m_ui64Files > 0)
                --m_ui64Files;
        }
    }
    m_LcFoldersAndFiles.DeleteRowsAt(doomed, false, false);
    if (removeContainers)
        m_ui64Projects = m_ui64Folders = 0;
    // Files were counted down one by one and the containers set to 0, so the sum must match the
    // rows left. A difference is reported but does not stop the removal.
    if (m_ui64Projects + m_ui64Folders + m_ui64Files != m_LcFoldersAndFiles.GetRowCount())
        KEZ_REPORT_ERROR(KezDebug::eFailedPostcondition, L"CVExploreView: counts and rows differ", true);
    m_LcFoldersAndFiles.SelectRows(selection, true);
    m_LcFoldersAndFiles.SetItemCountEx(static_cast<int>(m_LcFoldersAndFiles.GetRowCount()), LVSICF_NOINVALIDATEALL);
    m_LcFoldersAndFiles.SetRedraw(TRUE);
    m_LcFoldersAndFiles.Invalidate();
    UpdateStatusText();
}

// ---- Changes ----

LRESULT CVExploreView::OnUpdateInDBEngine(WPARAM wParam, LPARAM lParam)
{
    // The record is ours on every path, also when it is not one we take.
    auto* record = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    std::unique_ptr<IVUpdateInDBEngineReceiverWin::SNewMessageBase> change(
        dynamic_cast<IVUpdateInDBEngineReceiverWin::SNewMessageBase*>(record));
    // If the cast succeeded, the unique pointer frees the record on return. If it failed, that
    // pointer is empty and the record has to be deleted through the raw one.
    if (!change || lParam != 0) {
        if (!change)
            delete record;
        return 0;
    }
    // The view may have moved on since the record was posted.
    if (!IsWanted(change->serverId, change->para))
        return 1;
    if (m_bLoading) {
        // Kept in the order of arrival, so that changes applied one by one later follow the
        // sequence in which they were received.
        m_vecHeldChanges.push_back(std::move(change));
        return 1;
    }
    kez::explore::GetRowListChanges().ApplyChange(*this, std::move(change));
    return 1;
}

void CVExploreView::OnTimer(UINT_PTR id)
{
    if (id == kTimerRemoveRows)
        RemoveQueuedRows();
}

bool CVExploreView::ConcernsShownRows(const IVUpdateInDBEngineReceiverWin::SNewMessageBase& change) const
{
    if (change.serverId != m_uiCurrentServer)
        return false;
    // A change names up to three objects, and one that is the shown folder or a listed row is
    // enough. The null UUID is left out of the folder comparison here and treated below, where
    // only the first two count: at the top level a null second concerns the rows, while a null
    // third alone does not.
    for (const CUUID* uuid : {&change.para.first, &change.para.second, &change.para.third}) {
        if (*uuid == m_uuidCurrentFolder && !uuid->IsNull())
            return true;
        if (FindRowOfObject(*uuid))
            return true;
    }
    // A change at the top level names the null folder.
    return m_uuidCurrentFolder.IsNull() && (change.para.first.IsNull() || change.para.second.IsNull());
}

void CVExploreView::ApplyHeldChanges()
{
    if (m_vecHeldChanges.empty())
        return;
    // Swapped out first, because the reload below ends in Clear, which empties m_vecHeldChanges.
    // Changes that come in from now on gather in the fresh vector.
    std::vector<std::unique_ptr<IVUpdateInDBEngineReceiverWin::SNewMessageBase>> held;
    held.swap(m_vecHeldChanges);
    // One change that concerns the rows leads to one reload for all of them: with five held and
    // one concerning the folder, the folder is read once. When none concerns it, all five are
    // dropped without a reload.
    const bool reload = std::any_of(held.begin(), held.end(),
                                    [this](const auto& change) { return change && ConcernsShownRows(*change); });
    if (!reload || !IsAnythingLoaded())
        return;
    // The load may have missed a change made while it ran: the rows are read again.
    ReloadCurrentFolder(false, false, kTypeFilterAll, kTypeFilterAll);
    // The new load reads the server after the changes were made, so its rows include them and the
    // held records are no longer needed.
    if (m_bLoading)
        return;
    // No reload could start: each change is applied by itself; any that starts one holds
    // the rest.
    for (auto& change : held) {
        if (!change)
            continue;
        // Tested anew for each change, as applying the one before may have started a load. The
        // rest then goes back to the held changes and is settled when that load ends.
        if (m_bLoading)
            m_vecHeldChanges.push_back(std::move(change));
        else
            kez::explore::GetRowListChanges().ApplyChange(*this, std::move(change));
    }
}
