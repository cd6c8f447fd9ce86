/*
 * Exercises the Win32 semaphore calls for named semaphores, which are backed here by POSIX ones.
 * Each fixture case works through handles and, where the name's lifetime, owner or mode matters,
 * also looks at the backing file under /dev/shm. Together the cases pin down counting, waiting,
 * sharing with another process, and who may replace or remove a name. Since a name outlives the
 * process that made it, cases close their handles and the fixture unlinks what remains.
 */
#include "base/platform/win/Kernel.h"

#include "support/SteppedChild.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <semaphore.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kez::test::WaitUntil;

// A name of its own per case and process, so that parallel test programs never meet; what a
// failing case leaves behind is removed.
class NamedSemaphoreTest : public ::testing::Test
{
protected:
    // Each member is built from the one before. With effective user 0 and process 42, the case
    // OpenFailsWithoutOne gets the POSIX name "/kez-0-NamedSemaphoreTest_OpenFailsWithoutOne_42";
    // substr(1) drops its slash, and the file is "/dev/shm/sem." followed by the rest.
    NamedSemaphoreTest()
        : m_name(L"NamedSemaphoreTest." +
                 std::wstring(Widen(::testing::UnitTest::GetInstance()->current_test_info()->name())) + L"." +
                 std::to_wstring(::getpid())),
          m_posixName(kez::win::NamedSemaphorePath(m_name)), m_file("/dev/shm/sem." + m_posixName.substr(1))
    {
    }
    // Usually the case has already removed the name; the unlink then merely fails, and its result
    // is ignored.
    ~NamedSemaphoreTest() override { ::sem_unlink(m_posixName.c_str()); }

    // Test names are ASCII.
    static std::wstring Widen(const std::string& text) { return {text.begin(), text.end()}; }

    // Uses lstat so that the entry itself is examined, without following a symbolic link.
    bool FileExists() const
    {
        struct stat info
        {
        };
        return ::lstat(m_file.c_str(), &info) == 0;
    }

    // A semaphore by this name made directly, as a process that ended without closing
    // leaves it.
    void LeaveStale(unsigned count) const
    {
        // O_EXCL makes the call fail if the name exists, so a success guarantees that the
        // semaphore holds the given count. Closing it afterwards ends only this process's use;
        // name and count stay.
        sem_t* stale = ::sem_open(m_posixName.c_str(), O_CREAT | O_EXCL, 0600, count);
        ASSERT_NE(stale, SEM_FAILED);
        ::sem_close(stale);
    }

    // The declaration order matters: members are initialised in this order, and each of the later
    // two reads the one above it.
    const std::wstring m_name;
    const std::string m_posixName;
    const std::string m_file;
};

// How many waits with time-out 0 succeed.
int Drain(HANDLE semaphore)
{
    int taken = 0;
    // Each success takes a unit, so the count is zero afterwards. A failed wait ends the loop just
    // as a time-out does.
    while (WaitForSingleObject(semaphore, 0) == WAIT_OBJECT_0)
        ++taken;
    return taken;
}

TEST(NamedSemaphorePathTest, KeepsLettersDigitsDashAndUnderscore)
{
    const std::string prefix = "/kez-" + std::to_string(::geteuid()) + "-";
    struct Case
    {
        const wchar_t* name;
        const char* rest;
    };
    // Every other character becomes one underscore, so "../x" gives three and cannot form a path.
    // Replacement goes by wide character, not by encoded byte: the two non-ASCII letters give two
    // underscores. Different names can therefore share a path, as "a b" and "a_b" would.
    const std::vector<Case> cases = {
        {L"KezSemaphoreImportClientWithPort7000", "KezSemaphoreImportClientWithPort7000"},
        {L"a-b_C9", "a-b_C9"},
        {L"a b/c.d", "a_b_c_d"},
        {L"../x", "___x"},
        {L"\u00e9\u4e2d", "__"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        EXPECT_EQ(kez::win::NamedSemaphorePath(c.name), prefix + c.rest);
    }
}

TEST_F(NamedSemaphoreTest, StartsAtItsInitialCountAndReleasesUpToTheMaximum)
{
    for (const LONG initial : {0, 1, 3}) {
        SCOPED_TRACE(initial);
        // A value no call here would set, so that the check below proves a successful creation
        // resets the last error.
        SetLastError(1234);
        HANDLE semaphore = CreateSemaphoreW(nullptr, initial, 3, m_name.c_str());
        ASSERT_NE(semaphore, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        EXPECT_EQ(Drain(semaphore), initial);
        EXPECT_TRUE(CloseHandle(semaphore));
    }

    // With a maximum of 2, the count goes from 1 to 2, and the next release is refused because it
    // would make 3. Releasing 0 units is refused as well. Neither refusal changes the count, so
    // Drain finds 2; releasing 2 at once from zero is then allowed and reports 0 as the previous
    // count.
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 2, m_name.c_str());
    ASSERT_NE(semaphore, nullptr);
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, 1);
    previous = -1;
    SetLastError(0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_EQ(previous, -1) << "nothing written on failure";
    SetLastError(0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Drain(semaphore), 2);
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(Drain(semaphore), 2);
    EXPECT_TRUE(CloseHandle(semaphore));
}

TEST_F(NamedSemaphoreTest, WaitTimesOutOrEndsWithARelease)
{
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, m_name.c_str());
    ASSERT_NE(semaphore, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(semaphore, 60), WAIT_TIMEOUT);
    // A wait may overrun its time-out but must not end early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);

    // Covers a wait without a limit and one with a limit far longer than the release should take.
    for (const DWORD timeout : {INFINITE, DWORD{20000}}) {
        SCOPED_TRACE(timeout);
        std::atomic<bool> waiting{false};
        auto waited = std::async(std::launch::async, [&] {
            waiting = true;
            return WaitForSingleObject(semaphore, timeout);
        });
        ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
        // The flag only says that the thread is about to wait; the pause gives it time to block.
        // The result is the same if it has not, because the released unit stays until taken.
        std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr));
        EXPECT_EQ(waited.get(), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT) << "the wait took the unit";
    }
    EXPECT_TRUE(CloseHandle(semaphore));
}

TEST_F(NamedSemaphoreTest, WaitRunsAPendingWaitHook)
{
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, m_name.c_str());
    ASSERT_NE(semaphore, nullptr);
    std::atomic<DWORD> waiterId{0};
    std::atomic<int> hookRuns{0};
    std::thread waiter([&] {
        // The hook supplies the unit its own thread is waiting for, so the wait can succeed only
        // if the hook runs. The counter keeps a second run from releasing again.
        kez::win::SetCurrentThreadWaitHook([&] {
            if (++hookRuns == 1)
                ReleaseSemaphore(semaphore, 1, nullptr);
        });
        // Published after the hook is set, so the notification cannot arrive before there is a
        // hook to run. It may still come before the wait begins, and must not be lost then.
        waiterId = GetCurrentThreadId();
        EXPECT_EQ(WaitForSingleObject(semaphore, 20000), WAIT_OBJECT_0);
        kez::win::SetCurrentThreadWaitHook({});
    });
    ASSERT_TRUE(WaitUntil([&] { return waiterId != 0; }));
    kez::win::NotifyWaitHook(waiterId);
    waiter.join();
    EXPECT_EQ(hookRuns, 1);
    EXPECT_TRUE(CloseHandle(semaphore));
}

TEST_F(NamedSemaphoreTest, AnotherProcessOpensAndReleasesIt)
{
    // Forked first, so the child starts with no handle of the parent's.
    kez::test::SteppedChild child(2, [&](int round) {
        SetLastError(0);
        HANDLE opened = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE | SYNCHRONIZE, FALSE, m_name.c_str());
        // Rounds count from 0. The first opens and releases the parent's semaphore ('r'); the
        // second expects the name to be gone ('n'). The letters 'o' and 'x' tell a failed open
        // from other failures.
        if (round == 1)
            return opened == nullptr && GetLastError() == ERROR_FILE_NOT_FOUND ? 'n' : 'x';
        if (opened == nullptr)
            return 'o';
        const bool released = ReleaseSemaphore(opened, 1, nullptr) != FALSE;
        CloseHandle(opened);
        return released ? 'r' : 'x';
    });
    ASSERT_TRUE(child.Started());
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, m_name.c_str());
    ASSERT_NE(semaphore, nullptr);
    auto waited = std::async(std::launch::async, [&] { return WaitForSingleObject(semaphore, 20000); });
    EXPECT_EQ(child.Ask(), 'r');
    EXPECT_EQ(waited.get(), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(semaphore));
    EXPECT_FALSE(FileExists()) << "the creator's close removes the name";
    EXPECT_EQ(child.Ask(), 'n');
    EXPECT_TRUE(child.Finish());
}

TEST_F(NamedSemaphoreTest, AStaleOneOfThisUserIsReplaced)
{
    // Reusing the stale semaphore would let Drain take 5 units instead of 1.
    LeaveStale(5);
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, m_name.c_str());
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(Drain(semaphore), 1) << "a new count, not the stale one's";
    EXPECT_TRUE(CloseHandle(semaphore));
    EXPECT_FALSE(FileExists());
}

TEST_F(NamedSemaphoreTest, IsMode0600WhateverTheUmask)
{
    // The last two masks also strip owner bits: a plain creation with 0600 would end up as 0400
    // under 0277 and as 0 under 0777.
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0277}, mode_t{0777}}) {
        SCOPED_TRACE(mask);
        // The umask belongs to the whole process, so it is put back right after the creation,
        // before an assertion can leave the case.
        const mode_t before = ::umask(mask);
        HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, m_name.c_str());
        ::umask(before);
        ASSERT_NE(semaphore, nullptr);
        struct stat info
        {
        };
        ASSERT_EQ(::lstat(m_file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_TRUE(CloseHandle(semaphore));
    }
}

TEST_F(NamedSemaphoreTest, OnlyTheCreatorsCloseRemovesItsOwnName)
{
    HANDLE creator = CreateSemaphoreW(nullptr, 0, 1, m_name.c_str());
    ASSERT_NE(creator, nullptr);
    // The duplicate shares the creator's object, so the name goes only when the last of these two
    // handles is closed. The opener's close does not count.
    HANDLE duplicate = kez::win::DuplicateObjectHandle(creator);
    HANDLE opened = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, m_name.c_str());
    ASSERT_NE(duplicate, nullptr);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(CloseHandle(opened));
    EXPECT_TRUE(CloseHandle(creator));
    EXPECT_TRUE(FileExists()) << "the duplicate still holds the creator's semaphore";
    EXPECT_TRUE(CloseHandle(duplicate));
    EXPECT_FALSE(FileExists());

    // A second creation by the same name takes the name over; the first creator's close
    // leaves the new one alone, and an opener keeps its semaphore after the name is gone.
    HANDLE first = CreateSemaphoreW(nullptr, 0, 1, m_name.c_str());
    HANDLE second = CreateSemaphoreW(nullptr, 0, 1, m_name.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(CloseHandle(first));
    ASSERT_TRUE(FileExists());
    opened = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, m_name.c_str());
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(ReleaseSemaphore(opened, 1, nullptr));
    // Proves that the name now leads to the second semaphore. It also brings the count back to 0,
    // so the release after the name is gone makes it 1 again.
    EXPECT_EQ(Drain(second), 1);
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_FALSE(FileExists());
    EXPECT_TRUE(ReleaseSemaphore(opened, 1, nullptr));
    EXPECT_EQ(Drain(opened), 1);
    EXPECT_TRUE(CloseHandle(opened));
}

TEST_F(NamedSemaphoreTest, OpenFailsWithoutOne)
{
    SetLastError(0);
    EXPECT_EQ(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, m_name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing or empty name is an invalid argument, not a name that was not found.
    for (const wchar_t* none : {static_cast<const wchar_t*>(nullptr), L""}) {
        SetLastError(0);
        EXPECT_EQ(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, none), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST_F(NamedSemaphoreTest, OneOfAnotherOwnerIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a semaphore of another owner can only be made by root";
    LeaveStale(0);
    constexpr uid_t kOther = 65534;
    // Permission bits do not hold root back, so the refusals below turn on who owns the file.
    // Unlike a stale semaphore of this user, this one must be neither replaced nor opened.
    ASSERT_EQ(::chown(m_file.c_str(), kOther, kOther), 0);
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreW(nullptr, 0, 1, m_name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    SetLastError(0);
    EXPECT_EQ(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, m_name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(m_file.c_str(), &info), 0) << "the other owner's semaphore stays";
    EXPECT_EQ(info.st_uid, kOther);
}

TEST_F(NamedSemaphoreTest, CanBeWaitedForOnlyAlone)
{
    // Both objects are ready from the start, so a time-out of 0 would be enough for any of these
    // waits. A failure is thus a refusal of the combination, whichever position the semaphore has.
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, m_name.c_str());
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_NE(semaphore, nullptr);
    const HANDLE both[] = {event, semaphore};
    for (const BOOL waitAll : {FALSE, TRUE}) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(2, both, waitAll, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    }
    SetLastError(0);
    EXPECT_EQ(SignalObjectAndWait(semaphore, event, 0, FALSE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    SetLastError(0);
    EXPECT_EQ(SignalObjectAndWait(event, semaphore, 0, FALSE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    // An array of one is still accepted, and the semaphore's single unit must be there to take.
    EXPECT_EQ(WaitForMultipleObjects(1, &semaphore, FALSE, 0), WAIT_OBJECT_0) << "the refused waits took nothing";
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_TRUE(CloseHandle(semaphore));
}

} // namespace
