/*
 * Fills a tree with servers, their groups and their users, and keeps it up to date as servers and
 * users come and go. The item data of each item points to a record with its kind and ids; lookups
 * walk the tree and compare these records, not the shown texts. AddServerToTc builds a whole
 * branch from the server data registry, while single users are added and removed later, with
 * groups made or deleted around them. A change of selection is passed on as a change of the
 * current server. Id 0 stands for "none" throughout.
 */
#include "gui/controls/TcUserBase.h"

#include "base/abstractdata/RowDbUser.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/serverdata/VQZServerData.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <set>

namespace {

// Redrawing is off while several items change, and on again on every way out.
class CRedrawOff
{
public:
    // A null tree is accepted; both ends then do nothing.
    explicit CRedrawOff(CTreeCtrl* tree) : m_tree(tree)
    {
        if (m_tree)
            m_tree->SetRedraw(FALSE);
    }
    ~CRedrawOff()
    {
        if (m_tree)
            m_tree->SetRedraw(TRUE);
    }
    // A copy would switch redrawing on at its own end, while the first object still needs it off.
    CRedrawOff(const CRedrawOff&) = delete;
    CRedrawOff& operator=(const CRedrawOff&) = delete;

private:
    CTreeCtrl* m_tree;
};

// Gives groups from the registry and groups read from the database the same columns, so that
// InsertGroupItem can treat them alike.
CRowDbGroup MakeGroupRow(unsigned short id, const std::wstring& name, bool active, unsigned short rights)
{
    CRowDbGroup row(id, nullptr);
    row.AddColumn(CRowDbGroup::eColName, name);
    row.AddColumn(CRowDbGroup::eColActive, active);
    row.AddColumn(CRowDbGroup::eColRights, rights);
    return row;
}

// User rows are passed in here too, so both kinds of row must keep the name under the same column
// number. The static empty text gives rows without a name something to refer to.
const std::wstring& NameOf(const CRowDbGroup& row)
{
    static const std::wstring empty;
    return row.HasColumn(CRowDbGroup::eColName) ? row.GetColumn<std::wstring>(CRowDbGroup::eColName) : empty;
}

unsigned short IdOf(const CRowDbGroup& row)
{
    return row.HasColumn(CRowDbGroup::eColId) ? row.GetColumn<unsigned short>(CRowDbGroup::eColId) : 0;
}

// Answers 0 for a row without a group, which AddUserToTc must not use for a lookup in the tree.
unsigned short GroupIdOf(const CRowDbUser& row)
{
    return row.HasColumn(CRowDbUser::eColGroupId) ? row.GetColumn<unsigned short>(CRowDbUser::eColGroupId) : 0;
}

} // namespace

CTcUserBase::CTcUserBase(CTreeCtrl* tree, bool onlineOnly, bool removeEmptyGroups, bool removeEmptyServers,
                         bool the_bDoCallOnAfterChangingServer, bool the_bDoCallOnBeforeChangingServer)
    : CChangeServerBase(the_bDoCallOnAfterChangingServer, the_bDoCallOnBeforeChangingServer), m_pTree(tree),
      m_bOnlineOnly(onlineOnly), m_bRemoveEmptyGroups(removeEmptyGroups), m_bRemoveEmptyServers(removeEmptyServers)
{
}

CTcUserBase::~CTcUserBase() = default;

// The item data is the record's address, and 0 gives null. Callers check for null and pass over
// such items.
STreeNodeData* CTcUserBase::RecordOf(const CTreeCtrl& tree, HTREEITEM item)
{
    return item ? reinterpret_cast<STreeNodeData*>(tree.GetItemData(item)) : nullptr;
}

// Finds the item after which the text belongs, ignoring case. With the children "Adam" and "carl",
// the text "Bert" passes "Adam", stops at "carl" and gives "Adam". TVI_FIRST comes back when there
// are no children or all sort later, and a text equal to an existing one goes behind it. The walk
// ends at the first greater text, so the children must already be in order.
HTREEITEM CTcUserBase::SortedPlace(HTREEITEM parent, const std::wstring& text) const
{
    HTREEITEM place = TVI_FIRST;
    for (HTREEITEM child = m_pTree->GetChildItem(parent); child; child = m_pTree->GetNextSiblingItem(child)) {
        if (kez::utils::CompareNoCase(m_pTree->GetItemText(child), text) > 0)
            break;
        place = child;
    }
    return place;
}

HTREEITEM CTcUserBase::InsertGroupItem(std::uint16_t serverId, HTREEITEM parent, const CRowDbGroup& group,
                                       HTREEITEM after)
{
    if (m_pTree == nullptr)
        return nullptr;
    const std::wstring& name = NameOf(group);
    // TVI_SORT is replaced by a definite place found with CompareNoCase; other values are passed
    // on as they are.
    if (after == TVI_SORT)
        after = SortedPlace(parent, name);
    // The record is made for an item that exists, so a failed insertion leaks nothing.
    HTREEITEM item = m_pTree->InsertItem(name.c_str(), kImageGroup, kImageGroup, parent, after);
    if (item == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return nullptr;
    }
    STreeNodeData* record = CreateTreeNodeData(serverId, eKindGroup, nullptr, &group, nullptr);
    // An item without a record could not be found by its ids, so it is taken out again and the
    // caller gets null.
    if (record == nullptr) {
        m_pTree->DeleteItem(item);
        return nullptr;
    }
    m_pTree->SetItemData(item, reinterpret_cast<DWORD_PTR>(record));
    return item;
}

// Works like InsertGroupItem, but for a user row. The parent must be a group item, because
// GetHTREEITEM looks for users only at the third level.
HTREEITEM CTcUserBase::InsertUserItem(std::uint16_t serverId, HTREEITEM parent, const CRowDbUser& user, HTREEITEM after)
{
    if (m_pTree == nullptr)
        return nullptr;
    const std::wstring& name = NameOf(user);
    if (after == TVI_SORT)
        after = SortedPlace(parent, name);
    HTREEITEM item = m_pTree->InsertItem(name.c_str(), kImageUser, kImageUser, parent, after);
    if (item == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return nullptr;
    }
    STreeNodeData* record = CreateTreeNodeData(serverId, eKindUser, nullptr, nullptr, &user);
    if (record == nullptr) {
        m_pTree->DeleteItem(item);
        return nullptr;
    }
    m_pTree->SetItemData(item, reinterpret_cast<DWORD_PTR>(record));
    return item;
}

void CTcUserBase::AddServerToTc(std::uint16_t serverId, const ServerNames& names, bool select)
{
    KEZ_FUNCTION_TRACE(L"CTcUserBase::AddServerToTc");
    if (m_pTree == nullptr)
        return;
    CRedrawOff redraw(m_pTree);
    // Servers stay in the order in which they are added; groups and users below them are sorted by
    // name.
    HTREEITEM serverItem = m_pTree->InsertItem(names.second.c_str(), kImageServer, kImageServer, TVI_ROOT, TVI_LAST);
    if (serverItem == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return;
    }
    STreeNodeData* serverRecord = CreateTreeNodeData(serverId, eKindServer, &names, nullptr, nullptr);
    if (serverRecord == nullptr) {
        m_pTree->DeleteItem(serverItem);
        return;
    }
    m_pTree->SetItemData(serverItem, reinterpret_cast<DWORD_PTR>(serverRecord));

    // A set, because the list has one entry per session: a user logged in three times is still one
    // id here.
    std::set<std::uint16_t> online;
    if (m_bOnlineOnly) {
        std::vector<std::uint16_t> ids;
        if (!ReadOnlineUserIds(serverId, true, ids))
            return;
        online.insert(ids.begin(), ids.end());
    }

    // Both maps stay empty when there is no registry. The server item then has no children and
    // falls under the rule for empty servers below.
    CVQZServerDataGroups::GroupMap groups;
    CVQZServerDataUsers::UserMap users;
    if (CVQZServersData* registry = KezServerData::GetServersData()) {
        CVQZServerData* data = registry->GetServerData(serverId);
        data->m_Groups.GetAllGroups(groups);
        data->m_Users.GetAllUsers(users);
    }
    for (const auto& [groupKey, groupData] : groups) {
        const unsigned short groupId = groupKey.GetColumn<unsigned short>(1);
        const CRowDbGroup groupRow =
            MakeGroupRow(groupId, groupData.GetName(), groupData.IsActive(), groupData.GetRights());
        HTREEITEM groupItem = InsertGroupItem(serverId, serverItem, groupRow, TVI_SORT);
        if (groupItem == nullptr)
            continue;
        // All users are walked once for each group, so 20 groups and 500 users take 10,000 steps.
        // That matters if more work is put in before the test below.
        for (const auto& [userKey, userData] : users) {
            const unsigned short userId = userKey.GetColumn<unsigned short>(1);
            // A user is left out if he belongs to another group or, in a tree of online users, has
            // no session.
            if (userData.GetGroupId() != groupId || (m_bOnlineOnly && online.count(userId) == 0))
                continue;
            // InsertUserItem takes just the name for the item's text, but the whole row goes on to
            // CreateTreeNodeData, so columns left out here are missing there too.
            CRowDbUser userRow(userId, nullptr);
            userRow.AddColumn(CRowDbUser::eColName, userData.GetName());
            userRow.AddColumn(CRowDbUser::eColActive, userData.IsActive());
            userRow.AddColumn(CRowDbUser::eColRights, userData.GetRights());
            userRow.AddColumn(CRowDbUser::eColFullName, userData.GetFullName());
            userRow.AddColumn(CRowDbUser::eColGroupId, userData.GetGroupId());
            InsertUserItem(serverId, groupItem, userRow, TVI_SORT);
        }
        // Can be decided only after the user loop, since a group whose members are all offline
        // counts as empty as well.
        if (m_bRemoveEmptyGroups && !m_pTree->ItemHasChildren(groupItem))
            m_pTree->DeleteItem(groupItem);
    }
    // Must follow the removal of groups. If empty groups are kept, one of them is enough to keep
    // the server.
    if (m_bRemoveEmptyServers && !m_pTree->ItemHasChildren(serverItem)) {
        m_pTree->DeleteItem(serverItem);
        return;
    }
    // Selecting comes last, when the branch is complete and its items have their records.
    if (select && !m_pTree->SelectItem(serverItem))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
}

void CTcUserBase::RemoveServerFromTc(std::uint16_t serverId, bool selectOther)
{
    if (m_pTree == nullptr)
        return;
    CRedrawOff redraw(m_pTree);
    if (m_pTree->GetRootItem() == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return;
    }
    HTREEITEM found = nullptr;
    HTREEITEM other = nullptr;
    // Looks for the server's item and, with selectOther, for a neighbour to select afterwards.
    // Before the item is found, each server passed replaces the last one; after it, the next
    // server is taken only if none came before. With A, B and C, removing C gives B, and removing
    // A gives B as well.
    for (HTREEITEM item = m_pTree->GetRootItem(); item; item = m_pTree->GetNextSiblingItem(item)) {
        const STreeNodeData* record = RecordOf(*m_pTree, item);
        const bool isServer = record && record->kind == eKindServer;
        if (isServer && record->server == serverId && found == nullptr) {
            found = item;
            if (other != nullptr || !selectOther)
                break;
        } else if (isServer && selectOther && (found == nullptr || other == nullptr)) {
            other = item;
            if (found != nullptr)
                break;
        }
    }
    if (found == nullptr)
        return;
    m_pTree->DeleteItem(found);
    // Once the current server's item is gone, nothing should be selected. A selection that is left
    // is reported, but the method goes on.
    if (serverId == GetCurrentServer() && m_pTree->GetSelectedItem() != nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    // The neighbour was picked before the deletion, since the deleted item can no longer lead to
    // its siblings. It is selected even if the removed server was not the current one.
    if (selectOther && other != nullptr)
        m_pTree->SelectItem(other);
}

HTREEITEM CTcUserBase::FindServerItem(std::uint16_t serverId) const
{
    // With both ids 0 the search ends at the server level.
    return GetHTREEITEM(serverId, 0, 0);
}

HTREEITEM CTcUserBase::AddUserToTc(std::uint16_t serverId, const CRowDbUser& user)
{
    if (m_pTree == nullptr)
        return nullptr;
    const unsigned short userId = IdOf(user);
    if (userId == 0)
        return nullptr;
    // A user already in the tree keeps his item as it is, even if the given row has another name
    // or group.
    if (HTREEITEM existing = GetHTREEITEM(serverId, 0, userId))
        return existing;
    HTREEITEM serverItem = FindServerItem(serverId);
    if (serverItem == nullptr)
        return nullptr;
    CRedrawOff redraw(m_pTree);
    const unsigned short groupId = GroupIdOf(user);
    // Group id 0 must not reach GetHTREEITEM: with both ids 0 it answers the server item, and the
    // user would be hung directly under the server.
    HTREEITEM groupItem = groupId != 0 ? GetHTREEITEM(serverId, groupId, 0) : nullptr;
    if (groupItem == nullptr) {
        CRowDbGroup group;
        // The group may be missing because it was empty and left out, so it is read from the
        // database and inserted now.
        if (!ReadGroup(serverId, groupId, group))
            return nullptr;
        groupItem = InsertGroupItem(serverId, serverItem, group, TVI_SORT);
        if (groupItem == nullptr)
            return nullptr;
    }
    HTREEITEM item = InsertUserItem(serverId, groupItem, user, TVI_LAST);
    // Takes back a group that was made just for this user when his own item could not be inserted.
    if (item == nullptr && m_bRemoveEmptyGroups && !m_pTree->ItemHasChildren(groupItem))
        m_pTree->DeleteItem(groupItem);
    return item;
}

bool CTcUserBase::RemoveUserFromTc(std::uint16_t serverId, std::uint16_t userId)
{
    if (m_pTree == nullptr)
        return false;
    STreeNodeData* record = nullptr;
    HTREEITEM item = userId != 0 ? GetHTREEITEM(serverId, 0, userId, &record) : nullptr;
    if (item == nullptr)
        return false;
    // A user can have several sessions, and one entry in the list is allowed for the session now
    // ending. With the ids 7, 7 and 9, user 7 stays and user 9 is removed. If the list cannot be
    // read, the item stays too.
    if (m_bOnlineOnly) {
        std::vector<std::uint16_t> ids;
        if (!ReadOnlineUserIds(serverId, false, ids))
            return false;
        if (std::count(ids.begin(), ids.end(), userId) >= 2)
            return false;
    }
    HTREEITEM groupItem = nullptr;
    if (m_bRemoveEmptyGroups) {
        if (record == nullptr)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        // The parent has to be fetched before the user's item is deleted; afterwards the item no
        // longer leads to it.
        groupItem = m_pTree->GetParentItem(item);
    }
    CRedrawOff redraw(m_pTree);
    m_pTree->DeleteItem(item);
    if (groupItem != nullptr && !m_pTree->ItemHasChildren(groupItem))
        m_pTree->DeleteItem(groupItem);
    return true;
}

// The ids choose the level: both 0 gives the server item, only a group id gives the group, and any
// user id gives the user. The record output is cleared first, so it is null whenever nothing is
// found.
HTREEITEM CTcUserBase::GetHTREEITEM(std::uint16_t serverId, std::uint16_t groupId, std::uint16_t userId,
                                    STreeNodeData** record) const
{
    if (record)
        *record = nullptr;
    if (m_pTree == nullptr)
        return nullptr;
    for (HTREEITEM server = m_pTree->GetRootItem(); server; server = m_pTree->GetNextSiblingItem(server)) {
        STreeNodeData* serverRecord = RecordOf(*m_pTree, server);
        if (!serverRecord || serverRecord->kind != eKindServer || serverRecord->server != serverId)
            continue;
        if (groupId == 0 && userId == 0) {
            if (record)
                *record = serverRecord;
            return server;
        }
        for (HTREEITEM group = m_pTree->GetChildItem(server); group; group = m_pTree->GetNextSiblingItem(group)) {
            STreeNodeData* groupRecord = RecordOf(*m_pTree, group);
            // With a user id the group id is ignored and every group of the server is searched: a
            // call with group 3 and user 42 also finds user 42 in group 4.
            if (!groupRecord || groupRecord->kind != eKindGroup || (userId == 0 && groupRecord->groupId != groupId))
                continue;
            if (userId == 0) {
                if (record)
                    *record = groupRecord;
                return group;
            }
            for (HTREEITEM user = m_pTree->GetChildItem(group); user; user = m_pTree->GetNextSiblingItem(user)) {
                STreeNodeData* userRecord = RecordOf(*m_pTree, user);
                if (userRecord && userRecord->kind == eKindUser && userRecord->userId == userId) {
                    if (record)
                        *record = userRecord;
                    return user;
                }
            }
        }
    }
    return nullptr;
}

bool CTcUserBase::DoesAtLeastOneServerItemExist() const
{
    if (m_pTree == nullptr)
        return false;
    // Only top-level items are looked at, and those without a server record do not count.
    for (HTREEITEM item = m_pTree->GetRootItem(); item; item = m_pTree->GetNextSiblingItem(item)) {
        const STreeNodeData* record = RecordOf(*m_pTree, item);
        if (record && record->kind == eKindServer)
            return true;
    }
    return false;
}

// Without a selection the record is null, so the current server becomes 0. The caller gets the
// selected item and its record, or null for both.
STreeNodeData* CTcUserBase::OnSelChanged(HTREEITEM* selected)
{
    HTREEITEM item = m_pTree ? m_pTree->GetSelectedItem() : nullptr;
    if (selected)
        *selected = item;
    STreeNodeData* record = m_pTree ? RecordOf(*m_pTree, item) : nullptr;
    const std::uint16_t server = record ? record->server : 0;
    // Moving between items of one server keeps the server id, so no change is started for it.
    if (server != GetCurrentServer())
        ChangeCurrentServer(server);
    return item ? record : nullptr;
}

bool CTcUserBase::ReadOnlineUserIds(std::uint16_t serverId, bool borrowSession, std::vector<std::uint16_t>& userIds)
{
    // Cleared before any access, so a failed read leaves an empty list and not old ids.
    userIds.clear();
    std::vector<CVDBAdmin::ONLINEUSER> sessions;
    if (borrowSession) {
        // The borrowed session lives only in this block; the rows are collected in a vector
        // outside it and outlast the session.
        CVAcquireExecuteSession session(serverId, kOnlineUsersModule, nullptr);
        if (session.GetSession() == nullptr || !CVDBAdmin(session.GetSession()).GetOnlineUser(&sessions))
            return false;
    } else {
        CKezDbServer* server = CKezDbServers::GetInstance()->GetServer(serverId);
        if (server == nullptr || !CVDBAdmin(server).GetOnlineUser(&sessions))
            return false;
    }
    // One id is added per session and repeats are kept, because RemoveUserFromTc counts them.
    for (const CVDBAdmin::ONLINEUSER& session : sessions)
        userIds.push_back(static_cast<std::uint16_t>(session.userId));
    return true;
}

// The output row is assigned only when the group was found, so after a false answer it is
// unchanged.
bool CTcUserBase::ReadGroup(std::uint16_t serverId, std::uint16_t groupId, CRowDbGroup& group)
{
    CKezDbServer* server = CKezDbServers::GetInstance()->GetServer(serverId);
    if (server == nullptr)
        return false;
    const CVDBGroup found = CVDBGroupTable(server).Get(groupId);
    if (!found.IsValid())
        return false;
    group = MakeGroupRow(static_cast<unsigned short>(found.GetID()),
                         kez::utils::FromUtf8(found.GetName() ? found.GetName() : ""), found.IsActive(),
                         static_cast<unsigned short>(found.GetRights()));
    return true;
}
