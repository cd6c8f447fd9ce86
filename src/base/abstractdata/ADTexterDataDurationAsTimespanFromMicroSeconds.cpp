/*
 * Gives two marker values their own text and formats all others as a duration in milliseconds.
 */
#include "base/abstractdata/ADTexterDataDurationAsTimespanFromMicroSeconds.h"

#include "base/utilities/FormatUtilities.h"

std::wstring& ADTexterDataDurationAsTimespanFromMicroSeconds::GetText(std::wstring& out,
                                                                      const std::uint64_t& microseconds) const
{
    // The markers are tested before the division, so 999 microseconds, which divides to 0 ms, is
    // still formatted as a duration.
    if (microseconds == 0)
        out = L"Not finished yet";
    else if (microseconds == ~std::uint64_t{0})
        out = L"Determining...";
    else
        out = KezUtilities::FormatDurationMs(microseconds / 1000, false);
    return out;
}
