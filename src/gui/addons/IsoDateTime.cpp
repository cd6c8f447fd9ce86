/*
 * Converts between stored UTC texts and local times by way of a count of seconds since 1970. Both
 * directions pass the same calendar check before they convert, so both refuse the same impossible
 * dates.
 */
#include "gui/addons/IsoDateTime.h"

#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/utilities/FormatUtilities.h"

#include <cstdio>
#include <ctime>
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
    // The month is known to be 1 to 12 here, which keeps the index inside the table. February 2024
    // gives 28 + 1 = 29 days, February 1900 stays at 28.
    const unsigned days = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    return day >= 1 && day <= days;
}

} // namespace

bool ParseIsoDateTime(const std::string& text, SYSTEMTIME& local)
{
    local = SYSTEMTIME{};
    unsigned short year = 0;
    unsigned short month = 0;
    unsigned short day = 0;
    unsigned short hour = 0;
    unsigned short minute = 0;
    unsigned short second = 0;
    // The count covers the six numbers only, so the closing Z does not decide the result.
    if (std::sscanf(text.c_str(), "%4hu-%2hu-%2huT%2hu:%2hu:%2huZ", &year, &month, &day, &hour, &minute, &second) != 6)
        return false;
    if (!FieldsInRange(year, month, day, hour, minute, second))
        return false;
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm reads the fields as UTC; mktime would take them as local time and shift the result by
    // the zone's offset.
    const std::time_t time = timegm(&utc);
    const std::optional<SYSTEMTIME> converted = KezUtilities::LocalSystemTime(static_cast<std::int64_t>(time));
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
    if (!time)
        return false;
    std::string utf8;
    if (!CVQZAddonXML::FormatDateTime(CTimeVQZA(*time), utf8))
        return false;
    text.assign(utf8.begin(), utf8.end());
    return true;
}
