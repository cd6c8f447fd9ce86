/*
 * Turns a server's change message into edits of single rows. ApplyChange drops messages that do
 * not fit the view, then Apply resolves the object and parent through GetChangeTarget and branches
 * on the event: insert, copy columns, adjust a count or queue a removal. Copied values pass
 * through CopyChangedColumns, and the ids it returns decide which cells get marked. Images are
 * worked out after the values, because they are derived from them. When Apply returns false, the
 * shown folder is reloaded if the change concerns its rows.
 */
#include "gui/explore/list/ExploreListChangesApply.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/explore/list/RowValues.h"
#include "gui/explore/tree/ObjectTypeImages.h"

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace kez::explore {

namespace {

using SMessage = IVUpdateInDBEngineReceiverWin::SNewMessageBase;
using SRowMessage = IVUpdateInDBEngineReceiverWin::SNewMessageFileFolderChanged;

constexpr std::uint32_t kFolderCreated = kChangeFolderCreated;
constexpr std::uint32_t kFolderRemoved = kChangeFolderRemoved;
constexpr std::uint32_t kFolderNameChanged = kChangeFolderNameChanged;
constexpr std::uint32_t kFileCreated = kChangeFileCreated;
constexpr std::uint32_t kFileRemovedFromFolder = kChangeFileRemovedFromFolder;
constexpr std::uint32_t kFileChanged = kChangeFileChanged;
constexpr std::uint32_t kFileFolderLinkAdded = kChangeFileFolderLinkAdded;
constexpr std::uint32_t kFileLinkNameChanged = kChangeFileLinkNameChanged;
constexpr std::uint32_t kFileOrigNameChanged = kChangeFileOrigNameChanged;
constexpr std::uint32_t kFileDeleted = kChangeFileDeleted;
// These two codes stand apart from 113 and 115, which touch the same columns: here the holder is
// set to 0 and not copied from the message.
constexpr std::uint32_t kFileUnlocked = 114;
constexpr std::uint32_t kFileCheckedIn = 116;
// The purpose under which the re-read of a name borrows its session.
constexpr const wchar_t* kOrigNamePurpose =
    L"CVExploreView::OnUpdateInDBEngine: KezDbDB::eUpdateNotificationFileOrigNameChanged";

bool IsContainer(unsigned short type)
{
    return type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
}

// The columns a modification sets, by code; empty for a code applied otherwise.
std::vector<unsigned int> ColumnsOfChange(std::uint32_t code)
{
    // An empty answer makes Apply finish without touching the row, so a new code that changes a
    // column needs an entry here to show up.
    switch (code) {
    case kFolderNameChanged:
    case kFileLinkNameChanged:
        return {CRowFiles::eColName};
    case 104:
    case 118:
        return {CRowFiles::eColAccessRights};
    case kFileChanged:
        return {CRowFiles::eColDateModified, CRowFiles::eColModifiedBy,  CRowFiles::eColSizeAndType,
                CRowFiles::eColChecksum,     CRowFiles::eColFolderLinks, CRowFiles::eColFileLinks,
                CRowFiles::eColReferences};
    case 113:
    case 114:
        return {CRowFiles::eColLockedBy};
    case 115:
    case 116:
        return {CRowFiles::eColCheckedOutBy};
    case 117:
        return {CRowFiles::eColKeywordCount, CRowFiles::eColKeywords};
    case 119:
        return {CRowFiles::eColDateModified, CRowFiles::eColModifiedBy};
    case 124:
    case 125:
        return {CRowFiles::eColOwner};
    case 127:
    case 128:
        return {CRowFiles::eColExpirationDate};
    case 129:
    case 130:
        return {CRowFiles::eColDateCreated};
    case 131:
        return {CRowFiles::eColDateModified};
    default:
        return {};
    }
}

class CRowListChanges : public IExploreListChanges
{
public:
    void ApplyChange(CVExploreView& view, std::unique_ptr<SMessage> change) override
    {
        // Rows of another server or an empty view have nothing to update, so such a change is
        // dropped without a reload.
        if (!change || change->serverId != view.GetCurrentServer() || !view.IsAnythingLoaded())
            return;
        // Rows whose objects went come first, so no other change finds one of them.
        if (change->event != SMessage::eRemoved)
            view.RemoveQueuedRows();
        // A reload is the costlier way out and is asked for only if the change also concerns the
        // rows on display.
        if (!Apply(view, *change) && view.ConcernsShownRows(*change))
            view.ReloadCurrentFolder(false, false, CVExploreView::kTypeFilterAll, CVExploreView::kTypeFilterAll);
    }

private:
    // True when the change was applied or needs nothing; false leaves it to a reload.
    static bool Apply(CVExploreView& view, const SMessage& change)
    {
        const std::uint32_t code = change.para.kind;
        // These codes count as applied before any UUID is looked at, so they never cause a reload.
        if (code < 16 || code == 102 || code == 105 || code == 108)
            return true;
        const SChangeTarget target = GetChangeTarget(change.para);
        if (target.object.IsNull())
            return true;
        // Without this test a null parent would give hasParent false and so inShown true: a file
        // taken out of an unnamed folder would lose its row in the shown one.
        if ((code == kFileRemovedFromFolder || code == kFileFolderLinkAdded) && target.parent.IsNull())
            return true;
        if (IsContainerChange(code) && !view.IsShowingProjectsAndFolders())
            return true;
        // A change that names no parent counts as one in the shown folder. For codes 100, 106 and
        // 111 a null parent is a real value, and it matches when the current folder is null too,
        // at the top level.
        const bool inShown = !target.hasParent || target.parent == view.GetCurrentFolder();
        // Null when the message carries no row data; the branches that need the server's row then
        // return false or do nothing.
        const auto* rowMessage = dynamic_cast<const SRowMessage*>(&change);

        switch (change.event) {
        case SMessage::eNew:
            if (code == kFolderCreated || code == kFileCreated || code == kFileFolderLinkAdded) {
                if (code == kFolderCreated && !inShown) {
                    // The new folder is not listed here, but its parent may be: that row's content
                    // count goes up by one. A parent without a row gives null, which
                    // UpdateFolderContentCount ignores.
                    AdjustContainerSize(view, view.FindRowOfObject(target.parent), true);
                    return true;
                }
                // The file went into another folder while it may also be listed here, so only its
                // link count is refreshed.
                if (code == kFileFolderLinkAdded && !inShown)
                    return SetLinks(view, view.FindRowOfObject(target.object), rowMessage);
                if (!inShown)
                    return true;
                if (!rowMessage)
                    return false;
                // The object already has a row, so a second one must not be added. A file's row
                // stays as it is; a folder's takes creation date, owner and access rights from the
                // message without the change colour.
                if (CRowFilesForVListCtrlIIS* row = view.FindRowOfObject(target.object))
                    return code != kFolderCreated ||
                           MarkColumns(view, *row, rowMessage->row,
                                       {CRowFiles::eColDateCreated, CRowFiles::eColOwner, CRowFiles::eColAccessRights},
                                       true);
                InsertRow(view, rowMessage->row, code);
                return true;
            }
            return false;
        case SMessage::eChanged: {
            CRowFilesForVListCtrlIIS* row = view.FindRowOfObject(target.object);
            if (!row)
                return true;
            if (!rowMessage)
                return false;
            if (code == kFileOrigNameChanged) {
                // With exactly one folder link, the name in the message is taken as it comes. With
                // several links, or a count the row does not hold, the name is asked from the
                // server for this folder.
                if (HasValue(*row, CRowFiles::eColFolderLinks) && row->GetFolderLinkCount() == 1)
                    return MarkColumns(view, *row, rowMessage->row, {CRowFiles::eColName}, false);
                ReReadName(view, target.object);
                return true;
            }
            if (code == kFileUnlocked || code == kFileCheckedIn) {
                // Whoever held the file, nobody does now.
                const unsigned int column =
                    code == kFileUnlocked ? CRowFiles::eColLockedBy : CRowFiles::eColCheckedOutBy;
                bool changed = false;
                if (row->HasColumn(column) &&
                    (code == kFileUnlocked ? row->SetLockedBy(0, false, &changed)
                                           : row->SetCheckedOutBy(0, false, &changed)) &&
                    changed)
                    Mark(view, *row, {column});
                // Runs even if the holder was already 0, since the image depends on both the lock
                // and the check-out; it costs no redraw when the image stays the same.
                UpdateRowIcons(view, *row);
                return true;
            }
            const std::vector<unsigned int> columns = ColumnsOfChange(code);
            if (columns.empty())
                return true;
            return MarkColumns(view, *row, rowMessage->row, columns, false);
        }
        case SMessage::eRemoved: {
            if (code != kFolderRemoved && code != kFileRemovedFromFolder && code != kFileDeleted)
                return true;
            // A folder removed below a listed container lowers that container's count and leaves
            // the rows alone.
            if (code == kFolderRemoved && !target.parent.IsNull() && !inShown) {
                AdjustContainerSize(view, view.FindRowOfObject(target.parent), false);
                return true;
            }
            CRowFilesForVListCtrlIIS* row = view.FindRowOfObject(target.object);
            if (!row)
                return true;
            // The file left another folder but stays in this one, so its row is kept and one link
            // is taken off. Going from 2 to 1 also changes the image, as UpdateRowImages shows a
            // file as linked only above 1. A count of 0 is not lowered further.
            if (code == kFileRemovedFromFolder && !inShown) {
                if (!HasValue(*row, CRowFiles::eColFolderLinks) || row->GetFolderLinkCount() == 0)
                    return true;
                row->SetOrAddFolderLinkCount(row->GetFolderLinkCount() - 1);
                Mark(view, *row, {CRowFiles::eColFolderLinks});
                UpdateRowIcons(view, *row);
                return true;
            }
            DeleteRow(view, *row);
            return true;
        }
        default:
            return true;
        }
    }

    // Linked into several folders, the name shown in this folder may differ from the file's
    // own name: it is read again. Without a session, or when the read fails, nothing changes.
    static void ReReadName(CVExploreView& view, const CUUID& uuid)
    {
        std::wstring name;
        {
            // The inner block ends the borrow before the list is touched. The caller hands over
            // the UUID and not its row pointer, which could be stale by the time the name arrives.
            CVAcquireExecuteSession session(view.GetCurrentServer(), kOrigNamePurpose, nullptr);
            if (!session.GetSession())
                return;
            name = session.GetSession()->GetName(view.GetCurrentFolder(), uuid);
        }
        if (name.empty())
            return;
        // The borrow may have served other messages meanwhile: the row is looked up again.
        CRowFilesForVListCtrlIIS* row = view.FindRowOfObject(uuid);
        bool changed = false;
        if (row && row->SetName(name, &changed) && changed)
            Mark(view, *row, {CRowFiles::eColName});
    }

    // Takes the columns from the server's row; the changed ones are marked unless the row
    // is new. True always: a column the row lacks is not added.
    static bool MarkColumns(CVExploreView& view, CRowFilesForVListCtrlIIS& row, const CRowFiles& source,
                            const std::vector<unsigned int>& columns, bool isNew)
    {
        // Values are copied first: the marks need the list of differing columns, and the images
        // are computed from the new values.
        const std::vector<unsigned int> changed = CopyChangedColumns(row, source, columns);
        if (!isNew)
            Mark(view, row, changed);
        UpdateRowIcons(view, row);
        return true;
    }

    static bool SetLinks(CVExploreView& view, CRowFilesForVListCtrlIIS* row, const SRowMessage* message)
    {
        // A missing row, message or link count leaves nothing to refresh and still counts as
        // applied, so no reload follows.
        if (!row || !message || !HasValue(*row, CRowFiles::eColFolderLinks))
            return true;
        return MarkColumns(view, *row, message->row, {CRowFiles::eColFolderLinks}, false);
    }

    static void Mark(CVExploreView& view, CRowFilesForVListCtrlIIS& row, const std::vector<unsigned int>& columns)
    {
        view.UpdateRowColumns(columns, row, false, true);
    }

    static void UpdateRowIcons(CVExploreView& view, CRowFilesForVListCtrlIIS& row)
    {
        UpdateRowImages(&view.GetListCtrl(), row);
    }

    static void AdjustContainerSize(CVExploreView& view, CRowFilesForVListCtrlIIS* row, bool added)
    {
        UpdateFolderContentCount(&view.GetListCtrl(), row, added);
    }

    static void InsertRow(CVExploreView& view, const CRowFiles& source, std::uint32_t code)
    {
        const unsigned short type = source.GetType();
        if (IsContainer(type)) {
            // The same filters that shape the list hold for a single new row: containers need the
            // project and folder display, other types must equal the toolbar's filter unless it is
            // set to all.
            if (!view.IsShowingProjectsAndFolders())
                return;
        } else {
            const int filter = view.GetToolbarTypeFilter();
            if (filter != CVExploreView::kTypeFilterAll && filter != static_cast<int>(type))
                return;
        }
        // Owned by this method until AddRow accepts it; the failure path below has to delete it.
        auto* row = new CRowFilesForVListCtrlIIS(view.GetCurrentServer(), source.GetUUID(), source.GetName().GetText(),
                                                 type, source.GetSizeAndType().m_ui64Size, source.HasTypeName());
        for (unsigned int column = CRowFiles::eColTypeName; column <= CRowFiles::eColOwnerNameText; ++column) {
            // Type and size were already given to the constructor. Other columns are copied only
            // where the message has a value.
            if (column == CRowFiles::eColType || column == CRowFiles::eColSizeAndType)
                continue;
            if (KezAD::ADBase* value = source.FindValue(column))
                row->SetOrAddValue(column, *value);
        }
        if (IsContainer(type)) {
            // Has to follow the copy loop, which may just have set some of these columns.
            for (unsigned int column : {6u, 7u, 10u, 13u, 15u, 18u, 19u, 20u, 21u, 22u, 23u, 24u})
                row->RemoveValue(column);
            // Empty columns give the container's row a place for values it does not have yet.
            // Later changes are written only to columns a row holds, so one left out here could
            // not be filled by them.
            row->AddNullColumn<CTimeVQZA>(CRowFiles::eColDateModified);
            row->AddNullColumn<unsigned short>(CRowFiles::eColModifiedBy);
            row->AddNullColumn<CTimeVQZA>(CRowFiles::eColExpirationDate);
            row->AddNullColumn<unsigned short>(CRowFiles::eColCheckedOutBy);
            row->AddNullColumn<unsigned short>(CRowFiles::eColLockedBy);
            row->AddKeywordCount();
            row->AddFolderLinks();
            row->AddFileLinks();
            row->AddReferences();
            row->AddNullColumn<CCRC64>(CRowFiles::eColChecksum);
        }
        // A folder UUID brought by the message wins; the current folder is only the substitute.
        if (!HasValue(*row, CRowFiles::eColFolderUUID))
            row->SetOrAddFolderUUID(view.GetCurrentFolder());
        const bool fileVariants = code == kFileCreated || code == kFileFolderLinkAdded;
        // Containers and rows from a file code get the image that fits their state. Otherwise the
        // row starts with the plain image of its type and is flagged for recomputing.
        if (IsContainer(type) || fileVariants) {
            UpdateRowIcons(view, *row);
        } else {
            row->SetImageSmall(GetSmallImageOfObject(type, /*notEmpty=*/false, /*linkedSeveral=*/false,
                                                     /*lockedOrCheckedOut=*/false, /*expiring=*/false));
            row->SetRecomputeImage(true);
        }
        CVListCtrl& list = view.GetListCtrl();
        if (!list.AddRow(row, /*updateCount=*/true, /*allowScroll=*/false, /*invalidateAll=*/false)) {
            delete row;
            return;
        }
        // Sorting comes after the insertion so that the new row moves to its place, and the count
        // is taken once the row is in the list.
        list.Sort(false);
        view.CountShownRows();
    }

    // The row is only queued. ApplyChange empties the queue before the next change that is not a
    // removal, so a run of removals can gather first.
    static void DeleteRow(CVExploreView& view, CRowFilesForVListCtrlIIS& row) { view.QueueRowRemoval(row); }
};

CRowListChanges g_rowChanges;

} // namespace

bool IsContainerChange(std::uint32_t code)
{
    // By ColumnsOfChange, 104 sets access rights, 125 the owner, 128 the expiration and 129 the
    // creation date. Codes 118, 124, 127 and 130 set the same columns but answer false, so Apply
    // does not drop them when containers are hidden.
    switch (code) {
    case kChangeFolderCreated:
    case kChangeFolderRemoved:
    case kChangeFolderNameChanged:
    case 104:
    case 125:
    case 128:
    case 129:
        return true;
    default:
        return false;
    }
}

SChangeTarget GetChangeTarget(const CKezDbI::SUpdateInDBEngine& change)
{
    // The position of the UUIDs depends on the code. For 107 with first = F and second = D, the
    // object is D and the parent F; for 103 with the same values, the object is F and the parent
    // D.
    switch (change.kind) {
    case 100:
    case 106:
    case 111:
        // The null parent is the top level.
        return {change.second, change.first, true};
    case 107:
    case 110:
        // Files are never listed at the top level.
        return {change.second, change.first, !change.first.IsNull()};
    case 101:
        return {change.second, change.first, !change.first.IsNull()};
    case 102:
    case 108:
        // The object is in the third UUID here, and no parent is reported.
        return {change.third, CUUID(), false};
    case 103:
    case 104:
    case 105:
    case 125:
    case 129:
        return {change.first, change.second, !change.second.IsNull()};
    default:
        return {change.first, CUUID(), false};
    }
}

void MarkChangedCells(CVExploreView& view, CRowFilesForVListCtrlIIS& row, const std::vector<unsigned int>& columns,
                      bool mayResort)
{
    MarkChangedCells(&view.GetListCtrl(), row, columns, mayResort);
}

void MarkChangedCells(CVListCtrl* list, CRowFilesForVListCtrlIIS& row, const std::vector<unsigned int>& columns,
                      bool mayResort)
{
    if (columns.empty())
        return;
    // All colours are set before any sort, and several changed sort keys still cause one sort
    // only. If name and size changed and the list is sorted by name, it is sorted once, and the
    // single cells are redrawn only when Sort returns false.
    bool sortKey = false;
    for (unsigned int column : columns) {
        row.SetColor(CVListCtrlColor(kChangedCellBackground, true), column, CVListCtrlColorInfo::kBackgroundColor);
        sortKey = sortKey || (list && mayResort && list->IsSortColumn(static_cast<std::int32_t>(column)));
    }
    if (!list || (sortKey && list->Sort(false)))
        return;
    for (unsigned int column : columns)
        list->RedrawRowCell(&row, static_cast<std::int32_t>(column), false);
}

std::vector<unsigned int> CopyChangedColumns(CRowFilesForVListCtrlIIS& row, const CRowFiles& source,
                                             const std::vector<unsigned int>& columns)
{
    std::vector<unsigned int> changed;
    for (unsigned int column : columns) {
        // A column is left out of the result if the source has no value, the row does not take it,
        // or the value is equal. Of three ids where one is missing in the source and one is equal,
        // only the third is returned.
        KezAD::ADBase* value = source.FindValue(column);
        if (!value)
            continue;
        bool differs = false;
        if (row.SetValue(column, *value, &differs) && differs)
            changed.push_back(column);
    }
    return changed;
}

void UpdateRowImages(CVListCtrl* list, CRowFilesForVListCtrlIIS& row)
{
    const unsigned short type = row.GetType();
    // An expiration time of 0 means that none is set.
    const bool expiring = HasValue(row, CRowFiles::eColExpirationDate) && row.GetExpirationDate().GetTime() != 0;
    int small = 0;
    if (IsContainer(type)) {
        const bool notEmpty = row.GetSizeAndType().m_ui64Size > 0;
        small = GetSmallImageOfObject(type, notEmpty, false, false, expiring);
        // A container's large image is set directly, while a file's is left to the recompute flag
        // below.
        row.SetImage(GetLargeImageOfContainer(type, notEmpty, expiring));
    } else {
        const bool linked = HasValue(row, CRowFiles::eColFolderLinks) && row.GetFolderLinkCount() > 1;
        const bool held = row.GetColumn<unsigned short>(CRowFiles::eColLockedBy) != 0 ||
                          row.GetColumn<unsigned short>(CRowFiles::eColCheckedOutBy) != 0;
        small = GetSmallImageOfObject(type, false, linked, held, expiring);
        row.SetRecomputeImage(true);
    }
    // Spares the redraw for the many changes that do not alter the small image.
    if (small == row.GetImageSmall())
        return;
    row.SetImageSmall(small);
    // Without a list or its window the new image is still stored in the row; only the drawing is
    // skipped.
    if (!list || !list->GetSafeHwnd())
        return;
    // In icon view the whole list is invalidated; in the other views redrawing the name cell is
    // enough.
    if (list->GetViewStyle() == LVS_ICON)
        list->Invalidate();
    else
        list->RedrawRowCell(&row, CRowFiles::eColName, false);
}

void UpdateFolderContentCount(CVListCtrl* list, CRowFilesForVListCtrlIIS* row, bool added)
{
    // Accepting null lets callers pass the result of a row lookup directly.
    if (!row || !IsContainer(row->GetType()))
        return;
    const std::uint64_t size = row->GetSizeAndType().m_ui64Size;
    // The size is unsigned, so taking 1 from 0 would wrap to the largest 64-bit value.
    if (!added && size == 0)
        return;
    row->SetSize(added ? size + 1 : size - 1);
    // Needs the new size: going from 1 to 0 switches the images from filled to empty, and from 0
    // to 1 back.
    UpdateRowImages(list, *row);
    if (list && list->GetSafeHwnd())
        list->RedrawRowCell(row, CRowFiles::eColSizeAndType, false);
}

IExploreListChanges& GetRowListChanges()
{
    return g_rowChanges;
}

} // namespace kez::explore
