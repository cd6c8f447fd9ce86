#include "base/abstractdata/OnlineUsersDefaults.h"

#include <gtest/gtest.h>

namespace {

TEST(OnlineUsersDefaults, OnceImmediateShutdownTask)
{
    const CDBTask task = SOnlineUsersDefaults::OnceImmediateShutdownTask();
    EXPECT_TRUE(task.Command.empty());
    EXPECT_TRUE(task.Host.empty());
    EXPECT_EQ(task.Interval, 86400);
    EXPECT_EQ(task.EndDateTime, 0);
    EXPECT_EQ(task.StartDateTime, 0);
    EXPECT_TRUE(task.Cleanup);
    EXPECT_EQ(task.Name, L"Once immediate");
    EXPECT_EQ(task.Note, L"Once immediate task to be executed once immediatly after creation and then to be "
                         L"automatically destroyed.");
    EXPECT_EQ(task.OwnerID, 1);
    EXPECT_EQ(task.CreationDate, 0);
    EXPECT_EQ(task.ModificationDate, 0);
    EXPECT_FALSE(task.Paused);
}

TEST(OnlineUsersDefaults, KeysAndVersion)
{
    EXPECT_EQ(SOnlineUsersDefaults::SettingsKey(), L"settings");
    EXPECT_EQ(SOnlineUsersDefaults::CommandsHistoryKey(), L"settings\\active sessions\\general\\history\\commands");
    EXPECT_EQ(SOnlineUsersDefaults::AdministrationVersion(), DBVERSION(2, 2, 2, 0, false));
    EXPECT_LT(DBVERSION(2, 2, 1, 99, false), SOnlineUsersDefaults::AdministrationVersion());
}

} // namespace
