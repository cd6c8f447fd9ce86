// Two consoles at once on the same pair of servers, each with its own two sessions and its own
// executor on a thread of its own: opposite deploys and opposite lock requests, started
// together. Neither hangs, one of them wins (or both, one after the other), and no lock stays.

#include "TavikDiffServers.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <latch>
#include <set>
#include <utility>
#include <vector>

namespace kez::tavik::test {
namespace {

using namespace std::chrono_literals;
using KezQZTavikDiff::CTavikDiffExecutor;

// Only a hang waits this long.
constexpr auto kHangGuard = 100s;
constexpr int kRounds = 3;

// One console: a session on each server and an executor.
struct SConsole
{
    CKezDbI first;
    CKezDbI second;
    CTavikDiffExecutor executor{nullptr, {}, nullptr};
};

// Runs both calls on threads of their own, released together; their results. A call that does
// not return ends the program, since its thread still uses the case's sessions.
std::pair<int, int> RunTogether(const std::function<int()>& one, const std::function<int()>& other)
{
    std::latch start(2);
    const auto run = [&start](const std::function<int()>& call) {
        start.arrive_and_wait();
        return call();
    };
    auto first = std::async(std::launch::async, run, std::cref(one));
    auto second = std::async(std::launch::async, run, std::cref(other));
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    for (auto* future : {&first, &second}) {
        if (future->wait_until(deadline) != std::future_status::ready) {
            std::fprintf(stderr, "a console's call does not return\n");
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
    return {first.get(), second.get()};
}

class TavikDiffConcurrency : public TavikDiffServers
{
protected:
    TavikDiffConcurrency() : TavikDiffServers("DiffLeft", "DiffRight") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TavikDiffServers::SetUp());
        SSourceContent content;
        content.kinds = 3;
        content.elements = 400;
        content.linksPerElement = 1;
        content.sequences = 2;
        content.newest = 1700000000;
        m_leftFile = m_dir / "left.db";
        ASSERT_NO_FATAL_FAILURE(WriteSource(m_leftFile, content));
        content.elements = 450;
        content.sequences = 3;
        m_rightFile = m_dir / "right.db";
        ASSERT_NO_FATAL_FAILURE(
            WriteSource(m_rightFile, content,
                        "DELETE FROM TVK_ELEMENT_LINK WHERE PARENT_ID % 5 = 0 OR CHILD_ID % 5 = 0;"
                        "DELETE FROM TVK_DATA_ELEMENT WHERE ELEMENT_ID % 5 = 0;"
                        "UPDATE TVK_DATA_ELEMENT SET NAME = 'Right ' || ELEMENT_ID WHERE ELEMENT_ID % 2 = 0;"
                        "UPDATE TVK_ELEMENT_KIND SET NAME = 'Right kind' WHERE KIND_ID = 3;"));
        for (SConsole* console : {&m_one, &m_other}) {
            ASSERT_NO_FATAL_FAILURE(OpenAnother(m_first, console->first));
            ASSERT_NO_FATAL_FAILURE(OpenAnother(m_second, console->second));
        }
    }

    // Both servers hold their own content again.
    void Reset()
    {
        ASSERT_NO_FATAL_FAILURE(Import(m_firstName, m_leftFile));
        ASSERT_NO_FATAL_FAILURE(Import(m_secondName, m_rightFile));
        m_leftRows = ReadTavikRows(m_first);
        m_rightRows = ReadTavikRows(m_second);
        ASSERT_FALSE(m_leftRows == m_rightRows);
    }

    // Neither server is locked for a client that holds no lock.
    void ExpectUnlocked()
    {
        CTavikDiffExecutor observer(nullptr, {}, nullptr);
        for (CKezDbI* session : {&m_first, &m_second}) {
            bool locked = true;
            ASSERT_EQ(observer.IsLocked(session, locked), 0) << DescribeError(observer);
            EXPECT_FALSE(locked) << session->GetActualServerName();
        }
    }

    // The session ids of the lock rows of the server.
    static std::set<int> LockHolders(CKezDbI& session)
    {
        std::vector<SLockRow> locks;
        EXPECT_TRUE(CServerTables(session).ReadLocks(locks));
        std::set<int> holders;
        for (const SLockRow& lock : locks)
            holders.insert(lock.sessionId);
        return holders;
    }

    std::filesystem::path m_leftFile;
    std::filesystem::path m_rightFile;
    STavikRows m_leftRows;
    STavikRows m_rightRows;
    SConsole m_one;
    SConsole m_other;
};

TEST_F(TavikDiffConcurrency, OppositeDeploysLetOneWinAndLeaveNoLock)
{
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(Reset());
        // One console deploys left onto right, the other right onto left.
        const auto [leftwards, rightwards] =
            RunTogether([&] { return m_one.executor.DeployAllDifferences(&m_one.first, &m_one.second); },
                        [&] { return m_other.executor.DeployAllDifferences(&m_other.second, &m_other.first); });
        for (const auto& [result, console] : {std::pair{leftwards, &m_one}, {rightwards, &m_other}}) {
            const KezQZTavikDiff::EErrorState state = console->executor.GetLastError().second;
            EXPECT_TRUE(result == 0 || state == KezQZTavikDiff::eErrorLocked)
                << result << ", " << DescribeError(console->executor);
            EXPECT_EQ(result == 0, state == KezQZTavikDiff::eErrorNone) << DescribeError(console->executor);
        }
        ASSERT_TRUE(leftwards == 0 || rightwards == 0) << "neither deploy went through";

        const STavikRows left = ReadTavikRows(m_first);
        const STavikRows right = ReadTavikRows(m_second);
        EXPECT_EQ(left, right);
        if (leftwards == 0 && rightwards != 0) {
            EXPECT_EQ(right, m_leftRows);
        } else if (rightwards == 0 && leftwards != 0) {
            EXPECT_EQ(left, m_rightRows);
        } else {
            // One after the other: the first one's source won.
            EXPECT_TRUE(left == m_leftRows || left == m_rightRows);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectUnlocked());
    }
}

TEST_F(TavikDiffConcurrency, OppositeLockRequestsGiveOneConsoleBothLocks)
{
    for (int round = 0; round < kRounds + 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto [one, other] =
            RunTogether([&] { return m_one.executor.LockDatabase(&m_one.first, &m_one.second); },
                        [&] { return m_other.executor.LockDatabase(&m_other.second, &m_other.first); });
        ASSERT_NE(one == 0, other == 0) << "both or neither got the locks: " << one << ", " << other;
        SConsole& winner = one == 0 ? m_one : m_other;
        SConsole& loser = one == 0 ? m_other : m_one;
        EXPECT_EQ(loser.executor.GetLastError().second, KezQZTavikDiff::eErrorLocked) << DescribeError(loser.executor);

        // Each server's lock is the winner's session on it, and the loser's sessions hold none.
        EXPECT_EQ(LockHolders(m_first), std::set<int>{winner.first.GetSessionID()});
        EXPECT_EQ(LockHolders(m_second), std::set<int>{winner.second.GetSessionID()});
        bool locked = false;
        for (CKezDbI* session : {&loser.first, &loser.second}) {
            ASSERT_EQ(loser.executor.IsLocked(session, locked), 0) << DescribeError(loser.executor);
            EXPECT_TRUE(locked) << session->GetActualServerName();
        }
        // The loser's deploy is refused while the winner holds the locks.
        EXPECT_NE(loser.executor.DeployAllDifferences(&loser.first, &loser.second), 0);
        EXPECT_EQ(loser.executor.GetLastError().second, KezQZTavikDiff::eErrorLocked);

        ASSERT_EQ(winner.executor.UnlockDatabase(&winner.first, &winner.second, false), 0)
            << DescribeError(winner.executor);
        ASSERT_NO_FATAL_FAILURE(ExpectUnlocked());
        // What the loser holds now is nothing to give back, and the next round starts clean.
        EXPECT_TRUE(LockHolders(m_first).empty());
        EXPECT_TRUE(LockHolders(m_second).empty());
    }
}

} // namespace
} // namespace kez::tavik::test
