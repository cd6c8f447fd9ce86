/*
 * Keeps the rows of a search result in step with the changes its server reports. Attaching
 * registers one receiver for file and folder changes and two for user and keyword names; IsWanted
 * then filters the notifications by server, code and the rows held. What passes arrives as a
 * posted record at OnUpdateInDBEngine, which takes ownership and lets HandleChange find the row
 * again through m_mapRowsByUUID and update it. Row data change even when no list is visible, since
 * the list from GetListCtrlVisible serves for display only. Detaching needs the same server id and
 * must happen while the view is still in server mode.
 */
#include "gui/explore/search/ExploreViewSearchResultBase.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "gui/explore/list/ExploreListChangesApply.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <memory>
#include <vector>

namespace {

using SMessage = IVUpdateInDBEngineReceiverWin::SNewMessageBase;
using SRowMessage = IVUpdateInDBEngineReceiverWin::SNewMessageFileFolderChanged;
using kez::explore::SChangeTarget;

// The purpose under which an older server's folder links are read again.
constexpr const wchar_t* kFolderLinksPurpose = L"CVExploreViewSearchResultBase::OnUpdateInDBEngine: "
                                               L"KezDbDB::eUpdateNotificationFileRemoved: CRowFiles::FillColumns "
                                               L"(FolderLinks)";
// From this version on a removal names the folder it was removed from only when the file is
// gone from the server.
constexpr std::uint32_t kRemovalTellsDeletion = (2u << 24) | (2u << 16) | 2u;

// The columns whose presence makes a change wanted; empty: the row is enough.
std::vector<unsigned int> WantedColumns(std::uint32_t code)
{
    // Id and name columns are listed together because a row holding just one of them still shows
    // the change. Codes without a case, such as 103 or 109, get the empty list.
    switch (code) {
    case 104:
    case 118:
        return {CRowFiles::eColAccessRights};
    case 110:
        return {CRowFiles::eColFolderLinks};
    case 113:
    case 114:
        return {CRowFiles::eColLockedByName, CRowFiles::eColLockedBy};
    case 115:
    case 116:
        return {CRowFiles::eColCheckedOutByName, CRowFiles::eColCheckedOutBy};
    case 117:
        return {CRowFiles::eColKeywordCount, CRowFiles::eColKeywords};
    case 119:
        return {CRowFiles::eColDateModified, CRowFiles::eColModifiedBy};
    case 124:
    case 125:
        return {CRowFiles::eColOwnerName, CRowFiles::eColOwner};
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

// First filter of IsWanted, run before the target is worked out. Code 119 passes through the first
// range below, while 121, 122, 123 and 126 fall between the accepted values and are refused. A
// code added to HandleChange must be accepted here too, or its notification is dropped before it
// is posted.
bool IsTakenCode(std::uint32_t code)
{
    switch (code) {
    case 100:
    case 101:
    case 103:
    case 104:
    case 107:
    case 109:
    case 110:
    case 124:
    case 125:
        return true;
    default:
        return (code >= 112 && code <= 120) || (code >= 127 && code <= 131);
    }
}

bool HoldsAny(const CRow& row, const std::vector<unsigned int>& columns)
{
    for (unsigned int column : columns)
        if (row.HasColumn(column))
            return true;
    // Reached when no listed column is held: an empty list gives true, a filled one false.
    return columns.empty();
}

void Add(std::vector<unsigned int>& set, std::initializer_list<unsigned int> columns)
{
    set.insert(set.end(), columns.begin(), columns.end());
}

// A user column pair: the id setter with the name, both cells marked when it changed.
template <class Setter>
void SetUser(CRowFilesForVListCtrlIIS& row, unsigned int idColumn, unsigned int nameColumn, unsigned short id,
             Setter setter, std::vector<unsigned int>& changed)
{
    // A row with neither column is left untouched, so a change of user does not bring new columns
    // into it. One of the two is enough to go on, and then both are reported as changed.
    if (!row.HasColumn(idColumn) && !row.HasColumn(nameColumn))
        return;
    // Starts as false because the cells are marked only if the setter both succeeds and reports a
    // different value.
    bool differs = false;
    if ((row.*setter)(id, true, &differs) && differs)
        Add(changed, {nameColumn, idColumn});
}

// A source without the column yields 0, the same value that codes 114 and 116 pass on purpose.
unsigned short UserOf(const CRowFiles& source, unsigned int column)
{
    return source.HasColumn(column) ? source.GetColumn<unsigned short>(column) : 0;
}

void ColourRow(CRowFilesForVListCtrlIIS& row, COLORREF colour, CVListCtrl* list)
{
    // The colour is stored in the row first; a null list merely skips the redraw.
    row.SetColor(CVListCtrlColor(colour, true), 0, CVListCtrlColorInfo::kBackgroundColor);
    if (list)
        list->RedrawRow(&row, false);
}

} // namespace

// ---- Attach and detach ----

bool CVExploreViewSearchResultBase::AttachToQZServerDataStuffI(std::uint16_t serverId)
{
    if (serverId == kNotBound || serverId == kAllServers)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"receivers for no server", true);
    // The view must be bound to its server before attaching, because IsWanted refuses every
    // notification outside server mode.
    if (!IsServerMode())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"receivers outside server mode", true);
    // The pointer doubles as the attached flag. Replacing it here would lose the only reference
    // through which the first receiver can be removed and deleted.
    if (m_pUpdateInDBEngineReceiver) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the receivers are attached already", true);
        return false;
    }
    // Stored before any registration is tried, so a false result below still leaves the view
    // attached. The registrations that succeeded are not rolled back; DetachFromQZServerDataStuff
    // is what removes them.
    m_pUpdateInDBEngineReceiver = new IVUpdateInDBEngineReceiverWin(m_hWnd, this);
    CKezDbManagerShellApp* app = GetKezDbManagerShellApp();
    bool ok = app && app->AddUpdateInDBEngineReceiver(serverId, m_pUpdateInDBEngineReceiver, true);
    CVQZServersData* data = KezServerData::GetServersData();
    if (CVQZServerData* server = data ? data->GetServerData(serverId) : nullptr) {
        // The call stands left of && so that it runs even when an earlier step failed; the other
        // order would skip the remaining registrations.
        ok = server->m_Users.AddReceiver(&m_usersReceiver, true) && ok;
        ok = server->m_Keywords.AddReceiver(&m_keywordsReceiver, true) && ok;
    } else {
        ok = false;
    }
    return ok;
}

bool CVExploreViewSearchResultBase::DetachFromQZServerDataStuff(std::uint16_t serverId)
{
    if (serverId == kNotBound || serverId == kAllServers)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"receivers for no server", true);
    if (!IsServerMode())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"receivers outside server mode", true);
    // Nothing attached counts as success, so a repeated detach does no harm to the result.
    if (!m_pUpdateInDBEngineReceiver)
        return true;
    // The cached version belongs to this server; emptying it makes HandleRemovedFile ask again
    // after the next binding.
    m_serverVersion = DBVERSION();
    CKezDbManagerShellApp* app = GetKezDbManagerShellApp();
    // Removal needs the pointer, so it comes before the delete.
    bool ok = app && app->RemoveUpdateInDBEngineReceiver(serverId, m_pUpdateInDBEngineReceiver);
    delete m_pUpdateInDBEngineReceiver;
    m_pUpdateInDBEngineReceiver = nullptr;
    CVQZServersData* data = KezServerData::GetServersData();
    if (CVQZServerData* server = data ? data->GetServerData(serverId) : nullptr) {
        // As in attaching, each removal runs whatever the earlier ones returned.
        ok = server->m_Users.RemoveReceiver(&m_usersReceiver) && ok;
        ok = server->m_Keywords.RemoveReceiver(&m_keywordsReceiver) && ok;
    } else {
        ok = false;
    }
    return ok;
}

CRowFilesForVListCtrlIIS* CVExploreViewSearchResultBase::FindRowByUUID(const CUUID& uuid) const
{
    // The map holds plain pointers, so an entry has to go before its row is deleted.
    const auto found = m_mapRowsByUUID.find(uuid);
    return found == m_mapRowsByUUID.end() ? nullptr : found->second;
}

// ---- The wanted-test ----

bool CVExploreViewSearchResultBase::IVUpdateInDBEngineReceiverWin::IsWanted(const std::uint16_t& serverId,
                                                                            const CKezDbI::SUpdateInDBEngine& item)
{
    CVExploreViewSearchResultBase* view = m_pView;
    if (!view || !view->IsServerMode() || serverId != view->m_usServerId)
        return false;
    const std::uint32_t code = item.kind;
    if (!IsTakenCode(code))
        return false;
    const SChangeTarget target = kez::explore::GetChangeTarget(item);
    if (target.object.IsNull())
        return false;
    // True when the change names a parent folder that is itself one of the found rows.
    const auto parentShown = [&] {
        return target.hasParent && !target.parent.IsNull() && view->FindRowByUUID(target.parent) != nullptr;
    };
    // A new object has no row yet, so it matters only for the content count of a shown parent.
    if (code == 100)
        return parentShown();
    CRowFilesForVListCtrlIIS* row = view->FindRowByUUID(target.object);
    // A removal matters in two ways: the object's own row gets coloured, or the count of its shown
    // parent goes down.
    if (code == 101)
        return row != nullptr || parentShown();
    if (!row)
        return false;
    // For example, code 113 passes for a row holding only eColLockedBy and is refused for a row
    // with neither lock column. Code 103 names no columns, so having the row is enough.
    return HoldsAny(*row, WantedColumns(code));
}

// ---- The posted changes ----

LRESULT CVExploreViewSearchResultBase::OnUpdateInDBEngine(WPARAM wParam, LPARAM lParam)
{
    // Whatever it is, the record is the receiver's to delete.
    auto* record = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    if (!record)
        return 0;
    // Ownership is taken before the type is tested, so a record of another type or one with a
    // non-zero lParam is freed as well.
    std::unique_ptr<CDynamicCastEnabler> owned(record);
    // The cast goes through the polymorphic base, because wParam carries a CDynamicCastEnabler
    // pointer; the sender has to convert to that type before packing it, as reinterpret_cast
    // adjusts nothing.
    const auto* message = dynamic_cast<const SMessage*>(record);
    if (!message || lParam != 0)
        return 0;
    HandleChange(*message);
    return 0;
}

void CVExploreViewSearchResultBase::HandleChange(const SMessage& message)
{
    const SChangeTarget target = kez::explore::GetChangeTarget(message.para);
    if (target.object.IsNull())
        return;
    // Null when neither view shows a list; the row is still updated then.
    CVListCtrl* list = GetListCtrlVisible();
    const std::uint32_t code = message.para.kind;
    // Null for a message that carries no row. New and changed events need the row as their source
    // of values; removals work without it.
    const auto* rowMessage = dynamic_cast<const SRowMessage*>(&message);
    // Looked up again because the record was posted: the rows may have changed since IsWanted
    // accepted it.
    CRowFilesForVListCtrlIIS* row = FindRowByUUID(target.object);
    CRowFilesForVListCtrlIIS* parent =
        target.hasParent && !target.parent.IsNull() ? FindRowByUUID(target.parent) : nullptr;

    switch (message.event) {
    case SMessage::eNew: {
        if (!rowMessage)
            return;
        // The new object itself is not added to the result; only the parent's content count is
        // raised.
        if (code == 100) {
            kez::explore::UpdateFolderContentCount(list, parent, true);
        } else if (code == 110 && row && row->HasColumn(CRowFiles::eColFolderLinks)) {
            const std::vector<unsigned int> changed =
                kez::explore::CopyChangedColumns(*row, rowMessage->row, {CRowFiles::eColFolderLinks});
            if (changed.empty())
                return;
            kez::explore::MarkChangedCells(list, *row, changed, true);
            // The count is read after the copy. Going from 1 to 2 links refreshes the images,
            // going from 2 to 3 does not; HandleRemovedFile does the reverse step at 1.
            if (row->GetFolderLinkCount() == 2)
                kez::explore::UpdateRowImages(list, *row);
        }
        return;
    }
    case SMessage::eChanged: {
        if (!rowMessage || !row)
            return;
        const CRowFiles& source = rowMessage->row;
        // Collects the columns whose value really changed, so that a message repeating known
        // values marks no cell.
        std::vector<unsigned int> changed;
        const auto copy = [&](std::initializer_list<unsigned int> columns) {
            for (unsigned int column : kez::explore::CopyChangedColumns(*row, source, columns))
                changed.push_back(column);
        };
        switch (code) {
        case 103:
        case 112: {
            bool differs = false;
            if (source.HasColumn(CRowFiles::eColName) && row->SetName(source.GetName().GetText(), &differs) && differs)
                changed.push_back(CRowFiles::eColName);
            break;
        }
        case 104:
        case 118:
            copy({CRowFiles::eColAccessRights});
            break;
        // The widest change: date, modifying user, size, checksum and the link and reference
        // columns are all taken from the message.
        case 109: {
            copy({CRowFiles::eColDateModified});
            SetUser(*row, CRowFiles::eColModifiedBy, CRowFiles::eColModifiedByName,
                    UserOf(source, CRowFiles::eColModifiedBy), &CRowFiles::SetModifiedBy, changed);
            // Only the size is taken over from the combined size and type column, so it goes
            // through its own setter instead of the column copy.
            bool differs = false;
            if (source.HasColumn(CRowFiles::eColSizeAndType) &&
                row->SetSize(source.GetSizeAndType().m_ui64Size, &differs) && differs)
                changed.push_back(CRowFiles::eColSizeAndType);
            copy({CRowFiles::eColChecksum, CRowFiles::eColFolderLinks, CRowFiles::eColFileLinks,
                  CRowFiles::eColReferences});
            break;
        }
        case 119:
            copy({CRowFiles::eColDateModified});
            SetUser(*row, CRowFiles::eColModifiedBy, CRowFiles::eColModifiedByName,
                    UserOf(source, CRowFiles::eColModifiedBy), &CRowFiles::SetModifiedBy, changed);
            break;
        case 113:
        case 114:
            // Code 113 takes the user from the message, while 114 passes 0 and so clears the lock,
            // whatever the message holds.
            SetUser(*row, CRowFiles::eColLockedBy, CRowFiles::eColLockedByName,
                    code == 113 ? UserOf(source, CRowFiles::eColLockedBy) : 0, &CRowFiles::SetLockedBy, changed);
            break;
        case 115:
        case 116:
            // Same pattern as the lock: 115 sets the user, 116 sets 0.
            SetUser(*row, CRowFiles::eColCheckedOutBy, CRowFiles::eColCheckedOutByName,
                    code == 115 ? UserOf(source, CRowFiles::eColCheckedOutBy) : 0, &CRowFiles::SetCheckedOutBy,
                    changed);
            break;
        case 117:
            copy({CRowFiles::eColKeywordCount, CRowFiles::eColKeywords});
            break;
        case 124:
        case 125:
            SetUser(*row, CRowFiles::eColOwner, CRowFiles::eColOwnerName, UserOf(source, CRowFiles::eColOwner),
                    &CRowFiles::SetOwnedBy, changed);
            break;
        case 127:
        case 128:
            copy({CRowFiles::eColExpirationDate});
            break;
        case 129:
        case 130:
            copy({CRowFiles::eColDateCreated});
            break;
        case 131:
            copy({CRowFiles::eColDateModified});
            break;
        default:
            break;
        }
        if (!changed.empty())
            kez::explore::MarkChangedCells(list, *row, changed, true);
        // Runs even when no cell changed, and also for codes that have no case above.
        kez::explore::UpdateRowImages(list, *row);
        return;
    }
    // Removed objects keep their row and their map entry; the colour alone tells the user, so
    // later changes can still find the row.
    case SMessage::eRemoved:
        if (code == 101) {
            // The object's own row takes precedence: the parent's count is lowered only when the
            // object is not in the result.
            if (row)
                ColourRow(*row, kRemovedBackground, list);
            else
                kez::explore::UpdateFolderContentCount(list, parent, false);
        } else if (code == 107) {
            // Code 107 does not by itself mean that the file is gone, as it may remain in other
            // folders; the helper decides which case applies.
            if (row)
                HandleRemovedFile(message, *row, list);
        } else if (code == 120) {
            if (row)
                ColourRow(*row, kCorruptBackground, list);
        }
        return;
    default:
        return;
    }
}

void CVExploreViewSearchResultBase::HandleRemovedFile(const SMessage& message, CRowFilesForVListCtrlIIS& row,
                                                      CVListCtrl* list)
{
    // Read on the first removal and kept until the view detaches. When the server is not found,
    // the highest numbers stand in: packed like kRemovalTellsDeletion, 255, 255 and 65535 give
    // 0xFFFFFFFF, so the message is used and no session is opened.
    if (m_serverVersion.IsEmpty()) {
        CKezDbServers* servers = CKezDbServers::PeekInstance();
        CKezDbServer* server = servers ? servers->GetServer(message.serverId) : nullptr;
        m_serverVersion = server ? server->GetServerVersion() : DBVERSION(255, 255, 65535, 4294967295u, false);
    }
    bool removed = false;
    unsigned int count = 0;
    // Taken before the row is altered; a row without the column counts as 0 links.
    const unsigned int shown = row.HasColumn(CRowFiles::eColFolderLinks) ? row.GetFolderLinkCount() : 0;
    if (m_serverVersion.ToUnsignedLong() >= kRemovalTellsDeletion) {
        // On these servers a filled third id means that the file is deleted. Otherwise one link
        // went away, and the count is worked out here without asking the server.
        removed = !message.para.third.IsNull();
        if (!removed) {
            // 3 links become 2, and 0 stays 0; without the test the unsigned count would wrap to a
            // huge value.
            count = shown > 0 ? shown - 1 : 0;
            row.SetOrAddFolderLinkCount(count);
        }
    } else {
        // An older server's message does not tell the two cases apart, so the folder links are
        // read afresh.
        CVAcquireExecuteSession session(message.serverId, kFolderLinksPurpose, nullptr);
        // Without a session nothing is known about the file, so the row keeps its count and
        // colours.
        if (!session.GetSession())
            return;
        bool found = false;
        row.FillColumns(session.GetSession(), CRowFiles::eWantFolderLinks, false, &found);
        // A file that the server no longer finds is taken as deleted; for one still found, the
        // count comes from the columns just filled.
        removed = !found;
        if (found)
            count = row.HasColumn(CRowFiles::eColFolderLinks) ? row.GetFolderLinkCount() : 0;
    }
    // Set before the two outcomes part, because the link count changes in both. The redraw is left
    // to each branch.
    row.SetColor(CVListCtrlColor(kez::explore::kChangedCellBackground, true), CRowFiles::eColFolderLinks,
                 CVListCtrlColorInfo::kBackgroundColor);
    if (!removed) {
        if (list)
            list->RedrawRowCell(&row, CRowFiles::eColFolderLinks, false);
        // Only the step down to a single link refreshes the images, matching the refresh at 2 when
        // a link is added.
        if (count == 1)
            kez::explore::UpdateRowImages(list, row);
        return;
    }
    // A deleted file is in no folder, so its count becomes 0 before ColourRow redraws the whole
    // row, which also shows the marked link cell.
    row.SetOrAddFolderLinkCount(0);
    ColourRow(row, kRemovedBackground, list);
}

// ---- Users and keywords ----

void CVExploreViewSearchResultBase::OnUsersChanged()
{
    // Only the name columns are redrawn. The rows are not touched, since a renamed user keeps the
    // id they store.
    if (CVListCtrl* list = GetListCtrlVisible())
        for (std::int32_t column : {CRowFiles::eColOwnerName, CRowFiles::eColCheckedOutByName,
                                    CRowFiles::eColLockedByName, CRowFiles::eColModifiedByName})
            list->RedrawColumn(column, false);
}

void CVExploreViewSearchResultBase::OnKeywordsChanged()
{
    // As with users, this is a repaint only, and it is skipped when no list is visible.
    if (CVListCtrl* list = GetListCtrlVisible())
        list->RedrawColumn(CRowFiles::eColKeywords, false);
}
