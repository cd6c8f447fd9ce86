#pragma once

// A duration in microseconds (the session history), shown to the millisecond:
// "1m, 5s, 120ms", "250ms". 0 is a borrowing not given back yet ("Not finished yet"); all
// bits set is one still being measured ("Determining...").

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"

#include <cstdint>
#include <string>

struct ADTexterDataDurationAsTimespanFromMicroSeconds
{
    std::wstring& GetText(std::wstring& out, const std::uint64_t& microseconds) const;
};
