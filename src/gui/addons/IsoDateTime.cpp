#include "gui/addons/IsoDateTime.h"

#include "base/platform/kezdbi/VQZAddonXML.h"
#include "base/utilities/FormatUtilities.h"

#include <optional>

namespace {

bool IsLeapYear(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The ranges the calendar allows; the C runtime would roll 31 April over to 1 May instead.
bool FieldsInRange(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1601 || year > 9999 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59)
        return false;
    const unsigned days = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    return day >= 1 && day <= days;
}

} // namespace

bool ParseIsoDateTime(const std::string& text, SYSTEMTIME& local)
{
    local = SYSTEMTIME{};
    CTimeVQZA time;
    if (!CVQZAddonXML::ParseDateTime(text, time))
        return false;
    const std::optional<SYSTEMTIME> converted = KezUtilities::LocalSystemTime(time.GetTime());
    if (!converted)
        return false;
    local = *converted;
    local.wDayOfWeek = 0;
    local.wMilliseconds = 0;
    return true;
}

bool FormatIsoDateTime(const SYSTEMTIME& local, std::wstring& text)
{
    if (!FieldsInRange(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond))
        return false;
    const std::optional<std::int64_t> time = KezUtilities::TimeOfLocalSystemTime(local);
    std::string utf8;
    if (!time || !CVQZAddonXML::FormatDateTime(CTimeVQZA(*time), utf8))
        return false;
    text.assign(utf8.begin(), utf8.end());
    return true;
}
