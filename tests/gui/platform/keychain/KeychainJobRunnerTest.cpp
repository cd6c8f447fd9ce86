/*
 * Runs tasks through the keychain job runner, which executes them on a thread of its own while the
 * caller of Run blocks until the task calls done or the time is up. Run returns true only for a
 * done that arrives in time. Cases that spoil a run, by silence, an exception or a blocked thread,
 * are followed by a plain task on the same runner, which must still succeed.
 */
#include "gui/platform/keychain/KeychainJobRunner.h"

#include "KeychainTestSupport.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <set>

namespace kez::keychain {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class KeychainJobRunnerTest : public ::testing::Test
{
protected:
    // Run refuses to work without an application object, as the last test shows, so one must exist
    // before the first task.
    static void SetUpTestSuite() { test::EnsureApplicationWithoutSessionBus(); }

    // Created anew for each test, so a stopped runner does not affect the next one.
    CKeychainJobRunner m_runner;
};

// A quit before the loop runs is lost, so each way of finishing is its own case.
TEST_F(KeychainJobRunnerTest, FinishesHoweverTheTaskCallsDone)
{
    struct SCase
    {
        const char* name;
        CKeychainJobRunner::Task task;
    };
    // The two timer cases return before done is called, so they finish only if the thread goes on
    // dispatching Qt events after the task has returned. In "twice" the second call must have no
    // effect.
    const std::vector<SCase> cases = {
        {"inside the task", [](CKeychainJobRunner::Done done) { done(); }},
        {"twice",
         [](CKeychainJobRunner::Done done) {
             done();
             done();
         }},
        {"from a posted event", [](CKeychainJobRunner::Done done) { QTimer::singleShot(0, done); }},
        {"from a timer", [](CKeychainJobRunner::Done done) { QTimer::singleShot(20, done); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = Clock::now();
        EXPECT_TRUE(m_runner.Run(c.task, 5s));
        // Done ends the wait instead of the time-out.
        EXPECT_LT(Clock::now() - start, 5s);
    }
}

// The counter is 1 from the start of a task until its timer fires 5 ms later. A task that starts
// in that gap finds it above 0 and counts an overlap.
TEST_F(KeychainJobRunnerTest, TasksRunOneAtATimeOnOneNamedThread)
{
    constexpr int kCallers = 8;
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::set<std::string> names;
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> succeeded{0};
    const auto task = [&](CKeychainJobRunner::Done done) {
        if (running.fetch_add(1) != 0)
            ++overlaps;
        char name[32] = {};
        ::pthread_getname_np(::pthread_self(), name, sizeof(name));
        {
            std::scoped_lock guard(lock);
            threads.insert(std::this_thread::get_id());
            names.insert(name);
        }
        QTimer::singleShot(5, [&running, done] {
            // Must come before done, which lets the next task start; that task would otherwise
            // still see 1 and report a false overlap.
            running.fetch_sub(1);
            done();
        });
    };
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i)
        callers.emplace_back([&] {
            // The time-out also covers the wait in the queue. Eight tasks of about 5 ms need some
            // 40 ms, far below 10 s.
            if (m_runner.Run(task, 10s))
                ++succeeded;
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(succeeded.load(), kCallers);
    EXPECT_EQ(overlaps.load(), 0);
    // An ASSERT, since the next check dereferences begin(), which an empty set does not allow.
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    EXPECT_EQ(names, std::set<std::string>{"KeyringJobs"});
}

TEST_F(KeychainJobRunnerTest, TaskThatNeverEndsTimesOutAndTheNextOneRuns)
{
    const auto start = Clock::now();
    EXPECT_FALSE(m_runner.Run([](CKeychainJobRunner::Done) {}, 150ms));
    EXPECT_GE(Clock::now() - start, 150ms);
    EXPECT_TRUE(m_runner.Run([](CKeychainJobRunner::Done done) { done(); }, 5s));
}

// An exception that left the thread's function would end the whole process. Here the caller merely
// gets false, and the thread survives for the next task.
TEST_F(KeychainJobRunnerTest, ThrowingTaskTimesOut)
{
    EXPECT_FALSE(m_runner.Run([](CKeychainJobRunner::Done) { throw std::runtime_error("fails"); }, 100ms));
    EXPECT_TRUE(m_runner.Run([](CKeychainJobRunner::Done done) { done(); }, 5s));
}

// A keyring call that blocks the thread keeps the loop's timer from firing; the caller
// still gets its answer at the time-out.
TEST_F(KeychainJobRunnerTest, BlockedThreadTimesOutTheCallerAndItsQueue)
{
    std::atomic<bool> queuedRan{false};
    const auto start = Clock::now();
    std::thread second([&] {
        // Lets the blocking task below get the thread first. This run then gives up at about 120
        // ms, while the thread sleeps until about 400 ms.
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(m_runner.Run(
            [&](CKeychainJobRunner::Done done) {
                queuedRan = true;
                done();
            },
            100ms));
    });
    EXPECT_FALSE(m_runner.Run(
        [](CKeychainJobRunner::Done done) {
            std::this_thread::sleep_for(400ms);
            done();
        },
        150ms));
    EXPECT_GE(Clock::now() - start, 150ms);
    second.join();
    // Its time was up while it waited in the queue, so it was never started.
    EXPECT_FALSE(queuedRan.load());
    // The sleeping task cannot be interrupted, so this run first waits for it to end; 5 s leaves
    // ample room.
    EXPECT_TRUE(m_runner.Run([](CKeychainJobRunner::Done done) { done(); }, 5s));
}

TEST_F(KeychainJobRunnerTest, DoneAfterTheTimeOutIsHarmless)
{
    // Shared with the tasks, so that the done of a run that has ended can be called from inside
    // later ones.
    auto stale = std::make_shared<CKeychainJobRunner::Done>();
    EXPECT_FALSE(m_runner.Run([stale](CKeychainJobRunner::Done done) { *stale = std::move(done); }, 50ms));
    // Makes sure the first task did run and store its done before the next tasks call it.
    ASSERT_TRUE(*stale);
    EXPECT_TRUE(m_runner.Run(
        [stale](CKeychainJobRunner::Done done) {
            (*stale)();
            QTimer::singleShot(0, done);
        },
        5s));
    // The late one does not finish a task that has not called done itself.
    EXPECT_FALSE(m_runner.Run([stale](CKeychainJobRunner::Done) { (*stale)(); }, 50ms));
}

TEST_F(KeychainJobRunnerTest, StopEndsLaterRuns)
{
    EXPECT_TRUE(m_runner.Run([](CKeychainJobRunner::Done done) { done(); }, 5s));
    m_runner.Stop();
    // A repeated Stop must be harmless.
    m_runner.Stop();
    bool ran = false;
    EXPECT_FALSE(m_runner.Run(
        [&](CKeychainJobRunner::Done done) {
            ran = true;
            done();
        },
        5s));
    EXPECT_FALSE(ran);
}

// The child's variables are lost to the parent, so the outcome travels in the exit code: 0 only if
// there is no application, Run returned false and the task did not run.
TEST(KeychainJobRunnerWithoutApplicationTest, RunsNothing)
{
    // A child process of its own, so no application object of another test exists.
    EXPECT_EXIT(
        {
            CKeychainJobRunner runner;
            bool ran = false;
            const bool result = runner.Run(
                [&](CKeychainJobRunner::Done done) {
                    ran = true;
                    done();
                },
                5s);
            std::exit(QCoreApplication::instance() == nullptr && !result && !ran ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace kez::keychain
