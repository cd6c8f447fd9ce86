#include "gui/taskviews/finished/RowJournalDeployTaskFinished.h"

#include "base/abstractdata/DBTask.h"
#include "base/deploy/xml/DeployTaskJournalReader.h"
#include "base/journal/JournalType.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "gui/taskviews/finished/RowDeployTaskFinishedError.h"

#include <algorithm>
#include <initializer_list>

namespace {

using WText = std::wstring;

WText TextOf(const CRow& row, unsigned int columnId)
{
    const AD<WText>* text = row.GetColumnHolder<WText>(columnId);
    return text && text->Get() ? *text->Get() : WText();
}

// The pooled copy of the text; an equal one already there is reused.
const WText* Pooled(std::set<WText>& pool, const WText& text)
{
    return &*pool.insert(text).first;
}

} // namespace

CRowJournalDeployTaskFinished::CRowJournalDeployTaskFinished(const unsigned short& serverId,
                                                             const std::wstring* serverName, const CVDBRow& row,
                                                             const CVDBResultInfo& resultInfo,
                                                             SFinishedTaskStringPools* pools)
    : CJournalRow(serverId, serverName, row, resultInfo, false, true)
{
    const AD<WText>* data = GetColumnHolder<WText>(eColData);
    if (data == nullptr || data->Get() == nullptr)
        return;
    if (GetJournalTypeFromXml(*data->Get()) > 1)
        return;
    AddTaskColumns(*data->Get(), pools);
}

CRowJournalDeployTaskFinished::CRowJournalDeployTaskFinished(const CUUID& row) : CJournalRow(row) {}

CRowJournalDeployTaskFinished::~CRowJournalDeployTaskFinished() = default;

CRow* CRowJournalDeployTaskFinished::CreateNew() const
{
    return new CRowJournalDeployTaskFinished(CUUID());
}

void CRowJournalDeployTaskFinished::AddTaskColumns(const std::wstring& data, SFinishedTaskStringPools* pools)
{
    SDeployTaskFinishedData summary;
    ReadDeployTaskFinishedDataFromXml(data, summary);
    AddColumn(eColTaskName, summary.taskName);
    AddColumn(eColTaskId, summary.taskId);
    AddColumn(eColTaskStatus, static_cast<int>(summary.taskStatus));
    if (pools != nullptr) {
        AddReference(eColHost, Pooled(pools->m_setHosts, summary.host));
        AddReference(eColSourceServer, Pooled(pools->m_setSourceServers, summary.sourceServer));
        AddReference(eColTaskOwner, Pooled(pools->m_setOwners, summary.taskOwner));
    } else {
        AddColumn(eColHost, summary.host);
        AddColumn(eColSourceServer, summary.sourceServer);
        AddColumn(eColTaskOwner, summary.taskOwner);
    }
}

std::wstring CRowJournalDeployTaskFinished::GetTaskName() const
{
    return TextOf(*this, eColTaskName);
}

CUUID CRowJournalDeployTaskFinished::GetTaskId() const
{
    const AD<CUUID>* id = GetColumnHolder<CUUID>(eColTaskId);
    return id && id->Get() ? *id->Get() : CUUID();
}

std::wstring CRowJournalDeployTaskFinished::GetHost() const
{
    return TextOf(*this, eColHost);
}

std::wstring CRowJournalDeployTaskFinished::GetSourceServer() const
{
    return TextOf(*this, eColSourceServer);
}

std::wstring CRowJournalDeployTaskFinished::GetTaskOwner() const
{
    return TextOf(*this, eColTaskOwner);
}

int CRowJournalDeployTaskFinished::GetTaskStatus() const
{
    const AD<int>* status = GetColumnHolder<int>(eColTaskStatus);
    return status && status->Get() ? *status->Get() : 0;
}

// ---- Status texts ----

namespace {

enum class EStatusGroup
{
    unknown,
    warning,
    paused,
    resumed,
    unexpected,
};

struct SRange
{
    int first;
    int last;
};

bool InRanges(int code, std::initializer_list<SRange> ranges)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [code](const SRange& range) { return code >= range.first && code <= range.last; });
}

EStatusGroup GroupOf(int code)
{
    if (InRanges(code, {{21, 21}, {26, 32}, {53, 53}, {56, 60}, {74, 74}, {104, 108}, {113, 114}, {128, 128}}))
        return EStatusGroup::warning;
    if (InRanges(code,
                 {{20, 20}, {22, 23}, {54, 55}, {64, 64}, {73, 73}, {75, 79}, {115, 116}, {129, 129}, {139, 145}}))
        return EStatusGroup::paused;
    if (InRanges(code, {{24, 25}, {52, 52}, {110, 110}}))
        return EStatusGroup::resumed;
    if (InRanges(code, {{6, 19},
                        {35, 44},
                        {61, 63},
                        {69, 72},
                        {80, 103},
                        {109, 109},
                        {117, 118},
                        {120, 127},
                        {130, 135},
                        {9999, 9999}}))
        return EStatusGroup::unexpected;
    return EStatusGroup::unknown;
}

} // namespace

std::wstring ADTexterDataDeployTaskFinishedStatus::GetText(int code)
{
    switch (code) {
    case 1:
        return L"Still running";
    case 2:
        return L"Finished successfully";
    case 3:
        return L"Finished with warnings";
    case 4:
        return L"Canceled by user";
    case 5:
        return L"Restarted by User";
    case 51:
        return L"Finished unexpectedly (" + ADTexterDataDeployTaskFinishedUnexpectedDetails::GetText(code) +
               L"). Please update Kez QZ Manager to see new error message";
    default:
        break;
    }
    const std::wstring details = ADTexterDataDeployTaskFinishedUnexpectedDetails::GetText(code);
    switch (GroupOf(code)) {
    case EStatusGroup::warning:
        return L"Warning (" + details + L")";
    case EStatusGroup::paused:
        return L"Paused (" + details + L")";
    case EStatusGroup::resumed:
        return L"Resumed (" + details + L")";
    case EStatusGroup::unexpected:
        return L"Finished unexpectedly (" + details + L")";
    case EStatusGroup::unknown:
        break;
    }
    return L"Unknown";
}

namespace kez::taskviews {

const CUUID& GetDeployAgentsApplicationId()
{
    return CDBTask::DeployTaskApplicationID();
}

} // namespace kez::taskviews
