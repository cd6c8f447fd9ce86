// The users tree over a real embedded server: its groups and users come from the server's
// caches, its online sessions from the server.

#include "gui/controls/TcUserBase.h"
#include "gui/controls/KezDbServerListForTcUser.h"

#include "base/abstractdata/RowDbUser.h"
#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/serverdata/ServerDataTestSupport.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/CaseFold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr UINT kTreeId = 1200;

// The window side: owns the records and follows the current server.
class UsersTree : public CTcUserBase
{
public:
    UsersTree(CTreeCtrl* tree, bool onlineOnly, bool removeEmptyGroups, bool removeEmptyServers)
        : CTcUserBase(tree, onlineOnly, removeEmptyGroups, removeEmptyServers, true, true)
    {
    }

    // Replaces the server's online sessions when set.
    std::optional<std::vector<std::uint16_t>> online;
    std::vector<std::uint16_t> before;
    std::vector<std::uint16_t> after;
    std::vector<std::unique_ptr<STreeNodeData>> records;

protected:
    STreeNodeData* CreateTreeNodeData(std::uint16_t serverId, std::uint32_t kind, const ServerNames*,
                                      const CRowDbGroup* group, const CRowDbUser* user) override
    {
        auto record = std::make_unique<STreeNodeData>();
        record->server = serverId;
        record->kind = kind;
        if (group)
            record->groupId = group->GetColumn<unsigned short>(CRowDbGroup::eColId);
        if (user) {
            record->userId = user->GetColumn<unsigned short>(CRowDbUser::eColId);
            record->groupId = user->GetColumn<unsigned short>(CRowDbUser::eColGroupId);
        }
        records.push_back(std::move(record));
        return records.back().get();
    }
    bool ReadOnlineUserIds(std::uint16_t serverId, bool borrow, std::vector<std::uint16_t>& ids) override
    {
        if (!online)
            return CTcUserBase::ReadOnlineUserIds(serverId, borrow, ids);
        ids = *online;
        return true;
    }
    void OnBeforeChangingServer() override { before.push_back(GetCurrentServer()); }
    void OnAfterChangingServer() override { after.push_back(GetCurrentServer()); }
};

class TcUserBaseTest : public kez::test::serverdata::ServerCachesFixture
{
protected:
    void SetUp() override
    {
        ServerCachesFixture::SetUp();
        m_registry = std::make_unique<CVQZServersData>();
        m_previous = KezServerData::SetServersData(m_registry.get());
        CVDBGroupTable groups(m_server.get());
        m_editors = static_cast<std::uint16_t>(groups.Add(0, "Editors", 0, true));
        m_empty = static_cast<std::uint16_t>(groups.Add(0, "empty", 0, true));
        m_late = static_cast<std::uint16_t>(groups.Add(0, "Late", 0, true));
        CVDBUserTable users(m_server.get());
        for (const char* name : {"zoe", "Bob", "amy"})
            m_users[name] = static_cast<std::uint16_t>(users.Add(name, "pw", 0, m_editors, name, true, 0));
        m_users["kim"] = static_cast<std::uint16_t>(users.Add("kim", "pw", 0, m_late, "Kim", true, 0));
        ASSERT_NE(m_editors, 0);
        ASSERT_NE(m_users["kim"], 0);
        ASSERT_TRUE(KezServerData::AttachServer(*m_server, m_id));
        ASSERT_TRUE(m_parent.CreateEx(0, L"Window", L"Users", WS_VISIBLE, RECT{0, 0, 300, 400}, nullptr, 0));
        ASSERT_TRUE(
            m_tree.Create(L"SysTreeView32", L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 400}, &m_parent, kTreeId));
    }
    void TearDown() override
    {
        m_sessions.clear();
        m_tree.DestroyWindow();
        m_parent.DestroyWindow();
        KezServerData::DetachServer(*m_server, m_id);
        KezServerData::SetServersData(m_previous);
        m_registry.reset();
        ServerCachesFixture::TearDown();
    }

    // Another logged-in session of the user.
    void LogIn(const std::wstring& user)
    {
        auto connection = kez::test::servers::MakeLoginConnection();
        ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kez::test::kPort));
        ASSERT_TRUE(connection->DoLogin(user, L"pw"));
        m_sessions.push_back(std::move(connection));
    }

    CTcUserBase::ServerNames Names() const { return {L"Studio", L"Studio@LOCALHOST (Administrator)"}; }

    std::vector<std::wstring> Children(HTREEITEM parent) const
    {
        std::vector<std::wstring> texts;
        for (HTREEITEM item = m_tree.GetChildItem(parent); item; item = m_tree.GetNextSiblingItem(item))
            texts.push_back(m_tree.GetItemText(item));
        return texts;
    }

    std::unique_ptr<CVQZServersData> m_registry;
    CVQZServersData* m_previous = nullptr;
    std::uint16_t m_editors = 0;
    std::uint16_t m_empty = 0;
    std::uint16_t m_late = 0;
    std::map<std::string, std::uint16_t> m_users;
    std::vector<std::unique_ptr<CKezDbServer>> m_sessions;
    CWnd m_parent;
    CTreeCtrl m_tree;
};

TEST_F(TcUserBaseTest, FillsGroupsAndUsersByTheFlags)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(L"amy"));
    ASSERT_NO_FATAL_FAILURE(LogIn(L"amy"));
    ASSERT_NO_FATAL_FAILURE(LogIn(L"Bob"));
    struct Case
    {
        const char* name;
        bool onlineOnly;
        bool removeEmptyGroups;
        std::vector<std::wstring> editors;
        bool emptyShown;
        bool lateShown;
    };
    const std::vector<Case> cases = {
        {"everyone", false, false, {L"amy", L"Bob", L"zoe"}, true, true},
        {"everyone, no empty groups", false, true, {L"amy", L"Bob", L"zoe"}, false, true},
        {"online, two sessions shown once", true, false, {L"amy", L"Bob"}, true, true},
        {"online, no empty groups", true, true, {L"amy", L"Bob"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_tree.DeleteAllItems();
        UsersTree tree(&m_tree, c.onlineOnly, c.removeEmptyGroups, false);
        tree.AddServerToTc(m_id, Names(), true);
        HTREEITEM server = m_tree.GetRootItem();
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(m_tree.GetItemText(server), Names().second);
        EXPECT_EQ(m_tree.GetSelectedItem(), server);
        int image = -1;
        int selectedImage = -1;
        m_tree.GetItemImage(server, image, selectedImage);
        EXPECT_EQ(image, CTcUserBase::kImageServer);

        HTREEITEM editors = tree.GetHTREEITEM(m_id, m_editors, 0);
        ASSERT_NE(editors, nullptr);
        EXPECT_EQ(Children(editors), c.editors);
        m_tree.GetItemImage(m_tree.GetChildItem(editors), image, selectedImage);
        EXPECT_EQ(image, CTcUserBase::kImageUser);
        EXPECT_EQ(tree.GetHTREEITEM(m_id, m_empty, 0) != nullptr, c.emptyShown);
        EXPECT_EQ(tree.GetHTREEITEM(m_id, m_late, 0) != nullptr, c.lateShown);
        // Groups are sorted without regard to case.
        const std::vector<std::wstring> groups = Children(server);
        EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end(), [](const std::wstring& a, const std::wstring& b) {
            return kez::utils::CompareNoCase(a, b) < 0;
        }));
    }
}

TEST_F(TcUserBaseTest, LookUpsAndSelection)
{
    UsersTree tree(&m_tree, false, false, false);
    EXPECT_FALSE(tree.DoesAtLeastOneServerItemExist());
    tree.AddServerToTc(m_id, Names(), false);
    tree.AddServerToTc(7, {L"Other", L"Other@HOST (u)"}, true);
    EXPECT_TRUE(tree.DoesAtLeastOneServerItemExist());
    HTREEITEM other = tree.GetHTREEITEM(7, 0, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(m_tree.GetItemText(other), L"Other@HOST (u)");
    EXPECT_FALSE(m_tree.ItemHasChildren(other)) << "a server without cached data has no groups";

    STreeNodeData* record = nullptr;
    HTREEITEM kim = tree.GetHTREEITEM(m_id, 0, m_users["kim"], &record);
    ASSERT_NE(kim, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, CTcUserBase::eKindUser);
    EXPECT_EQ(record->groupId, m_late);
    EXPECT_EQ(tree.GetHTREEITEM(m_id, m_late, m_users["kim"]), kim);
    EXPECT_EQ(tree.GetHTREEITEM(m_id, 0, 999), nullptr);
    EXPECT_EQ(tree.GetHTREEITEM(8, 0, 0), nullptr);

    ASSERT_TRUE(m_tree.SelectItem(kim));
    EXPECT_EQ(tree.OnSelChanged(), record);
    EXPECT_EQ(tree.GetCurrentServer(), m_id);
    EXPECT_EQ(tree.before, std::vector<std::uint16_t>{0});
    EXPECT_EQ(tree.after, std::vector<std::uint16_t>{m_id});
    tree.OnSelChanged();
    EXPECT_EQ(tree.after.size(), 1u) << "the same server again changes nothing";
    m_tree.SelectItem(nullptr);
    HTREEITEM selected = kim;
    EXPECT_EQ(tree.OnSelChanged(&selected), nullptr);
    EXPECT_EQ(selected, nullptr);
    EXPECT_EQ(tree.GetCurrentServer(), 0);

    // Removing the selected server selects the previous server item, or the next one.
    tree.AddServerToTc(9, {L"Third", L"Third@HOST (u)"}, false);
    m_tree.SelectItem(tree.GetHTREEITEM(7, 0, 0));
    tree.OnSelChanged();
    tree.RemoveServerFromTc(7, true);
    EXPECT_EQ(m_tree.GetSelectedItem(), tree.GetHTREEITEM(m_id, 0, 0));
    tree.OnSelChanged();
    tree.RemoveServerFromTc(m_id, true);
    EXPECT_EQ(m_tree.GetSelectedItem(), tree.GetHTREEITEM(9, 0, 0));
    EXPECT_EQ(Children(TVI_ROOT), std::vector<std::wstring>{L"Third@HOST (u)"});
}

TEST_F(TcUserBaseTest, UsersComeAndGo)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(L"amy"));
    ASSERT_NO_FATAL_FAILURE(LogIn(L"amy"));
    UsersTree tree(&m_tree, true, true, false);
    tree.AddServerToTc(m_id, Names(), false);
    EXPECT_EQ(tree.GetHTREEITEM(m_id, m_late, 0), nullptr);

    // Kim logs in: her group's item is read from the server.
    CRowDbUser kim(m_users["kim"], nullptr);
    kim.AddColumn(CRowDbUser::eColName, std::wstring(L"kim"));
    kim.AddColumn(CRowDbUser::eColGroupId, m_late);
    HTREEITEM kimItem = tree.AddUserToTc(m_id, kim);
    ASSERT_NE(kimItem, nullptr);
    HTREEITEM late = tree.GetHTREEITEM(m_id, m_late, 0);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(m_tree.GetItemText(late), L"Late");
    EXPECT_EQ(tree.AddUserToTc(m_id, kim), kimItem) << "an item that exists is the answer";
    EXPECT_EQ(tree.AddUserToTc(m_id, CRowDbUser(0, nullptr)), nullptr);
    EXPECT_EQ(tree.AddUserToTc(8, kim), nullptr) << "no such server item";

    // Amy has two sessions: her item stays until one ends.
    EXPECT_FALSE(tree.RemoveUserFromTc(m_id, m_users["amy"]));
    EXPECT_NE(tree.GetHTREEITEM(m_id, 0, m_users["amy"]), nullptr);
    m_sessions.pop_back();
    EXPECT_TRUE(tree.RemoveUserFromTc(m_id, m_users["amy"]));
    EXPECT_EQ(tree.GetHTREEITEM(m_id, m_editors, 0), nullptr) << "its last user took the group with it";

    tree.online = std::vector<std::uint16_t>{};
    EXPECT_TRUE(tree.RemoveUserFromTc(m_id, m_users["kim"]));
    EXPECT_EQ(tree.GetHTREEITEM(m_id, m_late, 0), nullptr);
    EXPECT_FALSE(tree.RemoveUserFromTc(m_id, m_users["kim"]));
}

TEST_F(TcUserBaseTest, ServerWithoutGroupsIsRemoved)
{
    UsersTree tree(&m_tree, true, true, true);
    tree.online = std::vector<std::uint16_t>{};
    tree.AddServerToTc(m_id, Names(), true);
    EXPECT_EQ(m_tree.GetRootItem(), nullptr);
    EXPECT_EQ(m_tree.GetSelectedItem(), nullptr);
    EXPECT_FALSE(tree.DoesAtLeastOneServerItemExist());
}

// The window's list: attaching adds the subtree, detaching removes it.
class UsersTreeList : public CKezDbServerListForTcUser
{
public:
    explicit UsersTreeList(CTreeCtrl* tree)
        : CKezDbServerListForTcUser(tree, false, false, false, false, false, false, false)
    {
    }
    using CTcUserBase::GetHTREEITEM;

protected:
    STreeNodeData* CreateTreeNodeData(std::uint16_t serverId, std::uint32_t kind, const ServerNames*,
                                      const CRowDbGroup*, const CRowDbUser* user) override
    {
        records.push_back(std::make_unique<STreeNodeData>());
        records.back()->server = serverId;
        records.back()->kind = kind;
        if (user)
            records.back()->userId = user->GetColumn<unsigned short>(CRowDbUser::eColId);
        return records.back().get();
    }

private:
    std::vector<std::unique_ptr<STreeNodeData>> records;
};

TEST_F(TcUserBaseTest, TheListAttachesAndDetachesTheServer)
{
    UsersTreeList list(&m_tree);
    ASSERT_TRUE(list.AttachServer(m_id, true));
    HTREEITEM server = list.GetHTREEITEM(m_id, 0, 0);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(m_tree.GetItemText(server), CKezDbServers::GetInstance()->GetNameAndUser(m_id));
    EXPECT_EQ(m_tree.GetSelectedItem(), server);
    EXPECT_NE(list.GetHTREEITEM(m_id, 0, m_users["zoe"]), nullptr);
    ASSERT_TRUE(list.DetachServer(m_id, true));
    EXPECT_EQ(m_tree.GetRootItem(), nullptr);
}

} // namespace
