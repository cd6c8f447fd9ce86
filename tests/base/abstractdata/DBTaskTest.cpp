/*
 * Checks the scheduler task record CDBTask, first without a server (defaults, trigger mode,
 * interval arithmetic, conversion to and from a row) and then against a test server through the
 * administrator session m_admin. The server tests create a task with Written, change it through
 * the static operations or CPaused, and compare the result with what a plain SELECT finds. An
 * update needs the record and also the row last read or written, which a successful update brings
 * up to date. A failed operation returns false, but the error object is filled only when the
 * library itself reported something, so both are checked.
 */
#include "base/abstractdata/DBTask.h"

#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"

#include "UserTableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>

#include <ctime>
#include <string>

namespace {

using DBERROR = CDBTask::DBERROR;

TEST(DBTaskTest, DefaultIsTheOnceImmediateTask)
{
    // The default record is usable as it stands: 86400 seconds is one day, and start and end both
    // 0 make it a task run once at once, as GetTriggerMode shows below.
    const CDBTask task;
    EXPECT_TRUE(task.TaskID.IsNull());
    EXPECT_TRUE(task.ApplicationID.IsNull());
    EXPECT_TRUE(task.Command.empty());
    EXPECT_TRUE(task.Host.empty());
    EXPECT_EQ(task.Interval, 86400);
    EXPECT_EQ(task.StartDateTime, 0);
    EXPECT_EQ(task.EndDateTime, 0);
    EXPECT_TRUE(task.Cleanup);
    EXPECT_EQ(task.Name, L"Once immediate");
    EXPECT_EQ(task.Note, L"Once immediate task to be executed once immediatly after creation and then to be "
                         L"automatically destroyed.");
    EXPECT_EQ(task.OwnerID, 1);
    EXPECT_FALSE(task.Paused);

    CDBTask other(task);
    EXPECT_EQ(other, task);
    // Records that differ in TaskID alone are unequal. Rows do not hold the id, so the later tests
    // copy it into a record before they compare.
    other.TaskID = CUUID("11111111-2222-3333-4444555566667777");
    EXPECT_NE(other, task);
    const CDBTask copy(other);
    EXPECT_EQ(copy, other);
}

TEST(DBTaskTest, TriggerModes)
{
    struct SCase
    {
        std::int64_t start;
        std::int64_t end;
        int mode;
    };
    // The mode follows from the two times alone. Both 0 has to be decided before the test for
    // equal times, or 0 and 0 would count as "once" instead of "once immediate". An end of 0 with
    // a start means no end, and 0 with 5 is already recurring.
    const SCase cases[] = {
        {0, 0, CDBTask::eTriggerModeOnceImmediate}, {100, 0, CDBTask::eTriggerModeRecurringForever},
        {100, 100, CDBTask::eTriggerModeOnce},      {100, 200, CDBTask::eTriggerModeRecurring},
        {0, 5, CDBTask::eTriggerModeRecurring},
    };
    for (const SCase& test : cases)
        EXPECT_EQ(CDBTask::GetTriggerMode(test.start, test.end), test.mode) << test.start << " " << test.end;
}

TEST(DBTaskTest, IntervalSplits)
{
    // Put into both outputs before each call, so that an output SplitInterval does not set can be
    // recognised.
    constexpr std::uint32_t kUntouched = 4711;
    struct SCase
    {
        std::int32_t interval;
        // Decides how an interval of 1 is read: as a bare count without a unit, or as one second.
        // It makes no difference to the 86400 case.
        bool oneIsCount;
        std::uint32_t count;
        std::uint32_t unit;
    };
    // A positive interval gets the largest unit that divides it evenly: 90000 is no whole number
    // of days but 25 times 3600, so 25 hours, while 61 stays in seconds. Negative values are codes
    // for calendar units, and the count is then the code itself as an unsigned number. Both -3 and
    // -4 mean quarterly. An interval of 0 leaves the count alone, and the unknown -8 leaves the
    // unit alone.
    const SCase cases[] = {
        {0, false, kUntouched, CDBTask::eIntervalUnitNone},
        {1, true, 1, CDBTask::eIntervalUnitNone},
        {1, false, 1, CDBTask::eIntervalUnitSeconds},
        {61, false, 61, CDBTask::eIntervalUnitSeconds},
        {120, false, 2, CDBTask::eIntervalUnitMinutes},
        {90000, false, 25, CDBTask::eIntervalUnitHours},
        {86400, true, 1, CDBTask::eIntervalUnitDays},
        {1209600, false, 2, CDBTask::eIntervalUnitWeeks},
        {-1, false, static_cast<std::uint32_t>(-1), CDBTask::eIntervalUnitMonthly},
        {-2, false, static_cast<std::uint32_t>(-2), CDBTask::eIntervalUnitMonthlyUltimo},
        {-3, false, static_cast<std::uint32_t>(-3), CDBTask::eIntervalUnitQuarterly},
        {-4, false, static_cast<std::uint32_t>(-4), CDBTask::eIntervalUnitQuarterly},
        {-5, false, static_cast<std::uint32_t>(-5), CDBTask::eIntervalUnitHalfYearly},
        {-6, false, static_cast<std::uint32_t>(-6), CDBTask::eIntervalUnitYearly},
        {-7, false, static_cast<std::uint32_t>(-7), CDBTask::eIntervalUnitQuarterlyUltimo},
        {-100, false, static_cast<std::uint32_t>(-100), CDBTask::eIntervalUnit100},
        {-8, false, static_cast<std::uint32_t>(-8), kUntouched},
    };
    for (const SCase& test : cases) {
        std::uint32_t count = kUntouched;
        std::uint32_t unit = kUntouched;
        CDBTask::SplitInterval(test.interval, count, unit, test.oneIsCount);
        EXPECT_EQ(count, test.count) << test.interval;
        EXPECT_EQ(unit, test.unit) << test.interval;
    }
}

TEST(DBTaskTest, AUnitAndACountGiveTheIntervalSplitIntervalReads)
{
    const struct
    {
        std::uint32_t unit;
        std::uint32_t count;
        // Empty where the unit has no interval that could be computed, as for eIntervalUnitNone
        // and eIntervalUnit100.
        std::optional<std::int64_t> interval;
    } cases[] = {
        {CDBTask::eIntervalUnitNone, 3, std::nullopt},
        {CDBTask::eIntervalUnitSeconds, 61, 61},
        {CDBTask::eIntervalUnitMinutes, 2, 120},
        {CDBTask::eIntervalUnitHours, 25, 90000},
        {CDBTask::eIntervalUnitDays, 1, 86400},
        {CDBTask::eIntervalUnitWeeks, 2, 1209600},
        // Not bounded: the callers decide what a record can hold.
        {CDBTask::eIntervalUnitWeeks, 4294967295u, 4294967295ll * 604800},
        {CDBTask::eIntervalUnitMonthly, 9, -1},
        {CDBTask::eIntervalUnitQuarterlyUltimo, 1, -7},
        {CDBTask::eIntervalUnitYearly, 1, -6},
        {CDBTask::eIntervalUnit100, 1, std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(CDBTask::IntervalOfUnit(test.unit, test.count), test.interval) << test.unit << " x " << test.count;
        // SplitInterval takes 32 bits, so the huge number of weeks cannot be passed on; the cast
        // below would change its value.
        if (!test.interval || *test.interval > INT32_MAX)
            continue;
        std::uint32_t count = 0;
        std::uint32_t unit = 0;
        CDBTask::SplitInterval(static_cast<std::int32_t>(*test.interval), count, unit, false);
        // Only the unit is compared. Calendar units drop the count on the way: monthly with 9
        // gives -1, and splitting that gives 4294967295, not 9.
        EXPECT_EQ(unit, test.unit) << test.unit;
    }
}

TEST(DBTaskTest, RowAndRecordRoundTrip)
{
    CDBTask task;
    task.ApplicationID = CUUID("11111111-2222-3333-4444555566667777");
    task.Host = L"h\u00f6st";
    task.Name = L"Nightly";
    // An empty note and an end of 0 are the two values that must turn into null fields, at
    // positions 3 and 5 of the row.
    task.Note.clear();
    task.StartDateTime = 1000;
    task.EndDateTime = 0;
    task.Interval = -2;
    task.Paused = true;
    task.Cleanup = false;
    task.Command = L"<c/>";
    task.CreationDate = 500;
    task.ModificationDate = 600;
    // Larger than a 16-bit number can hold, so the owner has to pass through the row as a wider
    // type.
    task.OwnerID = 40000;

    CVDBRow row;
    CDBTask::FillRow(row, task);
    // FillRow brings an empty row to its full 13 fields. Their order is that of the SELECT in
    // StoredRow below, which the positions used in these tests refer to.
    ASSERT_EQ(row.size(), 13u);
    EXPECT_TRUE(row[3].IsNull());
    EXPECT_TRUE(row[5].IsNull());

    CDBTask back;
    // The row has no field for the id, so FillTaskData leaves it to the caller.
    back.TaskID = task.TaskID;
    ASSERT_TRUE(CDBTask::FillTaskData(back, row));
    EXPECT_EQ(back, task);

    // A row of another size is refused and left alone.
    KezDebug::GetRecordingErrorReportUi().Reset();
    KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    CVDBRow shortRow(row);
    shortRow.pop_back();
    CDBTask::FillRow(shortRow, task);
    EXPECT_EQ(shortRow.size(), 12u);
    // Counted before FillTaskData runs, so the one report comes from FillRow, which has no return
    // value to signal the refusal with.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    EXPECT_FALSE(CDBTask::FillTaskData(back, shortRow));
    // The recorder is shared by the tests of the process, so its reports are removed before the
    // next test counts its own.
    KezDebug::GetRecordingErrorReportUi().Reset();
    KezDebug::ResetReportStateForTests();
}

// Adds helpers that look at the task table with plain statements, so that what ReadTask and
// WriteTask claim can be compared with the stored data.
class DBTaskServerTest : public kez::test::UserTableServerFixture
{
protected:
    // The task's row as the server holds it, in the order ReadTask reads.
    CVDBRow StoredRow(const CUUID& id)
    {
        CVDBResult rows;
        const std::string statement = "SELECT [ApplicationID],[Host],[Name],[Note],[StartDateTime],[EndDateTime],"
                                      "[Interval],[Paused],[Cleanup],[Command],[CreationDate],[ModificationDate],"
                                      "[OwnerID] FROM [sys_Scheduler_Task] WHERE [TaskID] = {" +
                                      id.ToString() + "}";
        EXPECT_NE(Run(statement, &rows), -1) << m_admin.GetLastErrorStr();
        // Gives an empty row unless exactly one task has the id. Tests that index the result rely
        // on the task being there.
        return rows.size() == 1 ? rows.front() : CVDBRow();
    }

    // Counts the tasks of every application, so a row added or removed anywhere in the table
    // shows.
    std::size_t TaskCount()
    {
        CVDBResult rows;
        EXPECT_NE(Run("SELECT [TaskID] FROM [sys_Scheduler_Task]", &rows), -1) << m_admin.GetLastErrorStr();
        return rows.size();
    }

    CDBTask Written(CDBTask task, CVDBRow* row = nullptr)
    {
        DBERROR error;
        // WriteTask completes the record it is given (id, application, dates). The parameter is a
        // copy, so callers must go on with the returned task. EXPECT is used because gtest's
        // ASSERT macros cannot leave a function that returns a value.
        EXPECT_TRUE(CDBTask::WriteTask(&m_admin, task, error, row)) << error.GetText();
        return task;
    }
};

TEST_F(DBTaskServerTest, DefaultTaskIsWrittenAndReadBack)
{
    // The creation date is taken during the write, so it must lie between these two readings of
    // the clock. Both bounds are inclusive, as all of it may happen within one second.
    const std::int64_t before = std::time(nullptr);
    CVDBRow written;
    const CDBTask task = Written(CDBTask(), &written);
    const std::int64_t after = std::time(nullptr);

    EXPECT_FALSE(task.TaskID.IsNull());
    // A record without an application id is stored under the one for deploy tasks, and the
    // returned record says so.
    EXPECT_EQ(task.ApplicationID, CDBTask::DeployTaskApplicationID());
    EXPECT_GE(task.CreationDate, before);
    EXPECT_LE(task.CreationDate, after);
    EXPECT_EQ(task.ModificationDate, task.CreationDate);

    // Start and end 0 are stored as null; a task not paused is stored so.
    const CVDBRow stored = StoredRow(task.TaskID);
    ASSERT_EQ(stored.size(), 13u);
    EXPECT_TRUE(stored[4].IsNull());
    EXPECT_TRUE(stored[5].IsNull());
    EXPECT_EQ(stored[7].GetShort(), 0);

    CDBTask read;
    read.TaskID = task.TaskID;
    // A new record already has the name "Once immediate". Cleared first, it can only come from the
    // server.
    read.Name.clear();
    DBERROR error;
    CVDBRow row;
    CVDBResultInfo info;
    ASSERT_TRUE(CDBTask::ReadTask(&m_admin, read, error, &row, &info)) << error.GetText();
    EXPECT_FALSE(error.IsError());
    EXPECT_EQ(read, task);
    EXPECT_EQ(read.Name, L"Once immediate");
    EXPECT_EQ(read.Interval, 86400);
    EXPECT_TRUE(read.Cleanup);
    EXPECT_EQ(row.size(), 13u);
    EXPECT_EQ(info.size(), 13u);

    // The row WriteTask rebuilt reads as the same record.
    CDBTask fromWritten;
    // WriteTask hands back a row without the id as well, so it is set here for the comparison to
    // succeed.
    fromWritten.TaskID = task.TaskID;
    ASSERT_TRUE(CDBTask::FillTaskData(fromWritten, written));
    EXPECT_EQ(fromWritten, task);
}

// The insert writes the paused flag: a task made paused is never stored active, not even for
// a moment.
TEST_F(DBTaskServerTest, WriteStoresThePausedFlag)
{
    // Both values are written, so neither a fixed flag nor the default could pass.
    for (const bool paused : {true, false}) {
        SCOPED_TRACE(paused);
        CDBTask task;
        task.Paused = paused;
        CVDBRow written;
        task = Written(task, &written);
        EXPECT_EQ(StoredRow(task.TaskID)[7].GetShort(), paused ? 1 : 0);
        CDBTask read;
        read.TaskID = task.TaskID;
        DBERROR error;
        ASSERT_TRUE(CDBTask::ReadTask(&m_admin, read, error)) << error.GetText();
        EXPECT_EQ(read.Paused, paused);
        // The row WriteTask gave says what the server holds.
        CDBTask fromWritten;
        fromWritten.TaskID = task.TaskID;
        ASSERT_TRUE(CDBTask::FillTaskData(fromWritten, written));
        EXPECT_EQ(fromWritten.Paused, paused);
    }
}

TEST_F(DBTaskServerTest, TextsReachTheServerUnchanged)
{
    // Each text would change the statement if it went in unescaped: a quote would end the literal,
    // and the third text holds a whole DELETE statement. The others look like a time or a UUID
    // literal, or need UTF-8, and must still be stored as text.
    const std::wstring texts[] = {L"'", L"it's", L"x'); DELETE FROM [sys_Scheduler_Task]; --", L"\u00e4\u20ac #1#",
                                  L"{49DEE533-C6FB-4837-9841B0BF403E0C89}"};
    const std::size_t tasksBefore = TaskCount();
    for (const std::wstring& text : texts) {
        CDBTask task;
        // A null id makes WriteTask create a new one, so the loop adds a task each time instead of
        // running into the previous one.
        task.TaskID = CUUID();
        task.Name = text;
        task.Host = text;
        task.Note = text;
        task.Command = text;
        task = Written(task);
        CDBTask read;
        read.TaskID = task.TaskID;
        DBERROR error;
        ASSERT_TRUE(CDBTask::ReadTask(&m_admin, read, error)) << error.GetText();
        EXPECT_EQ(read.Name, text);
        EXPECT_EQ(read.Host, text);
        EXPECT_EQ(read.Note, text);
        EXPECT_EQ(read.Command, text);
    }
    // Exactly one more task for each text also shows that the DELETE in the third was stored and
    // not run.
    EXPECT_EQ(TaskCount(), tasksBefore + std::size(texts));
}

TEST_F(DBTaskServerTest, EmptyNoteIsNull)
{
    CDBTask task;
    task.Note.clear();
    task = Written(task);
    EXPECT_TRUE(StoredRow(task.TaskID)[3].IsNull());

    CDBTask read;
    read.TaskID = task.TaskID;
    DBERROR error;
    CVDBRow row;
    ASSERT_TRUE(CDBTask::ReadTask(&m_admin, read, error, &row));
    EXPECT_TRUE(read.Note.empty());

    read.Note = L"now set";
    // The row is passed to both updates and has to follow the first. If it still had the null
    // note, clearing the note again would look like no change and "now set" would remain on the
    // server.
    ASSERT_TRUE(CDBTask::UpdateTask(&m_admin, read, &row, error)) << error.GetText();
    // The stored text is UTF-8 and is converted before it is compared with the wide text.
    EXPECT_EQ(kez::utils::FromUtf8(StoredRow(task.TaskID)[3].GetString()), L"now set");
    read.Note.clear();
    ASSERT_TRUE(CDBTask::UpdateTask(&m_admin, read, &row, error)) << error.GetText();
    EXPECT_TRUE(StoredRow(task.TaskID)[3].IsNull());
}

TEST_F(DBTaskServerTest, UpdateWritesTheChangedColumns)
{
    CDBTask task;
    task.StartDateTime = 1700000000;
    task.EndDateTime = 1800000000;
    CVDBRow row;
    task = Written(task, &row);

    // The start goes from a time to 0, which must end up as null; the end goes from one time to
    // another.
    task.Host = L"agent";
    task.Name = L"Shutdown";
    task.StartDateTime = 0;
    task.EndDateTime = 1900000000;
    task.Interval = -7;
    task.Paused = true;
    task.Command = L"<Command/>";
    // Set to 0 so that the check after the update can tell that UpdateTask put in a new date.
    task.ModificationDate = 0;
    DBERROR error;
    ASSERT_TRUE(CDBTask::UpdateTask(&m_admin, task, &row, error)) << error.GetText();
    EXPECT_NE(task.ModificationDate, 0);

    CDBTask read;
    read.TaskID = task.TaskID;
    CVDBRow readRow;
    ASSERT_TRUE(CDBTask::ReadTask(&m_admin, read, error, &readRow)) << error.GetText();
    // Equality covers the modification date too, so the record got the same date that was stored.
    EXPECT_EQ(read, task);
    EXPECT_TRUE(StoredRow(task.TaskID)[4].IsNull());
    // The stored row follows what was written.
    CDBTask fromRow;
    fromRow.TaskID = task.TaskID;
    ASSERT_TRUE(CDBTask::FillTaskData(fromRow, row));
    EXPECT_EQ(fromRow, read);
}

// UpdateTask does not write cleanup, owner, application or either date from the record. A caller
// who changes only these gets success, yet nothing is stored.
TEST_F(DBTaskServerTest, UpdateLeavesTheColumnsItNeverWrites)
{
    CVDBRow row;
    const CDBTask written = Written(CDBTask(), &row);
    const CVDBRow storedBefore = StoredRow(written.TaskID);

    struct SCase
    {
        const char* name;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*change)(CDBTask&);
    };
    const SCase cases[] = {
        {"nothing", [](CDBTask&) {}},
        {"cleanup", [](CDBTask& t) { t.Cleanup = false; }},
        {"owner", [](CDBTask& t) { t.OwnerID = 7; }},
        {"application", [](CDBTask& t) { t.ApplicationID = CUUID("11111111-2222-3333-4444555566667777"); }},
        {"creation", [](CDBTask& t) { t.CreationDate = 12; }},
        {"modification", [](CDBTask& t) { t.ModificationDate = 13; }},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Record and row are copied afresh for each case, so one change does not carry over into
        // the next.
        CDBTask task = written;
        test.change(task);
        CVDBRow stored = row;
        DBERROR error;
        EXPECT_TRUE(CDBTask::UpdateTask(&m_admin, task, &stored, error));
        EXPECT_FALSE(error.IsError());
        EXPECT_EQ(stored, row);
        // The whole stored row is compared, so the modification date must not move either when
        // there is nothing to write.
        EXPECT_EQ(StoredRow(written.TaskID), storedBefore);
    }
}

TEST_F(DBTaskServerTest, FailuresAreReported)
{
    // Starts with an error of an earlier call, which ReadTask has to replace with its own.
    DBERROR error = DBERROR("left over");
    CDBTask missing;
    missing.TaskID = CUUID("11111111-2222-3333-4444555566667777");
    EXPECT_FALSE(CDBTask::ReadTask(&m_admin, missing, error));
    EXPECT_TRUE(CDBTask::IsTaskDoesNotExistError(error));
    // A failed read leaves the record as it was, here with its default name.
    EXPECT_EQ(missing.Name, L"Once immediate");

    // Without a session the call fails, but the error is empty and the "does not exist" from above
    // is gone. Callers must look at the return value, not only at the error.
    EXPECT_FALSE(CDBTask::ReadTask(nullptr, missing, error));
    EXPECT_FALSE(error.IsError());
    EXPECT_FALSE(CDBTask::WriteTask(nullptr, missing, error));
    CVDBRow row;
    EXPECT_FALSE(CDBTask::UpdateTask(nullptr, missing, &row, error));
    EXPECT_FALSE(CDBTask::UpdateTask(&m_admin, missing, nullptr, error));
    EXPECT_FALSE(CDBTask::UpdateTask(&m_admin, missing, &row, error)); // no fields
    EXPECT_FALSE(CDBTask::IsTaskDoesNotExistError(DBERROR("Other")));

    // Writing an id twice fails with the library's error; the record keeps its dates.
    CDBTask task = Written(CDBTask(), &row);
    // The copy has the id of the stored task. WriteTask keeps an id that is not null, so the
    // insert meets the existing row.
    CDBTask again = task;
    again.CreationDate = 1;
    EXPECT_FALSE(CDBTask::WriteTask(&m_admin, again, error));
    EXPECT_TRUE(error.IsError());
    // The dates go into the record only once the insert has succeeded; otherwise the 1 would have
    // been replaced.
    EXPECT_EQ(again.CreationDate, 1);

    // An update of a task that has gone fails and leaves record and stored row alone.
    ASSERT_NE(Run("DELETE FROM [sys_Scheduler_Task] WHERE [TaskID] = {" + task.TaskID.ToString() + "}"), -1);
    const CVDBRow rowBefore = row;
    task.Name = L"gone";
    const std::int64_t modified = task.ModificationDate;
    EXPECT_FALSE(CDBTask::UpdateTask(&m_admin, task, &row, error));
    EXPECT_TRUE(error.IsError());
    EXPECT_EQ(row, rowBefore);
    EXPECT_EQ(task.ModificationDate, modified);

    // A text the statement cannot carry is refused before anything is sent.
    const std::size_t tasksBefore = TaskCount();
    CDBTask nul;
    nul.Name = std::wstring(L"a\0b", 3);
    // The error is emptied first, so the check below shows that this refusal sets none: it is
    // reported by the return value alone.
    error = DBERROR();
    EXPECT_FALSE(CDBTask::WriteTask(&m_admin, nul, error));
    EXPECT_FALSE(error.IsError());
    EXPECT_EQ(TaskCount(), tasksBefore);
}

TEST_F(DBTaskServerTest, ReadTasksGivesEveryTaskOfTheApplication)
{
    // First and second have no application id and so both go to the deploy application; the third
    // names another and must not be in the result.
    CDBTask first;
    first.Name = L"first";
    first.Host = L"AGENT";
    first.StartDateTime = 1'700'000'000;
    first = Written(first);
    const CDBTask second = Written(CDBTask());
    CDBTask other;
    other.ApplicationID = CUUID("6B9908E9-BE7B-46C8-99ECC3A6748CB2D4");
    other = Written(other);

    std::vector<CDBTask> tasks;
    DBERROR error;
    ASSERT_TRUE(CDBTask::ReadTasks(&m_admin, CDBTask::DeployTaskApplicationID(), tasks, error)) << error.GetText();
    ASSERT_EQ(tasks.size(), 2u);
    // Finds a task by its id, so the test does not depend on the order in which the tasks come
    // back.
    const auto found = [&tasks](const CUUID& id) {
        return std::find_if(tasks.begin(), tasks.end(), [&id](const CDBTask& task) { return task.TaskID == id; });
    };
    ASSERT_NE(found(first.TaskID), tasks.end());
    EXPECT_EQ(*found(first.TaskID), first);
    ASSERT_NE(found(second.TaskID), tasks.end());
    EXPECT_EQ(*found(second.TaskID), second);

    // None of the application: no failure.
    ASSERT_TRUE(CDBTask::ReadTasks(&m_admin, CUUID("11111111-2222-3333-4444555566667777"), tasks, error));
    // The vector still held the two tasks from before, so ReadTasks clears it even when it finds
    // nothing.
    EXPECT_TRUE(tasks.empty());
    EXPECT_FALSE(CDBTask::ReadTasks(nullptr, CDBTask::DeployTaskApplicationID(), tasks, error));
}

TEST_F(DBTaskServerTest, DeleteRemovesTheOneTask)
{
    // A second task stays behind, to show that the delete is limited to the one id.
    const CDBTask kept = Written(CDBTask());
    const CDBTask gone = Written(CDBTask());
    const std::size_t tasksBefore = TaskCount();

    DBERROR error = DBERROR("left over");
    ASSERT_TRUE(CDBTask::DeleteTask(&m_admin, gone.TaskID, error)) << error.GetText();
    EXPECT_FALSE(error.IsError());
    EXPECT_EQ(TaskCount(), tasksBefore - 1);
    CDBTask read;
    read.TaskID = gone.TaskID;
    EXPECT_FALSE(CDBTask::ReadTask(&m_admin, read, error));
    EXPECT_TRUE(CDBTask::IsTaskDoesNotExistError(error));
    read.TaskID = kept.TaskID;
    EXPECT_TRUE(CDBTask::ReadTask(&m_admin, read, error)) << error.GetText();

    // A task that is gone already: the library's error.
    EXPECT_FALSE(CDBTask::DeleteTask(&m_admin, gone.TaskID, error));
    EXPECT_TRUE(error.IsError());
    EXPECT_EQ(TaskCount(), tasksBefore - 1);

    // No session: a failed check, nothing deleted.
    auto& reports = KezDebug::GetRecordingErrorReportUi();
    reports.Reset();
    reports.SetEcho(false);
    EXPECT_FALSE(CDBTask::DeleteTask(nullptr, kept.TaskID, error));
    // Here the missing session also raises exactly one report, besides the false return value.
    EXPECT_EQ(reports.GetReportCount(), 1u);
    EXPECT_EQ(TaskCount(), tasksBefore - 1);
    reports.Reset();
    KezDebug::ResetReportStateForTests();
}

TEST_F(DBTaskServerTest, PausedFlagIsReadAndWrittenOnItsOwn)
{
    CDBTask task = Written(CDBTask());
    // Position 11 is the modification date, used below to see whether an update touched the row.
    const std::int64_t written = StoredRow(task.TaskID)[11].GetTime();

    CDBTask::CPaused paused(task.TaskID);
    // The new task is not paused, so Read has to turn this 1 into 0 and drop the old error.
    paused.Paused = 1;
    paused.Error = DBERROR("left over");
    ASSERT_TRUE(paused.Read(&m_admin)) << paused.Error.GetText();
    EXPECT_FALSE(paused.Error.IsError());
    EXPECT_EQ(paused.Paused, 0);
    ASSERT_EQ(paused.StoredRow.size(), 1u);
    // The field knows the UUID of its row. It is kept to check that the field an update leaves in
    // StoredRow still belongs to the same row.
    const CUUID row = paused.StoredRow.front().GetUUIDRow();

    // The stored value already: nothing sent.
    ASSERT_TRUE(paused.Update(&m_admin));
    EXPECT_EQ(StoredRow(task.TaskID)[11].GetTime(), written);

    // Update compares Paused with the field in StoredRow, so a Read has to come first. Now 1
    // differs from the stored 0 and the change is sent.
    paused.Paused = 1;
    ASSERT_TRUE(paused.Update(&m_admin)) << paused.Error.GetText();
    ASSERT_EQ(paused.StoredRow.size(), 1u);
    EXPECT_EQ(paused.StoredRow.front().GetShort(), 1);
    EXPECT_EQ(paused.StoredRow.front().GetUUIDRow(), row);
    const CVDBRow stored = StoredRow(task.TaskID);
    EXPECT_EQ(stored[7].GetShort(), 1);
    // Not strictly greater, because the write and the update may fall within the same second.
    EXPECT_GE(stored[11].GetTime(), written);
    CDBTask read;
    read.TaskID = task.TaskID;
    DBERROR error;
    ASSERT_TRUE(CDBTask::ReadTask(&m_admin, read, error)) << error.GetText();
    EXPECT_TRUE(read.Paused);

    // A new object reads the flag from the server, so it sees what the first one stored, and then
    // sets it back.
    CDBTask::CPaused again(task.TaskID);
    ASSERT_TRUE(again.Read(&m_admin));
    EXPECT_EQ(again.Paused, 1);
    again.Paused = 0;
    ASSERT_TRUE(again.Update(&m_admin)) << again.Error.GetText();
    EXPECT_EQ(StoredRow(task.TaskID)[7].GetShort(), 0);

    // A task that has gone, a stored row that was never read, no session.
    ASSERT_TRUE(CDBTask::DeleteTask(&m_admin, task.TaskID, error)) << error.GetText();
    CDBTask::CPaused missing(task.TaskID);
    EXPECT_FALSE(missing.Read(&m_admin));
    EXPECT_TRUE(CDBTask::IsTaskDoesNotExistError(missing.Error));
    // Read failed and left no stored field to compare with, so Update returns false without
    // setting an error.
    missing.Paused = 1;
    EXPECT_FALSE(missing.Update(&m_admin));
    EXPECT_FALSE(missing.Error.IsError());
    // This object still has the stored 0 from its earlier update, so 1 counts as a change and is
    // sent. The server no longer has the row, which gives an error, and the stored field stays at
    // 0.
    again.Paused = 1;
    EXPECT_FALSE(again.Update(&m_admin));
    EXPECT_TRUE(again.Error.IsError());
    EXPECT_EQ(again.StoredRow.front().GetShort(), 0);

    auto& reports = KezDebug::GetRecordingErrorReportUi();
    reports.Reset();
    reports.SetEcho(false);
    EXPECT_FALSE(again.Read(nullptr));
    EXPECT_FALSE(again.Update(nullptr));
    // One report each for Read and Update without a session.
    EXPECT_EQ(reports.GetReportCount(), 2u);
    reports.Reset();
    KezDebug::ResetReportStateForTests();
}

// The server refuses every task write of a user who is no administrator; the operations fail
// with its error and leave record and stored row alone.
TEST_F(DBTaskServerTest, OnlyAdministratorsWriteTasks)
{
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    // Users are added through the engine itself, which needs the administrator's session id.
    ASSERT_TRUE(m_admin.GetEngineSession(engine, session));
    int id = 0;
    DBERROR error;
    ASSERT_TRUE(engine->AddUser(session, {0, "jane", "Jane Doe", 0, 2, {}, true}, "jane's secret", id, error))
        << error.GetText();
    CKezDbI jane;
    // The second connection is opened from the administrator's and then logs in as its own user,
    // so both work on the same data.
    ASSERT_TRUE(jane.openServer(&m_admin));
    ASSERT_TRUE(jane.Login("jane", "jane's secret")) << jane.GetLastErrorStr();

    CVDBRow row;
    const CDBTask task = Written(CDBTask(), &row);
    const std::size_t tasksBefore = TaskCount();
    const CVDBRow storedBefore = StoredRow(task.TaskID);
    // The refusals are recognised by this error code, so a failure for another reason would not
    // pass.
    constexpr int kAccessDenied = -32752;

    CDBTask read;
    read.TaskID = task.TaskID;
    CVDBRow janesRow;
    // Reading is open to this user. It also supplies the row that the update below needs.
    ASSERT_TRUE(CDBTask::ReadTask(&jane, read, error, &janesRow)) << error.GetText();
    EXPECT_EQ(read, task);

    CDBTask added;
    EXPECT_FALSE(CDBTask::WriteTask(&jane, added, error));
    EXPECT_EQ(error.GetCode(), kAccessDenied);
    // As with a repeated id, a refused insert leaves the creation date of the record unset.
    EXPECT_EQ(added.CreationDate, 0);

    // The update needs a real change: with nothing to write it would succeed without asking the
    // server.
    read.Command = L"<Commands/>";
    const CVDBRow rowBefore = janesRow;
    EXPECT_FALSE(CDBTask::UpdateTask(&jane, read, &janesRow, error));
    EXPECT_EQ(error.GetCode(), kAccessDenied);
    EXPECT_EQ(janesRow, rowBefore);

    CDBTask::CPaused paused(task.TaskID);
    ASSERT_TRUE(paused.Read(&jane)) << paused.Error.GetText();
    // Differs from the stored 0 for the same reason, so that the update is really sent.
    paused.Paused = 1;
    EXPECT_FALSE(paused.Update(&jane));
    EXPECT_EQ(paused.Error.GetCode(), kAccessDenied);
    EXPECT_EQ(paused.StoredRow.front().GetShort(), 0);

    EXPECT_FALSE(CDBTask::DeleteTask(&jane, task.TaskID, error));
    EXPECT_EQ(error.GetCode(), kAccessDenied);

    // Looked up through the administrator's session: after the four refused writes the table has
    // the same number of tasks and the task the same row.
    EXPECT_EQ(TaskCount(), tasksBefore);
    EXPECT_EQ(StoredRow(task.TaskID), storedBefore);
}

} // namespace
