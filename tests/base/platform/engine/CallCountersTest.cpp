/*
 * Tests CallCounters, which counts engine calls and returns per kind, both overall and for each
 * session that holds a slot. A session gets its slot through Adopt, is counted through Count and
 * gives the slot back through Forget; Read then returns one record per kind, with session 0 asking
 * for the overall view. The number of slots is limited, so the tests also cover sessions that get
 * none, and threads that count at the same time.
 */
#include "base/platform/engine/core/CallCounters.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace kez::engine;

namespace {

// Kinds start at 1 and records at 0, hence the - 1; at() throws for a kind outside the table
// instead of reading past it.
std::uint64_t SessionCalls(const CallCounters& counters, SessionId session, EEngineCall kind)
{
    return counters.Read(session).at(static_cast<std::size_t>(kind) - 1).sessionCalls;
}

TEST(CallCountersTest, ASlotFreedAndTakenAgainStartsFromZero)
{
    CallCounters counters;
    counters.Adopt(7);
    // The call is counted either way, and a true third argument also adds a return: these two
    // lines give 2 calls and 1 return.
    counters.Count(EEngineCall::getPath, 7, true);
    counters.Count(EEngineCall::getPath, 7, false);
    const CallCounterRecord path = counters.Read(7).at(static_cast<std::size_t>(EEngineCall::getPath) - 1);
    EXPECT_EQ(path.sessionCalls, 2u);
    EXPECT_EQ(path.sessionReturns, 1u);
    EXPECT_EQ(path.totalCalls, 2u);

    counters.Forget(7);
    EXPECT_EQ(SessionCalls(counters, 7, EEngineCall::getPath), 0u);
    // The same id comes back, so counts left in the slot would wrongly reappear here.
    counters.Adopt(7);
    EXPECT_EQ(SessionCalls(counters, 7, EEngineCall::getPath), 0u);
    // The totals keep what the session did before.
    EXPECT_EQ(counters.Read(0).at(static_cast<std::size_t>(EEngineCall::getPath) - 1).sessionCalls, 2u);
    // Adopting twice keeps one slot and its counts.
    counters.Count(EEngineCall::getPath, 7, true);
    counters.Adopt(7);
    EXPECT_EQ(SessionCalls(counters, 7, EEngineCall::getPath), 1u);
}

TEST(CallCountersTest, SessionsBeyondTheTableCountInTheTotalsOnly)
{
    CallCounters counters;
    // Three times as many sessions as slots, so at least two thirds of them have to go without
    // one.
    constexpr SessionId kSessions = 3 * CallCounters::kSessionSlots;
    for (SessionId id = 1; id <= kSessions; ++id) {
        counters.Adopt(id);
        counters.Count(EEngineCall::getObject, id, true);
    }
    std::size_t own = 0;
    for (SessionId id = 1; id <= kSessions; ++id) {
        const std::uint64_t calls = SessionCalls(counters, id, EEngineCall::getObject);
        // Each session made one call and reads 1 with a slot or 0 without; a 2 would mean that two
        // sessions share a slot.
        EXPECT_LE(calls, 1u);
        own += calls;
    }
    EXPECT_LE(own, CallCounters::kSessionSlots);
    // The lower bound leaves room for slots that stay unused, so the test does not demand a full
    // table.
    EXPECT_GT(own, CallCounters::kSessionSlots / 2);
    EXPECT_EQ(counters.Read(0).at(static_cast<std::size_t>(EEngineCall::getObject) - 1).totalCalls,
              static_cast<std::uint64_t>(kSessions));
    // Unknown kinds and the empty session are ignored without harm.
    counters.Count(static_cast<EEngineCall>(0), 1, true);
    // One past the last kind, the nearest invalid value at the upper end.
    counters.Count(static_cast<EEngineCall>(EngineCallKindCount() + 1), 1, true);
    counters.Adopt(0);
    counters.Forget(0);
}

TEST(CallCountersTest, ThreadsCountingAtOnceLoseNoCall)
{
    CallCounters counters;
    constexpr int kThreads = 4;
    constexpr int kCalls = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        const SessionId session = 100 + t;
        // Adopted before its thread starts, so the slot is there for the first call.
        counters.Adopt(session);
        // The session is captured by value because the variable ends with this loop pass, while
        // the counters are shared by reference.
        threads.emplace_back([&counters, session] {
            for (int i = 0; i < kCalls; ++i)
                counters.Count(EEngineCall::readContent, session, i % 2 == 0);
        });
    }
    // Joining first makes the reads below see the finished counts: 4 * 20000 = 80000 calls, half
    // of them with a return.
    for (std::thread& thread : threads)
        thread.join();
    const CallCounterRecord total = counters.Read(0).at(static_cast<std::size_t>(EEngineCall::readContent) - 1);
    EXPECT_EQ(total.totalCalls, static_cast<std::uint64_t>(kThreads * kCalls));
    EXPECT_EQ(total.totalReturns, static_cast<std::uint64_t>(kThreads * kCalls / 2));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(SessionCalls(counters, 100 + t, EEngineCall::readContent), static_cast<std::uint64_t>(kCalls));
}

} // namespace
