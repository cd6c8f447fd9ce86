/*
 * Offers the same row twice to the check-out worker and follows the second offer into the window
 * of rows that were not inserted. The first opening makes the operation's window with one entry;
 * the second returns that same window and lists the row in the other one instead. The case then
 * compares the columns and the double-click command of the two windows and closes the second
 * through its action.
 */
#include "gui/actionlog/ActionLogWorkerNotInserted.h"
#include "gui/actionlog/ActionLogWorkersFileHolds.h"
#include "gui/actionlog/ServerWorkerFixture.h"

#include <gtest/gtest.h>

namespace kez::actionlog::test {
namespace {

class NotInsertedWorkerTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        // Both worker types are named because the case opens a window of each.
        workerTypes = {"CActionLogWorkerCheckOutRowFiles", "CActionLogWorkerNotInserted"};
    }
};

TEST_F(NotInsertedWorkerTest, AFileOfferedTwiceIsListedOnceWithTheColumnsOfItsOperation)
{
    const CUUID uuid = AddFile("a.scn");
    const auto row = Row(uuid, L"a.scn");
    CDlgActionLog* window =
        CActionLogWorkerCheckOutRowFiles::OpenActionLog(serverId, {row.get()}, nullptr, true, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CActionLogWorkerCheckOutRowFiles::OpenActionLog(serverId, {row.get()}, nullptr, true, nullptr), window);
    EXPECT_EQ(window->GetEntryCount(), 1u);

    std::vector<CDlgActionLog*> duplicates;
    CDlgActionLog::FindByWorkerType("CActionLogWorkerNotInserted", duplicates);
    ASSERT_EQ(duplicates.size(), 1u);
    CDlgActionLog& shown = *duplicates[0];
    ASSERT_EQ(shown.GetEntryCount(), 1u);
    EXPECT_EQ(static_cast<const CRowFiles*>(shown.GetEntryAt(0)->GetItem())->GetUUID(), uuid);
    // The operation's "File" and "UUID" columns come first, as in its own window.
    const auto& own = window->GetList().GetColumnDefinitions();
    const auto& listed = shown.GetList().GetColumnDefinitions();
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[0].first, own[0].first);
    EXPECT_EQ(listed[1].first, own[1].first);
    EXPECT_EQ(shown.GetWorker()->GetDoubleClickCommand(), window->GetWorker()->GetDoubleClickCommand());

    // "&OK" marks the entry done and the window closes; nothing is checked out by it.
    shown.OnAction();
    // Closing takes turns of the message loop. The wait finds the window by its type each time and
    // does not touch shown, which need not outlive the close.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil(
        [] {
            std::vector<CDlgActionLog*> open;
            return CDlgActionLog::FindByWorkerType("CActionLogWorkerNotInserted", open) == 0;
        },
        10000));
    EXPECT_EQ(Object(uuid).checkedOutBy, 0);
}

} // namespace
} // namespace kez::actionlog::test
