/*
 * Checks the texts that KezUtilities builds from times, durations, numbers, byte sizes, checksums
 * and small codes, and the conversions behind them. The fixture fixes time zone and locale, so
 * exact strings can be compared; tests switch to German or to a custom locale record where
 * separators or formats matter. Most tests run a table of inputs and expected texts. Failed checks
 * in the tested code land in a recording report UI. A test that provokes one must consume it with
 * ExpectOneReport before it provokes the next.
 */
#include "base/utilities/FormatUtilities.h"

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/win/Clock.h"
#include "base/platform/win/Locale.h"
#include "base/utilities/LocaleInfo.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "support/TimeZoneFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

using KezUtilities::FormatDate;
using KezUtilities::FormatDateTime;
using KezUtilities::FormatTime;

constexpr __int64 kNov14 = 1700000000;     // 2023-11-14 22:13:20 UTC, a Tuesday
constexpr __int64 kJul22 = 1690000000;     // 2023-07-22 04:26:40 UTC
constexpr __int64 kBeforeDst = 1679792399; // 2023-03-26 00:59:59 UTC, the last second of CET

// Fixes the time zone and the user's conventions for one test. Every failed check here
// is fatal, and a second fatal report ends the process: each case that reports starts
// from a fresh record.
class FormatUtilitiesTest : public kez::test::TimeZoneFixture
{
protected:
    // Takes the record as it is, checks it and then forgets it, so the next provoking call starts
    // from zero again. If the count is not 1, the ASSERT returns early and the record stays.
    static void ExpectOneReport(int kind)
    {
        const auto& ui = KezDebug::GetRecordingErrorReportUi();
        ASSERT_EQ(ui.GetReportCount(), 1u);
        EXPECT_EQ(ui.GetLastReport().report.kind, kind);
        EXPECT_FALSE(ui.GetLastReport().report.continuable);
        ForgetReports();
    }

    // Also used after calls that fail on purpose, to show that the failure was a quiet one.
    static void ExpectNoReport() { EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u); }
};

TEST_F(FormatUtilitiesTest, DatesInTheUsersFormats)
{
    // With a null picture the user's own format applies, and the flag picks the short form (true)
    // or the long one (false). A given picture replaces both.
    EXPECT_EQ(FormatDate(kNov14, nullptr, true, L""), L"11/14/2023");
    EXPECT_EQ(FormatDate(kNov14, nullptr, false, L""), L"Tuesday, November 14, 2023");
    EXPECT_EQ(FormatDate(kNov14, L"yy-MM-dd", true, L""), L"23-11-14");
    EXPECT_EQ(FormatDate(kNov14, L"ddd d MMM", true, L""), L"Tue 14 Nov");
    UseLocale(German());
    EXPECT_EQ(FormatDate(kNov14, nullptr, true, L""), L"14.11.2023");

    std::wstring out = L"stale";
    // This overload returns its own output argument, hence the comparison of addresses. The stale
    // text must be gone afterwards.
    EXPECT_EQ(&FormatDate(out, kNov14, L"yyyy", true, L""), &out);
    EXPECT_EQ(out, L"2023");
}

TEST_F(FormatUtilitiesTest, TimesFollowTheMinuteAndSecondFlags)
{
    struct SCase
    {
        bool withSeconds;
        bool withMinutes;
        const wchar_t* text;
    };
    // Seconds depend on minutes: without minutes the time shrinks to "10 PM", even when seconds
    // are asked for.
    const std::vector<SCase> cases = {
        {true, true, L"10:13:20 PM"},
        {false, true, L"10:13 PM"},
        {true, false, L"10 PM"},
        {false, false, L"10 PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTime(kNov14, nullptr, c.withSeconds, L"", c.withMinutes), c.text) << c.text;
    // An explicit picture overrules the flags: the minutes appear although both flags are false.
    EXPECT_EQ(FormatTime(kNov14, L"HH':'mm", false, L"", false), L"22:13");
    UseLocale(German());
    EXPECT_EQ(FormatTime(kNov14, nullptr, true, L"", true), L"22:13:20");
}

TEST_F(FormatUtilitiesTest, DateTextsFollowTheTimeZone)
{
    struct SCase
    {
        const char* tz;
        __int64 time;
        const wchar_t* text;
    };
    // A POSIX time zone rule. The sign is the reverse of the usual one, so CET-1 is one hour ahead
    // of UTC. Summer time runs from the last Sunday in March to the last Sunday in October.
    const char* cet = "CET-1CEST,M3.5.0,M10.5.0/3";
    // In winter 22:13:20 UTC becomes 23:13:20, and an hour later the date changes as well. In July
    // the offset is two hours, so 04:26:40 becomes 06:26:40. kBeforeDst and the second after it
    // show the jump from 01:59:59 to 03:00:00.
    const std::vector<SCase> cases = {
        {"UTC0", kNov14, L"2023-11-14 22:13:20"},
        {cet, kNov14, L"2023-11-14 23:13:20"},
        {cet, kNov14 + 3600, L"2023-11-15 00:13:20"},
        {cet, kJul22, L"2023-07-22 06:26:40"},
        {cet, kBeforeDst, L"2023-03-26 01:59:59"},
        {cet, kBeforeDst + 1, L"2023-03-26 03:00:00"},
        {"EST5EDT,M3.2.0,M11.1.0", kNov14, L"2023-11-14 17:13:20"},
    };
    for (const auto& c : cases) {
        SetTimeZone(c.tz);
        EXPECT_EQ(FormatDateTime(c.time, L"yyyy'-'MM'-'dd", L"HH':'mm':'ss", true, true, false, L" ", L"", L"", true),
                  c.text)
            << c.tz << " " << c.time;
    }
}

TEST_F(FormatUtilitiesTest, MissingAndZeroTimes)
{
    // -1 gives a fixed text of its own, even though the text passed for zero is empty.
    EXPECT_EQ(FormatDate(-1, nullptr, true, L""), L"unavailable!");
    EXPECT_EQ(FormatTime(-1, nullptr, true, L"", true), L"unavailable!");
    EXPECT_EQ(FormatDate(0, nullptr, true, L"N/A"), L"N/A");
    EXPECT_EQ(FormatTime(0, nullptr, true, L"N/A", true), L"N/A");
    // The text for zero stands alone: neither the separator nor the suffix " UTC" is added to it.
    EXPECT_EQ(FormatDateTime(0, true, true, false, L" - ", L" UTC", L"N/A", true), L"N/A");
    EXPECT_EQ(FormatDateTime(0, nullptr, nullptr, true, true, true, L" ", L"!", L"never", true), L"never");

    // Zero without a text for it stands for now.
    struct SFixedClock : kez::win::IClock
    {
        std::chrono::steady_clock::time_point SteadyNow() const override { return {}; }
        std::chrono::system_clock::time_point SystemNow() const override
        {
            return std::chrono::system_clock::time_point(std::chrono::seconds(kNov14));
        }
    } clock;
    // The clock object is local to this test, so the previous clock must be back in place before
    // the test ends. The checks in between are EXPECTs, which do not return early and so cannot
    // skip that step.
    kez::win::IClock* previous = kez::win::SetCurrentClock(&clock);
    EXPECT_EQ(FormatDate(0, nullptr, true, L""), L"11/14/2023");
    EXPECT_EQ(FormatTime(0, nullptr, true, L"", true), L"10:13:20 PM");
    EXPECT_EQ(FormatDateTime(0, false, true, false, L" ", L"", L"", true), L"11/14/2023 10:13 PM");
    kez::win::SetCurrentClock(previous);
}

TEST_F(FormatUtilitiesTest, DateTimeJoinsBothParts)
{
    EXPECT_EQ(FormatDateTime(kNov14, false, true, false, L" ", L"", L"N/A", true), L"11/14/2023 10:13 PM");
    // Compared with the call above, the first and third flags are on: seconds appear, and the time
    // moves in front of the date. The suffix follows the joined text directly, so it brings its
    // own space.
    EXPECT_EQ(FormatDateTime(kNov14, true, true, true, L", ", L" (UTC)", L"", true), L"10:13:20 PM, 11/14/2023 (UTC)");
    std::wstring out;
    FormatDateTime(out, kNov14, L"d", L"H", false, true, false, L"/", L".", L"", true);
    EXPECT_EQ(out, L"14/22.");
}

TEST_F(FormatUtilitiesTest, FormatterFailureFallsBackToTheCLibrary)
{
    // A picture whose text does not fit the 512-character buffer.
    const std::wstring tooLong = L"'" + std::wstring(600, L'x') + L"'";
    testing::internal::CaptureStderr();
    // The fallback has a fixed form that follows neither the picture nor the locale's short
    // format: the time comes out in 24-hour form although the locale uses AM and PM.
    EXPECT_EQ(FormatDate(kNov14, tooLong.c_str(), true, L""), L"14. Nov. 2023");
    EXPECT_EQ(FormatTime(kNov14, tooLong.c_str(), true, L"", true), L"22:13:20");
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("::GetDateFormatW failed because of 'Insufficient buffer'!"), std::string::npos);
    EXPECT_NE(messages.find("::GetTimeFormatW failed because of 'Insufficient buffer'!"), std::string::npos);
    // The failure goes to stderr only. It is not a failed check, so the report UI stays empty.
    ExpectNoReport();
}

TEST_F(FormatUtilitiesTest, CurrentAndLocalTime)
{
    __timeb64 now{};
    KezUtilities::GetCurrentTimeB(&now);
    // The two clock readings happen one after the other, so a small difference is allowed.
    EXPECT_NEAR(static_cast<double>(now.time), static_cast<double>(_time64(nullptr)), 2.0);
    EXPECT_LT(now.millitm, 1000);

    SetTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct tm local = {};
    ASSERT_TRUE(KezUtilities::LocalTime(&local, kJul22, false));
    EXPECT_EQ(local.tm_hour, 6);
    EXPECT_EQ(local.tm_isdst, 1);
    // The last argument decides whether a time that cannot be converted is reported. Both calls
    // return false, but only the one with true leaves a report.
    EXPECT_FALSE(KezUtilities::LocalTime(&local, -5, false));
    ExpectNoReport();

    EXPECT_FALSE(KezUtilities::LocalTime(&local, -5, true));
    ExpectOneReport(KezDebug::eInvalidCaseValue);
    // A null target is a failed check whatever the last argument says.
    EXPECT_FALSE(KezUtilities::LocalTime(nullptr, kJul22, false));
    ExpectOneReport(KezDebug::eFailedAssertion);
    KezUtilities::GetCurrentTimeB(nullptr);
    ExpectOneReport(KezDebug::eFailedAssertion);
}

TEST_F(FormatUtilitiesTest, LocalSystemTimesRoundTrip)
{
    SetTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
    const std::optional<SYSTEMTIME> july = KezUtilities::LocalSystemTime(kJul22);
    ASSERT_TRUE(july);
    EXPECT_EQ(july->wYear, 2023);
    EXPECT_EQ(july->wMonth, 7);
    EXPECT_EQ(july->wDay, 22);
    // SYSTEMTIME counts weekdays from Sunday = 0, so 6 is a Saturday.
    EXPECT_EQ(july->wDayOfWeek, 6);
    EXPECT_EQ(july->wHour, 6);
    EXPECT_EQ(july->wMinute, 26);
    EXPECT_EQ(july->wSecond, 40);
    EXPECT_EQ(july->wMilliseconds, 0);
    // Both sides of the change to summer time, and the Unix epoch.
    for (const __int64 time : {kNov14, kJul22, kBeforeDst, kBeforeDst + 1, __int64{0}}) {
        // kBeforeDst and the next second are 01:59:59 and 03:00:00 in local time, yet they must
        // convert back to values one apart. Zero is an ordinary time here, unlike in the
        // formatting functions, where it means "no time" or "now".
        const std::optional<SYSTEMTIME> local = KezUtilities::LocalSystemTime(time);
        ASSERT_TRUE(local) << time;
        EXPECT_EQ(KezUtilities::TimeOfLocalSystemTime(*local), time) << time;
    }
    // A negative time gives an empty optional and no report.
    EXPECT_FALSE(KezUtilities::LocalSystemTime(-5));
    ExpectNoReport();
}

TEST_F(FormatUtilitiesTest, Durations)
{
    struct SCase
    {
        std::uint64_t seconds;
        bool pad;
        bool alwaysSeconds;
        const wchar_t* text;
    };
    const std::uint64_t dayHourMinuteSecond = 86400 + 3600 + 60 + 1;
    // Units before the first non-zero one are dropped, and those after it are kept even when zero:
    // 3600 gives "1h, 0m, 0s". Padding adds a leading zero to hours, minutes and seconds but not
    // to days. Zero seconds give an empty text unless alwaysSeconds is set. In the last row 7205
    // seconds are 2 hours, 0 minutes and 5 seconds.
    const std::vector<SCase> cases = {
        {dayHourMinuteSecond, false, false, L"1d, 1h, 1m, 1s"},
        {dayHourMinuteSecond, true, false, L"1d, 01h, 01m, 01s"},
        {3600, false, false, L"1h, 0m, 0s"},
        {3600, true, false, L"01h, 00m, 00s"},
        {59, false, false, L"59s"},
        {5, true, false, L"05s"},
        {0, false, false, L""},
        {0, false, true, L"0s"},
        {0, true, true, L"00s"},
        {60, false, false, L"1m, 0s"},
        {86400, false, false, L"1d, 0h, 0m, 0s"},
        {15 * 86400 + 7205, true, true, L"15d, 02h, 00m, 05s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KezUtilities::FormatDuration(c.seconds, c.pad, c.alwaysSeconds), c.text) << c.seconds;

    // The milliseconds are shown even at zero, and padding brings them to three digits: 61005 is 1
    // minute, 1 second and 5 ms, written "005ms".
    EXPECT_EQ(KezUtilities::FormatDurationMs(1500, false), L"1s, 500ms");
    EXPECT_EQ(KezUtilities::FormatDurationMs(500, false), L"500ms");
    EXPECT_EQ(KezUtilities::FormatDurationMs(61005, true), L"01m, 01s, 005ms");
    EXPECT_EQ(KezUtilities::FormatDurationMs(0, false), L"0ms");
}

TEST_F(FormatUtilitiesTest, MinutesInWords)
{
    // Parts that are zero are left out, unless the whole value is zero, and a part of 1 takes the
    // singular. 1500 is 1440 + 60, so one day and one hour without minutes. The last row is 10080
    // + 2880 + 180 + 4 and uses all four units.
    const std::vector<std::pair<std::uint32_t, const wchar_t*>> cases = {
        {0, L"0 minutes"},
        {1, L"1 minute"},
        {2, L"2 minutes"},
        {60, L"1 hour"},
        {61, L"1 hour + 1 minute"},
        {120, L"2 hours"},
        {1441, L"1 day + 1 minute"},
        {1500, L"1 day + 1 hour"},
        {10081, L"1 week + 1 minute"},
        {20160, L"2 weeks"},
        {10080 + 2 * 1440 + 3 * 60 + 4, L"1 week + 2 days + 3 hours + 4 minutes"},
    };
    for (const auto& [minutes, text] : cases) {
        EXPECT_EQ(KezUtilities::FormatMinutes(minutes), text) << minutes;
        // The longer-named function must give the same text for the same minutes.
        EXPECT_EQ(KezUtilities::FormatMinutesAsWeeksDaysHoursMinutes(minutes), text);
    }
}

TEST_F(FormatUtilitiesTest, NumbersUseTheLocaleSeparators)
{
    EXPECT_EQ(KezUtilities::FormatNumber(-1234.5, 2), L"-1,234.50");
    EXPECT_EQ(KezUtilities::FormatNumber(0.001234, 5), L"0.00123");
    EXPECT_EQ(KezUtilities::FormatNumber(0.0, 0), L"0");
    EXPECT_EQ(KezUtilities::FormatNumber(0.0, 2), L"0.00");
    // A half is rounded away from zero here, not to the even neighbour, which would give 2.
    EXPECT_EQ(KezUtilities::FormatNumber(2.5, 0), L"3");
    // Rounding comes before grouping: 999.996 turns into 1000.00, and the new digit needs a
    // separator.
    EXPECT_EQ(KezUtilities::FormatNumber(999.996, 2), L"1,000.00");
    // A negative value that rounds to zero loses its minus sign.
    EXPECT_EQ(KezUtilities::FormatNumber(-0.001, 2), L"0.00");
    EXPECT_EQ(KezUtilities::FormatNumber(1e20, 0), L"100,000,000,000,000,000,000");
    EXPECT_EQ(KezUtilities::FormatNumber(static_cast<std::int64_t>(-1234567)), L"-1,234,567");
    EXPECT_EQ(KezUtilities::FormatNumber(static_cast<std::uint64_t>(0)), L"0");
    // The ends of both 64-bit ranges. INT64_MIN has no positive counterpart in its own type, so
    // simply negating it would overflow.
    EXPECT_EQ(KezUtilities::FormatNumber(UINT64_MAX), L"18,446,744,073,709,551,615");
    EXPECT_EQ(KezUtilities::FormatNumber(INT64_MIN), L"-9,223,372,036,854,775,808");
    EXPECT_EQ(KezUtilities::FormatNumber(65), L"65");
    EXPECT_EQ(KezUtilities::FormatNumber(4000000000U), L"4,000,000,000");

    UseLocale(German());
    EXPECT_EQ(KezUtilities::FormatNumber(-1234.5, 2), L"-1.234,50");
    EXPECT_EQ(KezUtilities::FormatNumber(static_cast<std::int64_t>(1234567)), L"1.234.567");

    kez::win::LocaleRecord indian;
    // Windows notation for a group of three digits, followed by groups of two that repeat: 1234567
    // becomes 12,34,567.
    indian.grouping = L"3;2;0";
    UseLocale(indian);
    EXPECT_EQ(KezUtilities::FormatNumber(static_cast<std::int64_t>(1234567)), L"12,34,567");
}

TEST_F(FormatUtilitiesTest, NumberExCutsAndTrimsDecimals)
{
    struct SCase
    {
        double value;
        bool useMax;
        unsigned int maxDecimals;
        unsigned int minDecimals;
        bool round;
        bool grouping;
        const wchar_t* text;
    };
    // With useMax the number starts with maxDecimals places and loses trailing zeros down to
    // minDecimals: 1234.5 with 6 and 2 ends as 1,234.50. Without it, minDecimals alone sets the
    // places. The round flag chooses between rounding and cutting, so 1234.5678 gives 1,234.57 or
    // 1,234.56.
    const std::vector<SCase> cases = {
        {1234.5678, false, 6, 2, true, true, L"1,234.57"},
        {1234.5678, false, 6, 2, false, true, L"1,234.56"},
        {1234.5678, false, 6, 2, true, false, L"1234.57"},
        {1234.5, true, 6, 2, true, true, L"1,234.50"},
        {1.123456789, true, 6, 2, true, true, L"1.123457"},
        {1.123456789, true, 6, 2, false, true, L"1.123456"},
        {2.0, true, 4, 0, true, true, L"2."},
        {0.25, true, 4, 1, true, true, L"0.25"},
        {7.0, false, 3, 0, true, true, L"7"},
        {-1234.5678, false, 6, 2, false, false, L"-1234.56"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KezUtilities::FormatNumberEx(c.value, c.useMax, c.maxDecimals, c.minDecimals, c.round, c.grouping),
                  c.text)
            << c.value;

    // Cutting works on the decimals, not on the last character of a negative form.
    kez::win::LocaleRecord parentheses;
    // Windows value 0 for negative numbers means parentheses, so the text ends in ")" and not in a
    // digit.
    parentheses.negativeNumber = L"0";
    UseLocale(parentheses);
    EXPECT_EQ(KezUtilities::FormatNumberEx(-1.256, false, 6, 2, false, true), L"(1.25)");
    // Trimming has the same problem as cutting: the zeros to remove from 1.5000 stand before the
    // closing parenthesis.
    EXPECT_EQ(KezUtilities::FormatNumberEx(-1.5, true, 4, 2, true, true), L"(1.50)");
}

TEST_F(FormatUtilitiesTest, ByteSizes)
{
    // The unit is chosen from the exact byte count and the value rounded afterwards. 1048575 is
    // one byte short of a megabyte, so it stays in KB and rounds up to 1,024.00. Sizes below 1 KB
    // are shown in KB too. -1 is read as unsigned, about 2^64 bytes; divided by 2^40 that is 2^24,
    // or 16,777,216 TB.
    const std::vector<std::pair<std::int64_t, const wchar_t*>> cases = {
        {0, L"0.00 KB"},
        {512, L"0.50 KB"},
        {1536, L"1.50 KB"},
        {1048575, L"1,024.00 KB"},
        {1048576, L"1.00 MB"},
        {0x3FFFFFFF, L"1,024.00 MB"},
        {0x40000000, L"1.00 GB"},
        {0xFFFFFFFFFF, L"1,024.00 GB"},
        {0x10000000000, L"1.00 TB"},
        {-1, L"16,777,216.00 TB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(KezUtilities::FormatByteSize(bytes), text) << bytes;
    UseLocale(German());
    EXPECT_EQ(KezUtilities::FormatByteSize(1536), L"1,50 KB");
}

TEST_F(FormatUtilitiesTest, DigitsOfANumber)
{
    std::wstring digits;
    int position = 0;
    int sign = 0;
    // Returns bare digits, with the place of the decimal point apart. -12.345 with two decimals
    // gives "1235", the point after two digits, and sign 1 for negative.
    KezUtilities::FcvtToWide(digits, -12.345, 2, position, sign);
    EXPECT_EQ(digits, L"1235");
    EXPECT_EQ(position, 2);
    EXPECT_EQ(sign, 1);
    KezUtilities::FcvtToWide(digits, 0.00123, 5, position, sign);
    EXPECT_EQ(digits, L"123");
    // A negative position counts the zeros between the point and the first digit: 0.00123 has two.
    EXPECT_EQ(position, -2);
    EXPECT_EQ(sign, 0);
    ExpectNoReport();
    // More digits than the 349-character buffer holds.
    KezUtilities::FcvtToWide(digits, 1e300, 100, position, sign);
    // 1e300 has 301 digits before the point, and the 100 decimals bring it to 401. The output is
    // emptied, so the digits of the previous call do not remain.
    EXPECT_EQ(digits, L"");
    ExpectOneReport(KezDebug::eFailedAssertion);
}

TEST_F(FormatUtilitiesTest, ChecksumTexts)
{
    struct SCase
    {
        std::uint32_t half0;
        std::uint32_t half1;
        const wchar_t* text;
    };
    // Each half is written in upper-case hex without leading zeros, half0 first. 0x1 and 0xABC
    // give "1ABC", and two zero halves give "00".
    const std::vector<SCase> cases = {
        {0x1, 0xABC, L"1ABC"},
        {0x0, 0x0, L"00"},
        {0xDEADBEEF, 0x00000001, L"DEADBEEF1"},
        {0x0000000F, 0xFFFFFFFF, L"FFFFFFFFF"},
    };
    // The constructor takes the halves in the opposite order to the text: half1 first, then half0.
    for (const auto& c : cases)
        EXPECT_EQ(KezUtilities::CRC64ToString(CCRC64(c.half1, c.half0)), c.text) << c.text;
}

TEST_F(FormatUtilitiesTest, RolesAccessAndCase)
{
    const std::vector<std::pair<unsigned char, const wchar_t*>> roles = {
        {0, L"N/A"},
        {1, L"Standard"},
        {2, L"Main"},
        {3, L"Replication"},
    };
    for (const auto& [role, text] : roles)
        EXPECT_EQ(KezUtilities::ServerRoleToString(role), text) << int(role);
    ExpectNoReport();
    for (unsigned char role : {4, 255}) {
        // An unknown role gives a text and a report as well. The report has to be consumed in each
        // round, since a second one on the record would end the process.
        EXPECT_EQ(KezUtilities::ServerRoleToString(role), L"Unknown") << int(role);
        ExpectOneReport(KezDebug::eInvalidCaseValue);
    }
    // Only the bit 0x2 decides: 0xFD has the other seven bits of the byte set and still gives "-".
    EXPECT_EQ(KezUtilities::GetWriteAccessChar(0x2), L"W");
    EXPECT_EQ(KezUtilities::GetWriteAccessChar(0xFD), L"-");
    std::wstring text = L"1abc-ff";
    KezUtilities::ToUpper(text);
    EXPECT_EQ(text, L"1ABC-FF");
    // Whatever the C locale: the shared upper-case rule, with no capital for sharp s.
    std::wstring accented = L"\u00FF\u00E9\u00DF\u03C2";
    // The capital of U+00FF is U+0178, outside the Latin-1 range, and the final sigma U+03C2
    // becomes the ordinary capital U+03A3. The text keeps its length.
    KezUtilities::ToUpper(accented);
    EXPECT_EQ(accented, L"\u0178\u00C9\u00DF\u03A3");
}

TEST_F(FormatUtilitiesTest, NamedNumbersRoundTrip)
{
    SNamedNumbers numbers;
    numbers.m_strText = L"Counters";
    // Includes both ends of the 32-bit range, where a conversion through a narrower type or a lost
    // sign would show up.
    const std::int32_t values[5] = {0, -1, 42, INT32_MAX, INT32_MIN};
    for (int i = 0; i < 5; ++i)
        numbers.m_aiNumbers[i] = values[i];
    numbers.m_bFlag = true;
    const SNamedNumbersText text(numbers);
    EXPECT_EQ(text.m_strText, L"Counters");
    EXPECT_EQ(text.m_astrNumbers[1], L"-1");
    EXPECT_EQ(text.m_astrNumbers[4], L"-2147483648");
    EXPECT_EQ(text.m_strFlag, L"yes");
    const SNamedNumbers back(text);
    EXPECT_EQ(back.m_strText, numbers.m_strText);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back.m_aiNumbers[i], values[i]);
    EXPECT_TRUE(back.m_bFlag);

    SNamedNumbersText other;
    // Reading skips the leading space and stops at the first character that is not a digit, which
    // leaves 12. The entries not set here read as 0.
    other.m_astrNumbers[0] = L" 12abc";
    // The flag text is compared exactly, so "Yes" with a capital counts as false.
    other.m_strFlag = L"Yes";
    const SNamedNumbers read(other);
    EXPECT_EQ(read.m_aiNumbers[0], 12);
    EXPECT_EQ(read.m_aiNumbers[1], 0);
    EXPECT_FALSE(read.m_bFlag);
    EXPECT_EQ(SNamedNumbersText(SNamedNumbers()).m_strFlag, L"no");
}

} // namespace
