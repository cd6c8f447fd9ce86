#include "base/abstractdata/RowLogTexters.h"

#include "base/utilities/FormatUtilities.h"

#include <cwchar>

std::wstring& ADTexterDataLogEvent::GetText(std::wstring& out, const unsigned int& level) const
{
    switch (level) {
    case 0:
        out = L"None";
        break;
    case 1:
        out = L"Update";
        break;
    case 2:
        out = L"Info";
        break;
    case 4:
        out = L"Warning";
        break;
    case 8:
        out = L"Error";
        break;
    default: {
        wchar_t buffer[16];
        std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L"0x%x", level);
        out = buffer;
        break;
    }
    }
    return out;
}

std::wstring& ADTexterEventTime::GetText(std::wstring& out, const CTimeVQZA& time) const
{
    const __int64 t = time.GetTime();
    if (t == 0) {
        out = L"N/A";
        return out;
    }
    if (t < 0) {
        out = L"unavailable!";
        return out;
    }
    // The time formatter replaces only the time pictures and the date formatter then only
    // the date pictures, so both passes together fill the one fixed pattern.
    const std::wstring withTime = KezUtilities::FormatTime(t, L"yy-MM-dd HH:mm:ss", true, std::wstring(), true);
    return KezUtilities::FormatDate(out, t, withTime.c_str(), true, std::wstring());
}
