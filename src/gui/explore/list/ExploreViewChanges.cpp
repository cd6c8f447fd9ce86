#include "gui/explore/list/ExploreView.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "gui/explore/list/ExploreListChangesApply.h"
#include "gui/platform/ui/UiThread.h"

#include <mutex>

namespace {

bool HasValue(const CRow& row, unsigned int column)
{
    bool isNull = true;
    return row.GetValue(column, &isNull) != nullptr && !isNull;
}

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

CRowFilesForVListCtrlIIS* CVExploreView::FindRowOfObject(const CUUID& uuid)
{
    if (uuid.IsNull() || !m_LcFoldersAndFiles.GetSafeHwnd())
        return nullptr;
    const CRowFiles key(m_uiCurrentServer, uuid, L"", 0, 0, false);
    std::uint64_t index = 0;
    if (!m_LcFoldersAndFiles.FindMatchingRowIndex(key, index))
        return nullptr;
    return dynamic_cast<CRowFilesForVListCtrlIIS*>(m_LcFoldersAndFiles.GetRowAt(index));
}

void CVExploreView::UpdateRowColumns(const std::vector<unsigned int>& changed, CRowFilesForVListCtrlIIS& row,
                                     bool isNew, bool mayResort)
{
    if (isNew || changed.empty())
        return;
    kez::explore::MarkChangedCells(*this, row, changed, mayResort);
}
