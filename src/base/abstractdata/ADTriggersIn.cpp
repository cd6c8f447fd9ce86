/*
 * Gives a task schedule its default, text and order. Both the text and the order rest on
 * STriggersIn::GetNextRunTime, whose result is either a number of seconds or a marker for a
 * special state.
 */
#include "base/abstractdata/ADTriggersIn.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/utilities/FormatUtilities.h"

std::wstring KezAD::FormatTriggerCountdown(std::int64_t seconds)
{
    // Negative values are raised to 0 first, since a cast of -5 to unsigned would give a huge
    // duration.
    return KezUtilities::FormatDuration(seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0, true, true);
}

STriggersIn KezAD::ADValueTraits<STriggersIn>::MakeDefault()
{
    STriggersIn trigger;
    // The other fields keep what STriggersIn's own construction gives them.
    trigger.Realtime = true;
    return trigger;
}

std::wstring& KezAD::ADValueTraits<STriggersIn>::GetText(std::wstring& out, const STriggersIn& v)
{
    std::int64_t next = 0;
    const std::int64_t seconds = STriggersIn::GetNextRunTime(v, &next);
    // Markers must be caught here, before the result is used as a number of seconds.
    switch (seconds) {
    case STriggersIn::Unavailable:
        out = L"Unavailable!";
        return out;
    case STriggersIn::Expired:
        out = L"Expired!";
        return out;
    case STriggersIn::NotYetSupported:
        out = L"Not yet supported!";
        return out;
    case STriggersIn::Unpredictable:
        // ADTexterDataTriggersIn shows this same state as "Uncalculable!".
        out = L"Unpredictable!";
        return out;
    case STriggersIn::RealtimeTask:
        out = L"Realtime";
        return out;
    default:
        break;
    }
    // Built on the first call that gets here and shared by later ones.
    static const ADTexterDataLocaleDateTime s_date(/*withSeconds=*/true, /*dateForm=*/true, /*timeFirst=*/false, L" ",
                                                   L"", L"N/A", /*withMinutes=*/true, /*useUserDatePattern=*/false,
                                                   /*useUserTimePattern=*/false);
    std::wstring date;
    s_date.GetText(date, CTimeVQZA(next));
    out = FormatTriggerCountdown(seconds) + L" (" + date + L")";
    return out;
}

bool KezAD::ADValueTraits<STriggersIn>::IsLess(const STriggersIn& a, const STriggersIn& b)
{
    // The casts change the order of negative results: -1 becomes the largest 64-bit number and so
    // sorts after a countdown of 60.
    return static_cast<std::uint64_t>(STriggersIn::GetNextRunTime(a)) <
           static_cast<std::uint64_t>(STriggersIn::GetNextRunTime(b));
}
