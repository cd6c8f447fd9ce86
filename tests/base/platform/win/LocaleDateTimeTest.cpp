/*
 * Checks date and time text built from format pictures, and the C runtime's conversions from
 * seconds since 1970 to calendar fields. The picture tests call the formatter directly with a
 * record of their own, while the flag and error tests go through GetDateFormatW and
 * GetTimeFormatW, which take default formats from an installed locale record. That record, the TZ
 * variable and the current clock outlive a single test, so the fixtures set the first two and put
 * a known state back, and the clock test reinstalls the previous clock itself.
 */
#include "base/platform/win/Clock.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Locale.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Does no range check, so the error cases can build dates such as month 13. wDayOfWeek stays 0,
// which is Sunday; the weekday names expected for other days must therefore come from the date.
SYSTEMTIME Date(int year, int month, int day)
{
    SYSTEMTIME value{};
    value.wYear = static_cast<WORD>(year);
    value.wMonth = static_cast<WORD>(month);
    value.wDay = static_cast<WORD>(day);
    return value;
}

// Carries a valid date as well, so one value can serve both the date and the time function.
SYSTEMTIME Time(int hour, int minute, int second)
{
    SYSTEMTIME value = Date(2009, 3, 5);
    value.wHour = static_cast<WORD>(hour);
    value.wMinute = static_cast<WORD>(minute);
    value.wSecond = static_cast<WORD>(second);
    return value;
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Each test begins with a default record and resets it afterwards, so a test that installs other
// formats does not affect the next.
class DateTimeFormatTest : public ::testing::Test
{
protected:
    void SetUp() override { kez::win::SetLocaleRecord(kez::win::LocaleRecord{}); }
    void TearDown() override { kez::win::ResetLocaleRecord(); }
};

struct PictureCase
{
    const wchar_t* picture;
    SYSTEMTIME value;
    const wchar_t* expected;
};

} // namespace

TEST_F(DateTimeFormatTest, DatePictures)
{
    const SYSTEMTIME thursday = Date(2009, 3, 5);
    // The number of repeated letters picks the form, and five d or y act like four. Quoted text is
    // copied, a doubled quote gives one quote, and an unclosed quote runs to the end. So
    // 'o''clock' d yields o, a quote, clock, a space and the day 5. Letters that belong to time
    // pictures, as in h:mm, are copied as they are.
    const std::vector<PictureCase> cases = {
        {L"d", thursday, L"5"},
        {L"dd", thursday, L"05"},
        {L"ddd", thursday, L"Thu"},
        {L"dddd", thursday, L"Thursday"},
        {L"ddddd", thursday, L"Thursday"},
        {L"M", thursday, L"3"},
        {L"MM", thursday, L"03"},
        {L"MMM", thursday, L"Mar"},
        {L"MMMM", thursday, L"March"},
        {L"y", thursday, L"9"},
        {L"yy", thursday, L"09"},
        {L"yyyy", thursday, L"2009"},
        {L"yyyyy", thursday, L"2009"},
        {L"y", Date(2019, 1, 1), L"19"},
        {L"gg yyyy", thursday, L"A.D. 2009"},
        {L"M'/'d'/'yyyy", thursday, L"3/5/2009"},
        {L"dddd',' MMMM dd',' yyyy", thursday, L"Thursday, March 05, 2009"},
        {L"dd.MM.yyyy", Date(2024, 12, 31), L"31.12.2024"},
        {L"'o''clock' d", thursday, L"o'clock 5"},
        {L"''d''", thursday, L"'5'"},
        {L"'day' d", thursday, L"day 5"},
        {L"d 'open", thursday, L"5 open"},
        {L"h:mm d", thursday, L"h:mm 5"},
        {L"dddd", Date(2000, 2, 29), L"Tuesday"},
        {L"dddd", Date(1601, 1, 1), L"Monday"},
        {L"ddd MMM", Date(2023, 10, 1), L"Sun Oct"},
    };
    const kez::win::LocaleRecord record;
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(Narrow(c.picture));
        EXPECT_EQ(kez::win::FormatPicture(c.picture, c.value, kez::win::PictureKind::Date, record), c.expected);
    }
}

TEST_F(DateTimeFormatTest, TimePictures)
{
    const SYSTEMTIME afternoon = Time(13, 7, 9);
    // h and hh use a 12-hour clock: 13 becomes 1, and both 0 and 12 become 12, told apart only by
    // AM and PM. A single t keeps the first letter of the marker. d has no meaning in a time
    // picture and is copied.
    const std::vector<PictureCase> cases = {
        {L"h", afternoon, L"1"},
        {L"hh", afternoon, L"01"},
        {L"H", afternoon, L"13"},
        {L"HH", afternoon, L"13"},
        {L"HH", Time(7, 0, 0), L"07"},
        {L"m", afternoon, L"7"},
        {L"mm", afternoon, L"07"},
        {L"s", afternoon, L"9"},
        {L"ss", afternoon, L"09"},
        {L"t", afternoon, L"P"},
        {L"tt", afternoon, L"PM"},
        {L"h':'mm':'ss tt", afternoon, L"1:07:09 PM"},
        {L"h tt", Time(0, 5, 0), L"12 AM"},
        {L"hh tt", Time(12, 0, 0), L"12 PM"},
        {L"h tt", Time(11, 59, 59), L"11 AM"},
        {L"d H", afternoon, L"d 13"},
        {L"HH'h'mm", afternoon, L"13h07"},
    };
    const kez::win::LocaleRecord record;
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(Narrow(c.picture));
        EXPECT_EQ(kez::win::FormatPicture(c.picture, c.value, kez::win::PictureKind::Time, record), c.expected);
    }
}

TEST_F(DateTimeFormatTest, TimeFlags)
{
    struct Case
    {
        DWORD flags;
        const wchar_t* format; // null: the record's time format "h:mm:ss tt"
        const wchar_t* expected;
    };
    // The flags remove elements from the picture together with the separators next to them:
    // without seconds h:mm:ss tt acts as h:mm tt, and HH'h'mm without minutes loses the quoted h
    // too. Forcing 24 hours changes the hour alone, so 13:07:09 PM keeps its marker.
    const std::vector<Case> cases = {
        {0, nullptr, L"1:07:09 PM"},
        {TIME_NOSECONDS, nullptr, L"1:07 PM"},
        {TIME_NOMINUTESORSECONDS, nullptr, L"1 PM"},
        {TIME_NOTIMEMARKER, nullptr, L"1:07:09"},
        {TIME_FORCE24HOURFORMAT, nullptr, L"13:07:09 PM"},
        {TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, nullptr, L"13:07:09"},
        {TIME_NOSECONDS | TIME_NOTIMEMARKER, nullptr, L"1:07"},
        {0, L"HH:mm:ss", L"13:07:09"},
        {TIME_NOSECONDS, L"HH:mm:ss", L"13:07"},
        {TIME_NOTIMEMARKER, L"tt h:mm", L"1:07"},
        {TIME_NOMINUTESORSECONDS, L"HH'h'mm", L"13"},
    };
    const SYSTEMTIME value = Time(13, 7, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        wchar_t buffer[64] = {};
        ASSERT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, c.flags, &value, c.format, buffer, 64), 0) << GetLastError();
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST_F(DateTimeFormatTest, DateFlagsAndRecord)
{
    struct Case
    {
        DWORD flags;
        const wchar_t* format;
        const wchar_t* expected;
    };
    const std::vector<Case> cases = {
        {0, nullptr, L"3/5/2009"},
        {DATE_SHORTDATE, nullptr, L"3/5/2009"},
        {DATE_LONGDATE, nullptr, L"Thursday, March 5, 2009"},
        {DATE_YEARMONTH, nullptr, L"March 2009"},
        {DATE_SHORTDATE | LOCALE_NOUSEROVERRIDE, nullptr, L"3/5/2009"},
        {0, L"yyyy-MM-dd", L"2009-03-05"},
    };
    SYSTEMTIME value = Date(2009, 3, 5);
    value.wDayOfWeek = 6; // ignored: the weekday follows from the date
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        wchar_t buffer[64] = {};
        ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, c.flags, &value, c.format, buffer, 64), 0) << GetLastError();
        EXPECT_STREQ(buffer, c.expected);
    }

    // Only the two formats change; the day and month names stay at their defaults, which is why
    // the German layout is filled with English words.
    kez::win::LocaleRecord german;
    german.shortDate = L"dd.MM.yyyy";
    german.longDate = L"dddd, d. MMMM yyyy";
    kez::win::SetLocaleRecord(german);
    wchar_t buffer[64] = {};
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &value, nullptr, buffer, 64), 0);
    EXPECT_STREQ(buffer, L"05.03.2009");
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &value, nullptr, buffer, 64), 0);
    EXPECT_STREQ(buffer, L"Thursday, 5. March 2009");
}

TEST_F(DateTimeFormatTest, Errors)
{
    struct Case
    {
        const char* name;
        bool date; // GetDateFormatW, else GetTimeFormatW
        LCID locale;
        DWORD flags;
        SYSTEMTIME value;
        const wchar_t* format;
        int size;
        DWORD expectedError;
    };
    const SYSTEMTIME good = Time(13, 7, 9);
    SYSTEMTIME badHour = good;
    badHour.wHour = 24;
    SYSTEMTIME badMinute = good;
    badMinute.wMinute = 60;
    SYSTEMTIME badMilliseconds = good;
    badMilliseconds.wMilliseconds = 1000;
    // A date format flag selects a stored format and so cannot be combined with an explicit one.
    // Year 1600 lies just before the first supported year, 1601. The small buffers miss by one:
    // 3/5/2009 needs 8 characters and a terminator, 1:07:09 PM needs 10 and a terminator.
    const std::vector<Case> cases = {
        {"short and long date", true, LOCALE_USER_DEFAULT, DATE_SHORTDATE | DATE_LONGDATE, good, nullptr, 64,
         ERROR_INVALID_FLAGS},
        {"format with a date flag", true, LOCALE_USER_DEFAULT, DATE_SHORTDATE, good, L"d", 64, ERROR_INVALID_FLAGS},
        {"unknown date flag", true, LOCALE_USER_DEFAULT, 0x100, good, nullptr, 64, ERROR_INVALID_FLAGS},
        {"29 February 2009", true, LOCALE_USER_DEFAULT, 0, Date(2009, 2, 29), nullptr, 64, ERROR_INVALID_PARAMETER},
        {"month 13", true, LOCALE_USER_DEFAULT, 0, Date(2009, 13, 1), nullptr, 64, ERROR_INVALID_PARAMETER},
        {"day 0", true, LOCALE_USER_DEFAULT, 0, Date(2009, 1, 0), nullptr, 64, ERROR_INVALID_PARAMETER},
        {"year 1600", true, LOCALE_USER_DEFAULT, 0, Date(1600, 1, 1), nullptr, 64, ERROR_INVALID_PARAMETER},
        {"unknown locale", true, 0x0407, 0, good, nullptr, 64, ERROR_INVALID_PARAMETER},
        {"date buffer too small", true, LOCALE_USER_DEFAULT, 0, good, nullptr, 8, ERROR_INSUFFICIENT_BUFFER},
        {"hour 24", false, LOCALE_USER_DEFAULT, 0, badHour, nullptr, 64, ERROR_INVALID_PARAMETER},
        {"minute 60", false, LOCALE_USER_DEFAULT, 0, badMinute, nullptr, 64, ERROR_INVALID_PARAMETER},
        {"milliseconds 1000", false, LOCALE_USER_DEFAULT, 0, badMilliseconds, nullptr, 64, ERROR_INVALID_PARAMETER},
        {"unknown time flag", false, LOCALE_USER_DEFAULT, 0x40, good, nullptr, 64, ERROR_INVALID_FLAGS},
        {"override flag with a format", false, LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, good, L"h", 64,
         ERROR_INVALID_FLAGS},
        {"time buffer too small", false, LOCALE_USER_DEFAULT, 0, good, nullptr, 10, ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wchar_t buffer[64] = {};
        // Clears the value left by the previous row, so a stale error cannot satisfy the check.
        SetLastError(0);
        const int n = c.date ? GetDateFormatW(c.locale, c.flags, &c.value, c.format, buffer, c.size)
                             : GetTimeFormatW(c.locale, c.flags, &c.value, c.format, buffer, c.size);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(GetLastError(), c.expectedError);
    }
    // "3/5/2009" and "1:07:09 PM" with their terminators.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &good, nullptr, nullptr, 0), 9);
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &good, nullptr, nullptr, 0), 11);
    const SYSTEMTIME leapDay = Date(2008, 2, 29);
    // 2/29/2008 has 9 characters, plus the terminator. The same day in 2009 is refused above, so
    // the leap year is taken into account.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &leapDay, nullptr, nullptr, 0), 10);
}

TEST_F(DateTimeFormatTest, WithoutAValueTheCurrentLocalTimeIsFormatted)
{
    __time64_t now = _time64(nullptr);
    struct tm local = {};
    ASSERT_EQ(_localtime64_s(&local, &now), 0);
    wchar_t buffer[64] = {};
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, 0, nullptr, L"yyyy", buffer, 64), 0);
    EXPECT_EQ(std::wstring(buffer), std::to_wstring(local.tm_year + 1900));
    ASSERT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, L"HH", buffer, 64), 0);
    // HH pads to two digits, so the length is 2 at any hour.
    EXPECT_EQ(std::wcslen(buffer), 2u);
}

namespace {

// The C runtime's conversions in central European time, with summer time rules.
class RuntimeTimeTest : public ::testing::Test
{
protected:
    // In TZ the sign counts westwards, so CET-1 is one hour ahead of UTC. Summer time runs from
    // the last Sunday in March at 02:00 to the last Sunday in October at 03:00 local time. tzset
    // must follow setenv, or the runtime may keep the old rules.
    void SetUp() override
    {
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
    // Leaves the process in UTC, whatever TZ held before, so later tests start from a known zone.
    void TearDown() override
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
};

} // namespace

TEST_F(RuntimeTimeTest, LocalAndUniversalTimeAcrossSummerTimeChanges)
{
    struct Case
    {
        const char* name;
        __time64_t time;
        int hour, minute, second, isdst; // local
        int utcHour;
    };
    // In spring 01:59:59 is followed by 03:00:00, so the local hour from 02:00 does not exist that
    // day. In autumn 02:59:59 is followed by 02:00:00 and that hour occurs twice, so only tm_isdst
    // tells the two apart. The UTC hour moves from 0 to 1 both times.
    const std::vector<Case> cases = {
        {"last second of winter time", 1616893199, 1, 59, 59, 0, 0},
        {"first second of summer time", 1616893200, 3, 0, 0, 1, 1},
        {"last second of summer time", 1635641999, 2, 59, 59, 1, 0},
        {"first second of winter time again", 1635642000, 2, 0, 0, 0, 1},
        {"midsummer", 1625140800, 14, 0, 0, 1, 12},
        {"the epoch", 0, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct tm local = {};
        ASSERT_EQ(_localtime64_s(&local, &c.time), 0);
        EXPECT_EQ(local.tm_hour, c.hour);
        EXPECT_EQ(local.tm_min, c.minute);
        EXPECT_EQ(local.tm_sec, c.second);
        EXPECT_EQ(local.tm_isdst, c.isdst);
        struct tm utc = {};
        ASSERT_EQ(_gmtime64_s(&utc, &c.time), 0);
        EXPECT_EQ(utc.tm_hour, c.utcHour);
        EXPECT_EQ(utc.tm_isdst, 0);
    }
}

TEST_F(RuntimeTimeTest, InvalidTimes)
{
    struct tm out = {};
    // One second before the epoch, and the first second of the year 3001 in UTC.
    const std::vector<__time64_t> invalid = {-1, 32535216000LL};
    for (__time64_t value : invalid) {
        SCOPED_TRACE(value);
        // A value other than -1, so the check below proves that the failing call overwrote the
        // field.
        out.tm_hour = 5;
        EXPECT_EQ(_localtime64_s(&out, &value), EINVAL);
        EXPECT_EQ(out.tm_hour, -1);
        EXPECT_EQ(_gmtime64_s(&out, &value), EINVAL);
        EXPECT_EQ(out.tm_year, -1);
    }
    // The last accepted second, 23:59:59 on 31 December 3000 in UTC.
    const __time64_t last = 32535215999LL;
    EXPECT_EQ(_gmtime64_s(&out, &last), 0);
    EXPECT_EQ(out.tm_year + 1900, 3000);
    EXPECT_EQ(_localtime64_s(nullptr, &last), EINVAL);
    EXPECT_EQ(_gmtime64_s(&out, nullptr), EINVAL);
}

TEST_F(RuntimeTimeTest, TimeWithMilliseconds)
{
    __timeb64 now{};
    const __time64_t before = _time64(nullptr);
    ASSERT_EQ(_ftime64_s(&now), 0);
    __time64_t after = 0;
    EXPECT_EQ(_time64(&after), after);
    EXPECT_GE(now.time, before);
    EXPECT_LE(now.time, after);
    EXPECT_LT(now.millitm, 1000);
    // The offset leaves summer time out, so it is -60 all year; dstflag carries the season.
    EXPECT_EQ(now.timezone, -60) << "minutes west of UTC in standard time";
    struct tm local = {};
    ASSERT_EQ(_localtime64_s(&local, &now.time), 0);
    EXPECT_EQ(now.dstflag != 0, local.tm_isdst > 0);
    EXPECT_EQ(_ftime64_s(nullptr), EINVAL);
}

namespace {

// Reports one fixed system time; its steady clock always stands at the zero point.
class FixedClock : public kez::win::IClock
{
public:
    explicit FixedClock(std::chrono::system_clock::time_point now) : m_now(now) {}
    std::chrono::steady_clock::time_point SteadyNow() const override { return {}; }
    std::chrono::system_clock::time_point SystemNow() const override { return m_now; }

private:
    std::chrono::system_clock::time_point m_now;
};

} // namespace

TEST_F(RuntimeTimeTest, NowComesFromTheProcessClock)
{
    // 2021-03-28 01:00:00.250 UTC, the first moment of summer time.
    FixedClock clock(std::chrono::system_clock::time_point(std::chrono::milliseconds(1616893200250LL)));
    // From here on the runtime and the formatters read this clock until the previous one is put
    // back.
    kez::win::IClock* previous = kez::win::SetCurrentClock(&clock);
    EXPECT_EQ(_time64(nullptr), 1616893200);
    __timeb64 now{};
    ASSERT_EQ(_ftime64_s(&now), 0);
    EXPECT_EQ(now.time, 1616893200);
    EXPECT_EQ(now.millitm, 250);
    EXPECT_EQ(now.dstflag, 1);
    wchar_t buffer[64] = {};
    // 01:00 UTC is 03:00 local, since summer time adds a second hour to that of CET.
    ASSERT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, L"HH:mm", buffer, 64), 0);
    EXPECT_STREQ(buffer, L"03:00");
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, 0, nullptr, L"yyyy-MM-dd", buffer, 64), 0);
    EXPECT_STREQ(buffer, L"2021-03-28");
    // clock is a local object, so the pointer must not stay installed once it is gone.
    kez::win::SetCurrentClock(previous);
}
