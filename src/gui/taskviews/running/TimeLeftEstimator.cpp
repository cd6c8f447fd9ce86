/*
 * Estimates when a progress line will finish from the throughput seen since its first sample, and
 * words the result for display. AddSample remembers the first time and amount, keeps a window of
 * average rates and divides what is left by their weighted mean. Its state and numbers then go to
 * FormatTimeLeft, which decides whether an estimate may be shown.
 */
#include "gui/taskviews/running/TimeLeftEstimator.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataAsTimeSpan.h"

#include <cmath>
#include <limits>

// Leaves m_state alone, since AddSample sets it right after each reset.
void CTimeLeftEstimator::Reset()
{
    m_firstSampleTime = 0;
    m_offset = 0;
    m_lastEstimate = 0;
    m_samples.clear();
}

CTimeLeftEstimator::SResult CTimeLeftEstimator::AddSample(std::uint32_t processed, std::uint32_t total,
                                                          std::int64_t now)
{
    SResult result;
    const auto set = [&](std::int32_t state) {
        m_state = state;
        result.state = state;
        return result;
    };

    // A line that is complete with no offset needs no history, not even a valid clock.
    if (m_offset == 0 && total != 0 && processed == total)
        return set(eFinished);
    // A first sample time of 0 means that there is none, so times below 1 can't be used.
    if (now < 1) {
        Reset();
        return set(eNew);
    }
    if (total == 0) {
        Reset();
        return set(eTotalZero);
    }
    // A clock that went back makes the history meaningless: start again from here.
    if (m_firstSampleTime == 0 || now < m_firstSampleTime) {
        Reset();
        m_firstSampleTime = now;
        m_offset = processed;
        return set(eFirstSample);
    }
    // Work done before the first sample is left out, as its duration is unknown. Signed, so that
    // an amount that fell below the offset counts as nothing processed.
    const auto done = static_cast<std::int32_t>(processed - m_offset);
    if (done < 1)
        return set(eNothingProcessedYet);
    const auto left = static_cast<std::int32_t>(total - processed);
    if (left < 0)
        return set(eBeyondTotal);
    if (left == 0)
        return set(eFinished);
    // Within the second of the first sample there is no measurable throughput yet.
    const std::int64_t elapsed = now - m_firstSampleTime;
    if (elapsed <= 0)
        return set(eNothingProcessedYet);

    if (m_samples.size() >= kWindow)
        m_samples.pop_front();
    // The average since the first sample, not since the previous one, which evens out bursts.
    m_samples.push_back(static_cast<double>(done) / static_cast<double>(elapsed));
    const double rate = GetWeightedRate();
    if (!(rate > 0.0))
        return set(eNothingProcessedYet);
    // First sample 50 of 450 at time 100, then 150 at time 110: the rate is 100 / 10 = 10 per
    // second, 300 are left, so 30 s remain and the finish is 140.
    const double seconds = std::floor(static_cast<double>(left) / rate + 0.5);
    // A crawling rate gives no absurd wrap-around.
    const auto bound = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    m_lastEstimate = static_cast<std::int32_t>(seconds < bound ? seconds : bound);
    result.secondsLeft = m_lastEstimate;
    result.finish = m_lastEstimate + now;
    return set(eEstimateAvailable);
}

double CTimeLeftEstimator::GetWeightedRate() const
{
    if (m_samples.empty())
        return 0.0;
    if (m_samples.size() == 1)
        return m_samples.front();
    double weighted = 0.0;
    double weights = 0.0;
    double weight = 1.0;
    // Newer samples count more: 10, 20, 30 give (10 + 40 + 90) / 6, about 23.3.
    for (const double sample : m_samples) {
        weighted += weight * sample;
        weights += weight;
        weight += 1.0;
    }
    if (weighted == 0.0)
        return 0.0;
    return weighted / weights;
}

namespace kez::taskviews {

std::wstring FormatDurationText(std::int64_t seconds)
{
    std::wstring text;
    ADTexterDataAsTimeSpan().GetText(text, CTimeVQZA(seconds));
    return text;
}

// Finished is shown even for a paused task, but a pause suppresses both the estimate and the word
// "yet", since no progress is to be expected until it resumes.
STimeLeftTexts FormatTimeLeft(const std::wstring& statusWord, bool paused, std::int32_t state, std::int64_t secondsLeft,
                              std::int64_t finish)
{
    STimeLeftTexts texts;
    if (state == CTimeLeftEstimator::eFinished) {
        texts.timeLeft = (statusWord.empty() ? std::wstring(L"Already") : statusWord) + L" finished";
        texts.finish = texts.timeLeft;
        return texts;
    }
    if (state == CTimeLeftEstimator::eEstimateAvailable && !paused) {
        texts.timeLeft = L"~ " + FormatDurationText(secondsLeft);
        std::wstring at;
        // The user's time pattern has seconds: the locale's time without them instead.
        ADTexterDataLocaleDateTime(/*withSeconds=*/false, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", L"",
                                   /*withMinutes=*/true, /*useUserDatePattern=*/true, /*useUserTimePattern=*/false)
            .GetText(at, CTimeVQZA(finish));
        texts.finish = L"~ " + at;
        return texts;
    }
    texts.timeLeft = L"Not available";
    if (!paused && (state == CTimeLeftEstimator::eFirstSample || state == CTimeLeftEstimator::eNothingProcessedYet))
        texts.timeLeft += L" yet";
    texts.finish = texts.timeLeft;
    return texts;
}

} // namespace kez::taskviews
