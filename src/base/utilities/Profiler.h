#pragma once

#include "base/platform/win/WinTypes.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/Singleton.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// Measures named stretches of code with the performance counter. A measurement is keyed
// by group, tag and the thread that started it; finished ones are kept in the order they
// stopped until WriteResults writes them to a tab-separated file. Every operation may be
// called from any thread and creates the singleton when needed.
class CProfiler : public kez::utils::TSingleton<CProfiler, 5, CProfiler>
{
public:
    struct SKey
    {
        std::string group;
        std::string tag;
        DWORD threadId = 0;

        // Thread first, then tag, then group, byte-wise.
        friend bool operator<(const SKey& a, const SKey& b)
        {
            return std::tie(a.threadId, a.tag, a.group) < std::tie(b.threadId, b.tag, b.group);
        }
    };

    struct SRecord
    {
        std::string group;
        std::string tag;
        DWORD threadId = 0;
        std::int64_t ticks = 0;
        // Measurements running on any thread when this one stopped, this one included.
        std::uint64_t depth = 0;
        std::string comment;
    };

    CProfiler() = default;
    ~CProfiler() override = default;

    // threadId 0 is the calling thread. A start of a running measurement keeps its first
    // start time.
    static void Start(DWORD threadId, const std::string& tag, const std::string& group);
    static void Start(const std::string& tag, const std::string& group);

    // The elapsed ticks; 0 when no such measurement runs, which is recorded in
    // "ProfilerUsageError.xls" in the current directory.
    static std::int64_t Stop(DWORD threadId, const std::string& tag, const std::string& group);
    static std::int64_t Stop(const std::string& tag, const std::string& group);
    static std::int64_t Stop(DWORD threadId, const std::string& tag, const std::string& comment,
                             const std::string& group);
    static std::int64_t Stop(const std::string& tag, const std::string& comment, const std::string& group);

    static double TicksToSeconds(std::int64_t ticks);

    static void Reset();

    // Writes the finished records of group (all for an empty group) to fileName ("Profile"
    // when empty), with "_YYYYMMDD_HHMMSS_mmm" of the local time when withTime, then "."
    // and extension, and drops them, written or not. Answers the path.
    static std::wstring WriteResults(const std::wstring& fileName, const std::string& group, bool withTime,
                                     const std::wstring& extension);

    // Copies for inspection.
    static std::vector<SRecord> GetFinished();
    static std::size_t GetRunningCount();

private:
    void DoStart(DWORD threadId, const std::string& tag, const std::string& group);
    std::int64_t DoStop(DWORD threadId, const std::string& tag, const std::string& comment, const std::string& group);
    std::wstring DoWriteResults(const std::wstring& fileName, const std::string& group, bool withTime,
                                const std::wstring& extension);

    mutable CVLightLock m_lock;
    std::map<SKey, std::int64_t> m_running;
    std::vector<SRecord> m_finished;
    std::int64_t m_llLastCounter = 0;
    bool m_bLastCounterRead = false;
};
