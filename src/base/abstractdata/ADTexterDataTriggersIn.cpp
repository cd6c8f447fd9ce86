/*
 * Shows the result of STriggersIn::GetNextRunTime. A special result gives a fixed text at once;
 * otherwise the two flags choose the countdown, the date or both.
 */
#include "base/abstractdata/ADTexterDataTriggersIn.h"

#include "base/platform/dbcommon/TimeVQZA.h"

const wchar_t* ADTexterDataTriggersIn::GetSpecialText(std::int64_t result)
{
    switch (result) {
    case STriggersIn::Unavailable:
        return L"Unavailable!";
    case STriggersIn::Expired:
        return L"Expired!";
    case STriggersIn::NotYetSupported:
        return L"Not yet supported!";
    case STriggersIn::Unpredictable:
        return L"Uncalculable!";
    case STriggersIn::RealtimeTask:
        return L"Realtime";
    default:
        return nullptr;
    }
}

std::wstring& ADTexterDataTriggersIn::GetText(std::wstring& out, const STriggersIn& trigger) const
{
    std::int64_t next = 0;
    const std::int64_t seconds = STriggersIn::GetNextRunTime(trigger, &next);
    // Special results are handled before the flags, so "Expired!" appears even with both parts
    // switched off, and a marker is not formatted as a number of seconds.
    if (const wchar_t* special = GetSpecialText(seconds)) {
        out = special;
        return out;
    }
    out.clear();
    if (!m_bShowCountdown && !m_bShowNextRunTime)
        return out;

    const std::wstring countdown = m_bShowCountdown ? KezAD::FormatTriggerCountdown(seconds) : std::wstring();
    std::wstring date;
    if (m_bShowNextRunTime)
        m_date.GetText(date, CTimeVQZA(next));
    // Separator and suffix are used only when both parts show. With " (" and ")" the
    // countdown-first form reads "countdown (date)".
    if (!m_bShowNextRunTime)
        out = countdown;
    else if (!m_bShowCountdown)
        out = date;
    else if (m_bNextRunTimeFirst)
        out = date + m_strSeparator + countdown + m_strSuffix;
    else
        out = countdown + m_strSeparator + date + m_strSuffix;
    return out;
}
