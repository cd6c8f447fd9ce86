#pragma once

// The date and time pickers of the task schedules: their display format and the time they hold.

#include <cstdint>
#include <optional>
#include <string>

class CDateTimeCtrl;

namespace kez::controls {

// The user's short date pattern, a blank and the user's time pattern.
std::wstring DateTimePickerFormat();
// The picker's local time in seconds since 1970; none when it holds no valid time.
std::optional<std::int64_t> TimeOfPicker(const CDateTimeCtrl& picker);

} // namespace kez::controls
