#pragma once

// A row of the server table "sys_Scheduler_Task": a scheduled task (deploy tasks, whose
// Command column holds a deploy-task command, and the server's own system tasks). The row
// UUID is the TaskID. Besides its columns the row keeps the deploy mode of its command.

#include "base/abstractdata/RowSysTaskBase.h"
#include "base/abstractdata/VXMLDeployTaskCommand.h"

#include <cstdint>
#include <string>
#include <vector>

class CDBTask;
class CVDBColumnInfo;
class CVDBField;
class CVDBFieldBase;
class CVListCtrl;

class CRowSysTask : public CRowSysTaskBase, public CColorable
{
public:
    using EDeployMode = CVXMLDeployTaskCommand::EDeployMode;

    // The deploy mode of a row whose command has not been read yet.
    static constexpr EDeployMode kDeployModeNotRead = static_cast<EDeployMode>(4711);

    enum EColumn : unsigned int
    {
        eColApplicationID = 9,
        eColHost = 10,
        eColName = 11,
        eColPaused = 12, // 0 running, 1 paused, 2 to 4 paused by an agent, others paused internally
        eColCleanup = 13,
        eColCommand = 14,
    };

    // Tasks by their Paused value: not 1, 2 or 3; 1; 2; 3.
    struct SPausedInfo
    {
        std::uint64_t m_ullOther = 0;
        std::uint64_t m_ullPaused = 0;
        std::uint64_t m_ullPausedByAgentProblem = 0;
        std::uint64_t m_ullPausedByAgentServersOffline = 0;
    };

    enum EPausedInfo : int
    {
        ePausedInfoNoTasks = 0,
        ePausedInfoNonePaused = 1,              // every Paused value is other than 1, 2 and 3
        ePausedInfoAllPaused = 2,               // every task has Paused 1
        ePausedInfoAllPausedByAgentProblem = 3, // every task has Paused 2
        ePausedInfoAllPausedServersOffline = 4, // every task has Paused 3
        ePausedInfoAllPausedMixed = 5,          // 1, 2 or 3 each, at least two of them
        ePausedInfoSomePaused = 6,              // 1, 2 or 3 beside other values
    };

    explicit CRowSysTask(const CUUID& row = CUUID());
    // The key is the first field's row UUID when keyFromFields is set and there is a field;
    // the deploy mode is read from the Command column when it came with the fields.
    CRowSysTask(const std::vector<CVDBField>& fields, const std::vector<CVDBColumnInfo>& columns,
                const bool& keyFromFields);
    CRowSysTask(const CRowSysTask&) = default;
    CRowSysTask& operator=(const CRowSysTask&) = default;
    ~CRowSysTask() override;

    CRow* CreateNew() const override { return new CRowSysTask(); }
    CRow* Clone() const override { return new CRowSysTask(*this); }
    KEZ_ROW_FORWARD_COLORABLE
    const SUserTableDescription& GetTableDescription() const override { return GetDescription(); }
    static const SUserTableDescription& GetDescription();

    // ---- Deploy mode ----

    EDeployMode GetEDeployMode() const { return m_eDeployMode; }
    // From the Command column; false, mode unchanged, when the column is missing, null or of
    // another type. A text that is no command gives mode 0. True when the mode changed.
    bool SetEDeployMode();

    // ---- Add from a field (the rule of CRowSysTaskBase) ----

    KezAD::ADBase* AddApplicationID(const CVDBFieldBase& field);
    KezAD::ADBase* AddHost(const CVDBFieldBase& field);
    KezAD::ADBase* AddName(const CVDBFieldBase& field);
    KezAD::ADBase* AddPaused(const CVDBFieldBase& field);
    KezAD::ADBase* AddCleanup(const CVDBFieldBase& field);
    // Also takes the deploy mode of the field's text, even when the row keeps its own command.
    KezAD::ADBase* AddCommand(const CVDBFieldBase& field);

    // ---- Columns ----

    AD<CUUID>* GetApplicationID() const { return GetColumnHolder<CUUID>(eColApplicationID); }
    AD<std::wstring>* GetHost() const { return GetColumnHolder<std::wstring>(eColHost); }
    AD<std::wstring>* GetName() const { return GetColumnHolder<std::wstring>(eColName); }
    AD<short>* GetPaused() const { return GetColumnHolder<short>(eColPaused); }
    AD<short>* GetCleanup() const { return GetColumnHolder<short>(eColCleanup); }
    AD<std::wstring>* GetCommand() const { return GetColumnHolder<std::wstring>(eColCommand); }

    // The values, empty or 0 when the column is missing or null.
    const std::wstring& GetHostText() const { return GetColumn<std::wstring>(eColHost); }
    const std::wstring& GetNameText() const { return GetColumn<std::wstring>(eColName); }
    std::int32_t GetPausedValue() const { return GetColumn<short>(eColPaused); }

    // Brings the present columns (TaskID and ApplicationID aside) in line with the record and
    // takes the deploy mode of its command; true when a column was set.
    bool UpdateFromTaskData(const CDBTask& task);

    // ---- Selections of tasks ----

    // Each empty list is reported as a failed assertion and then answered as stated.
    static EPausedInfo GetPausedInfo(const std::vector<CRowSysTask*>& tasks, SPausedInfo* info = nullptr);
    // Exact, case-sensitive comparison of the hosts; an empty list is on one host, "".
    static bool AreAllTasksOnSameHost(const std::vector<CRowSysTask*>& tasks, std::wstring* host = nullptr);
    static bool HasAnyOfTheTasksTheOwner(const std::vector<CRowSysTask*>& tasks, unsigned short ownerId);
    // An empty list has the one owner 0.
    static bool HaveAllTasksTheSameOwner(const std::vector<CRowSysTask*>& tasks, unsigned short* ownerId = nullptr);

    // The selected rows of the list, in list order; false when nothing is selected or a
    // selected row is no task row (the rows before it stay in tasks). Defined with the list
    // control.
    static bool FillVectorOfpRowSysTaskSelected(CVListCtrl& list, std::vector<CRowSysTask*>& tasks);

    // The forms over the list's selection; when it cannot be collected they answer false (0)
    // and leave the out-argument alone.
    static EPausedInfo GetPausedInfoFromSelectedRowSysTasks(CVListCtrl& list, SPausedInfo* info = nullptr)
    {
        std::vector<CRowSysTask*> tasks;
        return FillVectorOfpRowSysTaskSelected(list, tasks) ? GetPausedInfo(tasks, info) : ePausedInfoNoTasks;
    }
    static bool AreAllTasksOnSameHostFromSelectedRowSysTasks(CVListCtrl& list, std::wstring* host = nullptr)
    {
        std::vector<CRowSysTask*> tasks;
        return FillVectorOfpRowSysTaskSelected(list, tasks) && AreAllTasksOnSameHost(tasks, host);
    }
    static bool HasAnyOfTheTasksTheOwnerFromSelectedRowSysTasks(CVListCtrl& list, unsigned short ownerId)
    {
        std::vector<CRowSysTask*> tasks;
        return FillVectorOfpRowSysTaskSelected(list, tasks) && HasAnyOfTheTasksTheOwner(tasks, ownerId);
    }
    static bool HaveAllTasksTheSameOwnerFromSelectedRowSysTasks(CVListCtrl& list, unsigned short* ownerId = nullptr)
    {
        std::vector<CRowSysTask*> tasks;
        return FillVectorOfpRowSysTaskSelected(list, tasks) && HaveAllTasksTheSameOwner(tasks, ownerId);
    }

private:
    // The deploy mode of a command text; 0 for a text that is no command.
    static EDeployMode ReadDeployMode(const std::wstring& command);

    EDeployMode m_eDeployMode = kDeployModeNotRead;
};
