#include "gui/explore/list/ExploreView.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "gui/explore/list/ExploreListChangesApply.h"
#include "gui/explore/list/RowValues.h"
#include "gui/platform/ui/UiThread.h"

#include <mutex>
#include <set>
#include <string>

namespace {

bool HasEither(const CRow& row, unsigned int first, unsigned int second)
{
    return row.HasColumn(first) || row.HasColumn(second);
}

} // namespace

bool CVExploreView::IsWanted(std::uint16_t serverId, const CKezDbI::SUpdateInDBEngine& item)
{
    using namespace kez::explore;
    const bool ui = kez::ui::IsUiThread();
    std::uint16_t server = 0;
    CUUID folder;
    if (ui) {
        if (!IsAnythingLoaded())
            return false;
        server = m_uiCurrentServer;
        folder = m_uuidCurrentFolder;
    } else {
        std::lock_guard<std::mutex> lock(m_csReceiverState);
        server = m_uiReceiverServer;
        folder = m_uuidReceiverFolder;
    }
    // A record of another server arrives only after the view moved on: not a fault.
    if (server == 0 || server == 255 || server != serverId)
        return false;

    const std::uint32_t code = item.kind;
    if (code < 16 || code == kChangeFolderMoved || code == 105 || code == kChangeFileMoved)
        return false;
    if (IsContainerChange(code) && ui && !IsShowingProjectsAndFolders())
        return false;
    const SChangeTarget target = GetChangeTarget(item);
    if (!target.hasParent && (code == kChangeFolderCreated || code == kChangeFolderRemoved ||
                              code == kChangeFileRemovedFromFolder || code == kChangeFileFolderLinkAdded))
        return false;
    if (target.object.IsNull())
        return false;
    const bool otherParent = target.hasParent && target.parent != folder;
    if (otherParent) {
        // A container shown as a row gained or lost a child.
        if (code == kChangeFolderCreated || code == kChangeFolderRemoved)
            return !ui || m_bLoading || FindRowOfObject(target.parent) != nullptr;
        if (code != kChangeFileRemovedFromFolder && code != kChangeFileFolderLinkAdded)
            return false;
    }
    if (code == kChangeFolderCreated || code == kChangeFolderRemoved || code == kChangeFileCreated)
        return true;
    if (code == kChangeFileFolderLinkAdded && !otherParent)
        return true;
    // The rows are the user-interface thread's; while a load runs they are not complete, and
    // what arrives is held for the end of the load.
    if (!ui || m_bLoading)
        return true;

    const CRowFilesForVListCtrlIIS* row = FindRowOfObject(target.object);
    if (!row)
        return false;
    if (otherParent && !HasValue(*row, CRowFiles::eColFolderLinks))
        return false;
    switch (code) {
    case kChangeFolderNameChanged:
    case kChangeFileRemovedFromFolder:
    case kChangeFileChanged:
    case kChangeFileFolderLinkAdded:
    case kChangeFileLinkNameChanged:
    case kChangeFileOrigNameChanged:
    case kChangeFileDeleted:
        return true;
    case 104:
    case 118:
        return row->HasColumn(CRowFiles::eColAccessRights);
    case 113:
    case 114:
        return HasEither(*row, CRowFiles::eColLockedByName, CRowFiles::eColLockedBy);
    case 115:
    case 116:
        return HasEither(*row, CRowFiles::eColCheckedOutByName, CRowFiles::eColCheckedOutBy);
    case 117:
        return HasEither(*row, CRowFiles::eColKeywordCount, CRowFiles::eColKeywords);
    case 119:
        return HasEither(*row, CRowFiles::eColDateModified, CRowFiles::eColModifiedBy);
    case 124:
    case 125:
        return HasEither(*row, CRowFiles::eColOwnerName, CRowFiles::eColOwner);
    case 127:
    case 128:
        return row->HasColumn(CRowFiles::eColExpirationDate);
    case 129:
    case 130:
        return row->HasColumn(CRowFiles::eColDateCreated);
    case 131:
        return row->HasColumn(CRowFiles::eColDateModified);
    default:
        return false;
    }
}

CRowFilesForVListCtrlIIS* CVExploreView::FindRowOfObject(const CUUID& uuid) const
{
    if (uuid.IsNull() || !m_LcFoldersAndFiles.GetSafeHwnd())
        return nullptr;
    // By the key map: every change of a large delete asks, so no walk over the rows.
    const CRowFiles key(m_uiCurrentServer, uuid, L"", 0, 0, false);
    return dynamic_cast<CRowFilesForVListCtrlIIS*>(m_LcFoldersAndFiles.FindMatchingRow(key));
}

void CVExploreView::QueueRowRemoval(const CRowFilesForVListCtrlIIS& row)
{
    m_setQueuedRemovals.insert(row.GetKeyText());
    if (!m_bRemovalTimerSet && GetSafeHwnd() && SetTimer(kTimerRemoveRows, kRemoveRowsDelayMs, nullptr))
        m_bRemovalTimerSet = true;
    if (!m_bRemovalTimerSet)
        RemoveQueuedRows();
}

void CVExploreView::RemoveQueuedRows()
{
    if (m_bRemovalTimerSet) {
        KillTimer(kTimerRemoveRows);
        m_bRemovalTimerSet = false;
    }
    if (m_setQueuedRemovals.empty())
        return;
    std::set<const CRowForVListCtrl*> rows;
    for (const std::wstring& key : m_setQueuedRemovals)
        if (const CRowForVListCtrl* row = m_LcFoldersAndFiles.FindRowByKey(key))
            rows.insert(row);
    m_setQueuedRemovals.clear();
    std::set<std::uint64_t> indices;
    const CVListCtrl::Rows& all = m_LcFoldersAndFiles.GetRows();
    for (std::size_t i = 0; i < all.size() && indices.size() < rows.size(); ++i)
        if (rows.count(all[i]) != 0)
            indices.insert(indices.end(), i);
    if (indices.empty())
        return;
    m_LcFoldersAndFiles.DeleteRowsAt(indices, /*redraw=*/true, /*stopDrawing=*/true);
    CountShownRows();
}

void CVExploreView::UpdateRowColumns(const std::vector<unsigned int>& changed, CRowFilesForVListCtrlIIS& row,
                                     bool isNew, bool mayResort)
{
    if (isNew || changed.empty())
        return;
    kez::explore::MarkChangedCells(*this, row, changed, mayResort);
}
