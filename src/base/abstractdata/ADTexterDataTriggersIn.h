#pragma once

// The text of a task's schedule in the task lists and the shutdown-task line: the countdown
// to the next run ("3d, 00h, 02m, 05s"), its local date and time, or both joined by a
// separator and followed by a suffix; a special state gives its own text ("Expired!",
// "Uncalculable!", "Realtime", ...).

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTriggersIn.h"

#include <cstdint>
#include <string>
#include <utility>

class ADTexterDataTriggersIn
{
public:
    ADTexterDataTriggersIn(ADTexterDataLocaleDateTime date, bool showCountdown, bool showNextRunTime,
                           bool nextRunTimeFirst, std::wstring separator, std::wstring suffix)
        : m_date(std::move(date)), m_bShowCountdown(showCountdown), m_bShowNextRunTime(showNextRunTime),
          m_bNextRunTimeFirst(nextRunTimeFirst), m_strSeparator(std::move(separator)), m_strSuffix(std::move(suffix))
    {
    }

    // The text of a special result of STriggersIn::GetNextRunTime; null for any other value.
    static const wchar_t* GetSpecialText(std::int64_t result);

    std::wstring& GetText(std::wstring& out, const STriggersIn& trigger) const;

private:
    ADTexterDataLocaleDateTime m_date;
    bool m_bShowCountdown;
    bool m_bShowNextRunTime;
    bool m_bNextRunTimeFirst;
    std::wstring m_strSeparator;
    std::wstring m_strSuffix;
};

using ADTexterTriggersIn = ADTexter<STriggersIn, ADTexterDataTriggersIn>;
