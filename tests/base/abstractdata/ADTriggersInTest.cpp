/*
 * Tests how triggers and time values turn into text, and how trigger holders compare, copy and
 * sort. A fake clock stands at a fixed time, so a trigger built relative to it has a known
 * countdown. PolicyText sends a trigger through the texter with chosen parts switched on, while
 * other checks call the holder's own GetText. The summer time test moves both the clock and the
 * time zone, since dates follow local time and countdowns do not.
 */
#include "base/abstractdata/ADTriggersIn.h"
#include "base/abstractdata/ADTexterDataAsTimeSpan.h"
#include "base/abstractdata/ADTexterDataDurationAsTimespanFromMicroSeconds.h"
#include "base/abstractdata/ADTexterDataFormatStringForTime_T.h"
#include "base/abstractdata/ADTexterDataTriggersIn.h"

#include "support/FakeClock.h"
#include "support/TimeZoneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// 2024-05-15 12:00:00 UTC.
constexpr std::int64_t kNow = 1715774400;
constexpr std::int64_t kDay = 86400;

// The texter under test and DateOf share these settings, so an expected date is formed by the same
// rules as the date inside the compared text.
ADTexterDataLocaleDateTime DateSettings()
{
    return ADTexterDataLocaleDateTime(true, true, false, L" ", L"", L"N/A", true, false, false);
}

// A positive offset puts the start that many seconds ahead of the fake clock, a negative one puts
// it in the past. End stays at its default unless the caller sets it.
STriggersIn InSeconds(std::int64_t seconds)
{
    STriggersIn trigger;
    trigger.Start = kNow + seconds;
    trigger.Interval = 3600;
    return trigger;
}

class ADTriggersInTest : public kez::test::TimeZoneFixture
{
protected:
    void SetUp() override
    {
        TimeZoneFixture::SetUp();
        m_clock.SetSystemTime(std::chrono::system_clock::time_point(std::chrono::seconds(kNow)));
    }

    static std::wstring PolicyText(const STriggersIn& trigger, bool countdown, bool date, bool dateFirst)
    {
        const ADTexterTriggersIn texter(
            ADTexterDataTriggersIn(DateSettings(), countdown, date, dateFirst, L" (", L")"));
        const AD<STriggersIn> value(trigger);
        // Non-empty on entry: the case with both parts off expects an empty text, so old content
        // must be replaced.
        std::wstring text = L"stale";
        return texter.GetText(text, &value);
    }

    static std::wstring DateOf(std::int64_t time)
    {
        std::wstring text;
        return DateSettings().GetText(text, CTimeVQZA(time));
    }

    kez::test::FakeClock m_clock;
};

TEST_F(ADTriggersInTest, PolicyJoinsCountdownAndNextRun)
{
    const std::int64_t away = 3 * kDay + 2 * 60 + 5;
    const STriggersIn trigger = InSeconds(away);
    const std::wstring date = DateOf(kNow + away);
    // Pins DateOf to a literal once; otherwise the cases below would only compare the formatter
    // with itself. Noon on May 15 plus 3 days, 2 minutes and 5 seconds is 12:02:05 PM on May 18.
    EXPECT_EQ(date, L"5/18/2024 12:02:05 PM");

    struct SCase
    {
        bool countdown;
        bool date;
        bool dateFirst;
        std::wstring text;
    };
    const SCase cases[] = {
        {true, true, false, L"3d, 00h, 02m, 05s (" + date + L")"},
        {true, true, true, date + L" (3d, 00h, 02m, 05s)"},
        {true, false, false, L"3d, 00h, 02m, 05s"},
        {false, true, true, date},
        {false, false, false, L""},
    };
    for (const SCase& test : cases)
        EXPECT_EQ(PolicyText(trigger, test.countdown, test.date, test.dateFirst), test.text);
    // Leading zero units are dropped, but the seconds stay: 45 gives 45s and 0 still gives 00s.
    // Zeros after a larger unit are kept, as in 3d, 00h.
    EXPECT_EQ(PolicyText(InSeconds(45), true, false, false), L"45s");
    EXPECT_EQ(PolicyText(InSeconds(0), true, false, false), L"00s");
}

TEST_F(ADTriggersInTest, SpecialStatesHaveTheirTexts)
{
    STriggersIn expired = InSeconds(-2 * kDay);
    expired.End = kNow - kDay;
    STriggersIn invalid;
    // The flag outweighs the schedule: the text is Realtime even though Start and Interval are
    // set.
    STriggersIn realtime = InSeconds(-60);
    realtime.Realtime = true;

    struct SCase
    {
        const char* name;
        STriggersIn trigger;
        const wchar_t* policy;
        const wchar_t* own;
    };
    const SCase cases[] = {
        {"expired", expired, L"Expired!", L"Expired!"},
        {"invalid", invalid, L"Uncalculable!", L"Unpredictable!"},
        {"realtime", realtime, L"Realtime", L"Realtime"},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(PolicyText(test.trigger, true, true, false), test.policy);
        // A special text does not depend on the chosen parts: it appears even with countdown and
        // date off, where an ordinary trigger gives an empty text.
        EXPECT_EQ(PolicyText(test.trigger, false, false, false), test.policy);
        std::wstring own;
        EXPECT_EQ(AD<STriggersIn>(test.trigger).GetText(own), test.own);
    }
    EXPECT_EQ(ADTexterDataTriggersIn::GetSpecialText(-1), std::wstring(L"Unavailable!"));
    EXPECT_EQ(ADTexterDataTriggersIn::GetSpecialText(-3), std::wstring(L"Not yet supported!"));
    EXPECT_EQ(ADTexterDataTriggersIn::GetSpecialText(0), nullptr);
}

// Over the changes of summer time a run keeps its UTC time: it is shown at the local time it
// falls on, and the countdown counts real seconds (the hour the clock skips or repeats too).
TEST_F(ADTriggersInTest, NextRunsOverSummerTimeChangesShowInLocalTime)
{
    SetTimeZone(kCentralEurope);
    struct SCase
    {
        const char* name;
        std::int64_t now;
        std::int64_t start;
        const wchar_t* text;
    };
    const SCase cases[] = {
        // 2024-03-31 00:00 UTC (01:00 CET); the run at 01:30 UTC is at 03:30 CEST.
        {"spring", 1711843200, 1711762200, L"01h, 30m, 00s (3/31/2024 3:30:00 AM)"},
        // 2024-10-27 00:30 UTC (02:30 CEST); the run at 01:30 UTC is at the second 02:30, CET.
        {"autumn", 1729989000, 1729906200, L"01h, 00m, 00s (10/27/2024 2:30:00 AM)"},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        m_clock.SetSystemTime(std::chrono::system_clock::time_point(std::chrono::seconds(test.now)));
        // The next run is Start plus one interval of fixed length. In spring 1711762200 + 86400 =
        // 1711848600, which is 5400 seconds after now, hence 01h, 30m; in autumn the difference is
        // 3600 seconds, although the local clock shows 2:30 both now and at the run.
        STriggersIn daily;
        daily.Start = test.start;
        daily.Interval = static_cast<std::int32_t>(kDay);
        EXPECT_EQ(PolicyText(daily, true, true, false), test.text);
    }
}

TEST_F(ADTriggersInTest, HolderBehaviour)
{
    const std::int64_t away = kDay + 3600;
    AD<STriggersIn> value(InSeconds(away));
    std::wstring text;
    EXPECT_EQ(value.GetText(text), L"1d, 01h, 00m, 00s (" + DateOf(kNow + away) + L")");

    // A null holder texts as the default (no start: not computable); another type texts empty.
    const ADTexterTriggersIn texter(ADTexterDataTriggersIn(DateSettings(), true, true, false, L" (", L")"));
    const AD<STriggersIn> null{};
    EXPECT_EQ(texter.GetText(text, &null), L"Uncalculable!");
    const AD<long> other(5);
    EXPECT_EQ(texter.GetText(text, &other), L"");
    std::unique_ptr<KezAD::ADTexterBase> clone(texter.Clone());
    EXPECT_EQ(clone->GetText(text, &value), texter.GetText(text, &value));

    // CreateDefault gives a realtime trigger, unlike a default-built STriggersIn, which counts as
    // not computable.
    std::unique_ptr<KezAD::ADBase> created(value.CreateDefault());
    EXPECT_TRUE(static_cast<AD<STriggersIn>*>(created.get())->Get()->Realtime);
    EXPECT_EQ(static_cast<AD<STriggersIn>*>(created.get())->Get()->Start, 0);

    // The clone is equal but holds its own value, so the Assign calls below leave it as it was;
    // the reference shares the value itself.
    std::unique_ptr<KezAD::ADBase> copy(value.Clone());
    EXPECT_TRUE(copy->IsEqual(value));
    EXPECT_FALSE(copy->IsSameValue(value));
    std::unique_ptr<KezAD::ADBase> reference(value.CreateReference());
    EXPECT_TRUE(reference->IsSameValue(value));
    bool changed = false;
    value.Assign(AD<STriggersIn>(InSeconds(away)), &changed);
    EXPECT_FALSE(changed);
    value.Assign(AD<STriggersIn>(InSeconds(away + 1)), &changed);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(copy->IsEqual(value));

    std::wostringstream out;
    value.Write(out);
    EXPECT_TRUE(out.str().empty());
}

TEST_F(ADTriggersInTest, SpecialStatesSortAfterCountdowns)
{
    STriggersIn expired = InSeconds(-2 * kDay);
    expired.End = kNow - kDay;
    STriggersIn realtime = InSeconds(-60);
    realtime.Realtime = true;
    std::vector<AD<STriggersIn>> values = {AD<STriggersIn>(realtime), AD<STriggersIn>(InSeconds(7200)),
                                           AD<STriggersIn>(expired), AD<STriggersIn>(STriggersIn()),
                                           AD<STriggersIn>(InSeconds(60))};
    std::sort(values.begin(), values.end(),
              [](const AD<STriggersIn>& a, const AD<STriggersIn>& b) { return a.IsLess(b); });
    // GetNextRunTime gives the seconds until the run, not a point in time, so 60 and 7200 come
    // back as they were put in. A trigger without a countdown gives one of the named codes.
    std::vector<std::int64_t> order;
    for (const AD<STriggersIn>& value : values)
        order.push_back(STriggersIn::GetNextRunTime(*value.Get()));
    EXPECT_EQ(order, (std::vector<std::int64_t>{60, 7200, STriggersIn::RealtimeTask, STriggersIn::Unpredictable,
                                                STriggersIn::Expired}));
    EXPECT_TRUE(AD<STriggersIn>(InSeconds(60)).IsLess(AD<long>(1)));
}

TEST_F(ADTriggersInTest, TimeSpansAndDurations)
{
    const ADTexter<CTimeVQZA, ADTexterDataAsTimeSpan> span;
    struct SSpan
    {
        std::int64_t seconds;
        const wchar_t* text;
    };
    // Units are not padded here, unlike in a trigger's countdown. Zeros after a larger unit stay,
    // so 3600 gives 1h, 0m, 0s, and a negative span shows as 0s.
    const SSpan spans[] = {
        {0, L"0s"}, {3600, L"1h, 0m, 0s"}, {2 * kDay + 3 * 3600 + 5, L"2d, 3h, 0m, 5s"}, {59, L"59s"}, {-5, L"0s"}};
    std::wstring text;
    for (const SSpan& test : spans) {
        const AD<CTimeVQZA> value{CTimeVQZA(test.seconds)};
        EXPECT_EQ(span.GetText(text, &value), test.text) << test.seconds;
    }

    const ADTexter<std::uint64_t, ADTexterDataDurationAsTimespanFromMicroSeconds> micro;
    struct SMicro
    {
        std::uint64_t microseconds;
        const wchar_t* text;
    };
    // 0 and the largest 64-bit value are markers, not durations. Others are cut to whole
    // milliseconds: 999 gives 0ms, and 65120000 is 65.12 seconds, hence 1m, 5s, 120ms.
    const SMicro durations[] = {{0, L"Not finished yet"}, {~std::uint64_t{0}, L"Determining..."},
                                {1500000, L"1s, 500ms"},  {999, L"0ms"},
                                {250000, L"250ms"},       {65120000, L"1m, 5s, 120ms"}};
    for (const SMicro& test : durations) {
        const AD<std::uint64_t> value(test.microseconds);
        EXPECT_EQ(micro.GetText(text, &value), test.text) << test.microseconds;
    }

    const ADTexter<CTimeVQZA, ADTexterDataFormatStringForTime_T> pattern(
        ADTexterDataFormatStringForTime_T(L"%Y-%m-%d %H:%M:%S"));
    const AD<CTimeVQZA> now{CTimeVQZA(kNow)};
    EXPECT_EQ(pattern.GetText(text, &now), L"2024-05-15 12:00:00");
    // The same texter object now shows a time two hours later, as May is summer time in this zone:
    // the zone is taken when the text is made, not when the texter is built.
    SetTimeZone(kCentralEurope);
    EXPECT_EQ(pattern.GetText(text, &now), L"2024-05-15 14:00:00");
    const AD<CTimeVQZA> unconvertible{CTimeVQZA(-1)};
    EXPECT_EQ(pattern.GetText(text, &unconvertible), L"");
    EXPECT_EQ(ReportCount(), 0u);
}

} // namespace
