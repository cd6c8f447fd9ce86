/*
 * Connects the deploy-task sheet to the places in the console that open it, and disconnects it
 * again. Three entries are plain handlers that are set and cleared; the explorer's operation is a
 * link in a chain, where each link passes on what it does not handle. The entries end in
 * CPropSheetDeploy::Display with a server id and either objects, search criteria or a stored task.
 * The link lives in g_operations, and it must stay there as long as another link may still point
 * to it.
 */
#include "gui/tasks/DeployTaskSheetsInstaller.h"

#include "base/abstractdata/RowFiles.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/VListCtrl.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/explore/search/DeployTaskSearchCriteria.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/FeatureWindowsTable.h"
#include "gui/shell/seams/UserTablesPropertiesShell.h"
#include "gui/tasks/PropPageDeploySearchCriteria.h"
#include "gui/tasks/PropSheetDeploy.h"

#include <optional>
#include <vector>

namespace kez::tasks {

using kez::explore::EExploreOperation;
using kez::explore::SExploreOperationRequest;

namespace {

// Empty while these operations are not in the chain. Its address is handed out, so it may be reset
// only when it is the chain's head.
std::optional<CDeployTaskExploreOperations> g_operations;

// The request's rows, or the list's selection from its first item on.
std::vector<CRowFiles*> SelectedObjects(const SExploreOperationRequest& request)
{
    std::vector<CRowFiles*> objects;
    // Given rows win over the list even if none of them is a CRowFiles; the result is then empty
    // and the selection is not consulted.
    if (!request.rows.empty()) {
        for (CRow* row : request.rows)
            if (auto* file = dynamic_cast<CRowFiles*>(row))
                objects.push_back(file);
        return objects;
    }
    if (!request.list)
        return objects;
    CVListCtrl& list = *request.list;
    int item = request.firstItem >= 0 ? request.firstItem : list.GetNextItem(-1, LVNI_SELECTED);
    bool first = true;
    while (item >= 0) {
        // The starting item is taken even when it is not selected. With firstItem 3 and items 1, 5
        // and 8 selected, the result holds 3, 5 and 8.
        if (first || list.GetItemState(item, LVIS_SELECTED) != 0)
            if (auto* file = dynamic_cast<CRowFiles*>(list.GetRowAt(static_cast<std::uint64_t>(item))))
                objects.push_back(file);
        first = false;
        item = list.GetNextItem(item, LVNI_SELECTED);
    }
    return objects;
}

std::uint16_t ServerIdOf(const CKezDbServerBase& server)
{
    // The object itself is looked for first, which needs no name to be unique. The display name
    // serves only for a server object that is not among the connected ones.
    for (const auto& [id, connected] : CKezDbServers::GetConnectedServers())
        if (connected == &server)
            return id;
    return CKezDbServers::Instance()->GetServerIdByName(CKezDbServerBase::GetDisplayName(&server));
}

// The server the explorer's list shows; 0 when it shows none.
std::uint16_t ServerOfExplorerList(CWnd* parent)
{
    // A parent that is not the main frame, a missing explorer or another kind of view all end in
    // 0, which OpenTavikDataSyncTask takes as no server.
    auto* frame = dynamic_cast<CMainFrame*>(parent);
    CVExploreFrame* explore = frame ? frame->GetExploreFrame() : nullptr;
    auto* view = explore ? dynamic_cast<CVExploreView*>(explore->GetViewWnd()) : nullptr;
    return view ? view->GetCurrentServer() : 0;
}

bool OpenSearchCriteriaTask(CWnd* parent, std::uint16_t serverId, const SDeployTaskSearchCriteria& criteria)
{
    SDeploySearchBasicCriteria basic;
    SDeploySearchAdvancedCriteria advanced;
    CPropPageDeploySearchAssignedAddOns::SData addOns;
    SplitDeployTaskSearchCriteria(criteria, basic, advanced, addOns);
    CPropSheetDeploy::Display(parent, kDeployTaskSheetNotifyMessage, basic, advanced, addOns, &serverId, false, true,
                              0);
    return true;
}

void DisplayStoredTask(CWnd* parent, const CKezDbServerBase& server, const CUUID& task)
{
    const std::uint16_t serverId = ServerIdOf(server);
    // The server takes task writes from administrators only.
    const bool bEditable = server.GetUser().GetGroupID() == 1;
    CPropSheetDeploy::Display(parent, kDeployTaskSheetNotifyMessage, &serverId, task, true, bEditable, 0);
}

bool OpenTavikDataSyncTask(const kez::shell::SFeatureWindowRequest& request)
{
    // The request's own server has precedence over the one in the explorer. With neither, false
    // tells the caller that no sheet was opened.
    const std::uint16_t serverId = request.serverId != 0 ? request.serverId : ServerOfExplorerList(request.parent);
    if (serverId == 0)
        return false;
    CPropSheetDeploy::Display(request.parent, kDeployTaskSheetNotifyMessage, std::vector<CRowFiles*>(), &serverId,
                              false, true, 0, true);
    return true;
}

} // namespace

bool CDeployTaskExploreOperations::IsAvailable(EExploreOperation operation)
{
    // The same condition as in Open, so an operation reported as available here is also the one
    // handled there.
    if (!m_bRemoved && operation == EExploreOperation::eDeployTask)
        return true;
    return m_next->IsAvailable(operation);
}

bool CDeployTaskExploreOperations::Open(const SExploreOperationRequest& request)
{
    if (m_bRemoved || request.operation != EExploreOperation::eDeployTask)
        return m_next->Open(request);
    const std::uint16_t serverId = request.serverId;
    CPropSheetDeploy::Display(request.parent, kDeployTaskSheetNotifyMessage, SelectedObjects(request), &serverId, false,
                              true, 0, false);
    return true;
}

void InstallDeployTaskSheets(kez::shell::CUserTablesPropertiesShell& userTables,
                             kez::shell::CFeatureWindowsTable& featureWindows)
{
    kez::explore::IExploreOperations& current = kez::explore::GetExploreOperations();
    // Linked in only once. Linking again while already the head would make the object its own
    // next, and any operation it passes on would call itself without end.
    if (!g_operations) {
        g_operations.emplace(current);
        kez::explore::SetExploreOperations(&*g_operations);
    } else if (g_operations->IsRemoved()) {
        // Still in the chain under operations installed over it: it answers again.
        g_operations->SetRemoved(false);
    }
    kez::explore::SetDeployTaskOfSearchCriteriaOpener(&OpenSearchCriteriaTask);
    userTables.SetDeployTaskHandler(&DisplayStoredTask);
    featureWindows.Set(ID_TAVIK_CREATE_DEPLOY_TASK, &OpenTavikDataSyncTask);
}

void RemoveDeployTaskSheets(kez::shell::CUserTablesPropertiesShell& userTables,
                            kez::shell::CFeatureWindowsTable& featureWindows)
{
    featureWindows.Set(ID_TAVIK_CREATE_DEPLOY_TASK, {});
    userTables.SetDeployTaskHandler({});
    kez::explore::SetDeployTaskOfSearchCriteriaOpener({});
    if (!g_operations)
        return;
    // Only the head can be unlinked from here. If B was installed over these, the current
    // operations are B, which still holds a pointer to g_operations, so the object has to stay
    // alive.
    if (&kez::explore::GetExploreOperations() == &*g_operations) {
        // The next link is read out of the object, so it must be put back before the reset
        // destroys that object.
        kez::explore::SetExploreOperations(&g_operations->GetNext());
        g_operations.reset();
        return;
    }
    // Operations installed over these still call them: they pass everything on.
    g_operations->SetRemoved(true);
}

} // namespace kez::tasks
