#include "base/abstractdata/ADTexterDataAsTimeSpan.h"

#include "base/utilities/FormatUtilities.h"

#include <cstdint>

std::wstring& ADTexterDataAsTimeSpan::GetText(std::wstring& out, const CTimeVQZA& span) const
{
    // A span below 0 (clocks that disagree) is no span yet, not an age of the universe.
    const std::int64_t seconds = span.GetTime();
    out = KezUtilities::FormatDuration(seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0, false, true);
    return out;
}
