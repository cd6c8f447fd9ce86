/*
 * Pins the text helpers behind the task report: the texts for stop codes and the formatting of
 * times in UTC, in local time and from a SYSTEMTIME. The cases are tables of input and exact
 * output. Seconds outside 0 to 32535215999, the last second of the year 3000, give an empty string
 * in both zones of display.
 */
#include "base/deploy/xml/DeployTaskReportText.h"

#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

TEST(DeployTaskStopReason, NamesTheListedCodes)
{
    // Compared to the last character: the text of code 43 ends with a full stop, that of 51 does
    // not. Some codes share a text, such as 9 with 10 and 11 with 18.
    const struct
    {
        std::int32_t code;
        const wchar_t* text;
    } cases[] = {
        {1, L"currently running"},
        {2, L"finished successful"},
        {9, L"finished unexpectedly. Cannot connect to source servers"},
        {10, L"finished unexpectedly. Cannot connect to source servers"},
        {11, L"finished unexpectedly. Cannot create destination path"},
        {18, L"finished unexpectedly. Cannot create destination path"},
        {15, L"finished unexpectedly. Could not create open task file"},
        {30, L"Folders could not be deleted in real time"},
        {43, L"stopped. Unknown stop reason."},
        {51, L"stopped. Unknown stop reason"},
        {52, L"resumed. User decided to resume task ignoring the \"out of synch\" warning"},
        {110, L"paused. Task paused because temporary operations are applied to rebuild structure. The task will be "
              L"resumed automatically."},
        {135, L"finished unexpectedly. Kez Tavik data cannot be synched"},
        {145, L"finished unexpectedly. Cannot set modification dates to files"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDeployTaskStopReasonText(c.code), c.text) << c.code;
}

TEST(DeployTaskStopReason, OtherCodesAreUnknown)
{
    // The smallest value is written as a subtraction because 2147483648 does not fit in int and
    // would give the list mixed types.
    for (std::int32_t code :
         {0, -1, -2147483647 - 1, 33, 34, 48, 49, 50, 66, 79, 111, 112, 136, 137, 138, 146, 2147483647})
        EXPECT_EQ(GetDeployTaskStopReasonText(code), L"unknown") << code;
    int known = 0;
    // The range holds 151 codes. Of the codes tested above 14 lie in it, and 147 to 150 are
    // unknown too, so 151 - 18 = 133. Adding or removing a text changes this number.
    for (std::int32_t code = 0; code <= 150; ++code)
        known += GetDeployTaskStopReasonText(code) != L"unknown";
    EXPECT_EQ(known, 133);
}

TEST(DeployTaskTimeText, UtcIsTheSameInEveryZone)
{
    const struct
    {
        std::int64_t time;
        const char* text;
    } cases[] = {
        {0, "1970.01.01 00:00:00"},
        {951782400, "2000.02.29 00:00:00"},
        {1767225599, "2025.12.31 23:59:59"},
        {32535215999, "3000.12.31 23:59:59"},
        {32535216000, ""},
        {-1, ""},
        {INT64_MIN, ""},
        {INT64_MAX, ""},
    };
    for (const char* zone : {"UTC0", "EST5", "UTC-13"}) {
        kez::test::ScopedTimeZone timeZone(zone);
        for (const auto& c : cases)
            EXPECT_EQ(FormatTimeUtc(c.time), c.text) << zone << " " << c.time;
    }
}

TEST(DeployTaskTimeText, LocalFollowsTheZone)
{
    // The limits apply to the time passed in, not to the local result: -1 is refused although it
    // falls in 1970 at UTC-2, and 0 is accepted although EST5 puts it in 1969.
    const struct
    {
        const char* zone;
        std::int64_t time;
        const char* text;
    } cases[] = {
        {"UTC0", 0, "1970.01.01 00:00:00"},
        {"EST5", 0, "1969.12.31 19:00:00"},
        {"UTC-2", 0, "1970.01.01 02:00:00"},
        {"UTC-2", 1767225599, "2026.01.01 01:59:59"},
        {"UTC-2", -1, ""},
        {"UTC-2", 32535216000, ""},
    };
    for (const auto& c : cases) {
        kez::test::ScopedTimeZone timeZone(c.zone);
        EXPECT_EQ(FormatTimeLocal(c.time), c.text) << c.zone << " " << c.time;
    }
}

TEST(DeployTaskTimeText, SystemTimeFields)
{
    SYSTEMTIME systemTime{};
    systemTime.wYear = 7;
    systemTime.wMonth = 3;
    systemTime.wDayOfWeek = 6;
    systemTime.wDay = 4;
    systemTime.wHour = 5;
    systemTime.wMinute = 6;
    systemTime.wSecond = 9;
    systemTime.wMilliseconds = 999;
    EXPECT_EQ(FormatSystemTime(systemTime), "0007.03.04 05:06:09");
    // Fields are printed without a range check: year 7 is padded to four digits, 65535 keeps all
    // five, and 60 seconds stay 60. The weekday and the milliseconds leave no trace.
    systemTime.wYear = 65535;
    systemTime.wSecond = 60;
    EXPECT_EQ(FormatSystemTime(systemTime), "65535.03.04 05:06:60");
}

} // namespace
