#include "base/platform/dbcommon/STriggersIn.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <tuple>

namespace {

// "YYYY-MM-DD HH:MM:SS" in UTC as seconds since 1970.
std::int64_t Utc(const char* text)
{
    struct tm fields = {};
    if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon, &fields.tm_mday, &fields.tm_hour,
                    &fields.tm_min, &fields.tm_sec) != 6)
        ADD_FAILURE() << "bad time " << text;
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    return static_cast<std::int64_t>(timegm(&fields));
}

struct SCase
{
    const char* name;
    std::int32_t interval;
    const char* start;
    const char* now;
    std::int64_t result; // seconds, or a result code
    const char* next;    // expected next run (local clock), nullptr when none
    const char* end = nullptr;
    bool realtime = false;
    std::int64_t clockOffset = 0;
};

// Central Europe, with summer time from 2024-03-31 01:00 UTC to 2024-10-27 01:00 UTC: the
// zone's own rules where the system has them, else the same as a POSIX rule.
const char* Berlin()
{
    std::FILE* zone = std::fopen("/usr/share/zoneinfo/Europe/Berlin", "rb");
    if (zone == nullptr)
        return "CET-1CEST,M3.5.0,M10.5.0/3";
    std::fclose(zone);
    return "Europe/Berlin";
}

class STriggersInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ"))
            m_savedTz = tz;
    }

    void TearDown() override
    {
        if (m_savedTz)
            setenv("TZ", m_savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    static void SetTimeZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

    // Every case in each zone: runs are UTC times, whatever the local zone and its summer time.
    void CheckInZones(std::span<const SCase> cases)
    {
        for (const char* zone : {"UTC0", Berlin()}) {
            SCOPED_TRACE(zone);
            SetTimeZone(zone);
            for (const SCase& test : cases)
                Check(test);
        }
    }

    void SetNow(std::int64_t now)
    {
        m_now = now;
        m_clock.SetSystemTime(std::chrono::system_clock::time_point(std::chrono::seconds(now)));
    }
    std::int64_t Now() const { return m_now; }

    void Check(const SCase& test);

private:
    kez::test::FakeClock m_clock;
    std::int64_t m_now = 0;
    std::optional<std::string> m_savedTz;
};

void STriggersInTest::Check(const SCase& test)
{
    SCOPED_TRACE(test.name);
    STriggersIn trigger;
    trigger.Interval = test.interval;
    trigger.Start = test.start != nullptr ? Utc(test.start) : 0;
    trigger.End = test.end != nullptr ? Utc(test.end) : 0;
    trigger.Realtime = test.realtime;
    trigger.ClockOffset = test.clockOffset;
    SetNow(Utc(test.now));

    std::int64_t next = -12345;
    const std::int64_t result = STriggersIn::GetNextRunTime(trigger, &next);
    const std::int64_t expectedNext = test.next != nullptr ? Utc(test.next) : 0;
    if (test.result >= 0 || test.next == nullptr) {
        EXPECT_EQ(result, test.result);
    } else {
        // A result given as -1 with a next time means "the seconds until next".
        EXPECT_EQ(result, expectedNext - Now());
    }
    EXPECT_EQ(next, expectedNext);
    EXPECT_EQ(STriggersIn::GetNextRunTime(trigger), result);
}

constexpr std::int64_t kUntilNext = -1;

TEST_F(STriggersInTest, CalendarCodes)
{
    const SCase cases[] = {
        {"monthly, day kept", -1, "2023-11-30 10:00:00", "2024-05-15 12:00:00", kUntilNext, "2024-05-30 10:00:00"},
        {"monthly, day lowered to month end", -1, "2024-01-31 10:00:00", "2024-04-30 09:00:00", 3600,
         "2024-04-30 10:00:00"},
        {"monthly, after the lowered run", -1, "2024-01-31 10:00:00", "2024-04-30 12:00:00", kUntilNext,
         "2024-05-31 10:00:00"},
        {"monthly, into February of a leap year", -1, "2024-01-31 10:00:00", "2024-02-10 00:00:00", kUntilNext,
         "2024-02-29 10:00:00"},
        {"monthly, into February of 2100", -1, "2100-01-31 10:00:00", "2100-02-10 00:00:00", kUntilNext,
         "2100-02-28 10:00:00"},
        {"monthly, over the year end", -1, "2024-01-10 08:00:00", "2024-12-20 12:00:00", kUntilNext,
         "2025-01-10 08:00:00"},
        {"monthly, due now", -1, "2024-01-15 12:00:00", "2024-05-15 12:00:00", 0, "2024-05-15 12:00:00"},
        {"monthly, next run after the end", -1, "2024-01-10 12:00:00", "2024-05-15 12:00:00", STriggersIn::Expired,
         nullptr, "2024-05-20 00:00:00"},
        {"monthly, start ahead is the first run", -1, "2025-02-10 09:00:00", "2024-05-15 12:00:00", kUntilNext,
         "2025-02-10 09:00:00"},
        {"monthly ultimo", -2, "2024-01-10 10:00:00", "2024-02-29 12:00:00", kUntilNext, "2024-03-31 10:00:00"},
        {"monthly ultimo, start's own month", -2, "2024-01-10 10:00:00", "2024-01-20 00:00:00", kUntilNext,
         "2024-01-31 10:00:00"},
        {"quarterly", -3, "2024-05-15 11:00:00", "2024-05-15 12:00:00", kUntilNext, "2024-08-15 11:00:00"},
        {"quarterly, other code", -4, "2024-05-15 11:00:00", "2024-05-15 12:00:00", kUntilNext, "2024-08-15 11:00:00"},
        {"quarterly, over the year end", -3, "2024-02-15 11:00:00", "2024-11-20 12:00:00", kUntilNext,
         "2025-02-15 11:00:00"},
        {"quarterly ultimo", -7, "2024-02-10 10:00:00", "2024-03-30 09:00:00", 90000, "2024-03-31 10:00:00"},
        {"quarterly ultimo, start ahead is no run", -7, "2025-02-10 09:00:00", "2024-05-15 12:00:00", kUntilNext,
         "2025-03-31 09:00:00"},
        {"quarterly ultimo, over the year end", -7, "2024-02-10 10:00:00", "2024-12-31 11:00:00", kUntilNext,
         "2025-03-31 10:00:00"},
        {"half-yearly", -5, "2024-05-15 11:00:00", "2024-05-15 12:00:00", kUntilNext, "2024-11-15 11:00:00"},
        {"half-yearly, over the year end", -5, "2024-05-15 11:00:00", "2024-12-01 00:00:00", kUntilNext,
         "2025-05-15 11:00:00"},
        {"yearly from 29 February", -6, "2024-02-29 10:00:00", "2025-03-01 12:00:00", kUntilNext,
         "2026-02-28 10:00:00"},
        {"yearly back on 29 February", -6, "2024-02-29 10:00:00", "2027-12-01 00:00:00", kUntilNext,
         "2028-02-29 10:00:00"},
    };
    CheckInZones(cases);
}

TEST_F(STriggersInTest, PeriodsRealtimeAndEnds)
{
    const SCase cases[] = {
        {"period, a whole interval after a run", 3600, "2024-05-15 10:00:00", "2024-05-15 12:00:00", 3600,
         "2024-05-15 13:00:00"},
        {"period, now at the start", 3600, "2024-05-15 12:00:00", "2024-05-15 12:00:00", 0, "2024-05-15 12:00:00"},
        {"period, before the start", 3600, "2024-05-15 13:00:00", "2024-05-15 12:00:00", 3600, "2024-05-15 13:00:00"},
        {"period, within the first interval", 3600, "2024-05-15 11:30:00", "2024-05-15 12:00:00", 1800,
         "2024-05-15 12:30:00"},
        {"period, between later runs", 3600, "2024-05-15 10:00:00", "2024-05-15 12:45:00", 900, "2024-05-15 13:00:00"},
        {"clock offset", 3600, "2024-05-15 09:00:00", "2024-05-15 10:20:00", 2400, "2024-05-15 11:00:00", nullptr,
         false, 7200},
        {"clock offset, calendar", -1, "2024-01-15 12:00:00", "2024-05-15 11:00:00", 0, "2024-05-15 11:00:00", nullptr,
         false, 3600},
        {"realtime, start passed", 3600, "2024-05-15 10:00:00", "2024-05-15 12:00:00", STriggersIn::RealtimeTask,
         nullptr, nullptr, true},
        {"realtime calendar, start passed", -1, "2024-05-15 10:00:00", "2024-05-15 12:00:00", STriggersIn::RealtimeTask,
         nullptr, nullptr, true},
        {"realtime, start ahead", -1, "2024-05-15 13:00:00", "2024-05-15 12:00:00", 3600, "2024-05-15 13:00:00",
         nullptr, true},
        {"single run ahead", 3600, "2024-05-15 13:00:00", "2024-05-15 12:00:00", 3600, "2024-05-15 13:00:00",
         "2024-05-15 13:00:00"},
        {"single run passed", 3600, "2024-05-15 11:00:00", "2024-05-15 12:00:00", STriggersIn::Expired, nullptr,
         "2024-05-15 11:00:00"},
        {"second run after the end", 3600, "2024-05-15 12:00:00", "2024-05-15 12:20:00", STriggersIn::Expired, nullptr,
         "2024-05-15 12:30:00"},
        {"later run after the end", 3600, "2024-05-15 12:00:00", "2024-05-15 14:20:00", STriggersIn::Expired, nullptr,
         "2024-05-15 14:30:00"},
        {"later run before the end", 3600, "2024-05-15 12:00:00", "2024-05-15 14:20:00", 2400, "2024-05-15 15:00:00",
         "2024-05-15 15:00:00"},
        {"now after the end", -6, "2024-05-15 12:00:00", "2025-05-15 12:00:01", STriggersIn::Expired, nullptr,
         "2025-05-15 12:00:00"},
        {"start ahead of an end before it", 3600, "2024-05-15 13:00:00", "2024-05-15 12:00:00", STriggersIn::Expired,
         nullptr, "2024-05-15 12:30:00"},
    };
    CheckInZones(cases);
}

// Over the changes of summer time the runs keep their UTC times and the counts are real
// seconds: a local day of 23 or 25 hours changes neither.
TEST_F(STriggersInTest, SummerTimeChangesMoveNoRun)
{
    const SCase cases[] = {
        {"once, over the spring change", 3600, "2024-03-31 01:30:00", "2024-03-31 00:30:00", 3600,
         "2024-03-31 01:30:00", "2024-03-31 01:30:00"},
        {"daily, over the spring change", 86400, "2024-03-30 01:30:00", "2024-03-31 00:00:00", 5400,
         "2024-03-31 01:30:00"},
        {"daily, the day after the spring change", 86400, "2024-03-30 01:30:00", "2024-03-31 02:00:00", 84600,
         "2024-04-01 01:30:00"},
        {"weekly, over the spring change", 604800, "2024-03-25 10:00:00", "2024-03-30 10:00:00", 172800,
         "2024-04-01 10:00:00"},
        {"hourly, in the hour the autumn change repeats", 3600, "2024-10-27 00:00:00", "2024-10-27 01:10:00", 3000,
         "2024-10-27 02:00:00"},
        {"daily, over the autumn change", 86400, "2024-10-26 00:30:00", "2024-10-26 23:00:00", 5400,
         "2024-10-27 00:30:00"},
        {"monthly, from winter into summer time", -1, "2024-02-15 10:00:00", "2024-03-20 12:00:00", kUntilNext,
         "2024-04-15 10:00:00"},
        {"monthly, from summer into winter time", -1, "2024-09-15 10:00:00", "2024-10-20 12:00:00", kUntilNext,
         "2024-11-15 10:00:00"},
        {"monthly ultimo, the last day is UTC's", -2, "2024-09-10 22:30:00", "2024-10-15 00:00:00", kUntilNext,
         "2024-10-31 22:30:00"},
        {"quarterly, the day of month is UTC's", -3, "2024-01-31 23:30:00", "2024-03-01 00:00:00", kUntilNext,
         "2024-04-30 23:30:00"},
        {"yearly, on the day of the spring change", -6, "2023-03-26 01:30:00", "2023-06-01 00:00:00", kUntilNext,
         "2024-03-26 01:30:00"},
    };
    CheckInZones(cases);

    // The zone is in effect: the spring change's local day has 23 hours.
    SetTimeZone(Berlin());
    struct tm before = {};
    struct tm after = {};
    const std::time_t start = Utc("2024-03-30 23:00:00");
    const std::time_t end = Utc("2024-03-31 22:00:00");
    localtime_r(&start, &before);
    localtime_r(&end, &after);
    EXPECT_EQ(std::tie(before.tm_mon, before.tm_mday, before.tm_hour), std::make_tuple(2, 31, 0));
    EXPECT_EQ(std::tie(after.tm_mon, after.tm_mday, after.tm_hour), std::make_tuple(3, 1, 0));
}

TEST_F(STriggersInTest, InvalidTriggersAreUnpredictable)
{
    const SCase cases[] = {
        {"calendar code -100", -100, "2024-05-15 10:00:00", "2024-05-15 12:00:00", STriggersIn::Unpredictable, nullptr},
        {"calendar code -8", -8, "2024-05-15 10:00:00", "2024-05-15 12:00:00", STriggersIn::Unpredictable, nullptr},
        {"interval 0", 0, "2024-05-15 10:00:00", "2024-05-15 12:00:00", STriggersIn::Unpredictable, nullptr},
        {"no start", 3600, nullptr, "2024-05-15 12:00:00", STriggersIn::Unpredictable, nullptr},
        {"calendar before 1970", -1, "1969-05-15 10:00:00", "2024-05-15 12:00:00", STriggersIn::Unpredictable, nullptr},
    };
    for (const SCase& test : cases)
        Check(test);

    // Times no clock reaches, which would overflow the arithmetic.
    STriggersIn huge;
    huge.Interval = 3600;
    huge.Start = INT64_MIN + 1;
    EXPECT_EQ(STriggersIn::GetNextRunTime(huge), STriggersIn::Unpredictable);
    huge.Start = 1000;
    huge.ClockOffset = INT64_MAX;
    EXPECT_EQ(STriggersIn::GetNextRunTime(huge), STriggersIn::Unpredictable);
    huge.ClockOffset = 0;
    huge.End = INT64_MAX;
    EXPECT_EQ(STriggersIn::GetNextRunTime(huge), STriggersIn::Unpredictable);
}

TEST(STriggersInLastRunTest, LatestRunAtOrBeforeAMoment)
{
    const struct
    {
        const char* name;
        std::int32_t interval;
        const char* start;
        const char* at;
        const char* last; // nullptr: none
        const char* end = nullptr;
        bool realtime = false;
    } cases[] = {
        {"before the start", 3600, "2024-05-15 10:00:00", "2024-05-15 09:59:59", nullptr},
        {"at the start", 3600, "2024-05-15 10:00:00", "2024-05-15 10:00:00", "2024-05-15 10:00:00"},
        {"between two runs", 3600, "2024-05-15 10:00:00", "2024-05-15 12:59:59", "2024-05-15 12:00:00"},
        {"on a run", 3600, "2024-05-15 10:00:00", "2024-05-15 13:00:00", "2024-05-15 13:00:00"},
        {"the end stops the runs", 3600, "2024-05-15 10:00:00", "2024-06-01 00:00:00", "2024-05-15 12:00:00",
         "2024-05-15 12:30:00"},
        {"once: start and end the same", 86400, "2024-05-15 10:00:00", "2025-01-01 00:00:00", "2024-05-15 10:00:00",
         "2024-05-15 10:00:00"},
        {"realtime: its start", 60, "2024-05-15 10:00:00", "2024-05-20 00:00:00", "2024-05-15 10:00:00", nullptr, true},
        {"monthly", -1, "2024-01-31 10:00:00", "2024-05-15 00:00:00", "2024-04-30 10:00:00"},
        {"monthly, years later", -1, "2024-01-31 10:00:00", "2031-03-31 10:00:00", "2031-03-31 10:00:00"},
        {"monthly ultimo, before its first run", -2, "2024-01-10 10:00:00", "2024-01-20 00:00:00", nullptr},
        {"quarterly ultimo", -7, "2024-02-10 10:00:00", "2024-12-31 11:00:00", "2024-12-31 10:00:00"},
        {"yearly, the end stops the runs", -6, "2024-02-29 10:00:00", "2030-01-01 00:00:00", "2026-02-28 10:00:00",
         "2027-01-01 00:00:00"},
        {"no interval", 0, "2024-05-15 10:00:00", "2024-05-16 00:00:00", nullptr},
        {"unknown calendar code", -8, "2024-05-15 10:00:00", "2024-05-16 00:00:00", nullptr},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        STriggersIn trigger;
        trigger.Interval = test.interval;
        trigger.Start = Utc(test.start);
        trigger.End = test.end != nullptr ? Utc(test.end) : 0;
        trigger.Realtime = test.realtime;
        std::int64_t last = 0;
        EXPECT_EQ(STriggersIn::GetLastRunTime(trigger, Utc(test.at), last), test.last != nullptr);
        if (test.last != nullptr) {
            EXPECT_EQ(last, Utc(test.last));
        }
    }
    STriggersIn none;
    none.Interval = 3600;
    std::int64_t last = 0;
    EXPECT_FALSE(STriggersIn::GetLastRunTime(none, Utc("2024-05-16 00:00:00"), last));
}

TEST(STriggersInClockTest, SystemClockByDefault)
{
    STriggersIn trigger;
    trigger.Interval = 3600;
    trigger.Start = static_cast<std::int64_t>(std::time(nullptr)) + 7200;
    const std::int64_t result = STriggersIn::GetNextRunTime(trigger);
    EXPECT_GT(result, 7100);
    EXPECT_LE(result, 7200);
}

} // namespace
