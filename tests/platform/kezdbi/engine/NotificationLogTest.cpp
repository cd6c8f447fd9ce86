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
        if (single) {
            for (std::size_t i = 0; i < times.size(); ++i)
                ASSERT_TRUE(m_log.Append(*transaction, notes[i], times[i], error)) << error.message;
        } else {
            ASSERT_TRUE(m_log.AppendAll(*transaction, notes, times.front(), error)) << error.message;
        }
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
        for (const Notification& note : notes)
            m_appended.push_back(note.sequence);
    }

    std::vector<std::int64_t> Sequences()
    {
        StoreError error;
        auto transaction = m_store.Begin(ETransactionKind::read, error);
        std::vector<Notification> entries;
        EXPECT_TRUE(transaction && m_log.ReadAfter(*transaction, 0, entries, error)) << error.message;
        std::vector<std::int64_t> sequences;
        for (const Notification& entry : entries)
            sequences.push_back(entry.sequence);
        return sequences;
    }

    SqliteStore m_store;
    EngineSql m_sql{m_store.GetDialect()};
    NotificationLog m_log{m_sql};
    std::vector<std::int64_t> m_appended;
};

TEST_F(NotificationLogTest, RunsAndSingleEntriesShareOneSequence)
{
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
    Append({100, 200, 200, 300}, true);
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
    Append({400}, false);
    EXPECT_EQ(Sequences(), (std::vector<std::int64_t>{5}));
}

} // namespace
