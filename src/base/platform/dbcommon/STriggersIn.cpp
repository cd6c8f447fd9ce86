#include "base/platform/dbcommon/STriggersIn.h"

#include "base/platform/win/Locale.h"

#include <algorithm>
#include <ctime>
#include <tuple>

namespace {

// A UTC calendar moment; month 0..11.
struct SDate
{
    int year = 0;
    int month = 0;
    int day = 1;
    int secondOfDay = 0;

    auto Key() const { return std::tie(year, month, day, secondOfDay); }
    bool operator<(const SDate& other) const { return Key() < other.Key(); }
};

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 1 && IsLeapYear(year) ? 29 : kDays[month];
}

bool ToDate(std::int64_t time, SDate& date)
{
    struct tm fields = {};
    const __time64_t value = time;
    if (_gmtime64_s(&fields, &value) != 0)
        return false;
    date.year = fields.tm_year + 1900;
    date.month = fields.tm_mon;
    date.day = fields.tm_mday;
    date.secondOfDay = fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
    return true;
}

// Days since 1970-01-01 of a Gregorian date (month 1..12).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

std::int64_t ToTime(const SDate& date)
{
    return DaysFromCivil(date.year, static_cast<unsigned>(date.month + 1), static_cast<unsigned>(date.day)) * 86400 +
           date.secondOfDay;
}

bool IsUltimo(std::int32_t interval)
{
    return interval == STriggersIn::kMonthlyUltimo || interval == STriggersIn::kQuarterlyUltimo;
}

// The run of a calendar trigger in the given month: the start's day (the month's last day for
// the ultimo codes, or when the month is shorter) at the start's time of day. Month 12 is
// January of the next year.
SDate RunIn(int year, int month, const SDate& start, std::int32_t interval)
{
    year += month / 12;
    month %= 12;
    SDate run;
    run.year = year;
    run.month = month;
    const int last = DaysInMonth(year, month);
    run.day = IsUltimo(interval) || start.day > last ? last : start.day;
    run.secondOfDay = start.secondOfDay;
    return run;
}

// The next run of a calendar trigger at or after the moment now, as UTC seconds; false when the
// calendar conversion fails.
bool NextCalendarRun(std::int64_t now, std::int64_t startTime, std::int32_t interval, std::int64_t& next)
{
    SDate current;
    SDate start;
    if (!ToDate(now, current) || !ToDate(startTime, start))
        return false;

    // Before the start's own run, runs are counted from the start; otherwise from now.
    const SDate own = RunIn(start.year, start.month, start, interval);
    const SDate reference = current < own ? start : current;
    const int year = reference.year;

    // The first of the months (of the reference's year) whose run is not before the reference;
    // otherwise the first month of the cycle in the next year.
    const auto firstOf = [&](std::initializer_list<int> months) {
        for (const int month : months) {
            const SDate run = RunIn(year, month, start, interval);
            if (!(run < reference))
                return run;
        }
        return RunIn(year + 1, *months.begin(), start, interval);
    };

    SDate run;
    switch (interval) {
    case STriggersIn::kMonthly:
    case STriggersIn::kMonthlyUltimo:
        run = firstOf({reference.month, reference.month + 1});
        break;
    case STriggersIn::kYearly:
        run = firstOf({start.month});
        break;
    case STriggersIn::kHalfYearly: {
        const int m = start.month % 6;
        run = firstOf({m, m + 6});
        break;
    }
    case STriggersIn::kQuarterly:
    case STriggersIn::kQuarterlyToo: {
        const int m = start.month % 3;
        run = firstOf({m, m + 3, m + 6, m + 9});
        break;
    }
    case STriggersIn::kQuarterlyUltimo:
        run = firstOf({2, 5, 8, 11});
        break;
    default:
        return false;
    }
    next = ToTime(run);
    return true;
}

// Far beyond any calendar date, and small enough that no sum or difference below overflows.
constexpr std::int64_t kTimeLimit = std::int64_t{1} << 52;

bool IsInRange(std::int64_t value)
{
    return value >= -kTimeLimit && value <= kTimeLimit;
}

} // namespace

std::int64_t STriggersIn::GetNextRunTime(const STriggersIn& trigger, std::int64_t* next)
{
    if (next != nullptr)
        *next = 0;
    if (trigger.Start == 0 || trigger.Interval == 0 || trigger.Interval < kQuarterlyUltimo)
        return Unpredictable;
    if (!IsInRange(trigger.Start) || !IsInRange(trigger.End) || !IsInRange(trigger.ClockOffset))
        return Unpredictable;

    const std::int64_t now = static_cast<std::int64_t>(_time64(nullptr)) + trigger.ClockOffset;
    if (trigger.End != 0 && now > trigger.End)
        return Expired;

    std::int64_t run = 0;
    if (!trigger.Realtime && trigger.Interval < 0) {
        if (!NextCalendarRun(now, trigger.Start, trigger.Interval, run))
            return Unpredictable;
    } else if (now <= trigger.Start) {
        run = trigger.Start;
    } else if (trigger.Realtime) {
        return RealtimeTask;
    } else if (now < trigger.Start + trigger.Interval) {
        run = trigger.Start + trigger.Interval;
    } else {
        // Strictly after now: a run falling on this very second has just happened.
        run = now + (trigger.Interval - (now - trigger.Start) % trigger.Interval);
    }

    // No run happens after the end, however the next one was found.
    if (trigger.End != 0 && run > trigger.End)
        return Expired;
    if (next != nullptr)
        *next = run - trigger.ClockOffset;
    return run - now;
}

bool STriggersIn::GetLastRunTime(const STriggersIn& trigger, std::int64_t at, std::int64_t& last)
{
    if (trigger.Start == 0 || trigger.Interval == 0 || trigger.Interval < kQuarterlyUltimo)
        return false;
    if (!IsInRange(trigger.Start) || !IsInRange(trigger.End) || !IsInRange(at))
        return false;
    if (trigger.End != 0 && at > trigger.End)
        at = trigger.End;
    if (at < trigger.Start)
        return false;
    if (trigger.Realtime) {
        last = trigger.Start;
        return true;
    }
    if (trigger.Interval > 0) {
        last = trigger.Start + (at - trigger.Start) / trigger.Interval * trigger.Interval;
        return true;
    }
    // No calendar cycle is longer than a year: the last run lies within the year before `at`.
    constexpr std::int64_t kLongestCycle = 367 * std::int64_t{86400};
    std::int64_t from = std::max(trigger.Start, at - kLongestCycle);
    bool found = false;
    for (int step = 0; step < 64; ++step) {
        std::int64_t run = 0;
        if (!NextCalendarRun(from, trigger.Start, trigger.Interval, run) || run > at)
            break;
        last = run;
        found = true;
        from = run + 1;
    }
    return found;
}
