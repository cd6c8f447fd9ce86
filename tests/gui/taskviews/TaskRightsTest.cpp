// Who may change a deploy task.

#include "gui/taskviews/TaskRights.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskRights, AdministratorOrOwner)
{
    struct Case
    {
        int group;
        int user;
        int owner;
        bool may;
    };
    const Case cases[] = {
        {1, 5, 0, true},  // an administrator, task without owner
        {1, 5, 7, true},  // an administrator, another's task
        {2, 5, 5, true},  // the owner
        {2, 5, 7, false}, // another's task
        {2, 5, 0, false}, // a task without owner
        {2, 0, 0, false}, // no user and no owner do not match
    };
    for (const Case& c : cases)
        EXPECT_EQ(kez::taskviews::MayChangeTask(c.group, c.user, c.owner), c.may)
            << c.group << " " << c.user << " " << c.owner;
}

} // namespace
