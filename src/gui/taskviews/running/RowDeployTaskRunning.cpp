/*
 * Turns an agent's running-task record into a coloured list row and supplies the texts and colours
 * of pause reasons. MakeRunningTaskRow converts the start time to the console's clock, fits the
 * counts into the columns and then applies both colours. The marker colour depends on the task
 * UUID and the pause colour on the reason, and each can also be applied to an existing row.
 */
#include "gui/taskviews/running/RowDeployTaskRunning.h"

#include "base/abstractdata/VListCtrlColor.h"

#include <algorithm>
#include <limits>

namespace {

// Values of the wire's 64-bit counts in a 32-bit column.
template <class T, class V> T Clamp(V value)
{
    // Tested before the cast to unsigned, where a negative count would turn into a huge one.
    if (value < 0)
        return 0;
    // For a 32-bit column 5,000,000,000 becomes 4,294,967,295 instead of wrapping to 705,032,704.
    return static_cast<T>(std::min<std::uint64_t>(static_cast<std::uint64_t>(value), std::numeric_limits<T>::max()));
}

} // namespace

std::wstring& ADTexterDataDeployTaskPaused::GetText(std::wstring& out, const short& reason) const
{
    switch (reason) {
    case 0:
        out = L"No";
        break;
    case 1:
        out = L"Yes";
        break;
    case 2:
        out = L"Yes (by agent - general problem)";
        break;
    case 3:
        out = L"Yes (by agent - servers offline)";
        break;
    case 4:
        out = L"Yes (by other agent - temporary operations)";
        break;
    default:
        out = L"Yes (internal reason)";
        break;
    }
    return out;
}

namespace kez::taskviews {

const CUUID& RunningTaskMarkerUUID()
{
    static const CUUID s_marker("EEEEEEEE-EEEE-EEEE-EEEEEEEEEEEEEEEE");
    return s_marker;
}

namespace {
// Built while the program starts, before any thread compares with it.
[[maybe_unused]] const CUUID& g_marker = RunningTaskMarkerUUID();
} // namespace

// Expects a non-zero reason: 0 would fall through to the colour of the other pauses, which is why
// ApplyRunningTaskPauseColor handles 0 itself.
unsigned long RunningTaskPausedBackground(int pauseReason)
{
    if (pauseReason == 1)
        return kRunningTaskPausedBackground;
    if (pauseReason == 3)
        return kRunningTaskPausedServersOfflineBackground;
    return kRunningTaskPausedOtherBackground;
}

std::unique_ptr<CRowDeployTaskRunning> MakeRunningTaskRow(const CRowDeployAgent::SRunningTaskEx& task,
                                                          std::int64_t clockDifference)
{
    // With the agent 60 s ahead, a start at 1000 on its clock is 940 on the console's.
    const auto started = static_cast<std::int64_t>(task.startTime) - clockDifference;
    auto row = std::make_unique<CRowDeployTaskRunning>(
        task.agentName, task.threadId, task.name, task.taskUUID,
        task.sourceServerBeforeAt + L"@" + task.sourceServerAfterAt, Clamp<unsigned int>(task.totalAmount),
        Clamp<unsigned int>(task.actualAmount), CTimeVQZA(started), task.recovered,
        static_cast<short>(task.pauseReason & 0xFFFF), task.owner, task.taskType, task.taskState,
        Clamp<unsigned long>(task.updateQueueSize), Clamp<unsigned long>(task.verifiedQueueSize),
        task.currentObjectUUID, task.currentObject, task.currentTargetServer, task.currentProgress);
    ApplyRunningTaskMarkerColor(*row);
    // Reads the reason back from the row, so the colour follows the same 16-bit value as the
    // column's text.
    ApplyRunningTaskPauseColor(*row, row->GetPaused());
    return row;
}

std::wstring RunningTaskKeyText(const std::wstring& agentName, unsigned int threadId)
{
    return CRowDeployTaskRunningPrimaryKey(agentName, threadId).GetKeyText();
}

void ApplyRunningTaskMarkerColor(CRowDeployTaskRunning& row)
{
    if (row.GetTaskUUID() == RunningTaskMarkerUUID())
        row.SetColor(CVListCtrlColor(kRunningTaskMarkerTextColor, true), 0, CVListCtrlColorInfo::kTextColor);
}

void ApplyRunningTaskPauseColor(CRowDeployTaskRunning& row, int pauseReason)
{
    // Reason 0 has to remove the background, because a resumed task's row still carries the one of
    // its pause. The call names the background alone, not the marker's text colour.
    if (pauseReason == 0)
        row.RemoveColor(0, CVListCtrlColorInfo::kBackgroundColor);
    else
        row.SetColor(CVListCtrlColor(RunningTaskPausedBackground(pauseReason), true), 0,
                     CVListCtrlColorInfo::kBackgroundColor);
}

} // namespace kez::taskviews
