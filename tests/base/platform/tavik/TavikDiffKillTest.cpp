// A deploy killed midway: a child process deploys the differences of one server onto another
// and is killed once the target shows part of them; both servers stay sound, every entry of the
// target is its old or its new self, the dead deploy's locks are free once its sessions are
// swept, and a new deploy makes both equal.

#include "KillChildPipe.h"
#include "TavikDiffServers.h"
#include "support/PeerProcess.h"
#include "support/Wait.h"

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace kez::tavik::test {
namespace {

using namespace std::chrono_literals;
using KezQZTavikDiff::CTavikDiffExecutor;

constexpr const char* kRootVariable = "KEZ_TAVIK_DIFF_KILL_NAMING_ROOT";
constexpr const char* kSourceVariable = "KEZ_TAVIK_DIFF_KILL_SOURCE";
constexpr const char* kTargetVariable = "KEZ_TAVIK_DIFF_KILL_TARGET";
constexpr auto kChildTimeout = 30s;
constexpr std::int32_t kElements = 600;

bool OpenSession(const char* server, CKezDbI& session)
{
    if (session.OpenServerAny(server, "LOCALHOST", kez::test::kPort) &&
        session.Login("Administrator", kez::test::kAdminPassword))
        return true;
    Say("failed to log in to " + std::string(server) + ": " + session.GetLastErrorStr());
    return false;
}

// The child: logs in to both servers, says "ready", and on "go" deploys the source's
// differences onto the target. Before each write the deploy reports, it says "entry" and goes
// on only when told; the parent kills it meanwhile.
TEST(TavikDiffKillChild, Run)
{
    const char* root = std::getenv(kRootVariable);
    if (root == nullptr)
        GTEST_SKIP() << "runs only as the child of the kill test";
    const kez::test::TestServerRoot engineSettings("diff-kill-child");
    ::setenv("KEZ_NAMING_ROOT", root, 1);
    CKezDbI source;
    CKezDbI target;
    if (!OpenSession(std::getenv(kSourceVariable), source) || !OpenSession(std::getenv(kTargetVariable), target))
        std::_Exit(1);
    const auto onProgress = [](const KezQZTavikDiff::CProgress& progress, void*) {
        if (progress.GetCurrentValue() >= progress.GetCurrentMaxValue())
            return; // the start or the end of a step
        Say("entry");
        AwaitGo();
    };
    CTavikDiffExecutor executor(onProgress, {}, nullptr);
    Say("ready");
    AwaitGo();
    const int result = executor.DeployAllDifferences(&source, &target);
    Say("finished " + std::to_string(result) + " (" + DescribeError(executor) + ")");
    std::_Exit(0);
}

class TavikDiffKill : public TavikDiffServers
{
protected:
    TavikDiffKill() : TavikDiffServers("DiffKillSource", "DiffKillTarget") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TavikDiffServers::SetUp());
        SSourceContent content;
        content.kinds = 4;
        content.elements = kElements;
        content.linksPerElement = 1;
        content.sequences = 3;
        content.newest = 1700000000;
        m_older = m_dir / "older.db";
        ASSERT_NO_FATAL_FAILURE(WriteSource(m_older, content));
        // The newer content: more elements, every third renamed, every ninth dropped with its
        // links, a kind renamed, a sequence dropped and the others moved on.
        content.elements = kElements + kElements / 4;
        m_newer = m_dir / "newer.db";
        ASSERT_NO_FATAL_FAILURE(
            WriteSource(m_newer, content,
                        "DELETE FROM TVK_ELEMENT_LINK WHERE PARENT_ID % 9 = 0 OR CHILD_ID % 9 = 0;"
                        "DELETE FROM TVK_DATA_ELEMENT WHERE ELEMENT_ID % 9 = 0;"
                        "UPDATE TVK_DATA_ELEMENT SET NAME = 'Renamed ' || ELEMENT_ID WHERE ELEMENT_ID % 3 = 1;"
                        "UPDATE TVK_ELEMENT_KIND SET NAME = 'Kind renamed' WHERE KIND_ID = 4;"
                        "DELETE FROM TVK_SEQUENCE WHERE SEQUENCE_NAME = 'SEQ_1';"
                        "UPDATE TVK_SEQUENCE SET LAST_VALUE = LAST_VALUE + 5;"));
        ASSERT_NO_FATAL_FAILURE(Import(m_firstName, m_newer));
        m_newRows = ReadTavikRows(m_first);
        ASSERT_NO_FATAL_FAILURE(Import(m_secondName, m_older));
        m_oldRows = ReadTavikRows(m_second);
        ASSERT_EQ(m_oldRows.duplicates + m_newRows.duplicates, 0u);
        m_changes = CountDeployed(m_newRows, m_oldRows, m_newRows);
        ASSERT_GT(m_changes, static_cast<std::size_t>(kElements));
    }

    // "qzserver check" finds the server sound.
    static void ExpectSound(const std::string& server)
    {
        kez::test::PeerProcess tool;
        ASSERT_TRUE(tool.Start({KEZ_QZSERVER_BINARY, "check", server}));
        ASSERT_TRUE(tool.WriteLine(kez::test::kAdminPassword));
        tool.CloseInput();
        std::string line;
        std::string output;
        while (tool.ReadLine(line, kChildTimeout))
            output += line + "\n";
        const int status = tool.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        EXPECT_EQ(output, "Server \"" + server + "\" is sound.\n");
    }

    std::filesystem::path m_older;
    std::filesystem::path m_newer;
    STavikRows m_oldRows;
    STavikRows m_newRows;
    std::size_t m_changes = 0;
};

TEST_F(TavikDiffKill, KilledDeployLeavesOldOrNewEntriesAndFreeLocks)
{
    const struct
    {
        const char* name;
        // Killed once the target shows this many of the changes.
        std::size_t changes;
    } cases[] = {
        {"after the first entry", 1},
        {"midway", m_changes / 2},
        // The child then writes one more and waits again before the last.
        {"before the last entries", m_changes - 2},
    };
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    CKezDbI& owner = m_second;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The target holds the older content again.
        ASSERT_NO_FATAL_FAILURE(Import(m_secondName, m_older));
        ASSERT_EQ(ReadTavikRows(owner), m_oldRows);

        kez::test::PeerProcess child;
        ASSERT_TRUE(child.Start({exe, "--gtest_filter=TavikDiffKillChild.Run"},
                                {std::string(kRootVariable) + "=" + m_root.Path().string(),
                                 std::string(kSourceVariable) + "=" + m_firstName,
                                 std::string(kTargetVariable) + "=" + m_secondName}));
        std::string line;
        do {
            ASSERT_TRUE(child.ReadLine(line, kChildTimeout)) << "the child never got ready";
            ASSERT_FALSE(line.starts_with("failed")) << line;
        } while (line != "ready");
        ASSERT_TRUE(child.WriteLine("go"));

        // At each stop before a write the target shows what the child has written so far.
        std::size_t stops = 0;
        std::size_t seen = 0;
        while (seen < c.changes) {
            ASSERT_TRUE(child.ReadLine(line, kChildTimeout)) << "the child stopped after " << seen << " changes";
            ASSERT_FALSE(line.starts_with("finished"))
                << "the deploy ended after " << seen << " of " << m_changes << " changes: " << line;
            if (line != "entry")
                continue; // the test framework's own lines
            // A stop comes before each write, so the target cannot show more than stops - 1.
            if (++stops > c.changes)
                seen = CountDeployed(ReadTavikRows(owner), m_oldRows, m_newRows);
            ASSERT_TRUE(child.WriteLine("go"));
        }
        // Killed while it writes the next entry (it stops again before the one after).
        const int status = child.Kill();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        ASSERT_NO_FATAL_FAILURE(ExpectSound(m_firstName));
        ASSERT_NO_FATAL_FAILURE(ExpectSound(m_secondName));
        CKezDbI source;
        CKezDbI target;
        ASSERT_NO_FATAL_FAILURE(OpenAnother(m_first, source));
        ASSERT_NO_FATAL_FAILURE(OpenAnother(owner, target));
        EXPECT_EQ(ReadTavikRows(source), m_newRows);
        const STavikRows rows = ReadTavikRows(target);
        EXPECT_EQ(rows.duplicates, 0u);
        EXPECT_EQ(CountNeitherOldNorNew(rows.kinds, m_oldRows.kinds, m_newRows.kinds), 0u);
        EXPECT_EQ(CountNeitherOldNorNew(rows.elements, m_oldRows.elements, m_newRows.elements), 0u);
        EXPECT_EQ(CountNeitherOldNorNew(rows.links, m_oldRows.links, m_newRows.links), 0u);
        EXPECT_EQ(CountNeitherOldNorNew(rows.sequences, m_oldRows.sequences, m_newRows.sequences), 0u);
        EXPECT_GE(CountDeployed(rows, m_oldRows, m_newRows), c.changes);

        // The dead deploy's lock rows stay behind; they are free once its sessions are gone.
        for (CKezDbI* session : {&source, &target}) {
            std::vector<SLockRow> locks;
            ASSERT_TRUE(CServerTables(*session).ReadLocks(locks));
            EXPECT_FALSE(locks.empty()) << session->GetActualServerName();
        }
        CTavikDiffExecutor executor(nullptr, {}, nullptr);
        const auto unlocked = [&executor](CKezDbI& session) {
            bool locked = true;
            return executor.IsLocked(&session, locked) == 0 && !locked;
        };
        EXPECT_TRUE(kez::test::WaitUntil([&] { return unlocked(source) && unlocked(target); }))
            << "a server stays locked (" << DescribeError(executor) << ")";
        ASSERT_EQ(executor.LockDatabase(&source, &target), 0) << DescribeError(executor);
        CTavikDiffExecutor other(nullptr, {}, nullptr);
        bool locked = false;
        ASSERT_EQ(other.IsLocked(&owner, locked), 0) << DescribeError(other);
        EXPECT_TRUE(locked);
        ASSERT_EQ(executor.UnlockDatabase(&source, &target, false), 0) << DescribeError(executor);

        ASSERT_EQ(executor.DeployAllDifferences(&source, &target), 0) << DescribeError(executor);
        EXPECT_EQ(ReadTavikRows(target), m_newRows);
        KezQZTavikDiff::DiffPair first;
        KezQZTavikDiff::DiffPair second;
        ASSERT_EQ(executor.PerformTavikDiff(&source, &target, first, second), 0) << DescribeError(executor);
        for (const auto& [id, table] : first.first)
            EXPECT_TRUE(table.equal) << table.name;
        ASSERT_EQ(other.IsLocked(&owner, locked), 0) << DescribeError(other);
        EXPECT_FALSE(locked);
    }
}

} // namespace
} // namespace kez::tavik::test
