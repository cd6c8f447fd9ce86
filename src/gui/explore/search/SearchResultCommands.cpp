/*
 * Builds the context menu of a search result list and carries out its commands on the selected
 * rows. The host supplies the list, window, server id and connection check; nothing is cached
 * here, so selection and server are worked out once for the menu and again for the command. Most
 * commands pass through ServerOfCommand and MakeRequest and end in OpenOrReport, which gets the
 * operation as a request. The others act directly, through a worker session, the folder tree, the
 * main frame or the clipboard. Greying is no guarantee for the command code, which tests its own
 * preconditions again.
 */
#include "gui/explore/search/SearchResultCommands.h"

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/search/DeployTaskSearchCriteria.h"
#include "gui/explore/search/ExploreViewSearch.h"
#include "gui/explore/search/SearchResultMenu.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/NotAvailable.h"

#include <utility>

namespace kez::search {

namespace {

namespace rm = resultmenu;
using kez::explore::EExploreOperation;
using kez::explore::SExploreOperationRequest;

constexpr std::uint16_t kSeveralServers = 255;
constexpr int kAdministratorsGroup = 1;

// The entries that need the selection on one server, and those that also need a file.
constexpr UINT kGroupA[] = {
    rm::kLink,      rm::kDuplicate,         rm::kDeploy,          rm::kDelete,        rm::kSetOwner,
    rm::kSetAccess, rm::kSetExpirationDate, rm::kSetCreationDate, rm::kCompressImages};
constexpr UINT kGroupB[] = {rm::kAddKeywords, rm::kRemoveKeywords, rm::kResave, rm::kReplaceReferences,
                            rm::kCheckIn,     rm::kCheckOut,       rm::kLock,   rm::kUnlock,
                            rm::kRestore};

// The entries that open a worker, and its operation.
constexpr std::pair<UINT, EExploreOperation> kWorkerCommands[] = {
    {rm::kDeploy, EExploreOperation::eDeployDirectCopy},
    {rm::kSetOwner, EExploreOperation::eSetOwner},
    {rm::kSetAccess, EExploreOperation::eSetAccess},
    {rm::kSetExpirationDate, EExploreOperation::eSetExpirationDate},
    {rm::kSetCreationDate, EExploreOperation::eSetCreationDate},
    {rm::kResave, EExploreOperation::eResave},
    {rm::kAddKeywords, EExploreOperation::eAssignKeywords},
    {rm::kRemoveKeywords, EExploreOperation::eUnassignKeywords},
    {rm::kReplaceReferences, EExploreOperation::eReplaceReferences},
    {rm::kCompressImages, EExploreOperation::eCompressImages},
    {rm::kCheckOut, EExploreOperation::eCheckOut},
    {rm::kCheckIn, EExploreOperation::eCheckIn},
    {rm::kLock, EExploreOperation::eLock},
    {rm::kUnlock, EExploreOperation::eUnlock},
    {rm::kDelete, EExploreOperation::eDelete},
    {rm::kRestore, EExploreOperation::eRestore},
    {rm::kDeployTaskOfSelection, EExploreOperation::eDeployTask},
    {rm::kDeployTaskOfCriteria, EExploreOperation::eDeployTask},
};

// Real ids run from 1 to 254. Both 0 and 255 fail, and SelectionServer then judges by the selected
// rows instead.
bool IsServerId(std::uint16_t id)
{
    return id >= 1 && id < kSeveralServers;
}

bool IsContainer(const CRowFiles& row)
{
    return row.GetType() == CRowFiles::kTypeFolder || row.GetType() == CRowFiles::kTypeProject;
}

// Looked up by command id, an entry is also found inside submenus, so popup need not hold it
// directly.
void Grey(CMenu& menu, UINT id)
{
    menu.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
}

// Asked for the menu's greying only; the commands hand their request to OpenOrReport without this
// test.
bool IsOperationAvailable(EExploreOperation operation)
{
    return kez::explore::GetExploreOperations().IsAvailable(operation);
}

// Local servers count, and so do those where the user is no administrator. Deploying needs at
// least 2, a source and a target; without a server list the answer is 0.
std::uint16_t LoggedInServerCount()
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers ? servers->GetNumberOfServers(/*skipReplication=*/true, /*administratorsOnly=*/false,
                                                 /*skipLocal=*/false)
                   : 0;
}

// A list object whose window does not exist yet, or no longer, counts as having no selection.
UINT SelectedCount(CVListCtrl* list)
{
    return list && list->GetSafeHwnd() ? list->GetSelectedCount() : 0;
}

// Starting from -1 lets the search find item 0 as well. The answer -1 means no selection, which
// the commands take as a reason to stop.
int FirstSelected(CVListCtrl* list)
{
    return SelectedCount(list) > 0 ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
}

CRowFiles* RowAt(CVListCtrl* list, int item)
{
    // A negative index has to be stopped before the cast, where -1 would turn into a huge unsigned
    // index.
    if (!list || item < 0)
        return nullptr;
    // Null as well when the list holds a row of another type, so callers must test the answer.
    return dynamic_cast<CRowFiles*>(list->GetRowAt(static_cast<std::uint64_t>(item)));
}

// The server of the selection: the view's in server mode, else the one server all selected
// rows lie on (0 for none or several). allContainers tells whether the selection holds only
// folders and projects.
std::uint16_t SelectionServer(ISearchResultCommandsHost& host, bool* allContainers)
{
    CVListCtrl* list = host.GetResultList();
    const std::uint16_t id = host.GetResultServerId();
    bool containers = false;
    std::uint16_t server = 0;
    // With a server id from the host, that id is the answer even when nothing is selected. A
    // caller that needs a selection has to test for it separately.
    if (IsServerId(id)) {
        server = id;
        containers = list && CRowFilesForVListCtrlHelper::AreSelectedRowsFoldersOrProjects(*list);
    } else if (list) {
        // For rows on servers 3 and 5 the helper fails and server stays 0; common is used only
        // when the helper succeeds.
        unsigned short common = 0;
        if (CRowFilesForVListCtrlHelper::GetSelectionServer(*list, &common, &containers))
            server = common;
    }
    // Without a common server this is false even if only folders are selected, so callers test the
    // server for 0 as well.
    if (allContainers)
        *allContainers = server != 0 && containers;
    return server;
}

// The first steps of every command on the selection: a start index, the server of the
// selection and that server still connected. Null when the command ends here.
CKezDbServer* ServerOfCommand(ISearchResultCommandsHost& host, int startIndex, std::uint16_t& serverId)
{
    // Test the returned pointer, not serverId: when only the connection check fails, serverId
    // already holds the id although the answer is null.
    serverId = 0;
    if (startIndex < 0)
        return nullptr;
    serverId = SelectionServer(host, nullptr);
    if (serverId == 0)
        return nullptr;
    return host.CheckServerAvailable(serverId);
}

// Shows the refusal itself, so a caller simply returns on false. The group is that of the user
// logged on to this one server.
bool IsAdministrator(CKezDbServer& server, const wchar_t* operationName)
{
    if (server.GetUser().GetGroupID() == kAdministratorsGroup)
        return true;
    const std::wstring text =
        std::wstring(L"You have to log on as an Administrator to be able to use '") + operationName + L"'!";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// The request refers to the host's list and a start index instead of copying rows, so build it
// right before it is opened, while the index still fits the list.
SExploreOperationRequest MakeRequest(ISearchResultCommandsHost& host, EExploreOperation operation,
                                     std::uint16_t serverId, int startIndex, CWnd* parent)
{
    SExploreOperationRequest request;
    request.operation = operation;
    request.serverId = serverId;
    request.list = host.GetResultList();
    request.firstItem = startIndex;
    request.parent = parent;
    request.noRecursion = true;
    return request;
}

// Opens the worker for the selection from the start index after the common steps.
void OpenWorker(ISearchResultCommandsHost& host, EExploreOperation operation, int startIndex, bool mainWindowParent)
{
    std::uint16_t serverId = 0;
    if (!ServerOfCommand(host, startIndex, serverId))
        return;
    // The parent is the main window for the date, image compression and resave workers, and the
    // result window for the others.
    CWnd* parent = mainWindowParent ? AfxGetMainWnd() : host.GetResultWindow();
    kez::explore::OpenOrReport(MakeRequest(host, operation, serverId, startIndex, parent));
}

// Whether the row is a file whose checksum is null, completing a missing checksum from the
// server first.
bool IsCorruptFile(CRowFiles& row)
{
    // Folders and projects never count as corrupt, and no server is asked about them.
    if (IsContainer(row))
        return false;
    // A checksum not loaded yet and a loaded checksum that is null are two different states. Only
    // the second marks a corrupt file, so the first has to be resolved before judging.
    bool isNull = true;
    const bool hasValue = row.GetValue(CRowFiles::eColChecksum, &isNull) != nullptr && !isNull;
    if (!hasValue) {
        CVAcquireExecuteSession session(row.GetServerIndex(),
                                        L"CVExploreViewSearchResultBase::DisplayContextMenuForLcSearchResult", nullptr);
        // Without a session or an answer the state stays unknown and the file counts as not
        // corrupt, so its forced removal is not offered.
        if (!session.GetSession())
            return false;
        bool found = false;
        if (!row.FillColumns(session.GetSession(), CRowFiles::eWantChecksum, /*onlyMissing=*/true, &found) || !found)
            return false;
    }
    // Asked afresh, since FillColumns may just have put the checksum into the row.
    return row.HasChecksum() && row.GetChecksum().IsNull();
}

} // namespace

// ---- The menu ----

void CSearchResultCommands::DisplayContextMenuForLcSearchResult(POINT point, bool inScreen)
{
    rm::RegisterContextMenu();
    CMenu menu;
    CWnd* window = m_host.GetResultWindow();
    {
        // The block ends the wait cursor before the menu is tracked. Preparing can take a while,
        // because the checksum of a selected file may have to come from the server.
        CWaitCursor wait;
        if (!menu.LoadMenu(rm::kMenuResource)) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            return;
        }
        CMenu* popup = menu.GetSubMenu(0);
        if (!popup) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            menu.DestroyMenu();
            return;
        }
        PrepareContextMenuForLcSearchResult(*popup);
        // TrackPopupMenu expects screen coordinates; a point relative to the list is converted
        // here, and stays as it is when there is no list window.
        if (!inScreen) {
            if (CVListCtrl* list = m_host.GetResultList(); list && list->GetSafeHwnd())
                list->ClientToScreen(&point);
        }
    }
    // The call returns once the menu is closed, and the choice goes to window as a command message
    // rather than coming back here. The menu can therefore be destroyed right afterwards.
    if (window)
        menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, window);
    menu.DestroyMenu();
}

// Starts from a freshly loaded menu and only greys or removes entries for the selection. No step
// enables an entry again, so one reason for greying is enough whatever the later steps find.
void CSearchResultCommands::PrepareContextMenuForLcSearchResult(CMenu& popup)
{
    popup.SetDefaultItem(rm::kProperties);
    m_host.DecorateResultMenu(&popup);
    popup.CheckMenuItem(rm::kShowAsIcons, MF_BYCOMMAND | (m_host.IsResultIconView() ? MF_CHECKED : MF_UNCHECKED));

    CVListCtrl* list = m_host.GetResultList();
    const UINT selected = SelectedCount(list);
    bool allContainers = false;
    const std::uint16_t server = SelectionServer(m_host, &allContainers);

    if (selected > 0) {
        if (LoggedInServerCount() < 2)
            Grey(popup, rm::kDeploy);
        // These two act on a single row, so a larger selection rules them out.
        if (selected > 1) {
            Grey(popup, rm::kOpenInExplorer);
            Grey(popup, rm::kProperties);
        }
        // In a view of several servers, rows on servers 3 and 5 give 0 and grey both groups. Two
        // folders on server 3 grey only the second group, while a folder and a file on server 3
        // grey neither.
        if (server == 0) {
            for (UINT id : kGroupA)
                Grey(popup, id);
        }
        if (server == 0 || allContainers) {
            for (UINT id : kGroupB)
                Grey(popup, id);
        }
    } else {
        // The server may be set even without a selection, so the groups are greyed here by the
        // count and not by the server.
        for (UINT id : kGroupA)
            Grey(popup, id);
        for (UINT id : kGroupB)
            Grey(popup, id);
        // The deploy task of the search criteria is left out of this list, as it needs a server
        // but no selected row.
        for (UINT id : {rm::kDeployTaskOfSelection, rm::kOpenInExplorer, rm::kProperties})
            Grey(popup, id);
    }

    // This entry is addressed by position, so it has to be handled before DeleteMenu below, which
    // moves up the entries that follow the deleted one.
    if (server == 0 || !CVExploreFrame::CanAnyKindOfDeployTaskBeCreated(server, /*requireConnected=*/true))
        popup.EnableMenuItem(rm::kPositionCreateDeployTask, MF_BYPOSITION | MF_GRAYED);

    // What this version cannot start is greyed whatever the selection.
    for (const auto& [command, operation] : kWorkerCommands)
        if (!IsOperationAvailable(operation))
            Grey(popup, command);

    // The checksum test runs for a single selected row only, which limits opening the menu to one
    // server query at most.
    CRowFiles* row = selected == 1 ? RowAt(list, FirstSelected(list)) : nullptr;
    if (!row || !IsCorruptFile(*row))
        popup.DeleteMenu(rm::kRemoveCorrupt, MF_BYCOMMAND);
}

void CSearchResultCommands::OnPopupSearchResult(UINT commandId)
{
    // Switching the view needs neither a row nor a server, so it is handled before the selection
    // is looked at.
    if (commandId == rm::kShowAsIcons) {
        m_host.SwitchResultView();
        return;
    }
    CVListCtrl* list = m_host.GetResultList();
    const int item = FirstSelected(list);
    // This has to precede the test for a selected item: a task of the criteria may start with item
    // -1.
    if (commandId == rm::kDeployTaskOfCriteria) {
        DoCreateDeployTask(true, item);
        return;
    }
    if (item < 0)
        return;
    // A new worker command needs a case here and an entry in kWorkerCommands. The table only
    // controls the greying and starts nothing.
    switch (commandId) {
    case rm::kLink:
        CopySelectionToClipboard(ClipboardUtility::kOperationLink);
        return;
    case rm::kDuplicate:
        CopySelectionToClipboard(ClipboardUtility::kOperationDuplicate);
        return;
    case rm::kRemoveCorrupt: {
        // Only what the menu offers: a forced removal of a sound file would lose it.
        CRowFiles* row = SelectedCount(list) == 1 ? RowAt(list, item) : nullptr;
        if (row && IsCorruptFile(*row))
            DoForcedRemoveCorruptFile(item);
        return;
    }
    case rm::kDeploy:
        DoDeploy(item);
        return;
    case rm::kDeployTaskOfSelection:
        DoCreateDeployTask(false, item);
        return;
    case rm::kSetOwner:
        DoSetOwner(item);
        return;
    case rm::kSetAccess:
        DoSetAccess(item);
        return;
    case rm::kAddKeywords:
        DoAssignKeywords(item, {});
        return;
    case rm::kRemoveKeywords:
        DoUnassignKeywords(item);
        return;
    case rm::kReplaceReferences:
        DoReplaceReferences(item);
        return;
    case rm::kCheckIn:
        DoCheckIn(item);
        return;
    case rm::kCheckOut:
        DoCheckOut(item);
        return;
    case rm::kLock:
        DoLock(item);
        return;
    case rm::kUnlock:
        DoUnlock(item);
        return;
    case rm::kRestore:
        DoRestore(item);
        return;
    case rm::kOpenInExplorer:
        DoOpenContainingFolderInExplorer(item);
        return;
    case rm::kProperties:
        DoDisplayProperties(item);
        return;
    case rm::kSetExpirationDate:
        DoSetExpirationDate(item);
        return;
    case rm::kCompressImages:
        DoCompressImages(item);
        return;
    case rm::kSetCreationDate:
        DoSetCreationDate(item);
        return;
    case rm::kResave:
        DoResaveWithKez(item);
        return;
    case rm::kDelete:
        DoDelete(item);
        return;
    default:
        return;
    }
}

// ---- The workers ----

void CSearchResultCommands::DoAssignKeywords(int startIndex, const std::vector<CRow*>& keywords)
{
    // Dropped keywords go to the selection whatever the start index.
    if (startIndex < 0 && keywords.empty())
        return;
    // ServerOfCommand would turn away a negative start index, which is allowed here along with
    // dropped keywords. Its two other steps are therefore repeated, and the request may carry -1
    // as its first item.
    std::uint16_t serverId = SelectionServer(m_host, nullptr);
    if (serverId == 0 || !m_host.CheckServerAvailable(serverId))
        return;
    SExploreOperationRequest request =
        MakeRequest(m_host, EExploreOperation::eAssignKeywords, serverId, startIndex, m_host.GetResultWindow());
    request.keywords = keywords;
    kez::explore::OpenOrReport(request);
}

void CSearchResultCommands::DoUnassignKeywords(int startIndex)
{
    OpenWorker(m_host, EExploreOperation::eUnassignKeywords, startIndex, false);
}

void CSearchResultCommands::DoCheckIn(int startIndex)
{
    OpenWorker(m_host, EExploreOperation::eCheckIn, startIndex, false);
}

void CSearchResultCommands::DoCheckOut(int startIndex)
{
    OpenWorker(m_host, EExploreOperation::eCheckOut, startIndex, false);
}

void CSearchResultCommands::DoLock(int startIndex)
{
    OpenWorker(m_host, EExploreOperation::eLock, startIndex, false);
}

void CSearchResultCommands::DoUnlock(int startIndex)
{
    OpenWorker(m_host, EExploreOperation::eUnlock, startIndex, false);
}

void CSearchResultCommands::DoSetAccess(int startIndex)
{
    OpenWorker(m_host, EExploreOperation::eSetAccess, startIndex, false);
}

void CSearchResultCommands::DoSetOwner(int startIndex)
{
    OpenWorker(m_host, EExploreOperation::eSetOwner, startIndex, false);
}

void CSearchResultCommands::DoDelete(int startIndex)
{
    OpenWorker(m_host, EExploreOperation::eDelete, startIndex, false);
}

void CSearchResultCommands::DoRestore(int startIndex)
{
    std::uint16_t serverId = 0;
    CKezDbServer* server = ServerOfCommand(m_host, startIndex, serverId);
    // The rights depend on the log-on to the selection's server, so that server has to be found
    // first.
    if (!server || !IsAdministrator(*server, L"Restore"))
        return;
    kez::explore::OpenOrReport(
        MakeRequest(m_host, EExploreOperation::eRestore, serverId, startIndex, m_host.GetResultWindow()));
}

void CSearchResultCommands::DoReplaceReferences(int startIndex)
{
    std::uint16_t serverId = 0;
    CKezDbServer* server = ServerOfCommand(m_host, startIndex, serverId);
    // The greying goes by selection and operation, not by the user's group, so this test is what
    // turns away a user who is no administrator.
    if (!server || !IsAdministrator(*server, L"Replace references"))
        return;
    kez::explore::OpenOrReport(
        MakeRequest(m_host, EExploreOperation::eReplaceReferences, serverId, startIndex, m_host.GetResultWindow()));
}

void CSearchResultCommands::DoDeploy(int startIndex)
{
    // Repeats the menu's condition, because a server may have been logged off since the menu was
    // built.
    if (LoggedInServerCount() < 2)
        return;
    std::uint16_t serverId = 0;
    if (!ServerOfCommand(m_host, startIndex, serverId))
        return;
    SExploreOperationRequest request =
        MakeRequest(m_host, EExploreOperation::eDeployDirectCopy, serverId, startIndex, m_host.GetResultWindow());
    // The target server and folder are asked by the worker.
    request.targetServerId = 0;
    kez::explore::OpenOrReport(request);
}

void CSearchResultCommands::DoSetExpirationDate(int startIndex)
{
    OpenWorker(m_host, EExploreOperation::eSetExpirationDate, startIndex, true);
}

void CSearchResultCommands::DoSetCreationDate(int startIndex)
{
    OpenWorker(m_host, EExploreOperation::eSetCreationDate, startIndex, true);
}

void CSearchResultCommands::DoCompressImages(int startIndex)
{
    OpenWorker(m_host, EExploreOperation::eCompressImages, startIndex, true);
}

void CSearchResultCommands::DoResaveWithKez(int startIndex)
{
    OpenWorker(m_host, EExploreOperation::eResave, startIndex, true);
}

// ---- The direct commands ----

void CSearchResultCommands::DoForcedRemoveCorruptFile(int startIndex)
{
    std::uint16_t serverId = 0;
    if (!ServerOfCommand(m_host, startIndex, serverId))
        return;
    // No is the default button, so pressing Enter by habit removes nothing.
    if (AfxMessageBox(L"Are you really sure you want to remove this corrupt file from the database?",
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The row is fetched after the question because messages are still handled while the box is
    // open. The list may have changed meanwhile, and a pointer taken earlier could be stale.
    const CRowFiles* row = RowAt(m_host.GetResultList(), startIndex);
    if (!row)
        return;
    // The session below is opened for serverId, so a row of another server would have its id
    // applied to the wrong database. Folders and projects are kept out as well.
    if (IsContainer(*row) || row->GetServerIndex() != serverId) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    CVAcquireWorkerSession session(L"CVExploreViewSearchResultBase::DoForcedRemoveCorruptFile", serverId, nullptr,
                                   L"Failed to remove the corrupt file from the database!\n\nReason:\nThe Kez QZ "
                                   L"server is not available anymore!",
                                   L"Removing the corrupt file from the database cannot be done right now!\n\n"
                                   L"Reason:\nNo worker session could be acquired.\nPlease wait until another job is "
                                   L"done and then try again.");
    CKezDbServerBase* db = session.GetSession();
    if (!db)
        return;
    // The row goes when the server reports the removal.
    const CUUID uuid = row->GetUUID();
    // The two calls report success in opposite ways: DeleteFileWithCallback by a value other than
    // 0, KillFile by 0. KillFile runs only when the first call failed. Both use the copied id and
    // so no longer depend on the row.
    bool removed = db->DeleteFileWithCallback(uuid, CUUID(), CKezDbI::eDeleteRefNone, nullptr, nullptr) != 0;
    if (!removed)
        removed = db->KillFile(uuid) == 0;
    if (removed)
        AfxMessageBox(L"The corrupt file has been successfully removed from the database!", MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(L"Sorry,\nthe corrupt file could not be removed from the database!", MB_OK | MB_ICONEXCLAMATION);
}

void CSearchResultCommands::DoOpenContainingFolderInExplorer(int startIndex)
{
    // Works from the row's own server and not from SelectionServer, so a common server of the
    // selection is not required.
    const CRowFiles* row = RowAt(m_host.GetResultList(), startIndex);
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    CRowFiles::SFolderLinksOptions options;
    options.linkName = row->GetName().GetText();
    // For a folder or project only its parent is wanted; a file gets its folder links without that
    // limit.
    options.parentOnly = IsContainer(*row);
    std::vector<CRowFiles> folders;
    // A row without a folder link ends the command silently. With several links, the first one
    // decides which folder is shown.
    if (CRowFiles::GetFolderLinks(row->GetServerIndex(), row->GetUUID().GetGUID(), folders, options) == 0 ||
        folders.empty())
        return;
    CVExploreFrame* frame = kez::explore::GetExploreFrameOfApp();
    CVExploreDockablePaneServersAndFolders* pane = CVExploreFrame::GetPaneServersAndFolders(frame);
    auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(frame));
    // The pane, the tree and the row's server are all tested before anything changes, so the
    // tree's selection does not move when the pane cannot be shown.
    if (!pane || !pane->GetSafeHwnd() || !tree || !row->GetKezDbServer())
        return;
    tree->SelectFolderOrProject(row->GetServerIndex(), folders.front().GetUUID(), nullptr, row->GetUUID());
    pane->ShowPane(/*bShow=*/TRUE, /*bDelay=*/FALSE, /*bActivate=*/TRUE);
}

void CSearchResultCommands::DoDisplayProperties(int startIndex)
{
    CRowFiles* row = RowAt(m_host.GetResultList(), startIndex);
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    // Without a main frame nothing is shown. Neither a common server nor a connection check is
    // asked for here.
    if (CMainFrame* main = kez::explore::GetMainFrameOfApp())
        main->ShowPropertiesOfRow(m_host.GetResultWindow(), row);
}

void CSearchResultCommands::DoCreateDeployTask(bool searchCriteria, int startIndex)
{
    // The start index matters only for a task of the selection; for the criteria it is ignored and
    // may be -1.
    if (!searchCriteria && startIndex < 0)
        return;
    // A task of the criteria needs a server too. In a view of several servers with nothing
    // selected the answer is 0, and the command ends here.
    const std::uint16_t serverId = SelectionServer(m_host, nullptr);
    // The first test does not insist on a connection, since CheckServerAvailable looks after that
    // next.
    if (serverId == 0 || !CVExploreFrame::CanAnyKindOfDeployTaskBeCreated(serverId, /*requireConnected=*/false) ||
        !m_host.CheckServerAvailable(serverId))
        return;
    if (searchCriteria) {
        // A task of search criteria takes the criteria of the explore frame's search form.
        CVExploreViewSearch* form = CVExploreViewSearch::GetFromExploreFrame(m_host.GetResultExploreFrame());
        // Tasks of criteria have an opener of their own and bypass OpenOrReport, so its absence,
        // or that of the search form, has to be reported here.
        if (!form || !kez::explore::HasDeployTaskOfSearchCriteriaOpener()) {
            kez::shell::ReportNotAvailable(kez::explore::GetOperationName(EExploreOperation::eDeployTask));
            return;
        }
        SDeployTaskSearchCriteria criteria;
        form->GetDeployTaskSearchCriteria(criteria);
        kez::explore::OpenDeployTaskOfSearchCriteria(m_host.GetResultWindow(), serverId, criteria);
        return;
    }
    kez::explore::OpenOrReport(
        MakeRequest(m_host, EExploreOperation::eDeployTask, serverId, startIndex, m_host.GetResultWindow()));
}

// ---- The clipboard ----

void CSearchResultCommands::CopySelectionToClipboard(int headerValue)
{
    CVListCtrl* list = m_host.GetResultList();
    const std::wstring* name = m_host.GetResultServerName();
    // The server's id and name come from the host and not from the selected rows; if either is
    // missing, nothing is copied.
    if (!IsServerId(m_host.GetResultServerId()) || !name || SelectedCount(list) == 0)
        return;
    // Linking and duplicating copy the same selection; headerValue is all that tells them apart.
    ClipboardUtility::CopyOrDragSelectedRowFiles(false, *list, *name, static_cast<DWORD>(headerValue), false);
}

} // namespace kez::search
