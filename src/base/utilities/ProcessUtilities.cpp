/*
 * Names, lists, prioritises and pins the threads of this process by their ids. The folder
 * /proc/self/task is the source for which ids belong to the process; priorities are translated to
 * and from Linux nice values, and affinity masks to CPU sets. The functions taking a list apply
 * the single-thread function to each id and drop its result, so a thread that has ended does not
 * stop the rest.
 */
#include "base/utilities/ProcessUtilities.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/ThreadNames.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sched.h>
#include <sys/resource.h>

namespace {

using namespace kez::utils;

std::string TaskFolder(DWORD threadId)
{
    return "/proc/self/task/" + std::to_string(threadId);
}

// The system calls below take ids of other processes too, and read 0 as the caller; this test
// keeps both out.
bool IsOwnThread(DWORD threadId)
{
    std::error_code error;
    return threadId != 0 && std::filesystem::is_directory(TaskFolder(threadId), error);
}

// A lower nice value means more processor time. The seven named priorities survive the way there
// and back through PriorityFromNice, for example BELOW_NORMAL to 5 and back; values between them
// fall into a band, so 7 becomes -10 and returns as HIGHEST. kNoThreadPriority would give -20, so
// test for it before restoring a saved priority.
int NiceFromPriority(int priority)
{
    if (priority >= THREAD_PRIORITY_TIME_CRITICAL)
        return -20;
    if (priority >= THREAD_PRIORITY_HIGHEST)
        return -10;
    if (priority == THREAD_PRIORITY_ABOVE_NORMAL)
        return -5;
    if (priority == THREAD_PRIORITY_NORMAL)
        return 0;
    if (priority == THREAD_PRIORITY_BELOW_NORMAL)
        return 5;
    if (priority > THREAD_PRIORITY_IDLE)
        return 10;
    return 19;
}

int PriorityFromNice(int nice)
{
    if (nice <= -20)
        return THREAD_PRIORITY_TIME_CRITICAL;
    if (nice <= -10)
        return THREAD_PRIORITY_HIGHEST;
    if (nice < 0)
        return THREAD_PRIORITY_ABOVE_NORMAL;
    if (nice == 0)
        return THREAD_PRIORITY_NORMAL;
    if (nice < 10)
        return THREAD_PRIORITY_BELOW_NORMAL;
    if (nice < 19)
        return THREAD_PRIORITY_LOWEST;
    return THREAD_PRIORITY_IDLE;
}

} // namespace

namespace kez::utils {

void SetThreadName(DWORD threadId, const std::string& name)
{
    if (threadId == GetCurrentThreadId())
        kez::win::SetCurrentThreadName(name);
}

void SetThreadName(DWORD threadId, const char* name)
{
    // A null name counts as empty, since a std::string cannot be built from null.
    SetThreadName(threadId, std::string(name ? name : ""));
}

void SetThreadName(DWORD threadId, const std::wstring& name)
{
    SetThreadName(threadId, WideToUtf8(name));
}

std::string GetThreadName(DWORD threadId)
{
    return kez::win::GetThreadFullName(threadId);
}

void GetProcessThreadIds(std::vector<DWORD>& ids)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The digit test keeps std::stoul from throwing on a name that is no number.
        if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            ids.push_back(static_cast<DWORD>(std::stoul(name)));
    }
}

// Take known before the threads of interest start: with 10 and 11 known and 10, 11 and 15 running
// now, 15 is appended.
void GetNewThreadIds(const std::vector<DWORD>& known, std::vector<DWORD>& ids)
{
    std::vector<DWORD> all;
    GetProcessThreadIds(all);
    for (DWORD id : all) {
        if (std::find(known.begin(), known.end(), id) == known.end())
            ids.push_back(id);
    }
}

DWORD GetProcessPriorityClass()
{
    // -1 is a valid nice value as well as the error return, so only errno, cleared beforehand,
    // tells them apart.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (nice == -1 && errno != 0)
        return NORMAL_PRIORITY_CLASS;
    if (nice <= -10)
        return HIGH_PRIORITY_CLASS;
    if (nice < 0)
        return ABOVE_NORMAL_PRIORITY_CLASS;
    if (nice == 0)
        return NORMAL_PRIORITY_CLASS;
    if (nice < 10)
        return BELOW_NORMAL_PRIORITY_CLASS;
    return IDLE_PRIORITY_CLASS;
}

int GetThreadPriorityById(DWORD threadId)
{
    if (!IsOwnThread(threadId))
        return kNoThreadPriority;
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
    if (nice == -1 && errno != 0)
        return kNoThreadPriority;
    return PriorityFromNice(nice);
}

// Lowering a nice value usually needs a privilege or a raised limit; without it the result is
// false and the priority stays.
bool SetThreadPriorityById(DWORD threadId, int priority)
{
    return IsOwnThread(threadId) &&
           ::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), NiceFromPriority(priority)) == 0;
}

void SetThreadsPriority(const std::vector<DWORD>& ids, int priority)
{
    for (DWORD id : ids)
        SetThreadPriorityById(id, priority);
}

bool SetThreadAffinityById(DWORD threadId, DWORD_PTR mask)
{
    if (!IsOwnThread(threadId) || mask == 0)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (unsigned bit = 0; bit < sizeof(mask) * 8; ++bit) {
        // The one is widened before the shift, as bits from 32 up do not fit an int. Mask 5
        // selects processors 0 and 2.
        if (mask & (DWORD_PTR(1) << bit))
            CPU_SET(bit, &set);
    }
    return ::sched_setaffinity(static_cast<pid_t>(threadId), sizeof set, &set) == 0;
}

void SetThreadsAffinity(const std::vector<DWORD>& ids, DWORD_PTR mask)
{
    for (DWORD id : ids)
        SetThreadAffinityById(id, mask);
}

} // namespace kez::utils
