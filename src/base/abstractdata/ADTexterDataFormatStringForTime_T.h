#pragma once

// A time in local time through a fixed strftime-style pattern ("%Y-%m-%d %H:%M:%S"); empty
// when the time cannot be converted. The pattern is the program's, never the user's.

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"

#include <string>
#include <utility>

class ADTexterDataFormatStringForTime_T
{
public:
    explicit ADTexterDataFormatStringForTime_T(std::wstring format) : m_strFormat(std::move(format)) {}

    std::wstring& GetText(std::wstring& out, const CTimeVQZA& time) const;
    const std::wstring& GetFormat() const { return m_strFormat; }

private:
    std::wstring m_strFormat;
};
