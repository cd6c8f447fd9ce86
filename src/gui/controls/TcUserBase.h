#pragma once

// A tree of the users of the attached servers: one top-level item per server, one item per
// group below it, one item per user below the group, either every user or only those with
// an online session. The deriving window makes the item records (CreateTreeNodeData) and
// frees them when their items are deleted; it calls AddUserToTc and RemoveUserFromTc as
// users log in and out, and OnSelChanged on the tree's selection change. The current server
// is that of the selected item (0 for none).

#include "gui/controls/ChangeServerBase.h"
#include "gui/platform/ui/TreeCtrl.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CRowDbGroup;
class CRowDbUser;

// The record of a tree item (its lParam).
struct STreeNodeData
{
    std::uint16_t server = 0;
    std::uint32_t kind = 0;
    std::uint16_t groupId = 0;
    std::uint16_t userId = 0;
};

class CTcUserBase : public CChangeServerBase
{
public:
    enum EKind : std::uint32_t
    {
        eKindServer = 1,
        eKindGroup = 2,
        eKindUser = 3,
    };
    static constexpr int kImageServer = 0;
    static constexpr int kImageGroup = 1;
    static constexpr int kImageUser = 2;
    static constexpr const wchar_t* kOnlineUsersModule = L"CTcUserBase::AddServerToTc - Reading in online users!";

    // The server's name, then its item text (display name and user in parentheses).
    using ServerNames = std::pair<std::wstring, std::wstring>;

    CTcUserBase(CTreeCtrl* tree, bool onlineOnly, bool removeEmptyGroups, bool removeEmptyServers,
                bool the_bDoCallOnAfterChangingServer, bool the_bDoCallOnBeforeChangingServer);
    ~CTcUserBase() override;

    // The server's item with its groups and users from the server's caches.
    void AddServerToTc(std::uint16_t serverId, const ServerNames& names, bool select);
    void RemoveServerFromTc(std::uint16_t serverId, bool selectOther);
    // The user's item, made (with its group's item) when missing; null when it cannot be.
    HTREEITEM AddUserToTc(std::uint16_t serverId, const CRowDbUser& user);
    // With the online-only flag the item stays while the user has two or more sessions.
    bool RemoveUserFromTc(std::uint16_t serverId, std::uint16_t userId);
    // At the place of after below the parent (TVI_LAST appends, TVI_SORT sorts by text without
    // regard to case); null when no record was made (the item is then deleted again).
    HTREEITEM InsertGroupItem(std::uint16_t serverId, HTREEITEM parent, const CRowDbGroup& group,
                              HTREEITEM after = TVI_LAST);
    HTREEITEM InsertUserItem(std::uint16_t serverId, HTREEITEM parent, const CRowDbUser& user,
                             HTREEITEM after = TVI_LAST);
    // The server's item (group and user 0), a group's, or a user's in any group of the server.
    HTREEITEM GetHTREEITEM(std::uint16_t serverId, std::uint16_t groupId, std::uint16_t userId,
                           STreeNodeData** record = nullptr) const;
    bool DoesAtLeastOneServerItemExist() const;
    // Follows the selection with the current server; the selected item's record.
    STreeNodeData* OnSelChanged(HTREEITEM* selected = nullptr);

    CTreeCtrl* GetTree() const { return m_pTree; }

protected:
    // A new record for an item of the kind, or null; the window owns it. names for a server,
    // group for a group, user for a user item; the others are null.
    virtual STreeNodeData* CreateTreeNodeData(std::uint16_t serverId, std::uint32_t kind, const ServerNames* names,
                                              const CRowDbGroup* group, const CRowDbUser* user) = 0;
    // The user id of every online session of the server, on a borrowed execute session or on
    // the server's own connection; false when the sessions cannot be read.
    virtual bool ReadOnlineUserIds(std::uint16_t serverId, bool borrowSession, std::vector<std::uint16_t>& userIds);
    // The group from the server's group table; false when the server or group is unknown.
    virtual bool ReadGroup(std::uint16_t serverId, std::uint16_t groupId, CRowDbGroup& group);

    static STreeNodeData* RecordOf(const CTreeCtrl& tree, HTREEITEM item);

    CTreeCtrl* m_pTree;
    bool m_bOnlineOnly;
    bool m_bRemoveEmptyGroups;
    bool m_bRemoveEmptyServers;

private:
    // The place after which text goes among the parent's children, sorted without case.
    HTREEITEM SortedPlace(HTREEITEM parent, const std::wstring& text) const;
    HTREEITEM FindServerItem(std::uint16_t serverId) const;
};
