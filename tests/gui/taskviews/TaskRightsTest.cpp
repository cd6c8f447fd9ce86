// Who may change a deploy task.

#include "gui/taskviews/TaskRights.h"

#include <gtest/gtest.h>

#include <vector>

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

// A refusal names the server's text, and its codes only when one of them is not zero.
TEST(TaskRights, RefusalTextsShowCodesOnlyWhenOneIsSet)
{
    using DBERROR = CVDBConstants::DBERROR;
    using Detail = DBERROR::Detail;
    struct Case
    {
        const char* what;
        DBERROR error;
        std::wstring reason;
    };
    const std::vector<Case> cases = {
        {"zero codes", DBERROR(-32768, Detail(), "access denied: administrators only"),
         L"access denied: administrators only"},
        {"one code set", DBERROR(-32768, Detail(0, 0, 0, -8), "access denied to table [sys_Scheduler_Task]"),
         L"access denied to table [sys_Scheduler_Task]\n\nError code = [0,0,0,-8]"},
        {"every code set", DBERROR(-32700, Detail(20, 6, -2, 13), "lost"), L"lost\n\nError code = [20,6,-2,13]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kez::taskviews::RefusalText(c.error), c.reason);
        EXPECT_EQ(kez::taskviews::PauseRefusedText(L"Nightly", true, c.error),
                  L"Sorry,\nthe deploy task 'Nightly' could not be paused.\n\nThe server refused the change with "
                  L"error\n" +
                      c.reason + L"!");
    }
}

} // namespace
