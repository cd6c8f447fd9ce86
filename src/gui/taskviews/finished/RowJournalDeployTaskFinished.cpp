/*
 * Builds the row of a finished task from one journal result row and turns stop-reason codes into
 * text. Both constructors let CJournalRow fill the journal columns first, then parse the payload
 * into a summary and add the task columns from it. One of them also stores host, source server and
 * owner; the other hands their texts to the caller, who completes the row with AddPooledColumns. A
 * payload that cannot be used leaves a plain journal row, recognisable by its missing status
 * column. Status texts are fixed for a few codes and otherwise composed from the code's group and
 * the reason's text.
 */
#include "gui/taskviews/finished/RowJournalDeployTaskFinished.h"

#include "base/abstractdata/DBTask.h"
#include "base/deploy/xml/DeployTaskJournalReader.h"
#include "base/journal/JournalType.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VXmlDocumentHolder.h"
#include "gui/taskviews/finished/RowDeployTaskFinishedError.h"
#include "gui/taskviews/finished/RowTexts.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace {

using WText = std::wstring;

// The UTF-8 text of the row's "Data" field; null when the result lacks it or it is null.
const char* DataFieldText(const CVDBRow& row, const CVDBResultInfo& resultInfo)
{
    // The field is found by its column UUID, not by position, so the order of the columns in the
    // SELECT does not matter here.
    const CUUID& data = CJournalRow::GetDescription().GetColumn(CJournalRow::eColData).m_uuidColumn;
    // Column descriptions and row values run in parallel; the double bound keeps the index valid
    // for both if their counts differ.
    for (std::size_t i = 0; i < resultInfo.size() && i < row.size(); ++i) {
        if (resultInfo[i].GetUUID() == data)
            return row[i].IsNull() ? nullptr : row[i].GetString();
    }
    return nullptr;
}

// The pooled copy of the text; an equal one already there is reused.
const WText* Pooled(std::set<WText>& pool, const WText& text)
{
    // insert yields the element already present when an equal text is there. Set nodes do not move
    // on later insertions, so the address stays valid until that element is erased or the set is
    // cleared.
    return &*pool.insert(text).first;
}

} // namespace

CRowJournalDeployTaskFinished::CRowJournalDeployTaskFinished(const unsigned short& serverId,
                                                             const std::wstring* serverName, const CVDBRow& row,
                                                             const CVDBResultInfo& resultInfo,
                                                             SFinishedTaskStringPools* pools)
    : CJournalRow(serverId, serverName, row, resultInfo, false, true)
{
    SDeployTaskFinishedData summary;
    // On false the row keeps its journal columns and gets no task column at all, so HasTaskColumns
    // stays false.
    if (!ReadTaskSummary(row, resultInfo, summary))
        return;
    AddTaskColumns(summary);
    if (pools != nullptr) {
        // AddTaskColumns has moved only the task name out of the summary, so these three texts are
        // still intact.
        AddReference(eColHost, Pooled(pools->m_setHosts, summary.host));
        AddReference(eColSourceServer, Pooled(pools->m_setSourceServers, summary.sourceServer));
        AddReference(eColTaskOwner, Pooled(pools->m_setOwners, summary.taskOwner));
    } else {
        // Without pools the row owns its texts and depends on nothing outside itself.
        AddColumn(eColHost, std::move(summary.host));
        AddColumn(eColSourceServer, std::move(summary.sourceServer));
        AddColumn(eColTaskOwner, std::move(summary.taskOwner));
    }
}

CRowJournalDeployTaskFinished::CRowJournalDeployTaskFinished(const unsigned short& serverId,
                                                             const std::wstring* serverName, const CVDBRow& row,
                                                             const CVDBResultInfo& resultInfo,
                                                             SFinishedTaskPooledTexts& pooled, CJournalRowNames* names)
    : CJournalRow(serverId, serverName, row, resultInfo, false, true, names)
{
    // Cleared first, so that a caller reusing the same object never sees the previous row's texts
    // when this payload turns out to be unusable.
    pooled = SFinishedTaskPooledTexts();
    SDeployTaskFinishedData summary;
    if (!ReadTaskSummary(row, resultInfo, summary))
        return;
    AddTaskColumns(summary);
    pooled.m_strHost = std::move(summary.host);
    pooled.m_strSourceServer = std::move(summary.sourceServer);
    pooled.m_strOwner = std::move(summary.taskOwner);
}

CRowJournalDeployTaskFinished::CRowJournalDeployTaskFinished(const CUUID& row) : CJournalRow(row) {}

CRowJournalDeployTaskFinished::~CRowJournalDeployTaskFinished() = default;

CRow* CRowJournalDeployTaskFinished::CreateNew() const
{
    return new CRowJournalDeployTaskFinished(CUUID());
}

bool CRowJournalDeployTaskFinished::ReadTaskSummary(const CVDBRow& row, const CVDBResultInfo& resultInfo,
                                                    SDeployTaskFinishedData& summary) const
{
    // The column built by the base class decides whether there is a payload at all; the raw field
    // is only a quicker source for the same text.
    const AD<WText>* data = GetColumnHolder<WText>(eColData);
    if (data == nullptr || data->Get() == nullptr)
        return false;
    // The column holds the field's text: the field's UTF-8 is parsed as it came, once.
    const char* utf8 = DataFieldText(row, resultInfo);
    // If the raw field is not found, the wide column text is converted back to UTF-8, so the
    // parser gets UTF-8 either way.
    const CVXmlDocumentHolder holder(utf8 ? std::string(utf8) : kez::utils::WideToUtf8(*data->Get()),
                                     CVXmlDocumentHolder::eSourceText, false);
    if (GetJournalTypeFromXml(holder.GetDocument()) > 1)
        return false;
    ReadFinishedData(holder.GetDocument(), summary);
    return true;
}

// Only the task name is moved from; the id and status are copied, and the constructors still read
// host, source server and owner after this call. The status column added here is also what
// HasTaskColumns tests.
void CRowJournalDeployTaskFinished::AddTaskColumns(SDeployTaskFinishedData& summary)
{
    AddColumn(eColTaskName, std::move(summary.taskName));
    AddColumn(eColTaskId, summary.taskId);
    AddColumn(eColTaskStatus, static_cast<int>(summary.taskStatus));
}

void CRowJournalDeployTaskFinished::AddPooledColumns(SFinishedTaskStringPools& pools,
                                                     const SFinishedTaskPooledTexts& texts)
{
    // Such a row was left with empty texts, and inserting them would put an empty string into each
    // pool.
    if (!HasTaskColumns())
        return;
    // The insertions take no lock, so calls that share the same pools have to be kept on one
    // thread.
    AddReference(eColHost, Pooled(pools.m_setHosts, texts.m_strHost));
    AddReference(eColSourceServer, Pooled(pools.m_setSourceServers, texts.m_strSourceServer));
    AddReference(eColTaskOwner, Pooled(pools.m_setOwners, texts.m_strOwner));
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
    // 0 belongs to no status group, so a row without a status is shown as "Unknown".
    return status && status->Get() ? *status->Get() : 0;
}

// ---- Status texts ----

namespace {

// The wording chosen for codes that have no fixed sentence of their own in GetText.
enum class EStatusGroup
{
    unknown,
    warning,
    paused,
    resumed,
    unexpected,
};

// Both ends are inclusive; a single code is written with equal ends, such as {21, 21}.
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

// No code appears in two groups, so the order of the tests does not affect the result; a new code
// should keep it that way. Code 30 lies in 26 to 32 and is a warning, 77 lies in 75 to 79 and is
// paused, while 33 falls into a gap and is unknown.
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

// Codes 1 to 5 and 51 are answered directly and never reach GroupOf, which would call them
// unknown. Code 22, for example, passes the first switch, is grouped as paused and becomes "Paused
// (" plus the reason's text plus ")".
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
    // Listed instead of a default label, so that a compiler can warn when a group is added to the
    // enum but not handled here.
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
