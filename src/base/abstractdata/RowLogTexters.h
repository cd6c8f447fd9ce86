#pragma once

// The texts of the events-log columns: the event level and the event time.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"

#include <string>

// 0 "None", 1 "Update", 2 "Info", 4 "Warning", 8 "Error"; any other level "0x" and its
// code in lower-case hexadecimal.
struct ADTexterDataLogEvent
{
    std::wstring& GetText(std::wstring& out, const unsigned int& level) const;
};

// "yy-MM-dd HH:mm:ss" in local time, whatever the user's own formats are, so that log
// lines sort as text; 0 gives "N/A", a negative time "unavailable!".
struct ADTexterEventTime
{
    std::wstring& GetText(std::wstring& out, const CTimeVQZA& time) const;
};
