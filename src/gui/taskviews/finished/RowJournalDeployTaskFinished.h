#pragma once

// The row of one finished deploy task: a journal entry of the deploy agents with the task's
// columns read from its payload. Host, source server and owner refer to the view's string
// pools when the row is built with them or given them later; the pools must outlive the row.

#include "base/abstractdata/ADPolicies.h"
#include "base/deploy/xml/DeployTaskJournal.h"
#include "base/journal/JournalRow.h"

#include <set>
#include <string>

class CVDBResultInfo;
class CVDBRow;

// The sorted pools of the repeated names of a finished-tasks list. Emptied only after every
// row that refers into them is deleted; never thinned one string at a time.
struct SFinishedTaskStringPools
{
    std::set<std::wstring> m_setHosts;
    std::set<std::wstring> m_setSourceServers;
    std::set<std::wstring> m_setOwners;
};

// The texts of a row's pooled columns, read with its payload where the pools are not at hand.
struct SFinishedTaskPooledTexts
{
    std::wstring m_strHost;
    std::wstring m_strSourceServer;
    std::wstring m_strOwner;
};

class CRowJournalDeployTaskFinished : public CJournalRow
{
public:
    enum EColumn : unsigned int
    {
        eColTaskName = 9,      // AD<std::wstring>
        eColTaskId = 10,       // AD<CUUID>, the null UUID when the payload names none
        eColHost = 11,         // ADp<std::wstring> into the pools, else AD<std::wstring>
        eColSourceServer = 12, // as eColHost
        eColTaskOwner = 13,    // as eColHost
        eColTaskStatus = 14,   // AD<int>, the stop-reason code
    };

    // Alert levels of the deploy agents' entries: the task ended successfully / did not.
    static constexpr short kAlertLevelSuccess = 10;
    static constexpr short kAlertLevelFailure = 20;

    // The journal columns from the result row (payload not translated, key from the row),
    // then the task columns when the payload is a deploy-task journal of type 0 or 1.
    CRowJournalDeployTaskFinished(const unsigned short& serverId, const std::wstring* serverName, const CVDBRow& row,
                                  const CVDBResultInfo& resultInfo, SFinishedTaskStringPools* pools);
    // As above without the pooled columns (host, source server, owner): their texts go to
    // pooled, and AddPooledColumns completes the row. Needs no pools, so any thread may build it;
    // names, when given, looks the journal's names up.
    CRowJournalDeployTaskFinished(const unsigned short& serverId, const std::wstring* serverName, const CVDBRow& row,
                                  const CVDBResultInfo& resultInfo, SFinishedTaskPooledTexts& pooled,
                                  CJournalRowNames* names = nullptr);
    CRowJournalDeployTaskFinished(const CRowJournalDeployTaskFinished&) = default;
    CRowJournalDeployTaskFinished& operator=(const CRowJournalDeployTaskFinished&) = default;
    ~CRowJournalDeployTaskFinished() override;

    CRow* CreateNew() const override;
    CRow* Clone() const override { return new CRowJournalDeployTaskFinished(*this); }

    // Empty texts, null UUID and 0 for columns the row lacks.
    std::wstring GetTaskName() const;
    CUUID GetTaskId() const;
    std::wstring GetHost() const;
    std::wstring GetSourceServer() const;
    std::wstring GetTaskOwner() const;
    int GetTaskStatus() const;
    bool HasTaskColumns() const { return HasColumn(eColTaskStatus); }
    // The pooled columns of a row built with SFinishedTaskPooledTexts, from those texts; nothing
    // for a row without task columns.
    void AddPooledColumns(SFinishedTaskStringPools& pools, const SFinishedTaskPooledTexts& texts);

private:
    // The empty row of CreateNew.
    explicit CRowJournalDeployTaskFinished(const CUUID& row);
    // The payload's summary, read from the result row's field; false when the payload is no
    // deploy-task journal of type 0 or 1.
    bool ReadTaskSummary(const CVDBRow& row, const CVDBResultInfo& resultInfo, SDeployTaskFinishedData& summary) const;
    // The name, id and status columns; the summary's texts are moved from.
    void AddTaskColumns(SDeployTaskFinishedData& summary);
};

// The text of the task status column: the outcome, with the reason's text where it has one.
struct ADTexterDataDeployTaskFinishedStatus
{
    static std::wstring GetText(int code);
    std::wstring& GetText(std::wstring& out, const int& code) const
    {
        out = GetText(code);
        return out;
    }
};

namespace kez::taskviews {

// The deploy agents' application: their tasks in "sys_Scheduler_Task" and their entries in
// "sys_Journal".
const CUUID& GetDeployAgentsApplicationId();

} // namespace kez::taskviews
