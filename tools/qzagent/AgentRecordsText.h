#pragma once

// The agent's record writers: the parameter texts of the records it sends, the inverse of the
// console's readers. Strings and sub-records that are one field among several travel quoted.
// A record that is a quoted field of another (statistics and configuration inside the
// properties) writes its server entries with bare names: quotes cannot nest three levels deep, so
// an entry whose names hold ',', ';' or quotes, or are all digits, is left out there, and the
// quotes of its strings become apostrophes.

#include "base/deploy/protocol/DeployAgentRecords.h"

#include <string>
#include <vector>

namespace kez::qzagent {

// fields: one of the forms 2, 5, 11, 12, 13, 14 (14 for any other number).
std::wstring InitializeInfoText(const SInitializeInfo& info, unsigned fields = 14);

std::wstring RunningTaskText(const SRunningTask& task);
std::wstring RunningTasksText(const CVecOfRunningTasks& tasks);
std::wstring TaskPositionBaseText(const STaskPositionBase& position);
std::wstring TaskPositionsText(const CVecOfTaskPositionBase& positions);
std::wstring TaskPositionText(const STaskPosition& position);
std::wstring TaskAdvancedInfoText(const STaskAdvancedInfo& info);
std::wstring TaskDeployStartedText(const STaskDeployStarted& event);
std::wstring TaskRangeText(const STaskRange& range);
std::wstring ThreadValueText(std::uint32_t threadId, std::int32_t value);
std::wstring TaskRestartedByTaskIDText(const STaskRestartedByTaskID& event);
std::wstring EventTaskPausedText(const SEventTaskPaused& event);

// "0" for no servers.
std::wstring ServersText(const std::vector<SDeployAgentServer>& servers);
std::wstring StatisticsGeneralText(const SDeployAgentStatisticsGeneral& general, bool nested = false);
std::wstring StatisticsMemoryText(const SDeployAgentStatisticsMemory& memory);
std::wstring StatisticsDiskSpaceText(const SDeployAgentStatisticsDiskSpace& disk);
std::wstring StatisticsHealthText(const SDeployAgentStatisticsHealth& health);
std::wstring StatisticsText(const SDeployAgentStatistics& statistics);
std::wstring ConfigurationText(const SDeployAgentConfiguration& config, bool nested = false);
std::wstring VersionInfoText(const SDeployAgentVersionInfo& versions);
std::wstring PropertiesText(const SDeployAgentProperties& properties);
// "0" for the empty status.
std::wstring HAStatusText(const SHAStatus& status);

} // namespace kez::qzagent
