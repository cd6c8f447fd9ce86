// The agent's memory of its task runs and when a task is due.

#include "base/abstractdata/DBTask.h"
#include "qzagent/TaskRunBook.h"
#include "qzagent/TaskScheduler.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

using kez::qzagent::CDeployTaskScheduler;
using kez::qzagent::CTaskRunBook;
using kez::qzagent::STaskRun;

const CUUID kFirst("A88B81C4-F368-49F8-8237C576EF79629D");
const CUUID kSecond("49DEE533-C6FB-4837-9841B0BF403E0C89");

TEST(QzAgentRunBookTest, RunsSurviveTheAgentAndDamagedLinesAreSkipped)
{
    const std::filesystem::path file = kez::test::TestEnvironment::MakeTempDir("runbook") / "runs";
    // Filled by the book when a call fails, and shared by all the books of this test.
    std::string problem;
    {
        // The inner scope ends this book before the file is examined and read by another one, so
        // what the second book knows can only come from the file.
        CTaskRunBook book(file);
        ASSERT_TRUE(book.Load(problem)) << problem;
        EXPECT_EQ(book.Size(), 0u);
        ASSERT_TRUE(book.Record(kFirst, {100, false}, problem)) << problem;
        ASSERT_TRUE(book.Record(kSecond, {200, true}, problem)) << problem;
        // A second record for the same task replaces the first. The reloaded book has two entries,
        // and kFirst is at 150, not 100.
        ASSERT_TRUE(book.Record(kFirst, {150, true}, problem)) << problem;
    }
    struct stat status = {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Each line breaks one rule: no fields, an unknown state word, a surplus word, a UUID in lower
    // case, and a time that is no number. Had one been accepted, the times 150 and 200 below would
    // have changed.
    std::ofstream(file, std::ios::app) << "not a line\n"
                                       << kSecond.ToString() << " 300 halfway\n"
                                       << kSecond.ToString() << " 300 ended extra\n"
                                       << "a88b81c4-f368-49f8-8237c576ef79629d 999 started\n"
                                       << kSecond.ToString() << " x started\n";
    CTaskRunBook again(file);
    ASSERT_TRUE(again.Load(problem)) << problem;
    EXPECT_EQ(again.Size(), 2u);
    EXPECT_EQ(again.Find(kFirst), std::optional<STaskRun>(STaskRun{150, true}));
    EXPECT_EQ(again.Find(kSecond), std::optional<STaskRun>(STaskRun{200, true}));
    EXPECT_EQ(again.Find(CUUID()), std::nullopt);

    // A book of memory only, and one whose folder is gone.
    CTaskRunBook memory{std::filesystem::path()};
    EXPECT_TRUE(memory.Record(kFirst, {1, false}, problem));
    EXPECT_EQ(memory.Find(kFirst), std::optional<STaskRun>(STaskRun{1, false}));
    CTaskRunBook lost(file.parent_path() / "missing" / "runs");
    // A missing file is no error for Load, but Record cannot create one in a missing folder. It
    // reports failure and still keeps the run in memory, where Find gets it.
    EXPECT_TRUE(lost.Load(problem));
    EXPECT_FALSE(lost.Record(kFirst, {1, false}, problem));
    EXPECT_NE(problem.find("cannot be written"), std::string::npos) << problem;
    EXPECT_EQ(lost.Find(kFirst), std::optional<STaskRun>(STaskRun{1, false}));
}

TEST(QzAgentRunBookTest, DueTimes)
{
    // A due time of nullopt means not yet. For a recurring task it is the start plus whole
    // intervals: from 1000 to 5000 six intervals of 600 fit, giving 4600. With the end at 2000
    // just one fits, giving 1600.
    const struct
    {
        const char* name;
        std::int64_t start;
        std::int64_t end;
        std::int32_t interval;
        bool realtime;
        std::int64_t now;
        std::optional<std::int64_t> due;
    } cases[] = {
        {"once immediate: its creation", 0, 0, 86400, false, 5000, 1234},
        {"once, not yet", 6000, 6000, 86400, false, 5000, std::nullopt},
        {"once, passed", 4000, 4000, 86400, false, 5000, 4000},
        {"recurring: the latest run", 1000, 0, 600, false, 5000, 4600},
        {"recurring, ended: the last run", 1000, 2000, 600, false, 5000, 1600},
        {"realtime: its start", 1000, 0, 600, true, 5000, 1000},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CDBTask task;
        task.StartDateTime = test.start;
        task.EndDateTime = test.end;
        task.Interval = test.interval;
        // Counts only where the start is 0, so the first case alone expects 1234.
        task.CreationDate = 1234;
        EXPECT_EQ(CDeployTaskScheduler::DueTime(task, test.realtime, test.now), test.due);
    }
}

} // namespace
