#pragma once

// The estimated time left of one progress line of a running deploy task: a short history of
// throughput samples turned into the seconds left and the finish time.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class CTimeLeftEstimator
{
public:
    // Results of a sample.
    enum EState : std::int32_t
    {
        eEstimateAvailable = 0,
        // No estimator could be had (the caller's state, never the estimator's).
        eNoEstimator = 1,
        // New, or no usable clock.
        eNew = 2,
        eFirstSample = 3,
        eNothingProcessedYet = 4,
        eTotalZero = 5,
        eBeyondTotal = 6,
        eFinished = 7,
    };

    static constexpr std::size_t kWindow = 20;

    struct SResult
    {
        std::int32_t state = eNew;
        // Valid in eEstimateAvailable only.
        std::int64_t secondsLeft = 0;
        std::int64_t finish = 0;
    };

    // Takes processed and total at now (seconds since 1970).
    SResult AddSample(std::uint32_t processed, std::uint32_t total, std::int64_t now);

    // The samples weighted 1..n from the oldest to the newest; 0 without samples.
    double GetWeightedRate() const;

    std::int32_t GetState() const { return m_state; }
    std::int64_t GetFirstSampleTime() const { return m_firstSampleTime; }
    std::uint32_t GetOffset() const { return m_offset; }
    std::int64_t GetLastEstimate() const { return m_lastEstimate; }
    const std::deque<double>& GetSamples() const { return m_samples; }

private:
    void Reset();

    std::int64_t m_firstSampleTime = 0;
    std::uint32_t m_offset = 0;
    std::int64_t m_lastEstimate = 0;
    std::int32_t m_state = eNew;
    std::deque<double> m_samples;
};

namespace kez::taskviews {

struct STimeLeftTexts
{
    std::wstring timeLeft;
    std::wstring finish;
};

// The time-left and finish texts of a line. statusWord is the task's status text without the
// pause marking; state, secondsLeft and finish come from CTimeLeftEstimator::AddSample.
STimeLeftTexts FormatTimeLeft(const std::wstring& statusWord, bool paused, std::int32_t state, std::int64_t secondsLeft,
                              std::int64_t finish);

// secondsLeft as a duration ("1h, 0m, 5s").
std::wstring FormatDurationText(std::int64_t seconds);

} // namespace kez::taskviews
