#pragma once

// The running-task row as the running-tasks list builds and colours it: from an agent's
// running-task record, with the texts of the pause reasons and the row colours of marked
// and paused tasks.

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowDeployTaskRunning.h"
#include "gui/taskviews/agents/RowDeployAgentRecords.h"

#include <cstdint>
#include <memory>
#include <string>

// The texts of a pause reason: 0 "No", 1 "Yes", 2 to 4 the pauses an agent made, any other
// "Yes (internal reason)".
struct ADTexterDataDeployTaskPaused
{
    std::wstring& GetText(std::wstring& out, const short& reason) const;
};

namespace kez::taskviews {

// The whole-row text colour of a task whose UUID is the marker identifier.
inline constexpr unsigned long kRunningTaskMarkerTextColor = 0x0083E9;
// The whole-row backgrounds by pause reason: 1, 3 and every other non-zero reason.
inline constexpr unsigned long kRunningTaskPausedBackground = 0xBFFFFF;
inline constexpr unsigned long kRunningTaskPausedServersOfflineBackground = 0x00FFFF;
inline constexpr unsigned long kRunningTaskPausedOtherBackground = 0x3FFFFF;

// The identifier made from "EEEEEEEE-EEEE-EEEE-EEEEEEEEEEEEEEEE", built once.
const CUUID& RunningTaskMarkerUUID();
unsigned long RunningTaskPausedBackground(int pauseReason);

// The row of a reported task; the start time (agent clock) less clockDifference (agent time
// minus console time, seconds). Counts beyond the columns' range are clamped.
std::unique_ptr<CRowDeployTaskRunning> MakeRunningTaskRow(const CRowDeployAgent::SRunningTaskEx& task,
                                                          std::int64_t clockDifference);
// The probe that finds the row of (agent, TID) by its key text.
std::wstring RunningTaskKeyText(const std::wstring& agentName, unsigned int threadId);

// The marker text colour, as the task UUID asks.
void ApplyRunningTaskMarkerColor(CRowDeployTaskRunning& row);
// The background of the reason, or none for reason 0.
void ApplyRunningTaskPauseColor(CRowDeployTaskRunning& row, int pauseReason);

} // namespace kez::taskviews
