/*
 * Checks the thread helpers against what the Linux kernel itself reports for the same threads.
 * Tests that change a name, priority or affinity do so on a short-lived thread from OnThread, so
 * the test runner's own thread keeps its settings. Names are read back twice, through
 * GetThreadName and through SystemName, because the kernel holds a shorter form.
 */
#include "base/utilities/ProcessUtilities.h"

#include "base/platform/win/Kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

using namespace kez::utils;

namespace {

// Linux keeps at most 15 bytes of a thread name here. An id that is not a thread of this process
// has no such file, and the result is then empty.
std::string SystemName(DWORD id)
{
    std::ifstream comm("/proc/self/task/" + std::to_string(id) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Runs body on a thread of its own that lives until body returns.
void OnThread(const std::function<void(DWORD)>& body)
{
    std::thread([&] { body(GetCurrentThreadId()); }).join();
}

bool Contains(const std::vector<DWORD>& ids, DWORD id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

TEST(ProcessUtilitiesTest, ThreadNames)
{
    OnThread([](DWORD self) {
        // The name has 26 characters: the kernel shows the first 15, while GetThreadName still
        // returns them all.
        SetThreadName(self, std::string("DispServerUInDBERecvDist-1"));
        EXPECT_EQ(SystemName(self), "DispServerUInDB");
        EXPECT_EQ(GetThreadName(self), "DispServerUInDBERecvDist-1");

        SetThreadName(self, L"Pr\u00fcfung-x\u00e4\u00f6\u00fc-Worker");
        EXPECT_EQ(GetThreadName(self), "Pr\xc3\xbc"
                                       "fung-x\xc3\xa4\xc3\xb6\xc3\xbc-Worker");
        // 14 bytes: the 15th would split the last character.
        EXPECT_EQ(SystemName(self), "Pr\xc3\xbc"
                                    "fung-x\xc3\xa4\xc3\xb6");

        SetThreadName(self, static_cast<const char*>(nullptr));
        EXPECT_EQ(GetThreadName(self), "");
    });

    // Only a thread names itself; another id is left alone.
    const std::string before = SystemName(GetCurrentThreadId());
    OnThread([](DWORD self) { SetThreadName(self + 1000000, "Elsewhere"); });
    EXPECT_EQ(SystemName(GetCurrentThreadId()), before);
    EXPECT_EQ(GetThreadName(0), "");
}

TEST(ProcessUtilitiesTest, ThreadIdsOfThisProcess)
{
    std::vector<DWORD> known;
    GetProcessThreadIds(known);
    EXPECT_TRUE(Contains(known, GetCurrentThreadId()));

    std::mutex lock;
    std::condition_variable changed;
    // Zero stands for "not yet running"; the worker writes its id under the lock.
    DWORD workerId = 0;
    bool done = false;
    std::thread worker([&] {
        std::unique_lock<std::mutex> guard(lock);
        workerId = GetCurrentThreadId();
        changed.notify_all();
        // Waiting releases the lock, which lets the main thread see workerId. The worker then
        // stays alive, and so listed, until done is set.
        changed.wait(guard, [&] { return done; });
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return workerId != 0; });
    }
    // The worker started after known was filled, so it counts as new, whereas the main thread is
    // in known and must be left out.
    std::vector<DWORD> fresh{42};
    GetNewThreadIds(known, fresh);
    EXPECT_EQ(fresh.front(), 42u); // appended, not replaced
    EXPECT_TRUE(Contains(fresh, workerId));
    EXPECT_FALSE(Contains(fresh, GetCurrentThreadId()));
    {
        // Changed under the lock, so the worker cannot test done and fall asleep between the
        // change and the notification.
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    changed.notify_all();
    worker.join();
}

TEST(ProcessUtilitiesTest, PriorityAndAffinityById)
{
    // Far above the ids Linux hands out, so each call by this id has to report failure.
    const DWORD noThread = 0x7FFFFFF0;
    EXPECT_EQ(GetThreadPriorityById(noThread), kNoThreadPriority);
    EXPECT_FALSE(SetThreadPriorityById(noThread, THREAD_PRIORITY_NORMAL));
    EXPECT_FALSE(SetThreadAffinityById(noThread, 1));
    EXPECT_NE(GetProcessPriorityClass(), 0u);

    OnThread([](DWORD self) {
        EXPECT_EQ(GetThreadPriorityById(self), THREAD_PRIORITY_NORMAL);
        // Lowering is always allowed; the thread ends with its lower priority.
        struct Case
        {
            int set, read;
        };
        for (const Case& c :
             {Case{THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_BELOW_NORMAL},
              Case{THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_LOWEST}, Case{THREAD_PRIORITY_IDLE, THREAD_PRIORITY_IDLE}}) {
            EXPECT_TRUE(SetThreadPriorityById(self, c.set));
            EXPECT_EQ(GetThreadPriorityById(self), c.read);
        }
        // The list mixes a live thread with a missing one; the call has to cope with both, and its
        // effect is not checked.
        SetThreadsPriority({self, noThread}, THREAD_PRIORITY_IDLE);

        EXPECT_TRUE(SetThreadAffinityById(self, 1));
        cpu_set_t set;
        // Id 0 means the calling thread, which is self here. Mask 1 has just bit 0 set, so CPU 0
        // must be the one CPU left.
        ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
        EXPECT_EQ(CPU_COUNT(&set), 1);
        EXPECT_TRUE(CPU_ISSET(0, &set));
        EXPECT_FALSE(SetThreadAffinityById(self, 0));
        SetThreadsAffinity({noThread, self}, 1);
    });
}
