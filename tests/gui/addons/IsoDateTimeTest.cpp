/*
 * Checks the conversion between stored UTC texts such as 2020-02-29T13:05:00Z and local SYSTEMTIME
 * values, in both directions. The fixture sets the zone to Central Europe before each test, so the
 * expected hours do not depend on the machine that runs them. Two table tests take one direction
 * each, and a last test chains both functions over several zones and compares the result with the
 * text it began with.
 */
#include "gui/addons/IsoDateTime.h"

#include "support/SystemTimes.h"
#include "support/TimeZoneFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares all eight fields, weekday and milliseconds included, so two times that differ only in
// wDayOfWeek count as different.
bool Same(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wDayOfWeek == b.wDayOfWeek &&
           a.wMilliseconds == b.wMilliseconds;
}

class IsoDateTimeTest : public kez::test::TimeZoneFixture
{
protected:
    void SetUp() override
    {
        TimeZoneFixture::SetUp();
        SetTimeZone(kCentralEurope);
    }
};

TEST_F(IsoDateTimeTest, StoredUtcTextsReadAsLocalTime)
{
    struct Case
    {
        const char* text;
        bool ok;
        SYSTEMTIME local;
    };
    const Case cases[] = {
        {"2020-02-29T13:05:00Z", true, kez::test::MakeSystemTime(2020, 2, 29, 14, 5, 0)},  // winter: UTC+1
        {"2021-07-01T22:30:15Z", true, kez::test::MakeSystemTime(2021, 7, 2, 0, 30, 15)},  // summer: UTC+2, next day
        {"2021-03-28T00:59:59Z", true, kez::test::MakeSystemTime(2021, 3, 28, 1, 59, 59)}, // just before the change
        {"2021-03-28T01:00:00Z", true, kez::test::MakeSystemTime(2021, 3, 28, 3, 0, 0)},   // just after it
        {"1970-01-01T00:00:00Z", true, kez::test::MakeSystemTime(1970, 1, 1, 1, 0, 0)},
        {"2020-2-9T3:5:7Z", true, kez::test::MakeSystemTime(2020, 2, 9, 4, 5, 7)},       // the widths are maxima
        {"2020-02-29T13:05:00", true, kez::test::MakeSystemTime(2020, 2, 29, 14, 5, 0)}, // the Z is not read
        {"", false, {}},
        {"2020-02-29", false, {}},
        {"2020-02-29T13:05Z", false, {}},
        {"garbage", false, {}},
        {"2021-02-29T00:00:00Z", false, {}},
        {"2020-13-01T00:00:00Z", false, {}},
        {"2020-04-31T00:00:00Z", false, {}},
        {"2020-01-01T24:00:00Z", false, {}},
        {"2020-01-01T00:60:00Z", false, {}},
        {"2020-00-10T00:00:00Z", false, {}},
    };
    for (const Case& c : cases) {
        // The target starts with values that no case expects. A failed parse has to clear it,
        // since the failing cases expect an all-zero SYSTEMTIME.
        SYSTEMTIME local = kez::test::MakeSystemTime(1, 1, 1, 1, 1, 1);
        EXPECT_EQ(ParseIsoDateTime(c.text, local), c.ok) << c.text;
        EXPECT_TRUE(Same(local, c.local)) << c.text << ": " << local.wYear << "-" << local.wMonth << "-" << local.wDay
                                          << " " << local.wHour << ":" << local.wMinute << ":" << local.wSecond;
    }
}

TEST_F(IsoDateTimeTest, LocalTimesAreStoredAsUtcTexts)
{
    struct Case
    {
        SYSTEMTIME local;
        bool ok;
        const wchar_t* text;
    };
    // The second case crosses midnight: 00:30:15 on 2 July at UTC+2 is 22:30:15 on 1 July. Noon on
    // 31 October 2021 lies after that day's change back to winter time, so only one hour is taken
    // off.
    const Case cases[] = {
        {kez::test::MakeSystemTime(2020, 2, 29, 14, 5, 0), true, L"2020-02-29T13:05:00Z"},
        {kez::test::MakeSystemTime(2021, 7, 2, 0, 30, 15), true, L"2021-07-01T22:30:15Z"},
        {kez::test::MakeSystemTime(2021, 10, 31, 12, 0, 0), true, L"2021-10-31T11:00:00Z"},
        {kez::test::MakeSystemTime(2020, 2, 30, 0, 0, 0), false, L"unchanged"},
        {kez::test::MakeSystemTime(2020, 1, 1, 25, 0, 0), false, L"unchanged"},
        {kez::test::MakeSystemTime(0, 0, 0, 0, 0, 0), false, L"unchanged"},
    };
    for (const Case& c : cases) {
        // Here a failed call must leave the target alone, the reverse of ParseIsoDateTime, which
        // zeroes it.
        std::wstring text = L"unchanged";
        EXPECT_EQ(FormatIsoDateTime(c.local, text), c.ok) << c.text;
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(IsoDateTimeTest, ATextSurvivesTheWayThroughLocalTimeInEveryZone)
{
    // These zone strings count hours west of Greenwich as positive: EST5EDT is UTC-5 and NPT-5:45
    // is UTC+5:45. None of the texts falls into the repeated hour in autumn, where one local time
    // stands for two UTC times and the way back would be ambiguous.
    for (const char* zone : {"UTC0", kCentralEurope, "EST5EDT,M3.2.0,M11.1.0", "NPT-5:45"}) {
        SetTimeZone(zone);
        for (const char* text : {"2020-02-29T13:05:00Z", "2021-07-01T22:30:15Z", "1999-12-31T23:59:59Z"}) {
            SYSTEMTIME local{};
            ASSERT_TRUE(ParseIsoDateTime(text, local)) << zone << " " << text;
            std::wstring back;
            ASSERT_TRUE(FormatIsoDateTime(local, back)) << zone << " " << text;
            EXPECT_EQ(back, std::wstring(text, text + std::char_traits<char>::length(text))) << zone;
        }
    }
}

} // namespace
