/*
 * Routes the explorer's archive export and import requests to the windows or the worker that carry
 * them out, and passes other operations to the handler that was installed before. Export collects
 * file rows from the request or its list and opens a window for them, while import chooses between
 * a worker for single rows, a whole archive and the import window. InstallArchiveTransfers puts
 * both objects in place, and they stay alive as globals because others keep pointers to them.
 */
#include "gui/archiveswindow/transfer/ArchiveTransferOperations.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowFiles.h"
#include "gui/actionlog/ActionLogWorkerArchiveImportRowFiles.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/archiveswindow/transfer/ArchiveFrames.h"
#include "gui/controls/VListCtrl.h"
#include "gui/explore/drops/DropTargetLcFoldersAndFiles.h"

#include <memory>
#include <optional>

namespace kez::archiveswindow {

using kez::explore::EExploreOperation;
using kez::explore::SExploreOperationRequest;

namespace {

// Optional because the object holds a reference to the operations before it and can only be built
// once those are known.
std::optional<CArchiveTransferOperations> g_operations;
CArchiveTransfers g_transfers;

// The request's rows, or the list's selection from its first item on.
std::vector<const CRowFiles*> ExportObjects(const SExploreOperationRequest& request)
{
    std::vector<const CRowFiles*> objects;
    if (!request.rows.empty()) {
        // Rows that are not file rows are skipped. If none is left the result is empty, and the
        // list is not consulted instead.
        for (const CRow* row : request.rows) {
            if (const auto* file = dynamic_cast<const CRowFiles*>(row))
                objects.push_back(file);
        }
        return objects;
    }
    if (request.list == nullptr)
        return objects;
    CVListCtrl& list = *request.list;
    int item = request.firstItem >= 0 ? request.firstItem : list.GetNextItem(-1, LVNI_SELECTED);
    bool first = true;
    while (item >= 0) {
        // The first item counts even when it is not selected. With first item 3 and items 5 and 7
        // selected, the rows 3, 5 and 7 are taken.
        if (first || list.GetItemState(item, LVIS_SELECTED) != 0) {
            if (const auto* file = dynamic_cast<const CRowFiles*>(list.GetRowAt(static_cast<std::uint64_t>(item))))
                objects.push_back(file);
        }
        first = false;
        item = list.GetNextItem(item, LVNI_SELECTED);
    }
    return objects;
}

bool OpenExport(const SExploreOperationRequest& request)
{
    const std::vector<const CRowFiles*> objects = ExportObjects(request);
    if (objects.empty())
        return false;
    return DisplayArchiveExportFrame(request.serverId, objects, request.proposedName, std::wstring(), request.parent,
                                     request.position);
}

bool OpenImport(const SExploreOperationRequest& request)
{
    // A target server of 0 means none was named, so the request's own server is used.
    const std::uint16_t server = request.targetServerId != 0 ? request.targetServerId : request.serverId;
    // Rows take precedence: with rows given, the archive file only says where they come from, and
    // without rows it is imported as a whole.
    if (!request.rows.empty()) {
        SFilePathParts archive;
        archive.SetFullPath(request.archiveFile, true, nullptr);
        return CActionLogWorkerArchiveImportRowFiles::OpenActionLog(server, request.rows, archive, request.targetFolder,
                                                                    request.parent, nullptr, true,
                                                                    request.notifyWindow) != nullptr;
    }
    if (!request.archiveFile.empty())
        return kez::explore::ImportWholeArchive(server, request.archiveFile, request.targetFolder, request.parent);
    return DisplayArchiveImportFrame(server, request.targetFolder, std::wstring(), std::wstring(), request.parent,
                                     request.position);
}

} // namespace

bool CArchiveTransferOperations::IsAvailable(EExploreOperation operation)
{
    switch (operation) {
    case EExploreOperation::eArchiveExport:
        return true;
    case EExploreOperation::eArchiveImport:
        return kez::actionlog::GetPreparationDialogs().IsAvailable();
    default:
        return m_next.IsAvailable(operation);
    }
}

bool CArchiveTransferOperations::Open(const SExploreOperationRequest& request)
{
    switch (request.operation) {
    case EExploreOperation::eArchiveExport:
        return OpenExport(request);
    case EExploreOperation::eArchiveImport:
        return OpenImport(request);
    default:
        return m_next.Open(request);
    }
}

bool CArchiveTransfers::IsArchiveImportRunning(unsigned short serverId)
{
    return ShowRunningArchiveImportFrames(serverId, nullptr) > 0;
}

bool CArchiveTransfers::IsArchiveExportRunning(unsigned short serverId)
{
    return ShowRunningArchiveExportFrames(serverId, nullptr) > 0;
}

void CArchiveTransfers::DropServer(unsigned short serverId)
{
    StopArchiveImportFramesOfServer(serverId);
    StopArchiveExportFramesOfServer(serverId);
}

void InstallArchiveTransfers()
{
    kez::explore::IExploreOperations& current = kez::explore::GetExploreOperations();
    // Building the object over itself would make it its own successor, and an operation it does
    // not know would then call itself without end.
    if (!g_operations || &current != &*g_operations) {
        g_operations.emplace(current);
        kez::explore::SetExploreOperations(&*g_operations);
    }
    kez::shell::SetArchiveTransfers(&g_transfers);
}

} // namespace kez::archiveswindow
