/*
 * Sets thread names through kez::win and reads them back two ways: from the system, which keeps at
 * most fifteen bytes, and from a registry by thread id, which keeps up to 255. The registry
 * answers for a thread while it runs and gives an empty name once it has ended. Each test
 * therefore starts its own thread and reads the name inside it, or holds it alive with events.
 */
#include "base/platform/win/ThreadNames.h"

#include "base/platform/win/Kernel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <pthread.h>
#include <string>
#include <thread>

namespace {

std::string SystemName()
{
    char name[64] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

TEST(ThreadNamesTest, SystemGetsFifteenBytesRegistryTheFullName)
{
    struct Case
    {
        const char* name;
        std::string given;
        std::string system;
        std::string full;
    };
    // Exceeds both limits at once: of 300 bytes the system keeps 15 and the registry 255.
    const std::string longest(300, 'x');
    // "Ä" is two bytes: a cut never splits it.
    const std::vector<Case> cases = {
        {"short", "Short", "Short", "Short"},
        {"exactly fifteen", "ExactlyFifteen!", "ExactlyFifteen!", "ExactlyFifteen!"},
        {"long", "DispServerUInDBERecvDist-12345", "DispServerUInDB", "DispServerUInDBERecvDist-12345"},
        {"cut inside a character",
         "FourteenBytes!\xC3\x84"
         "more",
         "FourteenBytes!",
         "FourteenBytes!\xC3\x84"
         "more"},
        {"full name capped", longest, std::string(15, 'x'), std::string(255, 'x')},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string system;
        std::string full;
        std::string copied;
        std::thread t([&] {
            // Naming and reading both happen in the new thread, because its registry entry does
            // not outlive it.
            EXPECT_TRUE(kez::win::SetCurrentThreadName(c.given));
            system = SystemName();
            full = kez::win::GetThreadFullName(GetCurrentThreadId());
            char buffer[512];
            EXPECT_TRUE(kez::win::CopyThreadFullName(GetCurrentThreadId(), buffer, sizeof(buffer)));
            copied = buffer;
        });
        // The strings filled by the thread may be read only after the join.
        t.join();
        EXPECT_EQ(system, c.system);
        EXPECT_EQ(full, c.full);
        EXPECT_EQ(copied, c.full);
    }
}

TEST(ThreadNamesTest, OtherThreadsReadTheNameUntilTheThreadEnds)
{
    std::atomic<DWORD> id{0};
    HANDLE named = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread t([&] {
        kez::win::SetCurrentThreadName("First name");
        // A second call replaces the first name.
        kez::win::SetCurrentThreadName("ArchiveJobThread-Restore-7");
        id = GetCurrentThreadId();
        SetEvent(named);
        WaitForSingleObject(finish, INFINITE);
    });
    ASSERT_EQ(WaitForSingleObject(named, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(kez::win::GetThreadFullName(id), "ArchiveJobThread-Restore-7");

    // Eight bytes hold seven characters and the terminator, so the copy is cut to "Archive" and
    // still succeeds.
    char small[8];
    EXPECT_TRUE(kez::win::CopyThreadFullName(id, small, sizeof(small)));
    EXPECT_STREQ(small, "Archive");

    SetEvent(finish);
    t.join();
    // The kernel may list the ended thread for a moment after the join, and an unregistered
    // thread answers its system name; wait until it is gone.
    const std::string task = "/proc/self/task/" + std::to_string(id.load());
    // Waits at most 1000 times 5 ms, about five seconds.
    for (int i = 0; i < 1000 && std::filesystem::exists(task); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(kez::win::GetThreadFullName(id), "");
    // Filled beforehand to show that a failed copy still writes an empty string.
    char buffer[64] = "untouched";
    EXPECT_FALSE(kez::win::CopyThreadFullName(id, buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "");
    CloseHandle(named);
    CloseHandle(finish);
}

TEST(ThreadNamesTest, UnregisteredThreadsAnswerTheSystemName)
{
    std::string full;
    std::thread t([&] {
        pthread_setname_np(pthread_self(), "foreign");
        full = kez::win::GetThreadFullName(GetCurrentThreadId());
        char buffer[32];
        // The copy reports false here although GetThreadFullName falls back to the system name:
        // its result tells whether the thread is registered.
        EXPECT_FALSE(kez::win::CopyThreadFullName(GetCurrentThreadId(), buffer, sizeof(buffer)));
    });
    t.join();
    EXPECT_EQ(full, "foreign");
    EXPECT_EQ(kez::win::GetThreadFullName(0), "");
    EXPECT_FALSE(kez::win::CopyThreadFullName(GetCurrentThreadId(), nullptr, 10));
}

} // namespace
