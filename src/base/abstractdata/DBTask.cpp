#include "base/abstractdata/DBTask.h"

#include "base/abstractdata/DBFieldValue.h"
#include "base/abstractdata/RowSysTask.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/dbcommon/STriggersIn.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/platform/win/Locale.h"
#include "base/platform/win/Uuid.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include <vector>

namespace {

using R = CRowSysTask;
using DBERROR = CDBTask::DBERROR;

constexpr std::uint16_t kRowsPerCall = 10;
constexpr std::size_t kTaskFields = 13;
// Detail 4 of a fetch that found no row.
constexpr int kNoRow = 100;

// The columns ReadTask selects, in the order of the stored row's fields.
const std::vector<std::uint32_t>& ReadColumns()
{
    static const std::vector<std::uint32_t> s_columns = {
        R::eColApplicationID, R::eColHost,        R::eColName,         R::eColNote,
        R::eColStartDateTime, R::eColEndDateTime, R::eColInterval,     R::eColPaused,
        R::eColCleanup,       R::eColCommand,     R::eColCreationDate, R::eColModificationDate,
        R::eColOwnerID};
    return s_columns;
}

SDBFieldValue TextOrNull(std::uint32_t column, const std::wstring& text)
{
    return text.empty() ? SDBFieldValue(column) : SDBFieldValue(column, text);
}

SDBFieldValue Time(std::uint32_t column, std::int64_t time)
{
    return SDBFieldValue(column, time, KezDbDB::eDataTypeTime);
}

SDBFieldValue TimeOrNull(std::uint32_t column, std::int64_t time)
{
    return time == 0 ? SDBFieldValue(column) : Time(column, time);
}

SDBFieldValue Flag(std::uint32_t column, bool flag)
{
    return SDBFieldValue(column, static_cast<std::int16_t>(flag ? 1 : 0));
}

std::vector<SUserTableCondition> TaskCondition(const CUUID& task)
{
    return {SDBFieldCondition(SDBFieldValue(R::eColTaskID, task))};
}

const SUserTableDescription& TaskTable()
{
    return CRowSysTask::GetDescription();
}

bool ExecuteWrite(const CKezDbI& session, const std::string& statement, DBERROR& error)
{
    return CUserTablesUtilities::ExecuteWrite(session, statement, error);
}

// A read: a failed execution or fetch is a failure, and one that found no row or a fetch of no
// rows means the task does not exist; other failures give error the session's error.
bool ExecuteRead(const CKezDbI& session, CVDBEngine& engine, const std::string& statement, CVDBResult& result,
                 DBERROR& error)
{
    if (engine.ExecuteRQLStatement(statement.c_str()) == -1 ||
        engine.GetDBResult(result, kRowsPerCall, CUserTablesUtilities::kStatementTimeoutMs, nullptr, nullptr, false,
                           false) == -1) {
        if (session.GetLastError(4) == kNoRow)
            error = CDBTask::kTaskDoesNotExist;
        else
            error = session.GetLastErrorDetail();
        return false;
    }
    if (result.empty()) {
        error = CDBTask::kTaskDoesNotExist;
        return false;
    }
    return true;
}

// A failed check of the task operations: reported, and the operation goes on as described.
void ReportFailedCheck()
{
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

std::int64_t Now()
{
    return static_cast<std::int64_t>(_time64(nullptr));
}

std::wstring TextOf(const CVDBField& field)
{
    const char* text = field.IsNull() ? nullptr : field.GetString();
    return text != nullptr ? kez::utils::FromUtf8(text) : std::wstring();
}

std::int64_t TimeOf(const CVDBField& field)
{
    return field.IsNull() ? 0 : field.GetTime();
}

CVDBField TextField(const CUUID& row, const std::wstring& text)
{
    const std::string utf8 = kez::utils::ToUtf8(text);
    return CVDBField(row, utf8.c_str(), -1);
}

CVDBField TimeField(const CUUID& row, std::int64_t time)
{
    return CVDBField(row, CTimeVQZA(time));
}

CVDBField NullField(const CUUID& row, KezDbDB::EDataType type)
{
    CVDBField field(row);
    field.SetNull(type);
    return field;
}

} // namespace

const CUUID& CDBTask::DeployTaskApplicationID()
{
    static const CUUID s_id("49DEE533-C6FB-4837-9841B0BF403E0C89");
    return s_id;
}

bool CDBTask::ReadTask(const CKezDbI* session, CDBTask& task, DBERROR& error, CVDBRow* row, CVDBResultInfo* info)
{
    error = DBERROR();
    if (session == nullptr)
        return false;
    std::string statement;
    if (!CRowUserTablesGeneric::BuildSelectStatement(statement, TaskTable(), ReadColumns(), TaskCondition(task.TaskID)))
        return false;

    CVDBEngine engine(session);
    CVDBResult result;
    if (!ExecuteRead(*session, engine, statement, result, error))
        return false;
    if (result.size() != 1 || result.front().size() != kTaskFields)
        return false;

    if (row != nullptr)
        *row = result.front();
    if (info != nullptr)
        *info = engine.GetDBResultInfo();
    FillTaskData(task, result.front());
    return true;
}

bool CDBTask::ReadTasks(const CKezDbI* session, const CUUID& applicationId, std::vector<CDBTask>& tasks, DBERROR& error)
{
    error = DBERROR();
    tasks.clear();
    if (session == nullptr)
        return false;
    std::vector<std::uint32_t> columns = {R::eColTaskID};
    columns.insert(columns.end(), ReadColumns().begin(), ReadColumns().end());
    std::string statement;
    if (!CRowUserTablesGeneric::BuildSelectStatement(
            statement, TaskTable(), columns, {SDBFieldCondition(SDBFieldValue(R::eColApplicationID, applicationId))}))
        return false;
    CVDBEngine engine(session);
    CVDBResult result;
    if (engine.ExecuteRQLStatement(statement.c_str()) == -1) {
        error = session->GetLastErrorDetail();
        return false;
    }
    if (engine.Proceed() && engine.GetDBResult(result, kRowsPerCall, CUserTablesUtilities::kStatementTimeoutMs, nullptr,
                                               nullptr, false, false) < 0) {
        if (session->GetLastError(4) == kNoRow)
            return true;
        error = session->GetLastErrorDetail();
        return false;
    }
    for (const CVDBRow& row : result) {
        if (row.size() != kTaskFields + 1 || row.front().IsNull())
            continue;
        CDBTask task;
        task.TaskID = CUUID(row.front().GetUUID());
        CVDBRow fields;
        fields.assign(row.begin() + 1, row.end());
        if (FillTaskData(task, fields))
            tasks.push_back(std::move(task));
    }
    return true;
}

bool CDBTask::WriteTask(const CKezDbI* session, CDBTask& task, DBERROR& error, CVDBRow* row)
{
    error = DBERROR();
    if (session == nullptr)
        return false;

    CUUID taskId = task.TaskID;
    if (taskId.IsNull()) {
        GUID created{};
        if (UuidCreate(&created) == RPC_S_OK)
            taskId = CUUID(created);
    }
    const CUUID applicationId = task.ApplicationID.IsNull() ? DeployTaskApplicationID() : task.ApplicationID;

    const std::int64_t now = Now();
    const std::vector<SUserTableColumnValue> values = {
        SDBFieldValue(R::eColTaskID, taskId),
        SDBFieldValue(R::eColApplicationID, applicationId),
        SDBFieldValue(R::eColHost, task.Host),
        SDBFieldValue(R::eColName, task.Name),
        SDBFieldValue(R::eColCommand, task.Command),
        TimeOrNull(R::eColStartDateTime, task.StartDateTime),
        TimeOrNull(R::eColEndDateTime, task.EndDateTime),
        SDBFieldValue(R::eColInterval, task.Interval),
        Flag(R::eColPaused, task.Paused),
        Flag(R::eColCleanup, task.Cleanup),
        SDBFieldValue(R::eColOwnerID, static_cast<std::int16_t>(task.OwnerID)),
        TextOrNull(R::eColNote, task.Note),
        Time(R::eColCreationDate, now),
        Time(R::eColModificationDate, now),
    };
    std::string statement;
    if (!CRowUserTablesGeneric::BuildInsertStatement(statement, TaskTable(), values))
        return false;
    if (!ExecuteWrite(*session, statement, error))
        return false;

    task.TaskID = taskId;
    task.ApplicationID = applicationId;
    task.CreationDate = now;
    task.ModificationDate = now;
    if (row != nullptr)
        FillRow(*row, task);
    return true;
}

bool CDBTask::UpdateTask(const CKezDbI* session, CDBTask& task, CVDBRow* row, DBERROR& error)
{
    error = DBERROR();
    if (session == nullptr || row == nullptr || row->size() != kTaskFields)
        return false;

    CDBTask stored;
    stored.TaskID = task.TaskID;
    FillTaskData(stored, *row);
    if (stored == task)
        return true;

    std::vector<SUserTableColumnValue> values;
    if (task.Host != stored.Host)
        values.push_back(SDBFieldValue(R::eColHost, task.Host));
    if (task.Name != stored.Name)
        values.push_back(SDBFieldValue(R::eColName, task.Name));
    if (task.Note != stored.Note)
        values.push_back(TextOrNull(R::eColNote, task.Note));
    if (task.StartDateTime != stored.StartDateTime)
        values.push_back(TimeOrNull(R::eColStartDateTime, task.StartDateTime));
    if (task.EndDateTime != stored.EndDateTime)
        values.push_back(TimeOrNull(R::eColEndDateTime, task.EndDateTime));
    if (task.Interval != stored.Interval)
        values.push_back(SDBFieldValue(R::eColInterval, task.Interval));
    if (task.Paused != stored.Paused)
        values.push_back(Flag(R::eColPaused, task.Paused));
    if (task.Command != stored.Command)
        values.push_back(SDBFieldValue(R::eColCommand, task.Command));
    // ApplicationID, OwnerID, Cleanup and CreationDate are never updated.
    if (values.empty())
        return true;

    const std::int64_t now = Now();
    values.push_back(Time(R::eColModificationDate, now));
    std::string statement;
    if (!CRowUserTablesGeneric::BuildUpdateStatement(statement, TaskTable(), values, TaskCondition(task.TaskID)))
        return false;
    if (!ExecuteWrite(*session, statement, error))
        return false;

    task.ModificationDate = now;
    FillRow(*row, task);
    return true;
}

bool CDBTask::DeleteTask(const CKezDbI* session, const CUUID& taskId, DBERROR& error)
{
    error = DBERROR();
    if (session == nullptr) {
        ReportFailedCheck();
        return false;
    }
    std::string statement;
    if (!CRowUserTablesGeneric::BuildDeleteStatement(statement, TaskTable(), TaskCondition(taskId))) {
        ReportFailedCheck();
        return false;
    }
    return ExecuteWrite(*session, statement, error);
}

bool CDBTask::CPaused::Read(const CKezDbI* session)
{
    Error = DBERROR();
    if (session == nullptr) {
        ReportFailedCheck();
        return false;
    }
    std::string statement;
    if (!CRowUserTablesGeneric::BuildSelectStatement(statement, TaskTable(), {R::eColPaused}, TaskCondition(TaskID))) {
        ReportFailedCheck();
        return false;
    }
    CVDBEngine engine(session);
    CVDBResult result;
    if (!ExecuteRead(*session, engine, statement, result, Error))
        return false;
    if (result.size() != 1 || result.front().size() != 1)
        ReportFailedCheck();
    if (result.front().empty())
        return false;

    StoredRow.clear();
    StoredRow.push_back(result.front().front());
    Paused = StoredRow.front().GetShort();
    return true;
}

bool CDBTask::CPaused::Update(const CKezDbI* session)
{
    Error = DBERROR();
    if (session == nullptr) {
        ReportFailedCheck();
        return false;
    }
    if (StoredRow.size() != 1)
        return false;
    if (StoredRow.front().GetShort() == Paused)
        return true;

    const std::vector<SUserTableColumnValue> values = {SDBFieldValue(R::eColPaused, Paused),
                                                       Time(R::eColModificationDate, Now())};
    std::string statement;
    if (!CRowUserTablesGeneric::BuildUpdateStatement(statement, TaskTable(), values, TaskCondition(TaskID))) {
        ReportFailedCheck();
        return false;
    }
    if (!ExecuteWrite(*session, statement, Error))
        return false;
    const CUUID row = StoredRow.front().GetUUIDRow();
    StoredRow.clear();
    StoredRow.push_back(CVDBField(row, Paused));
    return true;
}

bool CDBTask::IsTaskDoesNotExistError(const DBERROR& error)
{
    return error.GetText() == kTaskDoesNotExist;
}

bool CDBTask::FillTaskData(CDBTask& task, const CVDBRow& row)
{
    if (row.size() != kTaskFields)
        return false;
    task.ApplicationID = CUUID(row[0].GetUUID());
    task.Host = TextOf(row[1]);
    task.Name = TextOf(row[2]);
    task.Note = TextOf(row[3]);
    task.StartDateTime = TimeOf(row[4]);
    task.EndDateTime = TimeOf(row[5]);
    task.Interval = row[6].GetLong();
    task.Paused = row[7].GetShort() != 0;
    task.Cleanup = row[8].GetShort() != 0;
    task.Command = TextOf(row[9]);
    task.CreationDate = TimeOf(row[10]);
    task.ModificationDate = TimeOf(row[11]);
    task.OwnerID = static_cast<std::uint16_t>(row[12].GetShort());
    return true;
}

void CDBTask::FillRow(CVDBRow& row, const CDBTask& task)
{
    if (row.size() != 0 && row.size() != kTaskFields) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    std::vector<CUUID> rows(kTaskFields);
    for (std::size_t i = 0; i < row.size(); ++i)
        rows[i] = row[i].GetUUIDRow();

    row.clear();
    row.push_back(CVDBField(rows[0], task.ApplicationID));
    row.push_back(TextField(rows[1], task.Host));
    row.push_back(TextField(rows[2], task.Name));
    row.push_back(task.Note.empty() ? NullField(rows[3], KezDbDB::eDataTypeText) : TextField(rows[3], task.Note));
    row.push_back(task.StartDateTime == 0 ? NullField(rows[4], KezDbDB::eDataTypeTime)
                                          : TimeField(rows[4], task.StartDateTime));
    row.push_back(task.EndDateTime == 0 ? NullField(rows[5], KezDbDB::eDataTypeTime)
                                        : TimeField(rows[5], task.EndDateTime));
    row.push_back(CVDBField(rows[6], std::int32_t{task.Interval}));
    row.push_back(CVDBField(rows[7], static_cast<std::int16_t>(task.Paused ? 1 : 0)));
    row.push_back(CVDBField(rows[8], static_cast<std::int16_t>(task.Cleanup ? 1 : 0)));
    row.push_back(TextField(rows[9], task.Command));
    row.push_back(TimeField(rows[10], task.CreationDate));
    row.push_back(TimeField(rows[11], task.ModificationDate));
    row.push_back(CVDBField(rows[12], static_cast<std::int16_t>(task.OwnerID)));
}

int CDBTask::GetTriggerMode(std::int64_t start, std::int64_t end)
{
    if (end == 0)
        return start != 0 ? eTriggerModeRecurringForever : eTriggerModeOnceImmediate;
    return end == start ? eTriggerModeOnce : eTriggerModeRecurring;
}

void CDBTask::SplitInterval(std::int32_t interval, std::uint32_t& count, std::uint32_t& unit, bool oneIsCount)
{
    if (interval == 0) {
        unit = eIntervalUnitNone;
        return;
    }
    if (interval == 1 && oneIsCount) {
        count = 1;
        unit = eIntervalUnitNone;
        return;
    }
    if (interval < 0) {
        count = static_cast<std::uint32_t>(interval);
        switch (interval) {
        case -1:
            unit = eIntervalUnitMonthly;
            break;
        case -2:
            unit = eIntervalUnitMonthlyUltimo;
            break;
        case -3:
        case -4:
            unit = eIntervalUnitQuarterly;
            break;
        case -5:
            unit = eIntervalUnitHalfYearly;
            break;
        case -6:
            unit = eIntervalUnitYearly;
            break;
        case -7:
            unit = eIntervalUnitQuarterlyUltimo;
            break;
        case -100:
            unit = eIntervalUnit100;
            break;
        default:
            break;
        }
        return;
    }
    struct SUnit
    {
        std::int32_t seconds;
        EIntervalUnit unit;
    };
    static constexpr SUnit kUnits[] = {{604800, eIntervalUnitWeeks},
                                       {86400, eIntervalUnitDays},
                                       {3600, eIntervalUnitHours},
                                       {60, eIntervalUnitMinutes}};
    for (const SUnit& candidate : kUnits) {
        if (interval >= candidate.seconds && interval % candidate.seconds == 0) {
            count = static_cast<std::uint32_t>(interval / candidate.seconds);
            unit = candidate.unit;
            return;
        }
    }
    count = static_cast<std::uint32_t>(interval);
    unit = eIntervalUnitSeconds;
}

std::optional<std::int64_t> CDBTask::IntervalOfUnit(std::uint32_t unit, std::uint32_t count)
{
    std::int64_t seconds = 0;
    switch (unit) {
    case eIntervalUnitSeconds:
        seconds = 1;
        break;
    case eIntervalUnitMinutes:
        seconds = 60;
        break;
    case eIntervalUnitHours:
        seconds = 3600;
        break;
    case eIntervalUnitDays:
        seconds = 86400;
        break;
    case eIntervalUnitWeeks:
        seconds = 604800;
        break;
    case eIntervalUnitMonthly:
        return STriggersIn::kMonthly;
    case eIntervalUnitMonthlyUltimo:
        return STriggersIn::kMonthlyUltimo;
    case eIntervalUnitQuarterly:
        return STriggersIn::kQuarterly;
    case eIntervalUnitQuarterlyUltimo:
        return STriggersIn::kQuarterlyUltimo;
    case eIntervalUnitHalfYearly:
        return STriggersIn::kHalfYearly;
    case eIntervalUnitYearly:
        return STriggersIn::kYearly;
    default:
        return std::nullopt;
    }
    return seconds * static_cast<std::int64_t>(count);
}
