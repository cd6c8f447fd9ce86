#pragma once

// One task of the server's scheduler as its record keeps it: the fields of a row of
// "sys_Scheduler_Task". Times are seconds since 1970-01-01 UTC, 0 meaning none; an empty note
// means none. The statics read, insert, update and delete single task rows on a caller's
// session (CPaused reads and writes the paused flag alone) and translate start, end and
// interval into the schedule dialogs' trigger mode, count and unit. The server takes task
// writes from administrators only.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/kezdbi/VDBRow.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CKezDbI;
class CVDBResultInfo;

class CDBTask
{
public:
    using DBERROR = CVDBConstants::DBERROR;

    enum ETriggerMode : int
    {
        eTriggerModeNone = 0,
        eTriggerModeOnceImmediate = 1,
        eTriggerModeOnce = 2,
        eTriggerModeRecurring = 3,
        eTriggerModeRecurringForever = 4,
    };

    enum EIntervalUnit : std::uint32_t
    {
        eIntervalUnitNone = 0,
        eIntervalUnitSeconds = 1,
        eIntervalUnitMinutes = 2,
        eIntervalUnitHours = 3,
        eIntervalUnitDays = 4,
        eIntervalUnitWeeks = 5,
        eIntervalUnitMonthly = 6,
        eIntervalUnitMonthlyUltimo = 7,
        eIntervalUnitQuarterly = 8,
        eIntervalUnitQuarterlyUltimo = 9,
        eIntervalUnitHalfYearly = 10,
        eIntervalUnitYearly = 11,
        eIntervalUnit100 = 100, // the unit of interval code -100
    };

    // The text of the error that ReadTask gives for an id without a row.
    static constexpr const char* kTaskDoesNotExist = "Task does not exist!";
    // The application of deploy tasks; WriteTask gives it to a task without application.
    static const CUUID& DeployTaskApplicationID();

    CUUID TaskID; // null = none
    CUUID ApplicationID;
    std::wstring Command;
    std::wstring Host;
    std::int32_t Interval = 86400;
    std::int64_t EndDateTime = 0;
    std::int64_t StartDateTime = 0;
    bool Cleanup = true;
    std::wstring Name = L"Once immediate";
    std::wstring Note = L"Once immediate task to be executed once immediatly after creation and then to be "
                        L"automatically destroyed.";
    std::uint16_t OwnerID = 1;
    std::int64_t CreationDate = 0;
    std::int64_t ModificationDate = 0;
    bool Paused = false;

    // A ready "Once immediate" task: no ids, interval 86400, cleanup set, owner 1.
    CDBTask() = default;
    CDBTask(const CDBTask&) = default;
    CDBTask(CDBTask&&) noexcept = default;
    CDBTask& operator=(const CDBTask&) = default;
    CDBTask& operator=(CDBTask&&) noexcept = default;
    ~CDBTask() = default;

    bool operator==(const CDBTask&) const = default;

    // The paused flag of one task, read and written on its own: Read fills the stored row and
    // the wanted value from the server, Update writes the wanted value when it differs from the
    // stored one (with ModificationDate = now) and then stores it. Both reset Error on entry
    // and report a null session as a failed check.
    class CPaused
    {
    public:
        CPaused() = default;
        explicit CPaused(const CUUID& taskId) : TaskID(taskId) {}

        // No row: false with kTaskDoesNotExist. A result of other than one row of one field is
        // reported as a failed check and its first field is used.
        bool Read(const CKezDbI* session);
        // A stored row of other than one field: false, nothing sent.
        bool Update(const CKezDbI* session);

        CUUID TaskID;
        std::int16_t Paused = 0; // the wanted value, 0 or 1
        CVDBRow StoredRow;       // the one field last known to be on the server
        DBERROR Error;
    };

    // ---- Task rows (each resets error on entry; a null session fails without a report) ----

    // The row whose TaskID is task.TaskID into task (TaskID untouched). No row: false with the
    // error kTaskDoesNotExist; the stored row and result info receive what was read.
    static bool ReadTask(const CKezDbI* session, CDBTask& task, DBERROR& error, CVDBRow* row = nullptr,
                         CVDBResultInfo* info = nullptr);
    // Every task row of the application, with TaskID, in the server's order; no row is no
    // failure. False with the session's error when the server cannot be read.
    static bool ReadTasks(const CKezDbI* session, const CUUID& applicationId, std::vector<CDBTask>& tasks,
                          DBERROR& error);
    // Inserts the task as a new row. A null TaskID gets a new id, a null ApplicationID the
    // deploy-task application; both dates become now. A paused task is paused from its insert
    // on, so the scheduler never sees it active.
    static bool WriteTask(const CKezDbI* session, CDBTask& task, DBERROR& error, CVDBRow* row = nullptr);
    // Writes the columns in which task differs from the stored row that ReadTask or WriteTask
    // gave (Host, Name, Note, start, end, Interval, Paused, Command, then ModificationDate = now)
    // and brings the stored row up to date. Nothing to write: true, nothing sent.
    static bool UpdateTask(const CKezDbI* session, CDBTask& task, CVDBRow* row, DBERROR& error);
    // Deletes the task's row (none there: false with the session's error). A null session is
    // reported as a failed check.
    static bool DeleteTask(const CKezDbI* session, const CUUID& taskId, DBERROR& error);
    // Whether the error is ReadTask's for a task that does not exist.
    static bool IsTaskDoesNotExistError(const DBERROR& error);

    // The 13 fields of a row read by ReadTask into task (TaskID untouched); false, task
    // untouched, when the row has another number of fields.
    static bool FillTaskData(CDBTask& task, const CVDBRow& row);
    // Rebuilds a stored row of 0 or 13 fields from task, keeping its fields' row UUIDs; any
    // other row is reported as an invalid case and left alone.
    static void FillRow(CVDBRow& row, const CDBTask& task);

    // ---- Schedule dialogs ----

    // No end with a start: recurring forever; neither: once immediate; end = start: once;
    // otherwise recurring (an ETriggerMode).
    static int GetTriggerMode(std::int64_t start, std::int64_t end);
    // Interval into count and unit (an EIntervalUnit). 0: unit none, count untouched; 1 with
    // oneIsCount: count 1, unit none; a calendar code: count = the code's bits, its unit (an
    // unknown code leaves the unit); otherwise the largest of weeks, days, hours, minutes that
    // divides the value, else seconds.
    static void SplitInterval(std::int32_t interval, std::uint32_t& count, std::uint32_t& unit, bool oneIsCount);
    // The interval of count times a unit (an EIntervalUnit): seconds for the units up to weeks,
    // the calendar code for the others, not bounded; nothing for no unit or an unknown one.
    static std::optional<std::int64_t> IntervalOfUnit(std::uint32_t unit, std::uint32_t count);
};
