/*
 * Checks the table that maps a menu command to the function that opens its window: one opener for
 * each command, with its answer passed back by Display. The chat views come from a separate
 * function in the same table. Each test fills a table of its own, so no state passes between them.
 */
#include "gui/shell/seams/FeatureWindowsTable.h"

#include "gui/platform/ui/Wnd.h"
#include "gui/shell/frame/MainMenuCommandIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kez::shell::CFeatureWindowsTable;
using kez::shell::SFeatureWindowRequest;

TEST(FeatureWindowsTableTest, OpensOnlyTheCommandsItHoldsWithTheirRequest)
{
    CFeatureWindowsTable table;
    std::vector<SFeatureWindowRequest> opened;
    table.Set(ID_TOOLS_USERS, [&](const SFeatureWindowRequest& request) {
        opened.push_back(request);
        return true;
    });
    // Available means that an opener is held, not that it will open something, so this command
    // counts as available although its opener answers false.
    table.Set(ID_TOOLS_GROUPS, [](const SFeatureWindowRequest&) { return false; });

    EXPECT_TRUE(table.IsAvailable(ID_TOOLS_USERS));
    EXPECT_TRUE(table.IsAvailable(ID_TOOLS_GROUPS));
    EXPECT_FALSE(table.IsAvailable(ID_TOOLS_KEYWORDS));

    SFeatureWindowRequest request;
    request.command = ID_TOOLS_USERS;
    request.filtered = true;
    request.groupId = 7;
    request.serverId = 2;
    EXPECT_TRUE(table.Display(request));
    // The opener must get the caller's request with its fields unchanged, not just the command.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].filtered);
    EXPECT_EQ(opened[0].groupId, 7);
    EXPECT_EQ(opened[0].serverId, 2);

    // An opener that opened nothing answers false; a command without one opens nothing.
    request.command = ID_TOOLS_GROUPS;
    EXPECT_FALSE(table.Display(request));
    request.command = ID_TOOLS_KEYWORDS;
    EXPECT_FALSE(table.Display(request));
    // Still one: neither of the two failed requests reached the opener of another command.
    EXPECT_EQ(opened.size(), 1u);
}

TEST(FeatureWindowsTableTest, ALaterOpenerReplacesAnEarlierOneAndAnEmptyOneRemovesIt)
{
    CFeatureWindowsTable table;
    int first = 0;
    int second = 0;
    // Counts the call and answers true in one expression.
    table.Set(ID_VIEW_OBJECT_TYPES, [&](const SFeatureWindowRequest&) { return ++first > 0; });
    table.Set(ID_VIEW_OBJECT_TYPES, [&](const SFeatureWindowRequest&) { return ++second > 0; });
    SFeatureWindowRequest request;
    request.command = ID_VIEW_OBJECT_TYPES;
    EXPECT_TRUE(table.Display(request));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // An empty function takes the entry out. If it were stored, Display would call an empty
    // std::function, which throws.
    table.Set(ID_VIEW_OBJECT_TYPES, {});
    EXPECT_FALSE(table.IsAvailable(ID_VIEW_OBJECT_TYPES));
    EXPECT_FALSE(table.Display(request));
}

} // namespace

namespace {

TEST(FeatureWindowsTableTest, TheChatViewsComeFromTheirSourceUntilCleared)
{
    CFeatureWindowsTable table;
    EXPECT_EQ(table.GetChatServersAndUsersView(), nullptr);
    EXPECT_EQ(table.GetChatView(), nullptr);
    CWnd left;
    CWnd right;
    // The two windows are never created, as only their addresses are compared. The lambda refers
    // to them, so they have to live as long as it is in use.
    table.SetChatViews([&](bool serversAndUsers) { return serversAndUsers ? &left : &right; });
    EXPECT_EQ(table.GetChatServersAndUsersView(), &left);
    EXPECT_EQ(table.GetChatView(), &right);
    // Afterwards the getters answer null again and no longer call the lambda.
    table.Clear();
    EXPECT_EQ(table.GetChatServersAndUsersView(), nullptr);
    EXPECT_EQ(table.GetChatView(), nullptr);
}

} // namespace
