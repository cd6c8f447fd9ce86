#pragma once

#include <cstdint>

// When a scheduled task runs. Times are seconds since 1970-01-01 UTC on the task's clock.
// Interval: positive, a period in seconds; negative, a calendar code (kMonthly...); 0 invalid.
struct STriggersIn
{
    // Result codes of GetNextRunTime; all negative, so that a non-negative result is always a
    // number of seconds. Unavailable and NotYetSupported come from callers, never from here.
    enum ETriggersInResult : std::int64_t
    {
        Unavailable = -1,
        Expired = -2,
        NotYetSupported = -3,
        Unpredictable = -4,
        RealtimeTask = -5,
    };

    static constexpr std::int32_t kMonthly = -1;
    static constexpr std::int32_t kMonthlyUltimo = -2;
    static constexpr std::int32_t kQuarterly = -3;
    static constexpr std::int32_t kQuarterlyToo = -4;
    static constexpr std::int32_t kHalfYearly = -5;
    static constexpr std::int32_t kYearly = -6;
    static constexpr std::int32_t kQuarterlyUltimo = -7;

    bool Realtime = false;        // once started, the task has no next run time
    std::int64_t Start = 0;       // first run; 0 makes the trigger invalid
    std::int64_t End = 0;         // last moment a run may happen; 0 = no end
    std::int32_t Interval = 0;    // see above
    std::int64_t ClockOffset = 0; // added to the local clock to give the task's clock

    // Seconds from now until the next run (0 = due in this second), or an ETriggersInResult
    // (Expired, Unpredictable, RealtimeTask). next, when given, is set to 0 and receives the next
    // run on the local clock whenever the result is not negative. Reads the current time once,
    // from the platform's clock (kez::win::CurrentClock, which tests replace).
    static std::int64_t GetNextRunTime(const STriggersIn& trigger, std::int64_t* next = nullptr);
    // The latest run at or before the moment `at` (both on the task's clock, ClockOffset is not
    // used); false when there is none: `at` before the first run, or a trigger that
    // GetNextRunTime finds unpredictable. A realtime trigger has one run, at its start; no run
    // lies after the end.
    static bool GetLastRunTime(const STriggersIn& trigger, std::int64_t at, std::int64_t& last);

    bool operator==(const STriggersIn&) const = default;
};

using ETriggersInResult = STriggersIn::ETriggersInResult;
