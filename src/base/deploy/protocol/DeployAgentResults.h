#pragma once

// The codes a deploy agent sends over TCP (results of commands, answers to queries and
// events) and the result values the console evaluates. A result value travels as the int
// of its message; 0 is success for every one of them.

#include <cstdint>

enum ETCPCommandsFromDeployAgent : std::uint32_t
{
    eAgentHandshakeRequest = 100,
    eAgentHandshakeResult = 101,

    eAgentSetPortTCPResult = 200,
    eAgentSetPortUDPResult = 201,
    eAgentSetEventLogLevelResult = 202,
    eAgentSetJournalLogLevelResult = 203,
    eAgentSetTimeoutInMsForFailoverResult = 204,
    eAgentSetReceiveEventsResult = 205,
    eAgentAddScheduleServerResult = 206,
    eAgentTaskPausedResult = 208,
    eAgentTaskContinuedResult = 209,
    eAgentTaskStoppedResult = 210,
    eAgentPauseServiceResult = 211,
    eAgentContinueServiceResult = 212,
    eAgentStopServiceResult = 213,
    eAgentResult214 = 214,
    eAgentSetLoggingServerResult = 215,
    eAgentSetDataDirectoryResult = 216,
    eAgentResult217 = 217,
    eAgentSetNoOfReconnectTriesResult = 218,
    eAgentSetSleepInMsBetweenReconnectTriesResult = 219,
    eAgentSetLogSameLogLevelBufferAmountResult = 220,
    eAgentSetLogCheckIntervalResult = 221,
    eAgentSetDeletionWarningPercentResult = 222,
    eAgentSetDeletionWarningMaxFilesResult = 223,
    eAgentTaskRestartedByThreadIDResult = 224,
    eAgentTaskRestartedByTaskIDResult = 225,
    eAgentRemoveScheduleServerResult = 226,
    eAgentHAConnectResult = 227,
    eAgentHADisconnectResult = 228,
    eAgentSetOriginalDDCBehaviourResult = 229,
    eAgentSetGlobalTimeoutInMsResult = 230,
    eAgentSetOpenServerTimeoutInMsResult = 231,
    eAgentSetOverwriteFilesIfNewerResult = 232,
    eAgentSetBufferMultiplierResult = 233,

    eAgentAnswer400 = 400,
    eAgentAnswer401 = 401,
    eAgentAnswer402 = 402,
    eAgentAnswer403 = 403,
    eAgentAnswerServers = 404,
    eAgentAnswer405 = 405,
    eAgentAnswerRunningTasks = 406,
    eAgentAnswerTaskRange = 407,
    eAgentAnswerTaskPosition = 408,
    eAgentAnswerAllRunningTasksCurrentPosition = 409,
    eAgentAnswerTaskAdvancedInfo = 412,
    eAgentAnswerStatisticsGeneral = 413,
    eAgentAnswerStatisticsMemory = 414,
    eAgentAnswerStatisticsDiskSpace = 415,
    eAgentAnswerStatisticsHealth = 416,
    eAgentAnswerStatistics = 417,
    eAgentAnswerConfiguration = 418,
    eAgentAnswerProperties = 419,
    eAgentAnswerVersionInfo = 420,

    eAgentEventTaskStarted = 600,
    eAgentEventTaskDeployStarted = 601,
    eAgentEventTaskFinished = 602,
    eAgentEventTaskPaused = 603,
    eAgentEventTaskContinued = 604,
    eAgentEventServicePaused = 605,
    eAgentEventServiceContinued = 606,
    eAgentEventStatisticsMemory = 607,
    eAgentEventStatisticsDiskSpace = 608,
    eAgentEvent612 = 612,
    eAgentEvent613 = 613,
    eAgentEventHAStatus = 614,
    eAgentEvent615 = 615,
    eAgentEvent616 = 616,

    eAgentConfiguration701 = 701,
    eAgentValue703 = 703,
    eAgentValue705 = 705,
    eAgentValue707 = 707,
    eAgentValue709 = 709,
    eAgentServers711 = 711,
};

// The handshake result (101). Only 0 is fixed by the console; our agent refuses a value
// that does not match with 1.
enum EValidateHandshakeError : int
{
    eValidateHandshakeOk = 0,
    eValidateHandshakeWrongValue = 1,
};

// Setter results whose failures the console does not tell apart.
enum ESetPortTCPError : int
{
    eSetPortTCPOk = 0,
};
enum ESetPortUDPError : int
{
    eSetPortUDPOk = 0,
};
enum ESetEventLogLevelError : int
{
    eSetEventLogLevelOk = 0,
};
enum ESetJournalLogLevelError : int
{
    eSetJournalLogLevelOk = 0,
};
enum ESetTimeoutInMsForFailoverError : int
{
    eSetTimeoutInMsForFailoverOk = 0,
};
enum ESetReceiveEventsError : int
{
    eSetReceiveEventsOk = 0,
};
enum EPauseServiceError : int
{
    ePauseServiceOk = 0,
};
enum EContinueServiceError : int
{
    eContinueServiceOk = 0,
};
enum EStopServiceError : int
{
    eStopServiceOk = 0,
};
enum ESetLoggingServerError : int
{
    eSetLoggingServerOk = 0,
};
enum ESetDataDirectoryError : int
{
    eSetDataDirectoryOk = 0,
};
enum ESetNoOfReconnectTriesError : int
{
    eSetNoOfReconnectTriesOk = 0,
};
enum ESetSleepInMsBetweenReconnectTriesError : int
{
    eSetSleepInMsBetweenReconnectTriesOk = 0,
};
enum ESetLogSameLogLevelBufferAmountError : int
{
    eSetLogSameLogLevelBufferAmountOk = 0,
};
enum ESetLogCheckIntervalError : int
{
    eSetLogCheckIntervalOk = 0,
};
enum ESetDeletionWarningPercentError : int
{
    eSetDeletionWarningPercentOk = 0,
};
enum ESetDeletionWarningMaxFilesError : int
{
    eSetDeletionWarningMaxFilesOk = 0,
};
enum ESetGlobalTimeoutInMsError : int
{
    eSetGlobalTimeoutInMsOk = 0,
};
enum ESetOpenServerTimeoutInMsError : int
{
    eSetOpenServerTimeoutInMsOk = 0,
};
enum ESetBufferMultiplierError : int
{
    eSetBufferMultiplierOk = 0,
};

// Results that name their failures; any value beyond the named ones has an unclear reason.
enum EAddScheduleServerError : int
{
    eAddScheduleServerOk = 0,
    eAddScheduleServerAlreadyInUse = 1,
    eAddScheduleServerNotAllowedOnHAPartner = 2,
    // Added, but the agent may remove it again while no task runs on it.
    eAddScheduleServerAddedWithReservation = 3,
    eAddScheduleServerUnknownReason = 4,
};

enum ERemoveScheduleServerError : int
{
    eRemoveScheduleServerOk = 0,
    eRemoveScheduleServerNotInUse = 1,
    eRemoveScheduleServerNotAllowedOnHAPartner = 2,
    eRemoveScheduleServerTaskRunning = 3,
    eRemoveScheduleServerUnspecifiedReason = 4,
    // The agent cannot reach the server to see whether tasks run on it; the console then
    // offers to force the removal.
    eRemoveScheduleServerServerUnreachable = 5,
    eRemoveScheduleServerUnknownReason = 6,
};

enum EHAConnectError : int
{
    eHAConnectOk = 0,
    eHAConnectAlreadyPartnered = 1,
    eHAConnectInvalidConfiguration = 2,
    eHAConnectPortNotConfigured = 3,
    eHAConnectPartnerUnreachable = 4,
    eHAConnectPartnerNotRestarted = 5,
    eHAConnectUnknownReason = 6,
};

enum EHADisconnectError : int
{
    eHADisconnectOk = 0,
    eHADisconnectPartnerNotConnected = 1,
    eHADisconnectPartnerUnreachable = 2,
    eHADisconnectPartnerNotRestarted = 3,
    eHADisconnectUnknownReason = 4,
};

// Both refuse while a deploy task runs; any value above 2 is an undefined agent error.
enum ESetOriginalDDCBehaviourError : int
{
    eSetOriginalDDCBehaviourOk = 0,
    eSetOriginalDDCBehaviourTaskRunning = 1,
    eSetOriginalDDCBehaviourUnknownError = 2,
};
enum ESetOverwriteFilesIfNewerError : int
{
    eSetOverwriteFilesIfNewerOk = 0,
    eSetOverwriteFilesIfNewerTaskRunning = 1,
    eSetOverwriteFilesIfNewerUnknownError = 2,
};
