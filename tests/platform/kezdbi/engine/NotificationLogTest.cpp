/*
 * Tests the notification log on a real SQLite store: numbering, removal by age, and pruning that
 * respects what sessions have read. The base fixture creates a new database with the engine's
 * schema, and its helpers append entries and read back the sequence numbers left in the log. The
 * derived fixture adds rows for reading sessions and a way to empty both tables between cases.
 * Each helper opens its own transaction and commits its writes, so a later read sees what was
 * stored.
 */
#include "platform/kezdbi/engine/core/NotificationLog.h"
#include "platform/kezdbi/engine/core/EngineSchema.h"
#include "platform/kezdbi/engine/store/SqliteStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kez::engine;

namespace {

class NotificationLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StoreError error;
        const auto path = kez::test::TestEnvironment::MakeTempDir("log") / "server.db";
        ASSERT_TRUE(m_store.Open(path.string(), EOpenMode::createNew, error)) << error.message;
        auto transaction = m_store.Begin(ETransactionKind::write, error);
        // The chain stops at the first failure, so a transaction that did not begin is not
        // dereferenced, and the message is from the step that failed.
        ASSERT_TRUE(transaction && EngineSchema::Create(*transaction, m_sql, "Log", 19396, 0, error) &&
                    transaction->Commit(error))
            << error.message;
    }

    // Appends one entry per time, each in a call of its own when single, else all in one run.
    void Append(const std::vector<std::int64_t>& times, bool single)
    {
        StoreError error;
        auto transaction = m_store.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        std::vector<Notification> notes;
        for (std::size_t i = 0; i < times.size(); ++i)
            notes.push_back(Notification::Update(106, CUUID(), CUUID(), CUUID(), 1));
        // In a run all entries get the first time, and the other times only set how many there
        // are; times must therefore not be empty.
        if (single) {
            for (std::size_t i = 0; i < times.size(); ++i)
                ASSERT_TRUE(m_log.Append(*transaction, notes[i], times[i], error)) << error.message;
        } else {
            ASSERT_TRUE(m_log.AppendAll(*transaction, notes, times.front(), error)) << error.message;
        }
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
        // The log writes the number it gave into each note, and m_appended collects them over
        // several calls in order.
        for (const Notification& note : notes)
            m_appended.push_back(note.sequence);
    }

    std::vector<std::int64_t> Sequences()
    {
        StoreError error;
        auto transaction = m_store.Begin(ETransactionKind::read, error);
        std::vector<Notification> entries;
        // Numbers start at 1, so reading after 0 gives the whole log. EXPECT is used because
        // ASSERT cannot return from a function with a result.
        EXPECT_TRUE(transaction && m_log.ReadAfter(*transaction, 0, entries, error)) << error.message;
        std::vector<std::int64_t> sequences;
        for (const Notification& entry : entries)
            sequences.push_back(entry.sequence);
        return sequences;
    }

    SqliteStore m_store;
    // The order of these members matters: the SQL is built from the store's dialect and the log
    // from the SQL, and members are initialized as declared.
    EngineSql m_sql{m_store.GetDialect()};
    NotificationLog m_log{m_sql};
    std::vector<std::int64_t> m_appended;
};

TEST_F(NotificationLogTest, RunsAndSingleEntriesShareOneSequence)
{
    // Three numbers for the run, one for the single entry and two for the last run: 1 to 6 without
    // a gap or a restart.
    Append({10, 10, 10}, false);
    Append({20}, true);
    Append({30, 30}, false);
    EXPECT_EQ(m_appended, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Sequences(), m_appended);
    StoreError error;
    auto transaction = m_store.Begin(ETransactionKind::read, error);
    std::int64_t last = 0;
    ASSERT_TRUE(transaction && m_log.LastSequence(*transaction, last, error)) << error.message;
    EXPECT_EQ(last, 6);
}

TEST_F(NotificationLogTest, RemovesOnlyEntriesOlderThanTheLimitAndNeverReusesTheirNumbers)
{
    struct SCase
    {
        std::int64_t limit;
        std::vector<std::int64_t> kept;
    };
    // The cases share this one log, so each starts from what the last one left and the limits have
    // to rise.
    Append({100, 200, 200, 300}, true);
    // The limit itself is kept: the entry of time 100 survives limit 100 and goes at 101. Limit
    // 250 then takes both entries of time 200 and leaves number 4, of time 300.
    const std::vector<SCase> cases = {
        {50, {1, 2, 3, 4}}, {100, {1, 2, 3, 4}}, {101, {2, 3, 4}}, {250, {4}}, {1000, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.limit);
        StoreError error;
        auto transaction = m_store.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction && m_log.RemoveOlderThan(*transaction, c.limit, error) && transaction->Commit(error))
            << error.message;
        EXPECT_EQ(Sequences(), c.kept);
    }
    // The log is empty by now, yet the next entry gets 5: numbering does not depend on the rows
    // still there.
    Append({400}, false);
    EXPECT_EQ(Sequences(), (std::vector<std::int64_t>{5}));
}

} // namespace

namespace {

class NotificationPruneTest : public NotificationLogTest
{
protected:
    // A session row with the given read position.
    void AddSession(std::int64_t id, std::int64_t position)
    {
        // Only the id and the read position vary; the other columns get fixed filler values.
        StoreError error;
        auto transaction = m_store.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction &&
                    m_sql.Run(*transaction,
                              "INSERT INTO engine_sessions (id, user_id, host, pid, address, app_name, app_version, "
                              "extra_info, priority, access, mask, state, login_time, last_activity, heartbeat, "
                              "open_files, locked_files, read_position) "
                              "VALUES (?1, 0, 'h', 1, '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, ?2)",
                              {StoreValue::Int64(id), StoreValue::Int64(position)}, error) &&
                    transaction->Commit(error))
            << error.message;
    }
    // Empties the log and the sessions, so that readers of an earlier case cannot hold back
    // entries in the next.
    void Clear()
    {
        StoreError error;
        auto transaction = m_store.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction && m_sql.Run(*transaction, "DELETE FROM engine_notifications", {}, error) &&
                    m_sql.Run(*transaction, "DELETE FROM engine_sessions", {}, error) && transaction->Commit(error))
            << error.message;
    }
    void Prune(std::int64_t createdMs, std::int64_t cap)
    {
        StoreError error;
        auto transaction = m_store.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction && m_log.Prune(*transaction, createdMs, cap, error) && transaction->Commit(error))
            << error.message;
    }
};

TEST_F(NotificationPruneTest, OldEntriesStayUntilEverySessionHasReadThemUpToTheCap)
{
    struct SCase
    {
        const char* name;
        std::vector<std::int64_t> positions;
        std::int64_t limit;
        std::int64_t cap;
        std::vector<std::int64_t> remaining;
    };
    // Six entries, created at times 10 to 60.
    const std::vector<SCase> cases = {
        {"no sessions: by age", {}, 35, 100, {4, 5, 6}},
        {"every session read all", {6, 6}, 35, 100, {4, 5, 6}},
        {"the lowest reader keeps what it has not read", {6, 2}, 35, 100, {3, 4, 5, 6}},
        {"a reader at the start keeps everything", {0}, 100, 100, {1, 2, 3, 4, 5, 6}},
        {"the cap wins over a reader", {0}, 100, 2, {5, 6}},
        {"nothing old", {0}, 5, 100, {1, 2, 3, 4, 5, 6}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        // Without this, front() below would still give the first number of an earlier case.
        m_appended.clear();
        Append({10, 20, 30, 40, 50, 60}, true);
        // Numbers may run on from case to case, so the table counts from 1 and is shifted: if the
        // first entry here is 7, base is 6 and position 2 becomes 8.
        const std::int64_t base = m_appended.front() - 1;
        std::int64_t id = 1;
        for (std::int64_t position : c.positions)
            AddSession(id++, position == 0 ? 0 : base + position);
        Prune(c.limit, c.cap);
        std::vector<std::int64_t> expected;
        for (std::int64_t n : c.remaining)
            expected.push_back(base + n);
        EXPECT_EQ(Sequences(), expected);
    }
}

} // namespace
