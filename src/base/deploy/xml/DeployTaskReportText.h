#pragma once

// The plain-text report of a finished deploy task that the journal window shows, and the
// texts it is made of.

#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <string>

// The summary report of a deploy-task journal entry's "Data" text: name, id, status, servers,
// counts, times (UTC), owner and text, one label per line. Data that cannot be read gives the
// labels with empty values, zeros and 1970.01.01 00:00:00 as both times.
std::wstring GetDeployTaskFinishedDataText(const std::wstring& data);
// The summary report followed by the errors and warnings and then the unsuccessful files; a
// list without entries adds nothing, not even its heading.
std::wstring GetDeployTaskJournalText(const std::wstring& data);

// The text of a deploy task's stop-reason code; "unknown" for a code without one.
std::wstring GetDeployTaskStopReasonText(std::int32_t code);

// "YYYY.MM.DD hh:mm:ss" of a time in seconds since 1970-01-01 00:00 UTC, in UTC; empty for a
// negative time or one after the year 3000.
std::string FormatTimeUtc(std::int64_t time);
// The same in the local time of this machine, through FormatSystemTime; empty when the time
// cannot be converted (same range as FormatTimeUtc).
std::string FormatTimeLocal(std::int64_t time);
// "%04d.%02d.%02d %02d:%02d:%02d" over year, month, day, hour, minute and second.
std::string FormatSystemTime(const SYSTEMTIME& systemTime);
