#pragma once

// The records a deploy agent sends, read by the field codec (DeployAgentCodec.h). Members are in
// wire-independent declaration order; where the wire order differs the reader says so. A
// default-constructed record holds the defaults used for members an older agent does not send.

#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>
#include <vector>

// The polymorphic base of the protocol records.
struct SDeployAgentStruct
{
    SDeployAgentStruct() = default;
    SDeployAgentStruct(const SDeployAgentStruct&) = default;
    SDeployAgentStruct(SDeployAgentStruct&&) = default;
    SDeployAgentStruct& operator=(const SDeployAgentStruct&) = default;
    SDeployAgentStruct& operator=(SDeployAgentStruct&&) = default;
    virtual ~SDeployAgentStruct() = default;

    bool operator==(const SDeployAgentStruct&) const = default;
};

// A server the agent knows: a schedule server it serves, its logging server. The naming-service
// host is upper case after reading. The empty entry ("0" on the wire) has empty names, port 0 and
// status 1.
struct SDeployAgentServer
{
    std::wstring serverName;
    std::wstring namingServiceHost;
    std::uint32_t tcpPort = 0;
    // At least 1 in every entry the console writes.
    std::int32_t status = 1;

    bool operator==(const SDeployAgentServer&) const = default;
};

// A server entry with the flag that forces its removal.
struct SDeployAgentServerEx
{
    std::wstring serverName;
    std::wstring namingServiceHost;
    std::uint32_t tcpPort = 0;
    std::int32_t status = 1;
    bool forced = false;

    bool operator==(const SDeployAgentServerEx&) const = default;
};

// Statistics of one destination server of a running task.
struct SDestinationServerStats : SDeployAgentStruct
{
    SDestinationServerStats() = default;
    SDestinationServerStats(std::wstring serverName, std::int64_t counter1, std::int64_t counter2,
                            std::int32_t counter3, std::int32_t counter4, std::uint64_t counter5);

    std::wstring serverName;
    std::int64_t counter1 = 0;
    std::int64_t counter2 = 0;
    std::int32_t counter3 = 0;
    std::int32_t counter4 = 0;
    std::uint64_t counter5 = 0;

    bool operator==(const SDestinationServerStats&) const = default;
};

// Task type values of SRunningTask::taskType.
enum EDeployAgentTaskType : std::int32_t
{
    eDeployAgentTaskTypeUnknown = 0,
    eDeployAgentTaskTypeFileBased = 1,
    eDeployAgentTaskTypeSearchBased = 2,
    eDeployAgentTaskTypeRealtime = 4,
    eDeployAgentTaskTypeStandby = 5,
};

// Pause reasons of SRunningTask::pauseReason and SEventTaskPaused; any other value is an internal
// reason.
enum EDeployAgentPauseReason : std::int32_t
{
    eDeployAgentNotPaused = 0,
    eDeployAgentPaused = 1,
    eDeployAgentPausedGeneralProblem = 2,
    eDeployAgentPausedServersOffline = 3,
    eDeployAgentPausedByOtherAgent = 4,
};

// A task running on the agent.
struct SRunningTask : SDeployAgentStruct
{
    SRunningTask() = default;
    SRunningTask(std::uint32_t threadId, std::wstring name, CUUID taskUUID, CUUID secondUUID,
                 std::wstring sourceServerAfterAt, std::wstring sourceServerBeforeAt, std::uint64_t startTime,
                 bool recovered, std::int64_t totalAmount, std::int64_t actualAmount, bool secondFlag,
                 std::wstring owner, std::uint64_t value1, std::uint64_t value2, std::int32_t taskType,
                 std::int32_t taskState, std::int64_t updateQueueSize, std::int64_t verifiedQueueSize,
                 std::int32_t pauseReason, CUUID currentObjectUUID, std::wstring currentObject,
                 std::wstring currentTargetServer, std::int16_t currentProgress);

    std::uint32_t threadId = 0;
    std::wstring name;
    CUUID taskUUID;
    CUUID secondUUID;
    // The source server is shown as sourceServerBeforeAt + "@" + sourceServerAfterAt.
    std::wstring sourceServerAfterAt;
    std::wstring sourceServerBeforeAt;
    std::uint64_t startTime = 0;
    bool recovered = false;
    std::int64_t totalAmount = 0;
    std::int64_t actualAmount = 0;
    bool secondFlag = false;
    std::wstring owner;
    std::uint64_t value1 = 0;
    std::uint64_t value2 = 0;
    std::int32_t taskType = 0;
    std::int32_t taskState = 0;
    std::int64_t updateQueueSize = 0;
    std::int64_t verifiedQueueSize = 0;
    std::int32_t pauseReason = 0;
    CUUID currentObjectUUID;
    std::wstring currentObject;
    std::wstring currentTargetServer;
    std::int16_t currentProgress = 0;

    bool operator==(const SRunningTask&) const = default;
};

struct CVecOfRunningTasks : std::vector<SRunningTask>, SDeployAgentStruct
{
    using std::vector<SRunningTask>::vector;
    bool operator==(const CVecOfRunningTasks&) const = default;
};

// The position of a running task. On the wire the task state (member 5) comes before the total
// amount (member 4).
struct STaskPositionBase : SDeployAgentStruct
{
    STaskPositionBase() = default;
    STaskPositionBase(std::uint32_t threadId, std::uint64_t actualAmount, bool flag, std::uint64_t totalAmount,
                      std::int32_t taskState, std::int64_t updateQueueSize, std::int64_t verifiedQueueSize,
                      CUUID currentObjectUUID, std::wstring currentObject, std::wstring currentTargetServer,
                      std::int16_t currentProgress);

    std::uint32_t threadId = 0;
    std::uint64_t actualAmount = 0;
    // The running-tasks view takes the position only while this is false.
    bool flag = false;
    std::uint64_t totalAmount = 0;
    std::int32_t taskState = 0;
    std::int64_t updateQueueSize = 0;
    std::int64_t verifiedQueueSize = 0;
    CUUID currentObjectUUID;
    std::wstring currentObject;
    std::wstring currentTargetServer;
    std::int16_t currentProgress = 0;

    bool operator==(const STaskPositionBase&) const = default;
};

// The position with an extra value, sent as wire field 4.
struct STaskPosition : STaskPositionBase
{
    STaskPosition() = default;
    STaskPosition(const STaskPositionBase& base, std::int32_t extraValue);

    std::int32_t extraValue = 0;

    bool operator==(const STaskPosition&) const = default;
};

struct CVecOfTaskPositionBase : std::vector<STaskPositionBase>, SDeployAgentStruct
{
    using std::vector<STaskPositionBase>::vector;
    bool operator==(const CVecOfTaskPositionBase&) const = default;
};

// Detailed information about one running task.
struct STaskAdvancedInfo : SDeployAgentStruct
{
    STaskAdvancedInfo() = default;
    STaskAdvancedInfo(std::uint32_t threadId, std::vector<SDestinationServerStats> destinationStats, CUUID uuid,
                      std::wstring text1, std::wstring text2, std::int16_t shortValue);

    std::uint32_t threadId = 0;
    std::vector<SDestinationServerStats> destinationStats;
    CUUID uuid;
    std::wstring text1;
    std::wstring text2;
    std::int16_t shortValue = 0;

    bool operator==(const STaskAdvancedInfo&) const = default;
};

struct STaskDeployStarted : SDeployAgentStruct
{
    STaskDeployStarted() = default;
    STaskDeployStarted(std::uint32_t threadId, std::int64_t totalAmount, std::int32_t value);

    std::uint32_t threadId = 0;
    // The running-tasks view takes its "Total" from it.
    std::int64_t totalAmount = 0;
    std::int32_t value = 0;

    bool operator==(const STaskDeployStarted&) const = default;
};

// The running-tasks view removes the task.
struct STaskFinished : SDeployAgentStruct
{
    STaskFinished() = default;
    STaskFinished(std::uint32_t threadId, std::int32_t value);

    std::uint32_t threadId = 0;
    std::int32_t value = 0;

    bool operator==(const STaskFinished&) const = default;
};

struct STaskPaused : SDeployAgentStruct
{
    STaskPaused() = default;
    STaskPaused(std::uint32_t threadId, std::int32_t value);

    std::uint32_t threadId = 0;
    std::int32_t value = 0;

    bool operator==(const STaskPaused&) const = default;
};

struct STaskContinued : SDeployAgentStruct
{
    STaskContinued() = default;
    STaskContinued(std::uint32_t threadId, std::int32_t value);

    std::uint32_t threadId = 0;
    std::int32_t value = 0;

    bool operator==(const STaskContinued&) const = default;
};

struct STaskStopped : SDeployAgentStruct
{
    STaskStopped() = default;
    STaskStopped(std::uint32_t threadId, std::int32_t value);

    std::uint32_t threadId = 0;
    std::int32_t value = 0;

    bool operator==(const STaskStopped&) const = default;
};

struct STaskRestartedByThreadID : SDeployAgentStruct
{
    STaskRestartedByThreadID() = default;
    STaskRestartedByThreadID(std::uint32_t threadId, std::int32_t value);

    std::uint32_t threadId = 0;
    std::int32_t value = 0;

    bool operator==(const STaskRestartedByThreadID&) const = default;
};

struct STaskRange : SDeployAgentStruct
{
    STaskRange() = default;
    STaskRange(std::uint32_t threadId, std::uint64_t range, std::int32_t value);

    std::uint32_t threadId = 0;
    std::uint64_t range = 0;
    std::int32_t value = 0;

    bool operator==(const STaskRange&) const = default;
};

struct STaskRestartedByTaskID : SDeployAgentStruct
{
    STaskRestartedByTaskID() = default;
    STaskRestartedByTaskID(CUUID taskUUID, std::int32_t value);

    CUUID taskUUID;
    std::int32_t value = 0;

    bool operator==(const STaskRestartedByTaskID&) const = default;
};

// An agent paused a task; an agent that sends no reason means eDeployAgentPaused.
struct SEventTaskPaused : SDeployAgentStruct
{
    SEventTaskPaused() = default;
    SEventTaskPaused(std::uint32_t threadId, std::uint32_t pauseReason);

    std::uint32_t threadId = 0;
    std::uint32_t pauseReason = eDeployAgentPaused;

    bool operator==(const SEventTaskPaused&) const = default;
};

struct SInitializeInfoOld : SDeployAgentStruct
{
    SInitializeInfoOld() = default;
    SInitializeInfoOld(std::uint32_t tcpPort, std::wstring agentName);

    // Used as a 16-bit port.
    std::uint32_t tcpPort = 0;
    std::wstring agentName;

    bool operator==(const SInitializeInfoOld&) const = default;
};

// The reply to the discovery datagram. Wire fields 6 to 9 land in shortValue1, shortValue2,
// shortValue3, shortValue4 in the order 6, 8, 9, 7 of the members; wire field 14 in lastText.
struct SInitializeInfo : SInitializeInfoOld
{
    SInitializeInfo() = default;
    SInitializeInfo(const SInitializeInfoOld& base, DBVERSION version, std::uint64_t currentTime, bool flag1,
                    std::int32_t shortValue1, std::int32_t shortValue4, std::int32_t shortValue2,
                    std::int32_t shortValue3, std::wstring text1, std::wstring lastText,
                    std::vector<std::wstring> texts, bool flag2, bool flag3);

    DBVERSION version;
    // The agent's time; 0 when it does not know it.
    std::uint64_t currentTime = 0;
    bool flag1 = false;
    std::int32_t shortValue1 = 0;
    std::int32_t shortValue4 = 0;
    std::int32_t shortValue2 = 1;
    std::int32_t shortValue3 = 0;
    std::wstring text1;
    std::wstring lastText;
    std::vector<std::wstring> texts;
    bool flag2 = false;
    bool flag3 = true;

    bool operator==(const SInitializeInfo&) const = default;
};

// The agent's general statistics; the server list is sent as wire field 9.
struct SDeployAgentStatisticsGeneral : SDeployAgentStruct
{
    SDeployAgentStatisticsGeneral() = default;
    SDeployAgentStatisticsGeneral(std::vector<SDeployAgentServer> servers, std::uint64_t value1, std::uint64_t value2,
                                  std::wstring text, std::int32_t tasksExecuted, std::int64_t amountSucceeded,
                                  std::int64_t amountFailed, std::int32_t filesSucceeded, std::int32_t filesFailed,
                                  std::uint32_t lastValue);

    std::vector<SDeployAgentServer> servers;
    std::uint64_t value1 = 0;
    std::uint64_t value2 = 0;
    std::wstring text;
    std::int32_t tasksExecuted = 0;
    std::int64_t amountSucceeded = 0;
    std::int64_t amountFailed = 0;
    std::int32_t filesSucceeded = 0;
    std::int32_t filesFailed = 0;
    std::uint32_t lastValue = 1;

    bool operator==(const SDeployAgentStatisticsGeneral&) const = default;
};

// Memory in megabytes: value2 the total, value3 the used memory.
struct SDeployAgentStatisticsMemory : SDeployAgentStruct
{
    SDeployAgentStatisticsMemory() = default;
    SDeployAgentStatisticsMemory(std::int32_t value1, std::int32_t value2, std::int32_t value3);

    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::int32_t value3 = 0;

    bool operator==(const SDeployAgentStatisticsMemory&) const = default;
};

// Disk space in megabytes: value2 the total, value3 the used space.
struct SDeployAgentStatisticsDiskSpace : SDeployAgentStruct
{
    SDeployAgentStatisticsDiskSpace() = default;
    SDeployAgentStatisticsDiskSpace(std::int32_t value1, std::int32_t value2, std::int32_t value3, std::int32_t value4,
                                    std::int32_t value5);

    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::int32_t value3 = 0;
    std::int32_t value4 = 0;
    std::int32_t value5 = 0;

    bool operator==(const SDeployAgentStatisticsDiskSpace&) const = default;
};

struct SDeployAgentStatisticsHealth : SDeployAgentStruct
{
    SDeployAgentStatisticsHealth() = default;
    SDeployAgentStatisticsHealth(SDeployAgentStatisticsMemory memory, SDeployAgentStatisticsDiskSpace diskSpace);

    SDeployAgentStatisticsMemory memory;
    SDeployAgentStatisticsDiskSpace diskSpace;

    bool operator==(const SDeployAgentStatisticsHealth&) const = default;
};

struct SDeployAgentStatistics : SDeployAgentStruct
{
    SDeployAgentStatistics() = default;
    SDeployAgentStatistics(SDeployAgentStatisticsGeneral general, SDeployAgentStatisticsHealth health);

    SDeployAgentStatisticsGeneral general;
    SDeployAgentStatisticsHealth health;

    bool operator==(const SDeployAgentStatistics&) const = default;
};

// The agent's settings, named after the keys of its configuration file "DeployAgentConfig.cfg".
// The defaults are the agent's own; an older agent that sends fewer fields leaves the rest at
// them. On the wire the TCP port comes before the UDP port.
struct SDeployAgentConfiguration : SDeployAgentStruct
{
    SDeployAgentConfiguration() = default;
    SDeployAgentConfiguration(std::uint32_t portUDP, std::uint32_t portTCP, std::uint32_t eventLogLevel,
                              std::uint32_t journalLogLevel, std::uint32_t sameLogLevelBufferAmount,
                              std::uint32_t logCheckInterval, std::uint32_t sleepInMsBetweenReconnectTries,
                              std::uint32_t noOfReconnectTries, std::uint32_t timeoutInMsForFailover,
                              SDeployAgentServer loggingServer, std::wstring dataDirectory,
                              std::int16_t deletionWarningPercent, std::uint32_t deletionWarningMaxFiles,
                              std::uint32_t haPortTCP, std::wstring haPartner, std::wstring haPartnerIP,
                              std::uint32_t haModeCurrent, std::uint32_t haModeOriginal, bool overwriteFilesIfNewer,
                              bool overwriteCreationDate, bool overwriteModificationDate, bool originalDDCBehaviour,
                              std::uint32_t defaultGlobalTimeoutInMs, std::uint32_t defaultOpenServerTimeoutInMs,
                              std::uint32_t bufferMultiplier);

    std::uint32_t portUDP = 19392;
    std::uint32_t portTCP = 19393;
    std::uint32_t eventLogLevel = 1;
    std::uint32_t journalLogLevel = 1;
    std::uint32_t sameLogLevelBufferAmount = 100;
    std::uint32_t logCheckInterval = 10000;
    std::uint32_t sleepInMsBetweenReconnectTries = 15000;
    std::uint32_t noOfReconnectTries = 10;
    std::uint32_t timeoutInMsForFailover = 30000;
    SDeployAgentServer loggingServer;
    std::wstring dataDirectory;
    std::int16_t deletionWarningPercent = 0;
    std::uint32_t deletionWarningMaxFiles = 0;
    std::uint32_t haPortTCP = 19391;
    std::wstring haPartner;
    std::wstring haPartnerIP;
    std::uint32_t haModeCurrent = 0;
    std::uint32_t haModeOriginal = 0;
    bool overwriteFilesIfNewer = true;
    bool overwriteCreationDate = false;
    bool overwriteModificationDate = false;
    bool originalDDCBehaviour = false;
    std::uint32_t defaultGlobalTimeoutInMs = 30000;
    std::uint32_t defaultOpenServerTimeoutInMs = 15000;
    std::uint32_t bufferMultiplier = 20;

    bool operator==(const SDeployAgentConfiguration&) const = default;
};

struct SDeployAgentVersionInfo : SDeployAgentStruct
{
    SDeployAgentVersionInfo() = default;
    SDeployAgentVersionInfo(DBVERSION version1, DBVERSION version2, DBVERSION version3);

    DBVERSION version1;
    DBVERSION version2;
    DBVERSION version3;

    bool operator==(const SDeployAgentVersionInfo&) const = default;
};

struct SDeployAgentProperties : SDeployAgentStruct
{
    SDeployAgentProperties() = default;
    SDeployAgentProperties(SDeployAgentStatistics statistics, SDeployAgentConfiguration configuration,
                           SDeployAgentVersionInfo versionInfo);

    SDeployAgentStatistics statistics;
    SDeployAgentConfiguration configuration;
    SDeployAgentVersionInfo versionInfo;

    bool operator==(const SDeployAgentProperties&) const = default;
};

// A high-availability partner; the name is upper case after reading. "0" is the empty partner.
struct SHAPartner : SDeployAgentStruct
{
    SHAPartner() = default;
    SHAPartner(std::wstring name, std::uint32_t tcpPort, std::wstring ipAddress);

    std::wstring name;
    std::uint32_t tcpPort = 0;
    std::wstring ipAddress;

    bool operator==(const SHAPartner&) const = default;
};

// On the wire the added value comes between the name and the port.
struct SHAPartnerEx : SHAPartner
{
    SHAPartnerEx() = default;
    SHAPartnerEx(const SHAPartner& partner, std::uint32_t addedValue);

    std::uint32_t addedValue = 0;

    bool operator==(const SHAPartnerEx&) const = default;
};

// The high-availability status; the partner name is upper case after reading. "0" is the empty
// status with the status values 1, 0 and 0.
struct SHAStatus : SDeployAgentStruct
{
    SHAStatus() = default;
    SHAStatus(std::wstring partnerName, std::uint32_t status1, std::uint32_t status2, std::uint32_t status3,
              std::wstring text);

    std::wstring partnerName;
    std::uint32_t status1 = 1;
    std::uint32_t status2 = 0;
    std::uint32_t status3 = 0;
    std::wstring text;

    bool operator==(const SHAStatus&) const = default;
};
