#include "base/platform/engine/core/NotificationLog.h"
#include "base/platform/engine/core/EngineSchema.h"
#include "base/platform/engine/store/SqliteStore.h"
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

    void AppendAll(std::vector<Notification>& notes)
    {
        StoreError error;
        auto transaction = m_store.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction && m_log.AppendAll(*transaction, notes, 10, error) && transaction->Commit(error))
            << error.message;
    }

    // Every entry after sequence, read look by look as the dispatcher does; looks counts them.
    std::vector<Notification> ReadAll(std::int64_t sequence, int* looks = nullptr)
    {
        StoreError error;
        auto transaction = m_store.Begin(ETransactionKind::read, error);
        EXPECT_TRUE(transaction) << error.message;
        std::vector<Notification> all;
        for (bool more = transaction != nullptr; more;) {
            std::vector<Notification> entries;
            EXPECT_TRUE(m_log.ReadAfter(*transaction, sequence, entries, more, error)) << error.message;
            if (looks)
                ++*looks;
            if (!entries.empty())
                sequence = entries.back().sequence;
            all.insert(all.end(), entries.begin(), entries.end());
        }
        return all;
    }

    std::vector<std::int64_t> Sequences()
    {
        std::vector<std::int64_t> sequences;
        for (const Notification& entry : ReadAll(0))
            sequences.push_back(entry.sequence);
        return sequences;
    }

    std::int64_t Rows()
    {
        StoreError error;
        auto transaction = m_store.Begin(ETransactionKind::read, error);
        std::int64_t rows = 0;
        bool found = false;
        EXPECT_TRUE(transaction &&
                    m_sql.ReadInt(*transaction, "SELECT COUNT(*) FROM engine_notifications", {}, rows, found, error))
            << error.message;
        return rows;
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

struct SEntry
{
    std::int64_t sequence;
    Notification::ECategory category;
    int kind;
    CUUID first;
    CUUID second;
    SessionId origin;
    bool operator==(const SEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SEntry& e)
{
    return out << e.sequence << ": " << static_cast<int>(e.category) << "/" << e.kind << " (" << e.first.ToString()
               << ", " << e.second.ToString() << ") from " << e.origin;
}

std::vector<SEntry> Entries(const std::vector<Notification>& notes)
{
    std::vector<SEntry> entries;
    for (const Notification& n : notes)
        entries.push_back({n.sequence, n.category, n.kind, n.first, n.second, n.origin});
    return entries;
}

// Updates of one call that differ only in their second identifier share a row; the reader hands
// out each entry as it was appended, from any sequence on, also from inside a shared row.
TEST_F(NotificationLogTest, UpdatesDifferingInTheirSecondIdentifierShareARow)
{
    const CUUID f(11), g(12);
    std::vector<Notification> notes = {
        Notification::Update(106, f, CUUID(1), CUUID(), 7), Notification::Update(106, f, CUUID(2), CUUID(), 7),
        Notification::Update(106, f, CUUID(3), CUUID(), 7), Notification::Update(107, f, CUUID(4), CUUID(), 7),
        Notification::Update(106, g, CUUID(5), CUUID(), 7), Notification::Changed(16, 3, 0x400, 7),
        Notification::Update(106, g, CUUID(6), CUUID(), 7), Notification::Update(106, g, CUUID(7), CUUID(), 8),
        Notification::Update(106, g, CUUID(), CUUID(), 8),  Notification::Update(106, g, CUUID(), CUUID(), 8),
        Notification::Update(106, g, CUUID(8), CUUID(), 8), Notification::Update(106, g, CUUID(9), CUUID(), 8),
    };
    ASSERT_NO_FATAL_FAILURE(AppendAll(notes));
    std::vector<SEntry> expected;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].sequence, static_cast<std::int64_t>(i + 1));
        expected.push_back(Entries({notes[i]}).front());
    }
    // 1-3, 4, 5, 6, 7, 8, 9, 10, 11-12.
    EXPECT_EQ(Rows(), 9);
    for (std::int64_t after : {0, 1, 2, 3, 11, 12}) {
        SCOPED_TRACE(after);
        EXPECT_EQ(Entries(ReadAll(after)), std::vector<SEntry>(expected.begin() + after, expected.end()));
    }
}

// A run longer than one row takes several; a look stops after the row that fills its batch.
TEST_F(NotificationLogTest, LongRunsAreReadInBoundedLooks)
{
    const std::size_t count = NotificationLog::kMaxRun + 904;
    std::vector<Notification> notes;
    for (std::size_t i = 0; i < count; ++i)
        notes.push_back(Notification::Update(106, CUUID(1), CUUID(static_cast<std::uint32_t>(i + 100)), CUUID(), 1));
    ASSERT_NO_FATAL_FAILURE(AppendAll(notes));
    EXPECT_EQ(Rows(), 2);
    int looks = 0;
    const std::vector<Notification> read = ReadAll(0, &looks);
    EXPECT_EQ(looks, 2);
    ASSERT_EQ(read.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(read[i].sequence, static_cast<std::int64_t>(i + 1));
        ASSERT_EQ(read[i].second, notes[i].second);
    }
}

// A shared row whose text is no run of identifiers ending at its sequence stands for nothing;
// the entries around it are still read.
TEST_F(NotificationLogTest, DamagedRunsAreSkipped)
{
    std::vector<Notification> first = {Notification::Update(106, CUUID(1), CUUID(2), CUUID(), 1)};
    ASSERT_NO_FATAL_FAILURE(AppendAll(first));
    const std::string id(32, 'a');
    const std::vector<std::pair<std::int64_t, std::string>> damaged = {
        {2, id + id + "a"}, {3, id + "zz" + id.substr(2)}, {4, id}, {5, std::string(32 * 6, 'b')}};
    StoreError error;
    auto transaction = m_store.Begin(ETransactionKind::write, error);
    ASSERT_TRUE(transaction) << error.message;
    for (const auto& [seq, text] : damaged) {
        ASSERT_TRUE(m_sql.Run(*transaction,
                              "INSERT INTO engine_notifications (seq, created, category, kind, object_id, flags, "
                              "origin, text, sender, first, second, third) VALUES (?1, 0, 3, 106, 0, 0, 1, ?2, '', "
                              "?3, ?3, ?3)",
                              {StoreValue::Int64(seq), StoreValue::Text(text), StoreValue::Uuid(CUUID())}, error))
            << error.message;
    }
    ASSERT_TRUE(m_sql.Run(*transaction, "UPDATE engine_server SET next_notification = 6 WHERE id = 1", {}, error) &&
                transaction->Commit(error))
        << error.message;
    // Six identifiers cannot end at sequence 5; the row at 4 names only one.
    std::vector<Notification> last = {Notification::Update(106, CUUID(1), CUUID(3), CUUID(), 1)};
    ASSERT_NO_FATAL_FAILURE(AppendAll(last));
    EXPECT_EQ(Sequences(), (std::vector<std::int64_t>{1, 6}));
}

} // namespace

namespace {

class NotificationPruneTest : public NotificationLogTest
{
protected:
    // A session row with the given read position.
    void AddSession(std::int64_t id, std::int64_t position)
    {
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
        m_appended.clear();
        Append({10, 20, 30, 40, 50, 60}, true);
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
