// The time-left estimator over histories of progress reports, and the texts of its results.

#include "gui/taskviews/running/TimeLeftEstimator.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using Estimator = CTimeLeftEstimator;
using kez::taskviews::FormatTimeLeft;

// Feeds the estimator with made-up progress reports and checks its state, its estimate and the
// texts made from them. Each report holds the objects processed, the total and the time in
// seconds. The first usable report only fixes a starting time and an offset; each later one with
// progress adds a rate measured from that start, and the estimate divides the remaining objects by
// a weighted mean of the latest rates. Times are passed in, so no test waits. FormatTimeLeft is
// tested on its own, with states and seconds given directly.
struct SSample
{
    std::uint32_t processed;
    std::uint32_t total;
    std::int64_t now;
};

TEST(TimeLeftEstimator, NewEstimator)
{
    const Estimator estimator;
    EXPECT_EQ(estimator.GetState(), Estimator::eNew);
    EXPECT_EQ(estimator.GetFirstSampleTime(), 0);
    EXPECT_EQ(estimator.GetOffset(), 0u);
    EXPECT_EQ(estimator.GetLastEstimate(), 0);
    EXPECT_TRUE(estimator.GetSamples().empty());
    // With no samples the rate is 0, so a caller that divides by it has to check first.
    EXPECT_EQ(estimator.GetWeightedRate(), 0.0);
    EXPECT_EQ(Estimator::kWindow, 20u);
}

TEST(TimeLeftEstimator, ProgressHistories)
{
    // The longest estimate the estimator gives, 2147483647 seconds.
    constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int32_t>::max();
    struct Case
    {
        const char* name;
        std::vector<SSample> history;
        std::int32_t state;
        std::int64_t secondsLeft;
        std::int64_t finish;
        // Stays 0 until a report starts the measurement, and goes back to 0 after a reset.
        std::int64_t firstSample;
        // The objects already processed at the first report. They are subtracted from later
        // counts, so work done before the watching began does not raise the rate.
        std::uint32_t offset;
        // The number of rates kept. The first report adds none, because a rate needs two points in
        // time.
        std::size_t samples;
    };
    // In the second row the rate is (30 - 10) / (1010 - 1000) = 2 objects a second, the 70 left
    // take 35 seconds, and the finish is 1010 + 35 = 1045. In the last row one object took 1000000
    // seconds, so almost 2000000000 remaining ones would take about 2 * 10^15 seconds; the
    // estimate stops at kMaxSeconds and the finish is counted from there. A report without a time
    // or with total 0 throws the whole history away, while one that is finished or beyond the
    // total keeps the start and the offset.
    const Case cases[] = {
        {"first sample takes the offset", {{10, 100, 1000}}, Estimator::eFirstSample, 0, 0, 1000, 10, 0},
        {"second sample gives 2 objects a second", {{10, 100, 1000}, {30, 100, 1010}}, 0, 35, 1045, 1000, 10, 1},
        // Samples 2.0 and 1.0 weighted 1 and 2: 70 / (4 / 3) = 52.5, rounded up.
        {"weighted mean of two samples", {{10, 100, 1000}, {30, 100, 1010}, {30, 100, 1020}}, 0, 53, 1073, 1000, 10, 2},
        {"finished before any sample", {{100, 100, 1000}}, Estimator::eFinished, 0, 0, 0, 0, 0},
        {"finished later", {{10, 100, 1000}, {100, 100, 1010}}, Estimator::eFinished, 0, 0, 1000, 10, 0},
        {"from 0 to the end", {{0, 100, 1000}, {100, 100, 1010}}, Estimator::eFinished, 0, 0, 1000, 0, 0},
        {"below the offset", {{10, 100, 1000}, {5, 100, 1010}}, Estimator::eNothingProcessedYet, 0, 0, 1000, 10, 0},
        {"nothing processed", {{10, 100, 1000}, {10, 100, 1010}}, Estimator::eNothingProcessedYet, 0, 0, 1000, 10, 0},
        {"beyond the total", {{10, 100, 1000}, {120, 100, 1010}}, Estimator::eBeyondTotal, 0, 0, 1000, 10, 0},
        {"no clock resets", {{10, 100, 1000}, {30, 100, 1010}, {40, 100, 0}}, Estimator::eNew, 0, 0, 0, 0, 0},
        {"total 0 resets", {{10, 100, 1000}, {30, 100, 1010}, {0, 0, 1020}}, Estimator::eTotalZero, 0, 0, 0, 0, 0},
        {"a new first sample after a reset",
         {{10, 100, 1000}, {0, 0, 1010}, {40, 100, 1020}},
         Estimator::eFirstSample,
         0,
         0,
         1020,
         40,
         0},
        // No elapsed time: no throughput, no division.
        {"same second as the first sample",
         {{10, 100, 1000}, {20, 100, 1000}},
         Estimator::eNothingProcessedYet,
         0,
         0,
         1000,
         10,
         0},
        {"clock gone back starts again",
         {{10, 100, 1000}, {30, 100, 1010}, {40, 100, 990}},
         Estimator::eFirstSample,
         0,
         0,
         990,
         40,
         0},
        // The differences are signed 32-bit: a total past 2^31 reads as processed beyond it.
        {"total past the signed range",
         {{1, 3000000000u, 1000}, {2, 3000000000u, 1010}},
         Estimator::eBeyondTotal,
         0,
         0,
         1000,
         1,
         0},
        {"crawling rate is capped",
         {{0, 2000000000u, 1}, {1, 2000000000u, 1000001}},
         0,
         kMaxSeconds,
         kMaxSeconds + 1000001,
         1,
         0,
         1},
    };
    for (const Case& c : cases) {
        // A new estimator for each row, since the history is kept inside it. Only the result of
        // the row's last report is compared.
        Estimator estimator;
        Estimator::SResult result;
        for (const SSample& s : c.history)
            result = estimator.AddSample(s.processed, s.total, s.now);
        EXPECT_EQ(result.state, c.state) << c.name;
        EXPECT_EQ(estimator.GetState(), c.state) << c.name;
        // Only state 0 comes with an estimate; the zeros for seconds and finish in the other rows
        // are not compared.
        if (c.state == 0) {
            EXPECT_EQ(result.secondsLeft, c.secondsLeft) << c.name;
            EXPECT_EQ(result.finish, c.finish) << c.name;
            EXPECT_EQ(estimator.GetLastEstimate(), c.secondsLeft) << c.name;
        }
        EXPECT_EQ(estimator.GetFirstSampleTime(), c.firstSample) << c.name;
        EXPECT_EQ(estimator.GetOffset(), c.offset) << c.name;
        EXPECT_EQ(estimator.GetSamples().size(), c.samples) << c.name;
    }
}

TEST(TimeLeftEstimator, WeightedRate)
{
    Estimator estimator;
    estimator.AddSample(10, 100, 1000);
    estimator.AddSample(30, 100, 1010);
    EXPECT_DOUBLE_EQ(estimator.GetWeightedRate(), 2.0);
    // No object was processed since the report before, yet the new rate is 20 / 20 = 1.0 and not
    // 0. Each rate is the average since the first report, so a short stall lowers the estimate
    // gently instead of stopping it.
    estimator.AddSample(30, 100, 1020);
    ASSERT_EQ(estimator.GetSamples().size(), 2u);
    EXPECT_DOUBLE_EQ(estimator.GetSamples()[1], 1.0);
    EXPECT_DOUBLE_EQ(estimator.GetWeightedRate(), (2.0 + 2 * 1.0) / 3);
}

TEST(TimeLeftEstimator, WindowKeepsTheLatestTwentySamples)
{
    // Sample i is i objects a second: i * i * 10 processed after 10 * i seconds.
    Estimator estimator;
    // Offset 0 and start 1000 keep the rates whole numbers, and the large total keeps the history
    // from finishing: the last report has 25 * 25 * 10 = 6250 of 100000.
    estimator.AddSample(0, 100000, 1000);
    for (std::uint32_t i = 1; i <= 25; ++i)
        ASSERT_EQ(estimator.AddSample(i * i * 10, 100000, 1000 + 10 * i).state, 0) << i;
    // Of the 25 rates the first five have been pushed out, so the oldest one left is 6.
    ASSERT_EQ(estimator.GetSamples().size(), 20u);
    EXPECT_DOUBLE_EQ(estimator.GetSamples().front(), 6.0);
    EXPECT_DOUBLE_EQ(estimator.GetSamples().back(), 25.0);
    // Samples 6..25 weighted 1..20.
    double weighted = 0;
    for (int j = 1; j <= 20; ++j)
        weighted += j * (j + 5.0);
    // 210 is the sum of the weights 1 to 20. The newest rate weighs 20 times as much as the
    // oldest.
    EXPECT_DOUBLE_EQ(estimator.GetWeightedRate(), weighted / 210.0);
}

TEST(TimeLeftEstimator, Texts)
{
    struct Case
    {
        const wchar_t* status;
        bool paused;
        std::int32_t state;
        std::int64_t seconds;
        const wchar_t* timeLeft;
    };
    // Finished goes before paused, and paused goes before an estimate. An empty status changes the
    // finished text. In the durations leading units that are zero are left out, but zeros after
    // the first unit stay: 3600 gives "1h, 0m, 0s", and 86400 + 61 gives a day, no hours, a minute
    // and a second.
    const Case cases[] = {
        {L"Copying", false, Estimator::eFirstSample, 0, L"Not available yet"},
        {L"Copying", false, Estimator::eNothingProcessedYet, 0, L"Not available yet"},
        {L"Copying", true, Estimator::eFirstSample, 0, L"Not available"},
        {L"Copying", true, Estimator::eNothingProcessedYet, 0, L"Not available"},
        {L"Copying", false, Estimator::eNoEstimator, 0, L"Not available"},
        {L"Copying", false, Estimator::eNew, 0, L"Not available"},
        {L"Copying", false, Estimator::eTotalZero, 0, L"Not available"},
        {L"Copying", false, Estimator::eBeyondTotal, 0, L"Not available"},
        {L"Copying", false, Estimator::eFinished, 0, L"Copying finished"},
        {L"Copying", true, Estimator::eFinished, 0, L"Copying finished"},
        {L"", false, Estimator::eFinished, 0, L"Already finished"},
        {L"Copying", true, Estimator::eEstimateAvailable, 35, L"Not available"},
        {L"Copying", false, Estimator::eEstimateAvailable, 0, L"~ 0s"},
        {L"Copying", false, Estimator::eEstimateAvailable, 35, L"~ 35s"},
        {L"Copying", false, Estimator::eEstimateAvailable, 3600, L"~ 1h, 0m, 0s"},
        {L"Copying", false, Estimator::eEstimateAvailable, 86400 + 61, L"~ 1d, 0h, 1m, 1s"},
    };
    for (const Case& c : cases) {
        const auto texts = FormatTimeLeft(c.status, c.paused, c.state, c.seconds, 1000000000 + c.seconds);
        EXPECT_EQ(texts.timeLeft, c.timeLeft) << c.state << " " << c.paused;
        // Without a usable estimate the finish field repeats the time-left text, so the two fields
        // cannot contradict each other.
        if (c.state != Estimator::eEstimateAvailable || c.paused) {
            EXPECT_EQ(texts.finish, texts.timeLeft) << c.state << " " << c.paused;
        }
    }
}

TEST(TimeLeftEstimator, FinishTextIsTheLocaleDateAndTimeWithoutSeconds)
{
    // The finish is shown as local time, so the zone is fixed for the 46 minutes checked below to
    // hold on each machine.
    kez::test::ScopedTimeZone utc("UTC");
    // 2001-09-09 01:46:40 UTC.
    const auto texts = FormatTimeLeft(L"Copying", false, Estimator::eEstimateAvailable, 40, 1000000000);
    std::wstring date;
    // The expected date comes from the same locale formatting, so the test does not depend on one
    // date format.
    ADTexterDataLocaleDate(true, L"", false).GetText(date, CTimeVQZA(1000000000));
    ASSERT_FALSE(date.empty());
    EXPECT_EQ(texts.finish.rfind(L"~ " + date + L" ", 0), 0u) << texts.finish;
    // The moment was chosen with different minutes and seconds: 46 must be found, while 40 would
    // mean that the seconds were printed.
    EXPECT_NE(texts.finish.find(L"46"), std::wstring::npos) << texts.finish;
    EXPECT_EQ(texts.finish.find(L"40"), std::wstring::npos) << texts.finish;
}

} // namespace
