#pragma once

// What the deploy-task sheet stores: the scheduler row's times, interval and name from the
// Schedule page's record, and the search entry's final form.

#include "base/abstractdata/VXMLDeployTaskCommand.h"

#include <cstdint>
#include <string>

namespace kez::tasks {

// The scheduler interval: 300 for a realtime task; for the recurring trigger modes the
// count times the unit's seconds or the calendar unit's code (another unit: the count as
// seconds); 1 otherwise.
std::int32_t DeployTaskInterval(bool bRealTime, std::int32_t iTriggerMode, std::int32_t iUnit, std::int32_t iCount);
// Start and end of the row: once immediate none, once start = end, recurring both,
// recurring forever the start alone.
void DeployTaskTimes(std::int32_t iTriggerMode, std::int64_t i64PageStart, std::int64_t i64PageEnd,
                     std::int64_t& i64Start, std::int64_t& i64End);
// The name of a task stored without one: the trigger mode's text.
std::wstring DeployTaskDefaultName(std::int32_t iTriggerMode);
// An add-on search drops the name search; otherwise the name becomes the free-text form of
// the text. Add-on and free-text searches clear every criterion but name, type, folder and
// subfolder flag.
void FinishDeployTaskSearchEntry(SDeployTaskSearchEntry& entry, bool bFreeText, std::uint32_t uiWhereMode);

} // namespace kez::tasks
