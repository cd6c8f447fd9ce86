/*
 * Hooks the check-server dialog into the main menu's command table and into the explorer's chain
 * of operations. The chain link answers the check-server operation itself and hands the rest to
 * the link before it. Installing and removing share one global link, which is either absent,
 * active, or still chained but switched off.
 */
#include "gui/monitor/checkserver/CheckServerUtilityInstaller.h"

#include "gui/monitor/checkserver/DlgCheckServerUtility.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/FeatureWindowsTable.h"

#include <optional>

namespace kez::checkserver {

namespace {

using kez::explore::EExploreOperation;

// The link lives inside the optional, so its address stays the same for as long as the explorer
// points to it.
std::optional<CCheckServerExploreOperations> g_operations;

} // namespace

bool CCheckServerExploreOperations::IsAvailable(EExploreOperation operation)
{
    if (!m_bRemoved && operation == EExploreOperation::eCheckServer)
        return true;
    return m_next->IsAvailable(operation);
}

bool CCheckServerExploreOperations::Open(const kez::explore::SExploreOperationRequest& request)
{
    if (m_bRemoved || request.operation != EExploreOperation::eCheckServer)
        return m_next->Open(request);
    const std::uint16_t serverId = request.serverId;
    CDlgCheckServerUtility::Display(request.parent, &serverId);
    // Display returns nothing, so success is read from whether a window is open afterwards, be it
    // a new one or one that was open before.
    return CDlgCheckServerUtility::FindOpen() != nullptr;
}

void InstallCheckServerUtility(kez::shell::CFeatureWindowsTable& featureWindows)
{
    featureWindows.Set(ID_SERVER_CHECK, [](const kez::shell::SFeatureWindowRequest& request) {
        const std::uint16_t serverId = request.serverId;
        CDlgCheckServerUtility::Display(request.parent, &serverId);
        return CDlgCheckServerUtility::FindOpen() != nullptr;
    });
    kez::explore::IExploreOperations& current = kez::explore::GetExploreOperations();
    // The current operations were fetched before this link is set, otherwise it would become its
    // own successor. A link that was switched off is still in the chain and is switched on again
    // instead of being added twice.
    if (!g_operations) {
        g_operations.emplace(current);
        kez::explore::SetExploreOperations(&*g_operations);
    } else if (g_operations->IsRemoved()) {
        g_operations->SetRemoved(false);
    }
}

void RemoveCheckServerUtility(kez::shell::CFeatureWindowsTable& featureWindows)
{
    featureWindows.Set(ID_SERVER_CHECK, {});
    if (!g_operations)
        return;
    // The link may be destroyed only when it is the head, and after the explorer points elsewhere;
    // a link installed later may still forward to it.
    if (&kez::explore::GetExploreOperations() == &*g_operations) {
        kez::explore::SetExploreOperations(&g_operations->GetNext());
        g_operations.reset();
        return;
    }
    g_operations->SetRemoved(true);
}

} // namespace kez::checkserver
