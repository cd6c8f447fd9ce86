/*
 * Turns the numeric code at the head of an agent's line into the kind of value that must follow
 * it, and has the base class read that value. ParseParameters takes the code from m_result, so the
 * base must have set it before the call. It looks the code up through GetTCPAnswerParameterKind in
 * a sorted table and hands the one kind found to ReadParameters. An unlisted code ends as result 0
 * with the parsed values dropped. GetIntValue then serves callers that expect a plain signed
 * number.
 */
#include "base/deploy/protocol/TCPCommandInterpreterApplication.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the lookup table. Several codes may share a kind, but a code should have one row
// only, since the search stops at the first match.
struct STCPAnswerKind
{
    std::uint32_t code;
    EDeployAgentParameterKind kind;
};

// Sorted by code.
constexpr STCPAnswerKind g_answerKinds[] = {
    {eAgentHandshakeRequest, eParamInt},
    {eAgentHandshakeResult, eParamInt},
    {eAgentSetPortTCPResult, eParamInt},
    {eAgentSetPortUDPResult, eParamInt},
    {eAgentSetEventLogLevelResult, eParamInt},
    {eAgentSetJournalLogLevelResult, eParamInt},
    {eAgentSetTimeoutInMsForFailoverResult, eParamInt},
    {eAgentSetReceiveEventsResult, eParamInt},
    {eAgentAddScheduleServerResult, eParamInt},
    {eAgentTaskPausedResult, eParamTaskPaused},
    {eAgentTaskContinuedResult, eParamTaskContinued},
    {eAgentTaskStoppedResult, eParamTaskStopped},
    {eAgentPauseServiceResult, eParamInt},
    {eAgentContinueServiceResult, eParamInt},
    {eAgentStopServiceResult, eParamInt},
    {eAgentResult214, eParamInt},
    {eAgentSetLoggingServerResult, eParamInt},
    {eAgentSetDataDirectoryResult, eParamInt},
    {eAgentResult217, eParamInt},
    {eAgentSetNoOfReconnectTriesResult, eParamInt},
    {eAgentSetSleepInMsBetweenReconnectTriesResult, eParamInt},
    {eAgentSetLogSameLogLevelBufferAmountResult, eParamInt},
    {eAgentSetLogCheckIntervalResult, eParamInt},
    {eAgentSetDeletionWarningPercentResult, eParamInt},
    {eAgentSetDeletionWarningMaxFilesResult, eParamInt},
    {eAgentTaskRestartedByThreadIDResult, eParamTaskRestartedByThreadID},
    {eAgentTaskRestartedByTaskIDResult, eParamTaskRestartedByTaskID},
    {eAgentRemoveScheduleServerResult, eParamInt},
    {eAgentHAConnectResult, eParamInt},
    {eAgentHADisconnectResult, eParamInt},
    {eAgentSetOriginalDDCBehaviourResult, eParamInt},
    {eAgentSetGlobalTimeoutInMsResult, eParamInt},
    {eAgentSetOpenServerTimeoutInMsResult, eParamInt},
    {eAgentSetOverwriteFilesIfNewerResult, eParamInt},
    {eAgentSetBufferMultiplierResult, eParamInt},
    {eAgentAnswer400, eParamUInt},
    {eAgentAnswer401, eParamUInt},
    {eAgentAnswer402, eParamInt},
    {eAgentAnswer403, eParamUInt},
    {eAgentAnswerServers, eParamDeployAgentServerList},
    {eAgentAnswer405, eParamBool},
    {eAgentAnswerRunningTasks, eParamVecOfRunningTasks},
    {eAgentAnswerTaskRange, eParamTaskRange},
    {eAgentAnswerTaskPosition, eParamTaskPosition},
    {eAgentAnswerAllRunningTasksCurrentPosition, eParamVecOfTaskPositionBase},
    {eAgentAnswerTaskAdvancedInfo, eParamTaskAdvancedInfo},
    {eAgentAnswerStatisticsGeneral, eParamStatisticsGeneral},
    {eAgentAnswerStatisticsMemory, eParamStatisticsMemory},
    {eAgentAnswerStatisticsDiskSpace, eParamStatisticsDiskSpace},
    {eAgentAnswerStatisticsHealth, eParamStatisticsHealth},
    {eAgentAnswerStatistics, eParamStatistics},
    {eAgentAnswerConfiguration, eParamConfiguration},
    {eAgentAnswerProperties, eParamProperties},
    {eAgentAnswerVersionInfo, eParamVersionInfo},
    {eAgentEventTaskStarted, eParamRunningTask},
    {eAgentEventTaskDeployStarted, eParamTaskDeployStarted},
    {eAgentEventTaskFinished, eParamTaskFinished},
    {eAgentEventTaskPaused, eParamEventTaskPaused},
    {eAgentEventTaskContinued, eParamUInt},
    {eAgentEventServicePaused, eParamNone},
    {eAgentEventServiceContinued, eParamNone},
    {eAgentEventStatisticsMemory, eParamStatisticsMemory},
    {eAgentEventStatisticsDiskSpace, eParamStatisticsDiskSpace},
    {eAgentEvent612, eParamUInt},
    {eAgentEvent613, eParamUUID},
    {eAgentEventHAStatus, eParamHAStatus},
    {eAgentEvent615, eParamBool},
    {eAgentEvent616, eParamBool},
    {eAgentConfiguration701, eParamConfiguration},
    {eAgentValue703, eParamInt},
    {eAgentValue705, eParamInt},
    {eAgentValue707, eParamInt},
    {eAgentValue709, eParamInt},
    {eAgentServers711, eParamDeployAgentServerList},
};

} // namespace

// Binary search, so a new row must go in at the place its code has in the order; a row out of
// order can make other codes unfindable too. kind is written only on a hit.
bool GetTCPAnswerParameterKind(std::uint32_t code, EDeployAgentParameterKind& kind)
{
    const auto end = std::end(g_answerKinds);
    const auto found =
        std::lower_bound(std::begin(g_answerKinds), end, code,
                         [](const STCPAnswerKind& entry, std::uint32_t value) { return entry.code < value; });
    // lower_bound gives the first row whose code is not less than the wanted one, which need not
    // be equal: with rows 2 and 5, a search for 3 lands on 5. A code above the last row gives end,
    // which must be tested first because it cannot be dereferenced.
    if (found == end || found->code != code)
        return false;
    kind = found->kind;
    return true;
}

bool CVTCPCommandInterpreterApplication::GetIntValue(std::int32_t& value) const
{
    // Index 0 is enough because a handled line carries at most one value.
    const std::int32_t* first = GetValue<std::int32_t>(0);
    if (!first)
        return false;
    // value is touched only on success, so a caller can preset a default and ignore the return.
    value = *first;
    return true;
}

void CVTCPCommandInterpreterApplication::ParseParameters(const std::wstring& parameters)
{
    EDeployAgentParameterKind kind = eParamNone;
    if (!GetTCPAnswerParameterKind(m_result, kind)) {
        // Values and kinds go together, so the two lists stay in step and nothing readable is left
        // beside a result of 0.
        kez::deploy::DeleteParsedValues(m_values, m_kinds);
        m_result = 0;
        return;
    }
    // The service events carry nothing; a parameter text after them is ignored.
    if (kind == eParamNone)
        return;
    // The list has one element because a code stands for one value; the kind comes from the table
    // and not from the text.
    ReadParameters(parameters, {kind});
}

std::wstring CVTCPCommandInterpreterApplication::ConvertText(const std::string& text)
{
    // The namespace must stay in this call: the bare name would find this member first and recurse
    // without end.
    return kez::deploy::ConvertText(text);
}
