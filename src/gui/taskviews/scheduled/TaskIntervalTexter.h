#pragma once

// The text of a scheduled task's interval ("Once", "Each minute", "Every 2 hours", "Monthly",
// "On modification events", ...), the Interval column's and the details pane's.

#include "base/abstractdata/ADPolicies.h"

#include <cstdint>
#include <string>

struct ADTexterDataTaskInterval
{
    std::wstring& GetText(std::wstring& out, const long& interval) const;
};

using ADTexterTaskInterval = ADTexter<long, ADTexterDataTaskInterval>;

namespace kez::taskviews {

std::wstring FormatTaskInterval(std::int32_t interval);

} // namespace kez::taskviews
