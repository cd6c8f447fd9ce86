/*
 * Decides, by command code, how the parameter text of a console command is split into typed
 * fields. The code is already in m_result when ParseParameters runs; the switch hands the matching
 * field kinds to ReadParameters of the base, leaves the text whole, or clears the code.
 */
#include "AgentCommands.h"

namespace kez::qzagent {

// Every code the agent is to accept needs a case here, even one without fields, because the
// default branch drops the code. A new command goes into the group whose field kinds it shares.
void CAgentCommandInterpreter::ParseParameters(const std::wstring& parameters)
{
    // Stored before the switch, so Parameters() gives the text of this line whichever branch is
    // taken, including the one that rejects the code.
    m_parameters = parameters;
    switch (m_result) {
    case eCommandHandshakeReply:
        // In each call here the last argument is one less than the number of kinds listed: it
        // counts the fields that must be there, which leaves the trailing flag optional. This
        // command needs its string; the number after it may be missing.
        ReadParameters(parameters, {eParamString, eParamUInt}, 1);
        return;
    case eCommandSetPortTCP:
    case eCommandSetPortUDP:
    case eCommandSetEventLogLevel:
    case eCommandSetJournalLogLevel:
    case eCommandSetTimeoutInMsForFailover:
    case eCommandSetReceiveEvents:
    case eCommandPauseTask:
    case eCommandContinueTask:
    case eCommandStopTask:
    case eCommandSetNoOfReconnectTries:
    case eCommandSetSleepInMsBetweenReconnectTries:
    case eCommandSetLogSameLogLevelBufferAmount:
    case eCommandSetLogCheckInterval:
    case eCommandSetDeletionWarningPercent:
    case eCommandSetDeletionWarningMaxFiles:
    case eCommandRestartTaskByThreadID:
    case eCommandSetOriginalDDCBehaviour:
    case eCommandSetGlobalTimeoutInMs:
    case eCommandSetOpenServerTimeoutInMs:
    case eCommandSetOverwriteFilesIfNewer:
    case eCommandSetBufferMultiplier:
    case eCommand704:
    case eCommand706:
        ReadParameters(parameters, {eParamUInt, eParamUInt}, 1);
        return;
    case eCommandPauseService:
    case eCommandContinueService:
    case eCommandStopService:
    case eCommandHADisconnect:
    case eCommand700:
    case eCommand708:
    case eCommand710:
    case eCommand407:
    case eCommand408:
    case eCommandGetTaskAdvancedInfo:
        // The flag is the only field, so none is required and an empty parameter text will do.
        ReadParameters(parameters, {eParamUInt}, 0);
        return;
    case eCommandAddScheduleServer:
    case eCommandSetLoggingServer:
        ReadParameters(parameters, {eParamDeployAgentServer, eParamUInt}, 1);
        return;
    case eCommandRemoveScheduleServer:
        ReadParameters(parameters, {eParamDeployAgentServerEx, eParamUInt}, 1);
        return;
    case eCommandRestartTaskByTaskID:
        ReadParameters(parameters, {eParamUUID, eParamUInt}, 1);
        return;
    case eCommandHAConnect:
        ReadParameters(parameters, {eParamHAPartner, eParamUInt}, 1);
        return;
    case eCommand702:
        ReadParameters(parameters, {eParamHAPartnerEx, eParamUInt}, 1);
        return;
    case eCommand214:
    case eCommandSetDataDirectory:
    case eCommand217:
    case eCommand400:
    case eCommand401:
    case eCommand402:
    case eCommand403:
    case eCommand404:
    case eCommand405:
    case eCommandGetRunningTasks:
    case eCommandGetAllRunningTasksCurrentPosition:
    case eCommand413:
    case eCommand414:
    case eCommand415:
    case eCommand416:
    case eCommand417:
    case eCommand418:
    case eCommand419:
    case eCommandGetProperties:
        // Nothing is split for these codes. m_result stays set, so the command still counts as
        // known, and its text can be had from Parameters().
        return;
    default:
        // A code without a case becomes 0, so it cannot be taken for one of the commands above.
        m_result = 0;
        return;
    }
}

} // namespace kez::qzagent
