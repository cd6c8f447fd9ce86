#include "base/deploy/protocol/DeployAgentRecords.h"

#include <utility>

SDestinationServerStats::SDestinationServerStats(std::wstring serverName, std::int64_t counter1, std::int64_t counter2,
                                                 std::int32_t counter3, std::int32_t counter4, std::uint64_t counter5)
    : serverName(std::move(serverName)), counter1(counter1), counter2(counter2), counter3(counter3), counter4(counter4),
      counter5(counter5)
{
}

SRunningTask::SRunningTask(std::uint32_t threadId, std::wstring name, CUUID taskUUID, CUUID secondUUID,
                           std::wstring sourceServerAfterAt, std::wstring sourceServerBeforeAt, std::uint64_t startTime,
                           bool recovered, std::int64_t totalAmount, std::int64_t actualAmount, bool secondFlag,
                           std::wstring owner, std::uint64_t value1, std::uint64_t value2, std::int32_t taskType,
                           std::int32_t taskState, std::int64_t updateQueueSize, std::int64_t verifiedQueueSize,
                           std::int32_t pauseReason, CUUID currentObjectUUID, std::wstring currentObject,
                           std::wstring currentTargetServer, std::int16_t currentProgress)
    : threadId(threadId), name(std::move(name)), taskUUID(std::move(taskUUID)), secondUUID(std::move(secondUUID)),
      sourceServerAfterAt(std::move(sourceServerAfterAt)), sourceServerBeforeAt(std::move(sourceServerBeforeAt)),
      startTime(startTime), recovered(recovered), totalAmount(totalAmount), actualAmount(actualAmount),
      secondFlag(secondFlag), owner(std::move(owner)), value1(value1), value2(value2), taskType(taskType),
      taskState(taskState), updateQueueSize(updateQueueSize), verifiedQueueSize(verifiedQueueSize),
      pauseReason(pauseReason), currentObjectUUID(std::move(currentObjectUUID)),
      currentObject(std::move(currentObject)), currentTargetServer(std::move(currentTargetServer)),
      currentProgress(currentProgress)
{
}

STaskPositionBase::STaskPositionBase(std::uint32_t threadId, std::uint64_t actualAmount, bool flag,
                                     std::uint64_t totalAmount, std::int32_t taskState, std::int64_t updateQueueSize,
                                     std::int64_t verifiedQueueSize, CUUID currentObjectUUID,
                                     std::wstring currentObject, std::wstring currentTargetServer,
                                     std::int16_t currentProgress)
    : threadId(threadId), actualAmount(actualAmount), flag(flag), totalAmount(totalAmount), taskState(taskState),
      updateQueueSize(updateQueueSize), verifiedQueueSize(verifiedQueueSize),
      currentObjectUUID(std::move(currentObjectUUID)), currentObject(std::move(currentObject)),
      currentTargetServer(std::move(currentTargetServer)), currentProgress(currentProgress)
{
}

STaskPosition::STaskPosition(const STaskPositionBase& base, std::int32_t extraValue)
    : STaskPositionBase(base), extraValue(extraValue)
{
}

STaskAdvancedInfo::STaskAdvancedInfo(std::uint32_t threadId, std::vector<SDestinationServerStats> destinationStats,
                                     CUUID uuid, std::wstring text1, std::wstring text2, std::int16_t shortValue)
    : threadId(threadId), destinationStats(std::move(destinationStats)), uuid(std::move(uuid)), text1(std::move(text1)),
      text2(std::move(text2)), shortValue(shortValue)
{
}

STaskDeployStarted::STaskDeployStarted(std::uint32_t threadId, std::int64_t totalAmount, std::int32_t value)
    : threadId(threadId), totalAmount(totalAmount), value(value)
{
}

STaskFinished::STaskFinished(std::uint32_t threadId, std::int32_t value) : threadId(threadId), value(value) {}

STaskPaused::STaskPaused(std::uint32_t threadId, std::int32_t value) : threadId(threadId), value(value) {}

STaskContinued::STaskContinued(std::uint32_t threadId, std::int32_t value) : threadId(threadId), value(value) {}

STaskStopped::STaskStopped(std::uint32_t threadId, std::int32_t value) : threadId(threadId), value(value) {}

STaskRestartedByThreadID::STaskRestartedByThreadID(std::uint32_t threadId, std::int32_t value)
    : threadId(threadId), value(value)
{
}

STaskRange::STaskRange(std::uint32_t threadId, std::uint64_t range, std::int32_t value)
    : threadId(threadId), range(range), value(value)
{
}

STaskRestartedByTaskID::STaskRestartedByTaskID(CUUID taskUUID, std::int32_t value)
    : taskUUID(std::move(taskUUID)), value(value)
{
}

SEventTaskPaused::SEventTaskPaused(std::uint32_t threadId, std::uint32_t pauseReason)
    : threadId(threadId), pauseReason(pauseReason)
{
}

SInitializeInfoOld::SInitializeInfoOld(std::uint32_t tcpPort, std::wstring agentName)
    : tcpPort(tcpPort), agentName(std::move(agentName))
{
}

SInitializeInfo::SInitializeInfo(const SInitializeInfoOld& base, DBVERSION version, std::uint64_t currentTime,
                                 bool flag1, std::int32_t shortValue1, std::int32_t shortValue4,
                                 std::int32_t shortValue2, std::int32_t shortValue3, std::wstring text1,
                                 std::wstring lastText, std::vector<std::wstring> texts, bool flag2, bool flag3)
    : SInitializeInfoOld(base), version(std::move(version)), currentTime(currentTime), flag1(flag1),
      shortValue1(shortValue1), shortValue4(shortValue4), shortValue2(shortValue2), shortValue3(shortValue3),
      text1(std::move(text1)), lastText(std::move(lastText)), texts(std::move(texts)), flag2(flag2), flag3(flag3)
{
}

SDeployAgentStatisticsGeneral::SDeployAgentStatisticsGeneral(std::vector<SDeployAgentServer> servers,
                                                             std::uint64_t value1, std::uint64_t value2,
                                                             std::wstring text, std::int32_t tasksExecuted,
                                                             std::int64_t amountSucceeded, std::int64_t amountFailed,
                                                             std::int32_t filesSucceeded, std::int32_t filesFailed,
                                                             std::uint32_t lastValue)
    : servers(std::move(servers)), value1(value1), value2(value2), text(std::move(text)), tasksExecuted(tasksExecuted),
      amountSucceeded(amountSucceeded), amountFailed(amountFailed), filesSucceeded(filesSucceeded),
      filesFailed(filesFailed), lastValue(lastValue)
{
}

SDeployAgentStatisticsMemory::SDeployAgentStatisticsMemory(std::int32_t value1, std::int32_t value2,
                                                           std::int32_t value3)
    : value1(value1), value2(value2), value3(value3)
{
}

SDeployAgentStatisticsDiskSpace::SDeployAgentStatisticsDiskSpace(std::int32_t value1, std::int32_t value2,
                                                                 std::int32_t value3, std::int32_t value4,
                                                                 std::int32_t value5)
    : value1(value1), value2(value2), value3(value3), value4(value4), value5(value5)
{
}

SDeployAgentStatisticsHealth::SDeployAgentStatisticsHealth(SDeployAgentStatisticsMemory memory,
                                                           SDeployAgentStatisticsDiskSpace diskSpace)
    : memory(std::move(memory)), diskSpace(std::move(diskSpace))
{
}

SDeployAgentStatistics::SDeployAgentStatistics(SDeployAgentStatisticsGeneral general,
                                               SDeployAgentStatisticsHealth health)
    : general(std::move(general)), health(std::move(health))
{
}

SDeployAgentConfiguration::SDeployAgentConfiguration(
    std::uint32_t portUDP, std::uint32_t portTCP, std::uint32_t eventLogLevel, std::uint32_t journalLogLevel,
    std::uint32_t sameLogLevelBufferAmount, std::uint32_t logCheckInterval,
    std::uint32_t sleepInMsBetweenReconnectTries, std::uint32_t noOfReconnectTries,
    std::uint32_t timeoutInMsForFailover, SDeployAgentServer loggingServer, std::wstring dataDirectory,
    std::int16_t deletionWarningPercent, std::uint32_t deletionWarningMaxFiles, std::uint32_t haPortTCP,
    std::wstring haPartner, std::wstring haPartnerIP, std::uint32_t haModeCurrent, std::uint32_t haModeOriginal,
    bool overwriteFilesIfNewer, bool overwriteCreationDate, bool overwriteModificationDate, bool originalDDCBehaviour,
    std::uint32_t defaultGlobalTimeoutInMs, std::uint32_t defaultOpenServerTimeoutInMs, std::uint32_t bufferMultiplier)
    : portUDP(portUDP), portTCP(portTCP), eventLogLevel(eventLogLevel), journalLogLevel(journalLogLevel),
      sameLogLevelBufferAmount(sameLogLevelBufferAmount), logCheckInterval(logCheckInterval),
      sleepInMsBetweenReconnectTries(sleepInMsBetweenReconnectTries), noOfReconnectTries(noOfReconnectTries),
      timeoutInMsForFailover(timeoutInMsForFailover), loggingServer(std::move(loggingServer)),
      dataDirectory(std::move(dataDirectory)), deletionWarningPercent(deletionWarningPercent),
      deletionWarningMaxFiles(deletionWarningMaxFiles), haPortTCP(haPortTCP), haPartner(std::move(haPartner)),
      haPartnerIP(std::move(haPartnerIP)), haModeCurrent(haModeCurrent), haModeOriginal(haModeOriginal),
      overwriteFilesIfNewer(overwriteFilesIfNewer), overwriteCreationDate(overwriteCreationDate),
      overwriteModificationDate(overwriteModificationDate), originalDDCBehaviour(originalDDCBehaviour),
      defaultGlobalTimeoutInMs(defaultGlobalTimeoutInMs), defaultOpenServerTimeoutInMs(defaultOpenServerTimeoutInMs),
      bufferMultiplier(bufferMultiplier)
{
}

SDeployAgentVersionInfo::SDeployAgentVersionInfo(DBVERSION version1, DBVERSION version2, DBVERSION version3)
    : version1(std::move(version1)), version2(std::move(version2)), version3(std::move(version3))
{
}

SDeployAgentProperties::SDeployAgentProperties(SDeployAgentStatistics statistics,
                                               SDeployAgentConfiguration configuration,
                                               SDeployAgentVersionInfo versionInfo)
    : statistics(std::move(statistics)), configuration(std::move(configuration)), versionInfo(std::move(versionInfo))
{
}

SHAPartner::SHAPartner(std::wstring name, std::uint32_t tcpPort, std::wstring ipAddress)
    : name(std::move(name)), tcpPort(tcpPort), ipAddress(std::move(ipAddress))
{
}

SHAPartnerEx::SHAPartnerEx(const SHAPartner& partner, std::uint32_t addedValue)
    : SHAPartner(partner), addedValue(addedValue)
{
}

SHAStatus::SHAStatus(std::wstring partnerName, std::uint32_t status1, std::uint32_t status2, std::uint32_t status3,
                     std::wstring text)
    : partnerName(std::move(partnerName)), status1(status1), status2(status2), status3(status3), text(std::move(text))
{
}
