#pragma once

// A CTimeVQZA that holds a duration in seconds ("Running since", "Logged in since"), shown
// as "2d, 3h, 0m, 5s"; 0 and negative spans show "0s".

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"

#include <string>

struct ADTexterDataAsTimeSpan
{
    std::wstring& GetText(std::wstring& out, const CTimeVQZA& span) const;
};
