#include "base/abstractdata/RowSysTask.h"

#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/UserTableFieldValues.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/abstractdata/VXMLDeployTaskCommandIO.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

namespace FV = KezAD::UserTableFieldValues;

namespace {

// A non-null time column against a record time, 0 standing for none on both sides of the
// comparison; a null column takes a time that is set.
bool UpdateOptionalTime(AD<CTimeVQZA>* column, std::int64_t time)
{
    if (column == nullptr)
        return false;
    if (column->IsNull()) {
        if (time == 0)
            return false;
        column->Set(CTimeVQZA(time));
        return true;
    }
    if (column->Get()->GetTime() == time)
        return false;
    if (time == 0)
        column->SetNull();
    else
        column->Set(CTimeVQZA(time));
    return true;
}

// A non-null column that differs takes the record's value; a null one is left alone.
template <class T, class V> bool UpdatePresent(AD<T>* column, const V& value)
{
    if (column == nullptr || column->IsNull() || *column->Get() == static_cast<T>(value))
        return false;
    column->Set(static_cast<T>(value));
    return true;
}

// Compared as a flag: any value but 0 counts as set, so the agents' pause reasons (2 to 4)
// survive a record that only says "paused".
bool UpdateFlag(AD<short>* column, bool flag)
{
    if (column == nullptr || column->IsNull() || (*column->Get() != 0) == flag)
        return false;
    column->Set(static_cast<short>(flag ? 1 : 0));
    return true;
}

bool IsPausedReason(std::int32_t paused)
{
    return paused >= 1 && paused <= 3;
}

void ReportEmptyTaskList()
{
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The task list is empty.", true);
}

} // namespace

CRowSysTask::CRowSysTask(const CUUID& row) : CRowSysTaskBase(row) {}

CRowSysTask::CRowSysTask(const std::vector<CVDBField>& fields, const std::vector<CVDBColumnInfo>& columns,
                         const bool& keyFromFields)
    : CRowSysTaskBase(FV::KeyFromFields(fields, keyFromFields))
{
    CUserTablesUtilities::SetColumnsInRowFromRAZFields(this, fields, columns);
    SetEDeployMode();
}

CRowSysTask::~CRowSysTask() = default;

const SUserTableDescription& CRowSysTask::GetDescription()
{
    static const SUserTableDescription s_description = [] {
        SUserTableDescription description(CUUID("6F19150D-DEC5-4A49-B8294F6B8051C0AB"), L"sys_Scheduler_Task");
        description.SetColumns({
            {eColTaskID, {CUUID("A88B81C4-F368-49F8-8237C576EF79629D"), L"TaskID", 6, false, 0}},
            {eColStartDateTime, {CUUID("A31A7D03-56B3-4013-A88B35912D64E652"), L"StartDateTime", 7, true, 0}},
            {eColEndDateTime, {CUUID("D9358FC9-2C8B-48FF-A36B3BB8184C80CA"), L"EndDateTime", 7, true, 0}},
            {eColInterval, {CUUID("D89502C5-4B32-4BDF-87F9C4B02E752588"), L"Interval", 2, false, 0}},
            {eColCreationDate, {CUUID("2335BF4C-CCC2-43EB-8CA0BD7B8BDCF473"), L"CreationDate", 7, false, 0}},
            {eColModificationDate, {CUUID("1E7D2845-5F2E-43DC-9065B8B743B83C57"), L"ModificationDate", 7, true, 0}},
            {eColOwnerID,
             {CUUID("F93B410D-7F41-4850-969C2CB52663B371"), L"OwnerID", 1, false, eUserTableValueStorageUShort}},
            {eColNote, {CUUID("1FA72CA9-DA30-416D-842B2724274E5E3D"), L"Note", 5, true, 0}},
            {eColApplicationID, {CUUID("15B052A5-3E6C-42DE-A14278950B920600"), L"ApplicationID", 6, false, 0}},
            {eColHost, {CUUID("D75250A5-246A-4ACB-9116653730870938"), L"Host", 5, false, 0}},
            {eColName, {CUUID("45EE5D27-9079-455B-AB6C2C6ACA9454F6"), L"Name", 5, false, 0}},
            {eColPaused, {CUUID("19F5EC51-E16C-4A5D-B900570559AECF08"), L"Paused", 1, false, 0}},
            {eColCleanup, {CUUID("41C382EE-DA9B-4AEF-AE0A302101471537"), L"Cleanup", 1, false, 0}},
            {eColCommand, {CUUID("6BD04C31-A77A-4450-AF38427C2817F91C"), L"Command", 5, false, 0}},
        });
        return description;
    }();
    return s_description;
}

CRowSysTask::EDeployMode CRowSysTask::ReadDeployMode(const std::wstring& command)
{
    return CVXMLDeployTaskCommandIO(command).GetCommand().Options.DeployMode;
}

bool CRowSysTask::SetEDeployMode()
{
    const AD<std::wstring>* command = GetCommand();
    if (command == nullptr || command->IsNull())
        return false;
    const EDeployMode mode = ReadDeployMode(*command->Get());
    const bool changed = mode != m_eDeployMode;
    m_eDeployMode = mode;
    return changed;
}

KezAD::ADBase* CRowSysTask::AddApplicationID(const CVDBFieldBase& field)
{
    return AddFromField(eColApplicationID, FV::Uuid(field));
}

KezAD::ADBase* CRowSysTask::AddHost(const CVDBFieldBase& field)
{
    return AddFromField(eColHost, FV::Text(field));
}

KezAD::ADBase* CRowSysTask::AddName(const CVDBFieldBase& field)
{
    return AddFromField(eColName, FV::Text(field));
}

KezAD::ADBase* CRowSysTask::AddPaused(const CVDBFieldBase& field)
{
    return AddFromField(eColPaused, FV::Short(field));
}

KezAD::ADBase* CRowSysTask::AddCleanup(const CVDBFieldBase& field)
{
    return AddFromField(eColCleanup, FV::Short(field));
}

KezAD::ADBase* CRowSysTask::AddCommand(const CVDBFieldBase& field)
{
    const char* text = field.IsNull() ? nullptr : field.GetString();
    if (text != nullptr)
        m_eDeployMode = ReadDeployMode(kez::utils::FromUtf8(text));
    return AddFromField(eColCommand, FV::Text(field));
}

bool CRowSysTask::UpdateFromTaskData(const CDBTask& task)
{
    bool changed = false;
    changed |= UpdateOptionalTime(GetStartDateTime(), task.StartDateTime);
    changed |= UpdateOptionalTime(GetEndDateTime(), task.EndDateTime);

    changed |= UpdatePresent(GetColumnHolder<CTimeVQZA>(eColCreationDate), CTimeVQZA(task.CreationDate));
    changed |= UpdatePresent(GetColumnHolder<CTimeVQZA>(eColModificationDate), CTimeVQZA(task.ModificationDate));
    changed |= UpdatePresent(GetInterval(), static_cast<long>(task.Interval));

    if (AD<std::wstring>* note = GetNote()) {
        if (note->IsNull()) {
            if (!task.Note.empty()) {
                note->Set(task.Note);
                changed = true;
            }
        } else if (*note->Get() != task.Note) {
            if (task.Note.empty())
                note->SetNull();
            else
                note->Set(task.Note);
            changed = true;
        }
    }

    changed |= UpdatePresent(GetName(), task.Name);
    changed |= UpdatePresent(GetHost(), task.Host);

    changed |= UpdatePresent(GetCommand(), task.Command);
    m_eDeployMode = ReadDeployMode(task.Command);

    changed |= UpdateFlag(GetPaused(), task.Paused);
    changed |= UpdateFlag(GetCleanup(), task.Cleanup);

    changed |= UpdatePresent(GetOwnerID(), task.OwnerID);
    return changed;
}

CRowSysTask::EPausedInfo CRowSysTask::GetPausedInfo(const std::vector<CRowSysTask*>& tasks, SPausedInfo* info)
{
    if (tasks.empty())
        ReportEmptyTaskList();
    if (info != nullptr)
        *info = SPausedInfo();

    int state = ePausedInfoNoTasks;
    for (const CRowSysTask* task : tasks) {
        const std::int32_t paused = task->GetPausedValue();
        const bool reason = IsPausedReason(paused);
        if (info != nullptr) {
            switch (reason ? paused : 0) {
            case 1:
                ++info->m_ullPaused;
                break;
            case 2:
                ++info->m_ullPausedByAgentProblem;
                break;
            case 3:
                ++info->m_ullPausedByAgentServersOffline;
                break;
            default:
                ++info->m_ullOther;
                break;
            }
        }
        if (state == ePausedInfoSomePaused)
            continue;
        // States 2 to 4 stand for "every task has Paused 1 to 3" respectively.
        const int sameReason = paused + 1;
        if (state == ePausedInfoNoTasks)
            state = reason ? sameReason : ePausedInfoNonePaused;
        else if (!reason)
            state = state == ePausedInfoNonePaused ? ePausedInfoNonePaused : ePausedInfoSomePaused;
        else if (state == ePausedInfoNonePaused)
            state = ePausedInfoSomePaused;
        else if (state != sameReason && state != ePausedInfoAllPausedMixed)
            state = ePausedInfoAllPausedMixed;
        if (state == ePausedInfoSomePaused && info == nullptr)
            return ePausedInfoSomePaused;
    }
    return static_cast<EPausedInfo>(state);
}

bool CRowSysTask::AreAllTasksOnSameHost(const std::vector<CRowSysTask*>& tasks, std::wstring* host)
{
    if (tasks.empty()) {
        ReportEmptyTaskList();
        if (host != nullptr)
            host->clear();
        return true;
    }
    const std::wstring& first = tasks.front()->GetHostText();
    for (const CRowSysTask* task : tasks) {
        if (task->GetHostText() != first) {
            if (host != nullptr)
                host->clear();
            return false;
        }
    }
    if (host != nullptr)
        *host = first;
    return true;
}

bool CRowSysTask::HasAnyOfTheTasksTheOwner(const std::vector<CRowSysTask*>& tasks, unsigned short ownerId)
{
    if (tasks.empty()) {
        ReportEmptyTaskList();
        return false;
    }
    for (const CRowSysTask* task : tasks) {
        if (task->GetOwnerIDValue() == ownerId)
            return true;
    }
    return false;
}

bool CRowSysTask::HaveAllTasksTheSameOwner(const std::vector<CRowSysTask*>& tasks, unsigned short* ownerId)
{
    if (tasks.empty()) {
        ReportEmptyTaskList();
        if (ownerId != nullptr)
            *ownerId = 0;
        return true;
    }
    const unsigned short first = tasks.front()->GetOwnerIDValue();
    for (const CRowSysTask* task : tasks) {
        if (task->GetOwnerIDValue() != first) {
            if (ownerId != nullptr)
                *ownerId = 0;
            return false;
        }
    }
    if (ownerId != nullptr)
        *ownerId = first;
    return true;
}
