/*
 * Measures the time between Start and Stop calls and writes the results as tab-separated lines.
 * The static methods pass through the singleton; a running measurement is found by group, tag and
 * thread id, and Stop moves it to the finished list. That list grows until Reset empties it or
 * WriteResults takes out the records it writes. One lock guards both collections, so threads may
 * measure at the same time.
 */
#include "base/utilities/Profiler.h"

#include "base/platform/win/Clock.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Locale.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/Logger.h"
#include "base/utilities/ProcessorFrequency.h"
#include "base/utilities/TextConversion.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cwchar>

namespace {

constexpr wchar_t kUsageErrorFile[] = L"ProfilerUsageError.xls";
constexpr wchar_t kDefaultResultFile[] = L"Profile";

// The counter in ticks of CProcessorFrequency, read from the installed clock so that tests
// can move it; the thread is pinned to the first processor for the read.
bool ReadCounter(std::int64_t& ticks)
{
    const DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), 1);
    const auto since = kez::win::CurrentClock().SteadyNow().time_since_epoch();
    if (previous != 0)
        SetThreadAffinityMask(GetCurrentThread(), previous);
    const std::int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    const LONGLONG frequency = CProcessorFrequency::GetFrequency();
    // 1 means there is no usable counter; ticks then keeps the value the caller had in it.
    if (frequency <= 1)
        return false;
    // The product needs more than 64 bits: at 10,000,000 ticks per second it would overflow after
    // about 15 minutes of clock time. 2,500 ns at that rate give 25 ticks.
    ticks = static_cast<std::int64_t>(static_cast<__int128>(nanoseconds) * frequency / 1'000'000'000);
    return true;
}

// Start and Stop both resolve 0 to the real id, so a Start with 0 matches a Stop that names the
// same thread.
DWORD ThreadOrSelf(DWORD threadId)
{
    return threadId != 0 ? threadId : GetCurrentThreadId();
}

// "_YYYYMMDD_HHMMSS_mmm" of the local time, empty when it cannot be converted.
std::wstring TimeSuffix()
{
    __timeb64 now{};
    KezUtilities::GetCurrentTimeB(&now);
    struct tm local = {};
    if (!KezUtilities::LocalTime(&local, now.time, false))
        return {};
    wchar_t text[64] = {};
    if (std::wcsftime(text, sizeof text / sizeof text[0], L"_%Y%m%d_%H%M%S", &local) == 0)
        return {};
    wchar_t milliseconds[16] = {};
    std::swprintf(milliseconds, sizeof milliseconds / sizeof milliseconds[0], L"_%03lu",
                  static_cast<unsigned long>(now.millitm));
    return std::wstring(text) + milliseconds;
}

} // namespace

void CProfiler::Start(DWORD threadId, const std::string& tag, const std::string& group)
{
    GetInstance()->DoStart(threadId, tag, group);
}

void CProfiler::Start(const std::string& tag, const std::string& group)
{
    GetInstance()->DoStart(0, tag, group);
}

std::int64_t CProfiler::Stop(DWORD threadId, const std::string& tag, const std::string& group)
{
    return GetInstance()->DoStop(threadId, tag, std::string(), group);
}

std::int64_t CProfiler::Stop(const std::string& tag, const std::string& group)
{
    return GetInstance()->DoStop(0, tag, std::string(), group);
}

std::int64_t CProfiler::Stop(DWORD threadId, const std::string& tag, const std::string& comment,
                             const std::string& group)
{
    return GetInstance()->DoStop(threadId, tag, comment, group);
}

std::int64_t CProfiler::Stop(const std::string& tag, const std::string& comment, const std::string& group)
{
    return GetInstance()->DoStop(0, tag, comment, group);
}

// At 10,000,000 ticks per second, 25,000,000 ticks are 2.5 seconds.
double CProfiler::TicksToSeconds(std::int64_t ticks)
{
    return static_cast<double>(ticks) / static_cast<double>(CProcessorFrequency::GetFrequency());
}

void CProfiler::Reset()
{
    CProfiler* self = GetInstance();
    CVLightLockGuard guard(self->m_lock);
    // Running measurements go too: a later Stop for one of them finds no start, logs a usage error
    // and returns 0.
    self->m_finished.clear();
    self->m_running.clear();
}

std::wstring CProfiler::WriteResults(const std::wstring& fileName, const std::string& group, bool withTime,
                                     const std::wstring& extension)
{
    return GetInstance()->DoWriteResults(fileName, group, withTime, extension);
}

std::vector<CProfiler::SRecord> CProfiler::GetFinished()
{
    CProfiler* self = GetInstance();
    CVLightLockGuard guard(self->m_lock);
    // The caller gets a copy made under the lock, so later calls do not change it.
    return self->m_finished;
}

std::size_t CProfiler::GetRunningCount()
{
    CProfiler* self = GetInstance();
    CVLightLockGuard guard(self->m_lock);
    return self->m_running.size();
}

void CProfiler::DoStart(DWORD threadId, const std::string& tag, const std::string& group)
{
    CVLightLockGuard guard(m_lock);
    // A new key gets the value 0, which stands for not started. A second Start with the same key
    // therefore keeps the first time, and a single Stop ends both.
    std::int64_t& start = m_running[SKey{group, tag, ThreadOrSelf(threadId)}];
    if (start == 0)
        ReadCounter(start);
}

std::int64_t CProfiler::DoStop(DWORD threadId, const std::string& tag, const std::string& comment,
                               const std::string& group)
{
    CVLightLockGuard guard(m_lock);
    // Read before the search, so that looking up the key is not measured; waiting for the lock is.
    m_bLastCounterRead = ReadCounter(m_llLastCounter);
    const SKey key{group, tag, ThreadOrSelf(threadId)};
    const auto found = m_running.find(key);
    if (found == m_running.end()) {
        CLogger usage(kUsageErrorFile);
        usage.Write("CProfiler::Stop: could not find start tag for '" + tag + "'!", /*reopen=*/true, /*flush=*/true,
                    /*timeStamp=*/true, "\t");
        return 0;
    }
    const std::int64_t ticks = m_llLastCounter - found->second;
    // The depth is taken before the erase and so counts this measurement: one running alone has
    // depth 1, one stopped inside another has 2. Measurements of all threads and groups count.
    m_finished.push_back(SRecord{group, tag, key.threadId, ticks, m_running.size(), comment});
    m_running.erase(found);
    return ticks;
}

std::wstring CProfiler::DoWriteResults(const std::wstring& fileName, const std::string& group, bool withTime,
                                       const std::wstring& extension)
{
    CVLightLockGuard guard(m_lock);
    std::wstring path = fileName.empty() ? std::wstring(kDefaultResultFile) : fileName;
    // The time goes before the dot, so "run" with extension "xls" becomes "run_..._mmm.xls", and
    // the returned path is the one with the suffix.
    if (withTime)
        path += TimeSuffix();
    path += L'.';
    path += extension;

    CLogger results;
    results.Open(path);
    // Collects the records of other groups, which stay for a later call. An empty group selects
    // every record.
    std::vector<SRecord> kept;
    for (const SRecord& record : m_finished) {
        if (!group.empty() && record.group != group) {
            kept.push_back(record);
            continue;
        }
        const std::wstring seconds =
            KezUtilities::FormatNumberEx(TicksToSeconds(record.ticks), false, 8, 8, true, true);
        // The columns are depth, tag, ticks with their unit, seconds with their unit, and comment;
        // group and thread id are not written.
        const std::string line = std::to_string(record.depth) + "\t" + record.tag + "\t" +
                                 std::to_string(record.ticks) + "\tticks\t" + kez::utils::ToUtf8(seconds) + "\tsecs\t" +
                                 record.comment;
        results.Write(line, /*reopen=*/false, /*flush=*/false, /*timeStamp=*/false, "\t");
    }
    m_finished.swap(kept);
    results.Close();
    return path;
}
