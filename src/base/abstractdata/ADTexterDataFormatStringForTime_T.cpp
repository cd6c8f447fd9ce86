/*
 * Breaks a time into local calendar fields and formats them with the stored pattern.
 */
#include "base/abstractdata/ADTexterDataFormatStringForTime_T.h"

#include "base/utilities/FormatUtilities.h"

#include <ctime>
#include <cwchar>

std::wstring& ADTexterDataFormatStringForTime_T::GetText(std::wstring& out, const CTimeVQZA& time) const
{
    out.clear();
    struct tm local = {};
    const __int64 seconds = time.GetTime();
    if (!KezUtilities::LocalTime(&local, seconds, false))
        return out;
    wchar_t buffer[255] = {};
    // wcsftime returns 0 when the text and its terminator do not fit in the 255 characters; the
    // buffer is then unusable and out stays empty.
    if (std::wcsftime(buffer, sizeof(buffer) / sizeof(buffer[0]), m_strFormat.c_str(), &local) > 0)
        out = buffer;
    return out;
}
