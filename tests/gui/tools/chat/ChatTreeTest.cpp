// The servers, groups and logged-in users of the chat's tree, as logins and renames change them.

#include "ChatFixture.h"

namespace {

// Compares the tree as a list of text lines, in which two blanks of indentation stand for each
// level below a server.
class ChatTreeTest : public kez::chat::test::ChatTest
{
protected:
    std::vector<std::wstring> Expected(const std::vector<std::wstring>& below) const
    {
        // "Global Message" and the server's own line come first in every expected tree, so the
        // tests spell out just the groups and users beneath.
        std::vector<std::wstring> lines = {L"Global Message", ServerItemText()};
        lines.insert(lines.end(), below.begin(), below.end());
        return lines;
    }
    ::testing::AssertionResult TreeIs(const std::vector<std::wstring>& below)
    {
        // Logins and renames arrive as notifications, so the tree is polled until it matches; on
        // failure the lines shown at that moment go into the message.
        if (Until([&] { return Tree() == Expected(below); }))
            return ::testing::AssertionSuccess();
        std::string shown;
        for (const std::wstring& line : Tree())
            shown += kez::utils::WideToUtf8(line) + "|";
        return ::testing::AssertionFailure() << "the tree: " << shown;
    }
};

TEST_F(ChatTreeTest, TheFirstServerBringsGlobalMessageSelectedAndASecondNoOtherOne)
{
    EXPECT_TRUE(Tree().empty());
    ASSERT_TRUE(Attach(serverId));
    // Compared without waiting: the users already logged in must be in the tree as soon as the
    // attach returns.
    EXPECT_EQ(Tree(), Expected({L"  Administrators", L"    Administrator"}));
    CVTreeCtrl& tree = users->GetTree();
    EXPECT_EQ(tree.GetSelectedItem(), tree.GetRootItem());
    const STreeNodeData* global = users->GetNodeData(tree.GetRootItem());
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->kind, CVChatViewServersAndUsers::kKindGlobal);
    // Server id 0 marks a node that belongs to no server.
    EXPECT_EQ(global->server, 0);
    EXPECT_TRUE(view->GetInput().IsWindowEnabled());

    const std::uint16_t other = AddServer("Other");
    ASSERT_TRUE(Attach(other));
    const std::vector<std::wstring> lines = Tree();
    // Each server has its own line, but they share a single "Global Message" at the top.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Global Message"), 1);
    EXPECT_EQ(lines.front(), L"Global Message");
    EXPECT_EQ(tree.GetSelectedItem(), tree.GetRootItem()) << "the first selection stays";
}

TEST_F(ChatTreeTest, UsersAppearSortedUnderTheirGroupsAndLeaveWithTheLastOne)
{
    CVDBConstants::DBERROR error;
    int annaId = 0;
    // anna exists before the attach but is not logged in, so the first tree below must not show
    // her.
    ASSERT_TRUE(engine->AddUser(admin, {0, "anna", "Anna", 0, static_cast<int>(artistsId), {}, true}, kPaulPassword,
                                annaId, error))
        << error.GetText();
    ASSERT_TRUE(Attach(serverId));
    kez::chat::test::Listener* paul = ListenAsPaul();
    EXPECT_TRUE(TreeIs({L"  Administrators", L"    Administrator", L"  Artists", L"    paul"}));
    auto* anna = new kez::chat::test::Listener;
    // Handed to the fixture's list at once, so that a failing ASSERT below does not lose the
    // listener.
    listeners.push_back(anna);
    ASSERT_TRUE(anna->OpenServerAny("Studio", "localhost", kez::test::kPort));
    ASSERT_TRUE(anna->Login("anna", kPaulPassword));
    EXPECT_TRUE(TreeIs({L"  Administrators", L"    Administrator", L"  Artists", L"    anna", L"    paul"}));

    // A rename changes the text only; nothing moves.
    kez::engine::UserRecord renamed{annaId, "zoe", "Anna", 0, static_cast<int>(artistsId), {}, true};
    ASSERT_TRUE(engine->UpdateUser(admin, renamed, nullptr, error)) << error.GetText();
    EXPECT_TRUE(TreeIs({L"  Administrators", L"    Administrator", L"  Artists", L"    zoe", L"    paul"}));
    ASSERT_TRUE(engine->UpdateGroup(admin, {artistsId, "Aaa", 0, true}, error)) << error.GetText();
    EXPECT_TRUE(TreeIs({L"  Administrators", L"    Administrator", L"  Aaa", L"    zoe", L"    paul"}));

    // paul leaves first, so the group must survive as long as zoe remains in it; the next logout
    // then takes the group away too.
    paul->Logout();
    EXPECT_TRUE(TreeIs({L"  Administrators", L"    Administrator", L"  Aaa", L"    zoe"}));
    anna->Logout();
    EXPECT_TRUE(TreeIs({L"  Administrators", L"    Administrator"})) << "the group leaves with its last user";
}

TEST_F(ChatTreeTest, DetachingTheLastServerEmptiesTheTreeAndDisablesTheInput)
{
    const std::uint16_t other = AddServer("Other");
    ASSERT_TRUE(Attach(serverId));
    ASSERT_TRUE(Attach(other));
    // With one server still attached, "Global Message" and the input must stay; both depend on the
    // last server, not on any particular one.
    chat->DetachServer(other, true);
    EXPECT_EQ(Tree().front(), L"Global Message");
    EXPECT_TRUE(view->GetInput().IsWindowEnabled());
    chat->DetachServer(serverId, true);
    EXPECT_TRUE(Tree().empty());
    EXPECT_FALSE(view->GetInput().IsWindowEnabled());
    EXPECT_FALSE(users->IsServerAttached(serverId));
}

TEST_F(ChatTreeTest, TheInputFollowsWhetherTheSelectionHasARecord)
{
    ASSERT_TRUE(Attach(serverId));
    CVTreeCtrl& tree = users->GetTree();
    // Without a selected item there is no node record and so no receiver, which is why the input
    // is switched off.
    tree.SelectItem(nullptr);
    EXPECT_FALSE(view->GetInput().IsWindowEnabled());
    tree.SelectItem(Find(L"Administrators"));
    EXPECT_TRUE(view->GetInput().IsWindowEnabled());
    // A group's node carries the id of the server it stands under, so selecting it is enough to
    // know the server.
    EXPECT_EQ(users->GetCurrentServer(), serverId);
    tree.SelectItem(tree.GetRootItem());
    EXPECT_EQ(users->GetCurrentServer(), 0) << "Global Message belongs to no server";
}

} // namespace
