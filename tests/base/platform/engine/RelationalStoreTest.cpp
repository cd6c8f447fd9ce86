#include "base/platform/engine/rql/LikePattern.h"
#include "base/platform/engine/store/PgStore.h"
#include "base/platform/engine/store/SqliteStore.h"
#include "base/platform/win/ThreadNames.h"
#include "support/PgCluster.h"
#include "support/RqlPatternCases.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kez::engine;
using namespace std::chrono_literals;

namespace {

// Returns the permission bits of a path without its file type. A regular file's st_mode of 0100600
// gives 0600, so callers can compare with a plain octal mode.
mode_t ModeOf(const std::filesystem::path& path)
{
    struct stat info
    {
    };
    // An ASSERT would not compile here, since googletest's fatal assertions return without a
    // value; the failure is recorded and the function goes on.
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Runs body on a named thread and joins it on destruction, so a failed assertion on the
// main thread cannot leave it running.
class NamedThread
{
public:
    // The thread starts while the member is being initialised, so body may run before the
    // constructor returns. Name and body are moved into the lambda and live as long as the thread
    // needs them; what body itself captures by reference must be declared before the NamedThread,
    // so that it outlives the join.
    NamedThread(std::string name, std::function<void()> body)
        : m_thread([name = std::move(name), body = std::move(body)] {
              kez::win::SetCurrentThreadName(name);
              body();
          })
    {
    }
    // Blocks until body returns. A body that waits on a promise therefore has to be released
    // before the scope can end, also on the path of a failed ASSERT, or the join would hang.
    ~NamedThread() { m_thread.join(); }

private:
    std::thread m_thread;
};

// One write transaction that runs sql and commits.
bool WriteOnce(IRelationalStore& store, const std::string& sql, const std::vector<StoreValue>& parameters = {})
{
    // The error stays local, so a caller learns just whether the write was committed. The chain in
    // the return stops at the first failure, and the transaction is then destroyed without a
    // commit, which undoes it.
    StoreError error;
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
    return transaction && transaction->Execute(sql, parameters, error) && transaction->Commit(error);
}

// googletest builds a new fixture object for each case, so a case starts with its own folder, its
// own open database and an empty table t.
class RelationalStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = kez::test::TestEnvironment::MakeTempDir("store");
        m_path = (m_dir / "server.db").string();
        // A fatal failure in SetUp keeps the body of the case from running, so the cases can rely
        // on an open store and an existing t.
        ASSERT_TRUE(m_store.Open(m_path, EOpenMode::createNew, m_error)) << m_error.message;
        // v has no declared type, so it keeps every value as it was bound.
        ASSERT_TRUE(Write("CREATE TABLE t (id INTEGER PRIMARY KEY, v)"));
    }

    // Writes to the fixture's own store; the static overload below takes another store, as the
    // case about file permissions needs.
    bool Write(const std::string& sql, const std::vector<StoreValue>& parameters = {})
    {
        return Write(m_store, sql, parameters);
    }

    static bool Write(IRelationalStore& store, const std::string& sql, const std::vector<StoreValue>& parameters = {})
    {
        // A local error keeps m_error untouched, and the expectation below puts it out with the
        // statement, so callers need not print a reason themselves.
        StoreError error;
        std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
        // The order matters: a failed Begin gives no transaction to execute on, and a failed
        // Execute must not reach Commit. In both cases the transaction goes out of scope
        // uncommitted.
        const bool ok = transaction && transaction->Execute(sql, parameters, error) && transaction->Commit(error);
        EXPECT_TRUE(ok) << sql << ": " << error.message;
        return ok;
    }

    // Counts inside a transaction that the caller already holds, and so sees that transaction's
    // own view, uncommitted rows included. A failure is reported and gives -1, which no row count
    // can equal.
    static std::int64_t Count(ITransaction& transaction, const char* table = "t")
    {
        StoreError error;
        // The table name is joined into the text because SQL parameters stand for values, not
        // identifiers. A name with special characters must arrive quoted.
        std::unique_ptr<IStatement> statement =
            transaction.Prepare(std::string("SELECT count(*) FROM ") + table, error);
        // count(*) without GROUP BY yields one row even for an empty table, so anything but a row
        // is a failure.
        if (!statement || statement->Step(error) != EStepResult::row) {
            ADD_FAILURE() << error.message;
            return -1;
        }
        return statement->ColumnValue(0).AsInt64();
    }

    // Opens a read transaction of its own. A thread may have one transaction per store, so with
    // one open on this thread the overload taking the transaction has to be used, or Begin would
    // be refused as nested.
    static std::int64_t Count(IRelationalStore& store, const char* table = "t")
    {
        StoreError error;
        std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::read, error);
        if (!transaction) {
            ADD_FAILURE() << error.message;
            return -1;
        }
        return Count(*transaction, table);
    }

    std::int64_t Count(const char* table = "t") { return Count(m_store, table); }

    std::filesystem::path m_dir;
    std::string m_path;
    SqliteStore m_store;
    // Passed to calls that should succeed and printed when they don't. Checks of a particular
    // error code use a fresh StoreError, so that no earlier code can satisfy them.
    StoreError m_error;
};

// Checks two things per value: that it compares equal after a round trip, and how SQLite stored
// it. The second matters because different kinds share a storage class, for example a time and an
// integer are both "integer", and a UUID and a blob are both "blob".
TEST_F(RelationalStoreTest, EveryParameterKindRoundTrips)
{
    struct SCase
    {
        const char* name;
        StoreValue value;
        const char* storedAs; // typeof() in SQLite
    };
    // The values sit at the edges: both ends of the 64-bit range, a time beyond 2,147,483,647 that
    // a signed 32-bit number could not hold, and empty text and blob, which must stay distinct
    // from null. The text with a NUL is built with its length of 3, as a plain literal would end
    // at the NUL.
    const std::vector<SCase> cases = {
        {"null", StoreValue::Null(), "null"},
        {"zero", StoreValue::Int64(0), "integer"},
        {"minus one", StoreValue::Int64(-1), "integer"},
        {"smallest integer", StoreValue::Int64(INT64_MIN), "integer"},
        {"largest integer", StoreValue::Int64(INT64_MAX), "integer"},
        {"real", StoreValue::Real(2.5), "real"},
        {"negative real", StoreValue::Real(-3.0), "real"},
        {"tiny real", StoreValue::Real(1e-300), "real"},
        {"empty text", StoreValue::Text(""), "text"},
        {"quotes are data", StoreValue::Text("O'Neil'); DROP TABLE t; --"), "text"},
        {"UTF-8 text", StoreValue::Text("Grüße ✓ 😀"), "text"},
        {"text with NUL", StoreValue::Text(std::string("a\0b", 3)), "text"},
        {"null UUID", StoreValue::Uuid(CUUID()), "blob"},
        {"all-ones UUID", StoreValue::Uuid(CUUID("FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF")), "blob"},
        {"UUID", StoreValue::Uuid(CUUID("49DEE533-C6FB-4837-9841B0BF403E0C89")), "blob"},
        {"no time", StoreValue::Time(CTimeVQZA(0)), "integer"},
        {"time before 1970", StoreValue::Time(CTimeVQZA(-86400)), "integer"},
        {"time after 2038", StoreValue::Time(CTimeVQZA(4102444800)), "integer"},
        {"empty blob", StoreValue::Blob({}), "blob"},
        {"blob", StoreValue::Blob({0x00, 0x01, 0xFF, 0x00}), "blob"},
    };
    std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::write, m_error);
    ASSERT_TRUE(transaction);
    // Both statements are prepared once and run again for each value, so the loop also tests that
    // Reset makes a statement usable with new parameters.
    std::unique_ptr<IStatement> insert = transaction->Prepare("INSERT INTO t (id, v) VALUES (?1, ?2)", m_error);
    std::unique_ptr<IStatement> select = transaction->Prepare("SELECT v, typeof(v) FROM t WHERE id = ?1", m_error);
    ASSERT_TRUE(insert && select) << m_error.message;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // The loop index serves as the row's key, so the select finds exactly the row inserted in
        // this round: case 0 is row 0, case 1 is row 1.
        const StoreValue id = StoreValue::Int64(static_cast<std::int64_t>(i));
        ASSERT_TRUE(insert->BindAll({id, c.value}, m_error)) << m_error.message;
        ASSERT_TRUE(insert->Run(m_error)) << m_error.message;
        EXPECT_EQ(insert->ChangedRows(), 1);
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
        // has to come before the next round's BindAll. The same holds for the select at the end of
        // the loop.
        insert->Reset();

        ASSERT_TRUE(select->Bind(1, id, m_error));
        ASSERT_EQ(select->Step(m_error), EStepResult::row) << m_error.message;
        StoreValue read;
        // Null is a kind without a type to ask for, so int64 is asked instead and the result must
        // still compare equal to Null. Other values are asked for by their own kind, which is how
        // a stored integer becomes a time again.
        ASSERT_TRUE(select->Column(0, c.value.IsNull() ? EValueKind::int64 : c.value.Kind(), read, m_error))
            << m_error.message;
        EXPECT_EQ(read, c.value);
        EXPECT_EQ(select->ColumnValue(1).AsText(), c.storedAs);
        // The key is unique, so a second step must report the end and not another row.
        EXPECT_EQ(select->Step(m_error), EStepResult::done);
        select->Reset();
    }
    ASSERT_TRUE(transaction->Commit(m_error)) << m_error.message;
    // The transaction object is still alive here, but its commit has ended it, so the read
    // transaction that Count begins on this thread is not nested.
    EXPECT_EQ(Count(), static_cast<std::int64_t>(cases.size()));
}

// The other processes of the cases below are this program started afresh, not a fork: a fork
// of a process whose other threads (the remote engine's service) may hold a lock at that
// moment, the sanitizers' allocator's among them, can hang on it. SpawnSelf runs one disabled
// case of this program with the variables given ("NAME=value") in place of its own.
pid_t SpawnSelf(const std::string& test, const std::vector<std::string>& added)
{
    // The spawned program is found through Linux's link to the running executable, so neither the
    // working directory nor the name it was started by matters. The strings are not const because
    // argv takes char*, and they must outlive the spawn call.
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=RelationalStoreProcessTest." + test;
    // Without this flag googletest would leave out the filtered case, since its name starts with
    // DISABLED_.
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* const arguments[] = {program.data(), filter.data(), disabled.data(), nullptr};
    // Keeps the name with its equals sign, so "PATH=/bin" gives "PATH=" and cannot match
    // "PATHEXT=". For an entry without a sign, find gives npos, adding 1 wraps to 0, and the name
    // is empty.
    const auto nameOf = [](std::string_view variable) { return variable.substr(0, variable.find('=') + 1); };
    // The added variables go in first, and inherited ones of the same name are left out, so a
    // value set here cannot compete with one from the parent's environment.
    std::vector<std::string> variables = added;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::none_of(added.begin(), added.end(),
                         [&](const std::string& a) { return nameOf(a) == nameOf(*variable); }))
            variables.emplace_back(*variable);
    // The pointers are taken once the list of strings is complete. A later push_back to variables
    // could move the strings and leave these pointers dangling.
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    // The environment array, like the argument array above, ends with a null pointer; posix_spawn
    // finds its length by that.
    environment.push_back(nullptr);
    pid_t child = -1;
    // posix_spawn returns 0 or an error number and doesn't use -1, so the result is turned into
    // the child's id or -1 for the callers. No file actions are given, so the child inherits open
    // descriptors that are not marked close-on-exec; the bulk writer's pipe depends on this.
    return posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environment.data()) == 0 ? child : -1;
}

// The writer of DataVersionChangesWhenAnotherProcessCommits, with the database's path.
TEST(RelationalStoreProcessTest, DISABLED_WriterOfAnotherProcess)
{
    // Without the variable the case was not started by SpawnSelf, for instance when someone runs
    // the disabled tests by hand. It then skips and does not fail.
    const char* path = std::getenv("KEZ_STORE_WRITER_PATH");
    if (path == nullptr)
        GTEST_SKIP() << "run by DataVersionChangesWhenAnotherProcessCommits";
    SqliteStore store;
    StoreError error;
    // The parent has already made the database and its table, so a wrong path must fail here and
    // not quietly create a second database.
    ASSERT_TRUE(store.Open(path, EOpenMode::openExisting, error)) << error.message;
    ASSERT_TRUE(WriteOnce(store, "INSERT INTO t (v) VALUES (1)"));
}

// Shows that a commit made by a separate process changes the data version this store reads,
// although the store itself wrote nothing in between.
TEST(RelationalStoreProcessTest, DataVersionChangesWhenAnotherProcessCommits)
{
    const std::string path = (kez::test::TestEnvironment::MakeTempDir("store") / "server.db").string();
    SqliteStore store;
    StoreError error;
    std::int64_t before = 0;
    std::int64_t after = 0;
    // The first version is read after the table's own commit. Read earlier, it would differ at the
    // end even if the child had written nothing.
    ASSERT_TRUE(store.Open(path, EOpenMode::createNew, error) && WriteOnce(store, "CREATE TABLE t (v)") &&
                store.ReadDataVersion(before, error))
        << error.message;

    const pid_t child = SpawnSelf("DISABLED_WriterOfAnotherProcess", {"KEZ_STORE_WRITER_PATH=" + path});
    // SpawnSelf gives -1 on failure, and waitpid(-1) would wait for whichever child ends, so the
    // id is checked before it is used.
    ASSERT_GT(child, 0);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // googletest counts a skipped case as a success, so a zero status alone does not prove that
    // the child wrote. The comparison of the versions below does.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer's status " << status;
    ASSERT_TRUE(store.ReadDataVersion(after, error)) << error.message;
    // The two are compared for difference and not for order, as no direction of change is relied
    // on.
    EXPECT_NE(after, before);
}

// The bulk writer of AKilledBulkWriterLeavesWhatItCommitted: 2,000 rows in one bulk write into
// the database of KEZ_STORE_WRITER_PATH, committed when KEZ_STORE_WRITER_COMMIT is 1; then 'y'
// (or 'n' when a step failed) on the descriptor KEZ_STORE_WRITER_FD, and a wait to be killed.
TEST(RelationalStoreProcessTest, DISABLED_BulkWriterOfAnotherProcess)
{
    const char* path = std::getenv("KEZ_STORE_WRITER_PATH");
    const char* commit = std::getenv("KEZ_STORE_WRITER_COMMIT");
    const char* fd = std::getenv("KEZ_STORE_WRITER_FD");
    if (path == nullptr || commit == nullptr || fd == nullptr)
        GTEST_SKIP() << "run by AKilledBulkWriterLeavesWhatItCommitted";
    SqliteStore store;
    StoreError error;
    // Starts as the answer for failure and becomes 'y' after the last step that has to work, so
    // each earlier way out of the chain reports 'n'.
    char state = 'n';
    std::unique_ptr<ITransaction> bulk;
    // If the open fails, bulk stays null, ok becomes false, the loop is not entered, and the
    // report is 'n'.
    if (store.Open(path, EOpenMode::openExisting, error))
        bulk = store.Begin(ETransactionKind::bulkWrite, error);
    bool ok = bulk != nullptr;
    for (int i = 0; ok && i < 2000; ++i)
        ok = bulk->Execute("INSERT INTO t (v) VALUES (?1)", {StoreValue::Int64(i)}, error);
    // With a commit setting other than "1" the second test succeeds without calling Commit, so 'y'
    // is reported while the 2,000 rows are still uncommitted. With "1" the report is made after
    // the commit has returned.
    if (ok && (std::string_view(commit) != "1" || bulk->Commit(error)))
        state = 'y';
    // The byte tells the parent that the state to be tested has been reached. The pause then holds
    // the transaction and the connection open until the kill, so no destructor gets to roll back
    // or close the database in an orderly way.
    if (write(std::atoi(fd), &state, 1) == 1)
        pause();
    // Reached when the byte could not be written. Leaving by _exit runs no destructors, so here
    // too the store is not closed in an orderly way.
    _exit(1);
}

// The settings a bulk write runs with hold inside it only; whatever the transaction's end, the
// connection goes back to the pool as it was, and only a commit keeps the rows.
TEST_F(RelationalStoreTest, ABulkWriteKeepsItsSettingsToItself)
{
    const auto pragma = [&](ITransaction& transaction, const std::string& name) {
        std::unique_ptr<IStatement> statement = transaction.Prepare("PRAGMA " + name, m_error);
        EXPECT_TRUE(statement && statement->Step(m_error) == EStepResult::row) << name << ": " << m_error.message;
        return statement ? statement->ColumnValue(0).AsInt64() : -1;
    };
    std::int64_t synchronous = 0, checkpoint = 0;
    {
        // An ordinary write gives the values to compare with later. Its scope ends before the
        // loop, because this thread could not begin another transaction on the store otherwise.
        std::unique_ptr<ITransaction> plain = m_store.Begin(ETransactionKind::write, m_error);
        ASSERT_TRUE(plain) << m_error.message;
        EXPECT_EQ(pragma(*plain, "page_size"), SqliteStore::kNewPageSize);
        synchronous = pragma(*plain, "synchronous");
        checkpoint = pragma(*plain, "wal_autocheckpoint");
    }
    EXPECT_EQ(synchronous, 2); // FULL
    // The three ways a transaction can end. With dropped, neither Commit nor Rollback is called
    // and the destructor has to do the work.
    enum class EEnd
    {
        commit,
        rollback,
        dropped,
    };
    for (const EEnd end : {EEnd::commit, EEnd::rollback, EEnd::dropped}) {
        SCOPED_TRACE(static_cast<int>(end));
        // Taken before the bulk transaction begins, as Count needs a transaction of its own.
        const std::int64_t before = Count();
        {
            std::unique_ptr<ITransaction> bulk = m_store.Begin(ETransactionKind::bulkWrite, m_error);
            ASSERT_TRUE(bulk) << m_error.message;
            EXPECT_EQ(bulk->Kind(), ETransactionKind::bulkWrite);
            EXPECT_EQ(pragma(*bulk, "synchronous"), 1); // NORMAL
            // SQLite counts this limit in pages of the log, so the limit in bytes is divided by
            // the page size, which was checked above for this database.
            EXPECT_EQ(pragma(*bulk, "wal_autocheckpoint"),
                      SqliteConnection::kBulkCheckpointBytes / SqliteStore::kNewPageSize);
            ASSERT_TRUE(bulk->Execute("INSERT INTO t (v) VALUES (1)", {}, m_error)) << m_error.message;
            if (end == EEnd::commit)
                EXPECT_TRUE(bulk->Commit(m_error)) << m_error.message;
            else if (end == EEnd::rollback)
                bulk->Rollback();
        }
        // The scope above has closed, so a dropped transaction has been destroyed by now. Just the
        // commit may add its one row.
        EXPECT_EQ(Count(), before + (end == EEnd::commit ? 1 : 0));
        // One transaction at a time on this thread: the pool hands back the same connection.
        std::unique_ptr<ITransaction> after = m_store.Begin(ETransactionKind::write, m_error);
        ASSERT_TRUE(after) << m_error.message;
        // Compared with the values read from the plain write at the start, so a bulk setting left
        // on the pooled connection would show here, after each of the three ends.
        EXPECT_EQ(pragma(*after, "synchronous"), synchronous);
        EXPECT_EQ(pragma(*after, "wal_autocheckpoint"), checkpoint);
    }
}

// A process killed inside a bulk write leaves the database as it was; one killed right after
// its bulk commit, before any copy into the database file, leaves the rows it committed.
TEST_F(RelationalStoreTest, AKilledBulkWriterLeavesWhatItCommitted)
{
    // The round without a commit comes first and leaves no rows, so the counts run from 0 to 0 and
    // then from 0 to 2,000.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "killed after the commit" : "killed inside the transaction");
        const std::int64_t before = Count();
        int toParent[2];
        // The child reports through this pipe. A descriptor from pipe() is not close-on-exec, so
        // the writing end stays open in the spawned program under the number passed to it.
        ASSERT_EQ(pipe(toParent), 0);
        const pid_t child = SpawnSelf("DISABLED_BulkWriterOfAnotherProcess",
                                      {"KEZ_STORE_WRITER_PATH=" + m_path,
                                       std::string("KEZ_STORE_WRITER_COMMIT=") + (commit ? "1" : "0"),
                                       "KEZ_STORE_WRITER_FD=" + std::to_string(toParent[1])});
        ASSERT_GT(child, 0);
        // The parent must give up its copy of the writing end. With it open, a child that died
        // early would not close the pipe, and the poll below would wait its full 60 seconds.
        close(toParent[1]);
        // A writer that never tells fails the case instead of hanging it.
        pollfd told{toParent[0], POLLIN, 0};
        char state = 0;
        EXPECT_EQ(poll(&told, 1, 60'000), 1);
        // If the child ends without a byte, poll still returns 1, but with a hang-up and no
        // POLLIN. The read is then skipped and state stays 0, which fails the check further down.
        if ((told.revents & POLLIN) != 0) {
            EXPECT_EQ(read(toParent[0], &state, 1), 1);
        }
        close(toParent[0]);
        // SIGKILL cannot be caught, so the child gets no chance to clean up. It is sent whatever
        // the child reported, so that no child is left pausing.
        kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped, the process and the file locks it held are gone, so the count
        // below cannot be held up by them.
        EXPECT_EQ(waitpid(child, &status, 0), child);
        // Confirms that the signal ended the child. One that had left by itself, through its
        // _exit, would fail here.
        EXPECT_TRUE(WIFSIGNALED(status));
        // Checked after the child has been reaped, so this early return leaves no process and no
        // open descriptor behind.
        ASSERT_EQ(state, 'y');
        EXPECT_EQ(Count(), before + (commit ? 2000 : 0));
    }
}

// Looks at the modes of the folders, the database and its two side files while the database is in
// use.
TEST_F(RelationalStoreTest, ANewDatabaseIsPrivateToItsUser)
{
    // Neither of the two folder levels exists yet, so Open has to make both, and both are checked.
    const std::filesystem::path folder = m_dir / "naming" / "SERVER";
    const std::filesystem::path path = folder / "server.db";
    SqliteStore store;
    ASSERT_TRUE(store.Open(path.string(), EOpenMode::createNew, m_error)) << m_error.message;
    ASSERT_TRUE(Write(store, "CREATE TABLE x (a)"));
    // Keeps a connection in use during the checks. SQLite removes the -wal and -shm files when the
    // last connection to a database closes.
    std::unique_ptr<ITransaction> open = store.Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(open);
    // Called for the read alone, which makes the open transaction touch the database; the number
    // is not needed.
    Count(*open, "x");

    // 0700 lets just the owner enter the folders and 0600 lets just the owner read and write the
    // files. The side files matter as much as the database, because the log holds copies of its
    // pages.
    EXPECT_EQ(ModeOf(m_dir / "naming"), 0700u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ModeOf(path.string() + "-wal"), 0600u);
    EXPECT_EQ(ModeOf(path.string() + "-shm"), 0600u);
}

// Checks for each refusal the code, that the store stays closed, and that the files found there
// are not changed or added to.
TEST_F(RelationalStoreTest, OpenModesRefuseWhatTheyDoNotExpect)
{
    const std::filesystem::path text = m_dir / "notes.txt";
    // More than 200 bytes, so the file is longer than the 100-byte header of an SQLite database
    // and is refused for its content, not its length.
    std::ofstream(text) << "This is no database, although it is long enough to hold a header of one.\n"
                        << std::string(200, 'x');
    // Just the file beside it is made; old.db itself does not exist. Creating it must be refused
    // for the leftover alone.
    const std::filesystem::path leftover = m_dir / "old.db";
    std::ofstream(leftover.string() + "-wal") << "frames of an earlier database";
    const std::filesystem::path folder = m_dir / "folder.db";
    std::filesystem::create_directory(folder);
    const std::filesystem::path empty = m_dir / "empty.db";
    // SQLite by itself takes a file of no length for a new, empty database, so the store has to
    // refuse this one on its own account.
    std::ofstream(empty.string()).close();

    struct SCase
    {
        const char* name;
        std::filesystem::path path;
        EOpenMode mode;
        EStoreCode expected;
    };
    // "create below a file" uses the text file as if it were a folder, so the path cannot be made,
    // while the other creations fail because something is already there.
    const std::vector<SCase> cases = {
        {"create over a database", m_path, EOpenMode::createNew, EStoreCode::alreadyExists},
        {"create over any file", text, EOpenMode::createNew, EStoreCode::alreadyExists},
        {"create beside a leftover journal", leftover, EOpenMode::createNew, EStoreCode::alreadyExists},
        {"create below a file", text / "server.db", EOpenMode::createNew, EStoreCode::cantOpen},
        {"open a missing database", m_dir / "missing.db", EOpenMode::openExisting, EStoreCode::notFound},
        {"open a text file", text, EOpenMode::openExisting, EStoreCode::notADatabase},
        {"open a folder", folder, EOpenMode::openExisting, EStoreCode::cantOpen},
        {"open an empty file", empty, EOpenMode::openExisting, EStoreCode::notADatabase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SqliteStore store;
        StoreError error;
        EXPECT_FALSE(store.Open(c.path.string(), c.mode, error));
        EXPECT_EQ(error.code, c.expected) << error.message;
        EXPECT_FALSE(store.IsOpen());
    }
    // The refused creation beside the leftover journal must not have made the database file on its
    // way.
    EXPECT_FALSE(std::filesystem::exists(leftover));
    // The empty file is left as it was, with no journal beside it.
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);
    EXPECT_FALSE(std::filesystem::exists(empty.string() + "-wal"));
    // The first case tried to create over the fixture's own database; its table must still be
    // there and empty.
    EXPECT_EQ(Count(), 0);
}

// SQLite switches foreign keys per connection and leaves them off by default, so it isn't enough
// to check one connection. The open reader holds the first one, and the writers on other threads
// have to use another.
TEST_F(RelationalStoreTest, ConnectionsUseWalAndEnforceForeignKeys)
{
    ASSERT_TRUE(Write("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(Write("CREATE TABLE child (parent INTEGER NOT NULL REFERENCES parent (id))"));
    ASSERT_TRUE(Write("INSERT INTO parent (id) VALUES (1)"));

    // Two transactions at once, so they run on two connections of the pool.
    std::unique_ptr<ITransaction> reader = m_store.Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(reader);
    std::unique_ptr<IStatement> mode = reader->Prepare("SELECT journal_mode FROM pragma_journal_mode", m_error);
    ASSERT_TRUE(mode) << m_error.message;
    ASSERT_EQ(mode->Step(m_error), EStepResult::row);
    EXPECT_EQ(mode->ColumnValue(0).AsText(), "wal");

    struct SCase
    {
        std::int64_t parent;
        EStoreCode expected;
    };
    // Parent 1 exists and parent 2 does not, so the first insert must pass and the second must
    // break the reference.
    for (const SCase c : {SCase{1, EStoreCode::ok}, SCase{2, EStoreCode::constraint}}) {
        std::promise<StoreError> result;
        // A separate thread is needed because this one already holds the reader. It is declared
        // after the promise it sets, and is joined before the promise is destroyed.
        NamedThread writer("store writer", [&] {
            StoreError error;
            std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::write, error);
            // A refused insert leaves its code in error and skips Commit, so the code handed back
            // is that of the insert.
            if (transaction &&
                transaction->Execute("INSERT INTO child (parent) VALUES (?1)", {StoreValue::Int64(c.parent)}, error))
                transaction->Commit(error);
            result.set_value(error);
        });
        EXPECT_EQ(result.get_future().get().code, c.expected);
    }
    // The reader has to end first, since Count begins a transaction on this same thread.
    reader.reset();
    EXPECT_EQ(Count("child"), 1);
}

// An identifier is put in double quotes and a quote inside it is doubled, so we"ird becomes
// "we""ird". Brackets, spaces and semicolons have no meaning inside the quotes and stay as they
// are.
TEST(SqliteDialectTest, IdentifiersAreQuotedWhateverTheyHold)
{
    SqliteDialect dialect;
    struct SCase
    {
        const char* name;
        const char* quoted;
    };
    const std::vector<SCase> cases = {
        {"sys_Journal", "\"sys_Journal\""},
        {"we\"ird", "\"we\"\"ird\""},
        {"\"", "\"\"\"\""},
        {"a] b; DROP", "\"a] b; DROP\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialect.QuoteIdentifier(c.name), c.quoted) << c.name;
}

// GLOB has no escape character and marks a negated set with ^ where the patterns use !, so
// literals and sets have to be written in another way.
TEST(SqliteDialectTest, PatternsTranslateToGlob)
{
    SqliteDialect dialect;
    struct SCase
    {
        const char* pattern;
        const char* glob; // nullptr: the pattern does not compile
    };
    // An escaped wildcard becomes a set of one, \* to [*]. A reversed range is put in order, z-a
    // to a-z. A lone ^ leaves its set, where it would negate. In [\]-a] the range covers the five
    // characters ] ^ _ ` a: the result puts ] first, where it is literal, then _-a for three of
    // them, and ^ last, where it does not negate. A trailing backslash or an unclosed set does not
    // compile; in [] the bracket is a member, so the set is unclosed.
    const std::vector<SCase> cases = {
        {"*News?", "*News?"}, {"\\*", "[*]"},     {"a\\?b", "a[?]b"},     {"\\[x]", "[[]x]"},
        {"[!a-c]", "[^a-c]"}, {"[z-a]", "[a-z]"}, {"[^]", "^"},           {"[!^]", "[^^]"},
        {"[]-]", "[]-]"},     {"[-^]", "[-^]"},   {"[\\]-a]", "[]_-a^]"}, {"[", nullptr},
        {"x[", nullptr},      {"[]", nullptr},    {"a\\", nullptr},       {"[a-\\", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::optional<std::string> glob = dialect.TranslatePattern(c.pattern);
        // Fatal, so that a missing translation is not compared any further; the test below then
        // covers the patterns that compile.
        ASSERT_EQ(glob.has_value(), c.glob != nullptr);
        if (glob) {
            EXPECT_EQ(*glob, c.glob);
        }
    }
}

// The cases about the store interface run over every backend: each makes an empty database for
// a case, stores on it, and stores on another database. PostgreSQL's cases run in the
// program's PostgreSQL run (pg.*), on its cluster.
class StoreBackend
{
public:
    // The fixture owns its backend through a pointer to this class, so the destructor must be
    // virtual for the derived members to be released.
    virtual ~StoreBackend() = default;
    // Makes the case's databases; false with the reason.
    virtual bool Prepare(std::string& problem) = 0;
    // A closed store of this backend; the busy timeout of the backend's default when not given.
    virtual std::unique_ptr<IRelationalStore> Make(std::optional<std::chrono::milliseconds> busyTimeout) = 0;
    // The location of the case's database, or of another one.
    virtual std::string Location(bool other) const = 0;
    // An integer key that a row without one gets from the database.
    virtual std::string GeneratedKey() const = 0;
    // Whether a column may be declared without a type, keeping every value as it was bound.
    virtual bool UntypedColumns() const = 0;
    // Removes what Prepare made once the case's stores are gone.
    virtual void Finish() {}
};

// A database is a file in the case's folder, so Prepare has nothing to report and the inherited
// Finish does nothing. Location depends on the folder and is of use after Prepare.
class SqliteBackend final : public StoreBackend
{
public:
    bool Prepare(std::string&) override
    {
        m_dir = kez::test::TestEnvironment::MakeTempDir("store");
        return true;
    }
    std::unique_ptr<IRelationalStore> Make(std::optional<std::chrono::milliseconds> busyTimeout) override
    {
        SqliteStoreSettings settings;
        // Without a given timeout the settings keep their own default; the optional separates "not
        // given" from a timeout of zero.
        if (busyTimeout)
            settings.busyTimeout = *busyTimeout;
        return std::make_unique<SqliteStore>(settings);
    }
    // Both files share the folder, so the other database needs no preparation of its own and does
    // not exist until a store creates it.
    std::string Location(bool other) const override { return (m_dir / (other ? "other.db" : "server.db")).string(); }
    // In SQLite this exact type makes the column another name for the row's id, which the database
    // fills in when an insert leaves it out.
    std::string GeneratedKey() const override { return "INTEGER PRIMARY KEY"; }
    bool UntypedColumns() const override { return true; }

private:
    std::filesystem::path m_dir;
};

// Gives each case a database of its own on the shared cluster. Both locations lie within that
// database and differ by name, so dropping it in Finish removes what the case stored in either.
class PgBackend final : public StoreBackend
{
public:
    bool Prepare(std::string& problem) override
    {
        // Null when the program has no cluster; the pointer is then left null and Finish has
        // nothing to drop.
        m_cluster = kez::test::PgEngineCluster();
        if (m_cluster == nullptr) {
            problem = "no cluster of the PostgreSQL run";
            return false;
        }
        // The counter is shared by the cases of this process and the process id separates programs
        // running at once. Process 4711 would use store_4711_1, then store_4711_2.
        static std::atomic<int> s_cases{0};
        m_database = "store_" + std::to_string(::getpid()) + "_" + std::to_string(++s_cases);
        return m_cluster->CreateDatabase(m_database, problem);
    }
    std::unique_ptr<IRelationalStore> Make(std::optional<std::chrono::milliseconds> busyTimeout) override
    {
        PgStoreSettings settings;
        settings.connection = m_cluster->Connection(m_database);
        if (busyTimeout)
            settings.busyTimeout = *busyTimeout;
        return std::make_unique<PgStore>(settings);
    }
    std::string Location(bool other) const override { return other ? "kez_other" : "kez_case"; }
    // BY DEFAULT lets an insert give its own id and fills one in otherwise; the cases here do
    // both.
    std::string GeneratedKey() const override { return "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"; }
    bool UntypedColumns() const override { return false; }
    void Finish() override
    {
        std::string problem;
        // Both tests are needed because Prepare may have stopped before it had a cluster or a
        // name.
        if (m_cluster != nullptr && !m_database.empty()) {
            // PostgreSQL refuses a plain DROP DATABASE while sessions are connected, so the case's
            // stores have to be gone before this point.
            EXPECT_TRUE(m_cluster->DropDatabase(m_database, problem)) << problem;
        }
    }

private:
    // Not owned: the pointer comes from the test support and is not deleted here.
    const kez::test::PgCluster* m_cluster = nullptr;
    std::string m_database;
};

enum class EBackend
{
    sqlite,
    pg,
};

// googletest finds this by its name and argument types when it prints a parameter. BackendName
// uses the same text, so messages and case names agree.
void PrintTo(EBackend backend, std::ostream* out)
{
    *out << (backend == EBackend::sqlite ? "Sqlite" : "Pg");
}

// Supplies the last part of a case's name, such as OnlyCommittedChangesAreKept/Sqlite. googletest
// requires these to be unique and made of letters, digits or underscores.
std::string BackendName(const ::testing::TestParamInfo<EBackend>& info)
{
    return ::testing::PrintToString(info.param);
}

// Runs a case against one backend. SetUp goes from backend to prepared database to open store to
// table t, and TearDown goes back the other way. Cases reach the backend's differences through
// Type, GeneratedKey and the dialect, so their SQL holds for both.
class StoreInterfaceTest : public ::testing::TestWithParam<EBackend>
{
protected:
    void SetUp() override
    {
        // Outside the PostgreSQL run the skip returns before a backend or store is made, and
        // TearDown then has to cope with both being null.
        if (GetParam() == EBackend::pg) {
            // On the program's cluster, with a database per case beside the run's own.
            if (!kez::test::IsPgEngineRun())
                GTEST_SKIP() << "runs in the PostgreSQL run of the program (KEZ_TEST_ENGINE=pg)";
            m_backend = std::make_unique<PgBackend>();
        } else {
            m_backend = std::make_unique<SqliteBackend>();
        }
        std::string problem;
        ASSERT_TRUE(m_backend->Prepare(problem)) << problem;
        // The store has to exist before Type is called further down, since the column types come
        // from its dialect.
        m_store = m_backend->Make(std::nullopt);
        ASSERT_TRUE(m_store->Open(m_backend->Location(false), EOpenMode::createNew, m_error)) << m_error.message;
        ASSERT_TRUE(
            Write("CREATE TABLE t (id " + m_backend->GeneratedKey() + ", v " + Type(KezDbDB::eDataTypeInt64) + ")"));
    }

    void TearDown() override
    {
        // The store goes first, so that its connections are closed when Finish drops the database.
        // After a skipped SetUp the pointer is null and the reset does nothing.
        m_store.reset();
        if (m_backend)
            m_backend->Finish();
    }

    // The column type of the backend for type.
    std::string Type(KezDbDB::EDataType type) const { return m_store->GetDialect().ColumnType(type); }

    // Another store on the case's database, as another process would have.
    std::unique_ptr<IRelationalStore> OpenAnother(std::optional<std::chrono::milliseconds> busyTimeout = std::nullopt)
    {
        // A second store has its own connections and its own bookkeeping, so a thread may hold a
        // transaction on it beside one on m_store.
        std::unique_ptr<IRelationalStore> store = m_backend->Make(busyTimeout);
        StoreError error;
        // A failure is recorded, but the store is still returned, not null; a caller that needs to
        // stop has to test IsOpen.
        EXPECT_TRUE(store->Open(m_backend->Location(false), EOpenMode::openExisting, error)) << error.message;
        return store;
    }

    // A store on another database.
    std::unique_ptr<IRelationalStore> OpenOther()
    {
        // Creates the database, so it can be called once in a case; a second call would find it
        // already there.
        std::unique_ptr<IRelationalStore> store = m_backend->Make(std::nullopt);
        StoreError error;
        EXPECT_TRUE(store->Open(m_backend->Location(true), EOpenMode::createNew, error)) << error.message;
        return store;
    }

    // A table "kinds" with a column of each kind of value: i (integers and times), r (reals),
    // s (texts) and u (UUIDs and other bytes); KindColumn names the one for a value. Where the
    // backend allows, the columns have no declared type, so that no conversion of the column's
    // type hides a value bound as another kind.
    bool MakeKindsTable()
    {
        // A declared type makes SQLite convert: text "12" put into an INTEGER column becomes the
        // number 12, which would hide how it was bound. Without types the statement is CREATE
        // TABLE kinds (i, r, s, u); PostgreSQL needs a type for each column.
        const bool untyped = m_backend->UntypedColumns();
        const auto column = [&](const char* name, KezDbDB::EDataType type) {
            return untyped ? std::string(name) : std::string(name) + " " + Type(type);
        };
        return Write("CREATE TABLE kinds (" + column("i", KezDbDB::eDataTypeInt64) + ", " +
                     column("r", KezDbDB::eDataTypeDouble) + ", " + column("s", KezDbDB::eDataTypeText) + ", " +
                     column("u", KezDbDB::eDataTypeUUID) + ")");
    }
    static const char* KindColumn(const StoreValue& value)
    {
        switch (value.Kind()) {
        case EValueKind::real:
            return "r";
        case EValueKind::text:
            return "s";
        case EValueKind::uuid:
        case EValueKind::blob:
            return "u";
        // Integers, times and nulls end here. A null could go into any of the four columns.
        default:
            return "i";
        }
    }

    // Writes to the case's store; the static form takes another one, as when a case commits
    // through a second connection.
    bool Write(const std::string& sql, const std::vector<StoreValue>& parameters = {})
    {
        return Write(*m_store, sql, parameters);
    }

    static bool Write(IRelationalStore& store, const std::string& sql, const std::vector<StoreValue>& parameters = {})
    {
        // The statement and its error are put out here, so callers can use the result just to
        // decide whether to go on.
        StoreError error;
        std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
        const bool ok = transaction && transaction->Execute(sql, parameters, error) && transaction->Commit(error);
        EXPECT_TRUE(ok) << sql << ": " << error.message;
        return ok;
    }

    // Counts within the caller's transaction and from its snapshot. The table name goes into the
    // SQL as it is, so an unusual name must come quoted from the dialect; a failure gives -1.
    static std::int64_t Count(ITransaction& transaction, const std::string& table = "t")
    {
        StoreError error;
        std::unique_ptr<IStatement> statement = transaction.Prepare("SELECT count(*) FROM " + table, error);
        if (!statement || statement->Step(error) != EStepResult::row) {
            ADD_FAILURE() << error.message;
            return -1;
        }
        return statement->ColumnValue(0).AsInt64();
    }

    // Begins a read of its own, so it is refused as nested when this thread already has a
    // transaction on the same store.
    static std::int64_t Count(IRelationalStore& store, const std::string& table = "t")
    {
        StoreError error;
        std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::read, error);
        if (!transaction) {
            ADD_FAILURE() << error.message;
            return -1;
        }
        return Count(*transaction, table);
    }

    std::int64_t Count(const std::string& table = "t") { return Count(*m_store, table); }

    // Declared before the store, so that if both were left to the destructor the store would still
    // be destroyed first.
    std::unique_ptr<StoreBackend> m_backend;
    std::unique_ptr<IRelationalStore> m_store;
    StoreError m_error;
};

// Both sets of cases are made in each run; outside the PostgreSQL run the Pg ones are listed and
// skipped.
INSTANTIATE_TEST_SUITE_P(Stores, StoreInterfaceTest, ::testing::Values(EBackend::sqlite, EBackend::pg), BackendName);

// Inserts two rows as one change: the second fails on a duplicate key, and the early return
// must take the first one with it.
bool InsertPairOrNothing(IRelationalStore& store, std::int64_t first, std::int64_t second)
{
    StoreError error;
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
    if (!transaction)
        return false;
    // The loop returns from the middle on a failure, and the transaction's destructor is what
    // undoes an earlier insert; no rollback is called by hand.
    for (const std::int64_t id : {first, second}) {
        if (!transaction->Execute("INSERT INTO t (id, v) VALUES (?1, 0)", {StoreValue::Int64(id)}, error))
            return false;
    }
    return transaction->Commit(error);
}

// Ends the same insert in three ways and compares the count from a new transaction with the one
// before.
TEST_P(StoreInterfaceTest, OnlyCommittedChangesAreKept)
{
    enum class EEnd
    {
        commit,
        rollback,
        dropped,
    };
    struct SCase
    {
        const char* name;
        EEnd end;
        std::int64_t rowsAdded;
    };
    const std::vector<SCase> cases = {
        {"commit", EEnd::commit, 1},
        {"rollback", EEnd::rollback, 0},
        {"destroyed without commit", EEnd::dropped, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = Count();
        {
            std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::write, m_error);
            ASSERT_TRUE(transaction) << m_error.message;
            ASSERT_TRUE(transaction->Execute("INSERT INTO t (v) VALUES (1)", {}, m_error)) << m_error.message;
            // The transaction sees its own uncommitted row, whichever end follows.
            EXPECT_EQ(Count(*transaction), before + 1);
            if (c.end == EEnd::commit)
                EXPECT_TRUE(transaction->Commit(m_error)) << m_error.message;
            else if (c.end == EEnd::rollback)
                transaction->Rollback();
            // Commit and Rollback end the transaction at once, whereas one that will be dropped is
            // active until the scope closes.
            EXPECT_EQ(transaction->IsActive(), c.end == EEnd::dropped);
        }
        EXPECT_EQ(Count(), before + c.rowsAdded);
    }
}

// Rows 1 and 2 go in. The pair 3 and 1 then inserts 3, fails on 1 and must lose both, leaving two
// rows. That 3 can be inserted again with 4 shows it was really gone, and makes four.
TEST_P(StoreInterfaceTest, AnEarlyReturnRollsBackWhatWasDone)
{
    EXPECT_TRUE(InsertPairOrNothing(*m_store, 1, 2));
    EXPECT_FALSE(InsertPairOrNothing(*m_store, 3, 1));
    EXPECT_EQ(Count(), 2);
    EXPECT_TRUE(InsertPairOrNothing(*m_store, 3, 4));
    EXPECT_EQ(Count(), 4);
}

TEST_P(StoreInterfaceTest, AnEndedTransactionAndItsStatementsRefuseFurtherUse)
{
    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::write, m_error);
    ASSERT_TRUE(transaction);
    // Prepared before the commit and used after it, to show that a statement does not outlast its
    // transaction in any usable way.
    std::unique_ptr<IStatement> statement = transaction->Prepare("INSERT INTO t (v) VALUES (?1)", m_error);
    ASSERT_TRUE(statement);
    ASSERT_TRUE(transaction->Commit(m_error));

    StoreError error;
    EXPECT_FALSE(transaction->Prepare("SELECT 1", error));
    EXPECT_EQ(error.code, EStoreCode::misuse);
    // Cleared between the checks, so that the misuse left by one call cannot pass for the result
    // of the next.
    error.Clear();
    EXPECT_FALSE(transaction->Commit(error));
    EXPECT_EQ(error.code, EStoreCode::misuse);
    error.Clear();
    EXPECT_FALSE(statement->Bind(1, StoreValue::Int64(1), error));
    EXPECT_EQ(error.code, EStoreCode::misuse);
    error.Clear();
    EXPECT_EQ(statement->Step(error), EStepResult::error);
    EXPECT_EQ(error.code, EStoreCode::misuse);
    // The refused step must have inserted nothing. That Count can begin at all shows that the
    // committed transaction no longer occupies the thread.
    EXPECT_EQ(Count(), 0);
}

TEST_P(StoreInterfaceTest, OneThreadHasOneTransactionPerStore)
{
    const ETransactionKind kinds[] = {ETransactionKind::read, ETransactionKind::write};
    // Goes through the four pairs of read and write. The outer transaction is destroyed at the end
    // of each inner round, so a pair starts with the thread free.
    for (const auto outer : kinds) {
        for (const auto inner : kinds) {
            SCOPED_TRACE(std::to_string(static_cast<int>(outer)) + " then " + std::to_string(static_cast<int>(inner)));
            std::unique_ptr<ITransaction> first = m_store->Begin(outer, m_error);
            ASSERT_TRUE(first) << m_error.message;
            StoreError error;
            EXPECT_FALSE(m_store->Begin(inner, error));
            // The refusal has its own code, apart from busy, and comes from the thread's own
            // transaction; it must leave that transaction active.
            EXPECT_EQ(error.code, EStoreCode::nested);
            EXPECT_TRUE(first->IsActive());
        }
    }

    // Another store (a copy between two servers) and another thread are no nesting.
    std::unique_ptr<IRelationalStore> other = OpenOther();
    ASSERT_TRUE(other && other->IsOpen());
    std::unique_ptr<ITransaction> writer = m_store->Begin(ETransactionKind::write, m_error);
    ASSERT_TRUE(writer);
    std::unique_ptr<ITransaction> otherWriter = other->Begin(ETransactionKind::write, m_error);
    EXPECT_TRUE(otherWriter) << m_error.message;
    bool readerBegun = false;
    {
        NamedThread reader("store reader", [&] {
            StoreError error;
            readerBegun = m_store->Begin(ETransactionKind::read, error) != nullptr;
        });
    }
    EXPECT_TRUE(readerBegun);
}

TEST_P(StoreInterfaceTest, StatementTextsAreCheckedBeforeTheyRun)
{
    struct SCase
    {
        ETransactionKind kind;
        const char* sql;
        EStoreCode expected;
    };
    // The checks happen in Prepare, before a step. A read transaction refuses statements that
    // write; a single trailing semicolon with blanks is accepted, but a second statement or an
    // empty text is misuse. Bad syntax and an unknown column are the database's own errors and
    // come back with code error.
    const std::vector<SCase> cases = {
        {ETransactionKind::read, "SELECT v FROM t", EStoreCode::ok},
        {ETransactionKind::read, "SELECT 1;  \n", EStoreCode::ok},
        {ETransactionKind::read, "INSERT INTO t (v) VALUES (1)", EStoreCode::readOnly},
        {ETransactionKind::read, "DELETE FROM t", EStoreCode::readOnly},
        {ETransactionKind::read, "CREATE TABLE u (x BIGINT)", EStoreCode::readOnly},
        {ETransactionKind::write, "SELECT 1; DELETE FROM t", EStoreCode::misuse},
        {ETransactionKind::write, "  ", EStoreCode::misuse},
        {ETransactionKind::write, "SELEC v FROM t", EStoreCode::error},
        {ETransactionKind::write, "SELECT nothing FROM t", EStoreCode::error},
    };
    // One row is stored so that a DELETE that did run would change the count at the end.
    ASSERT_TRUE(Write("INSERT INTO t (v) VALUES (1)"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        std::unique_ptr<ITransaction> transaction = m_store->Begin(c.kind, m_error);
        ASSERT_TRUE(transaction);
        StoreError error;
        // The statement is a temporary and is gone at the end of this line; it is not stepped.
        const bool prepared = transaction->Prepare(c.sql, error) != nullptr;
        EXPECT_EQ(prepared, c.expected == EStoreCode::ok);
        EXPECT_EQ(error.code, c.expected) << error.message;
        if (c.expected == EStoreCode::error) {
            // The message must name the stage that failed, so that errors of preparing can be told
            // from those of running.
            EXPECT_NE(error.message.find("prepare: "), std::string::npos) << error.message;
        }
    }
    EXPECT_EQ(Count(), 1);
}

TEST_P(StoreInterfaceTest, AColumnReadAsAnotherKindFails)
{
    struct SCase
    {
        const char* name;
        StoreValue stored;
        EValueKind asked;
        bool accepted;
    };
    // What is allowed is narrow: 16 bytes may be read as a UUID but 15 or 17 may not, and an
    // integer as a time or a real. Text is not parsed, so neither "12" nor a UUID in letters
    // passes. A null is accepted for the UUID asked here.
    const std::vector<SCase> cases = {
        {"16 bytes as UUID", StoreValue::Blob(StoreValue::Bytes(16, 0xAB)), EValueKind::uuid, true},
        {"15 bytes as UUID", StoreValue::Blob(StoreValue::Bytes(15, 0xAB)), EValueKind::uuid, false},
        {"17 bytes as UUID", StoreValue::Blob(StoreValue::Bytes(17, 0xAB)), EValueKind::uuid, false},
        {"UUID text as UUID", StoreValue::Text("49DEE533-C6FB-4837-9841B0BF403E0C89"), EValueKind::uuid, false},
        {"integer as time", StoreValue::Int64(42), EValueKind::time, true},
        {"integer as real", StoreValue::Int64(42), EValueKind::real, true},
        {"real as integer", StoreValue::Real(1.5), EValueKind::int64, false},
        {"digits as integer", StoreValue::Text("12"), EValueKind::int64, false},
        {"text as time", StoreValue::Text("#0000000042#"), EValueKind::time, false},
        {"integer as text", StoreValue::Int64(7), EValueKind::text, false},
        {"null as UUID", StoreValue::Null(), EValueKind::uuid, true},
    };
    ASSERT_TRUE(MakeKindsTable());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string column = KindColumn(c.stored);
        // Empties the table so that the select, which has no condition, finds just the row of this
        // case.
        ASSERT_TRUE(Write("DELETE FROM kinds"));
        ASSERT_TRUE(Write("INSERT INTO kinds (" + column + ") VALUES (?1)", {c.stored}));
        std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
        std::unique_ptr<IStatement> select = transaction->Prepare("SELECT " + column + " FROM kinds", m_error);
        ASSERT_TRUE(select);
        ASSERT_EQ(select->Step(m_error), EStepResult::row);
        StoreValue read;
        // A new error for the read, so that code ok proves that a successful read set none.
        StoreError error;
        EXPECT_EQ(select->Column(0, c.asked, read, error), c.accepted);
        EXPECT_EQ(error.code, c.accepted ? EStoreCode::ok : EStoreCode::typeMismatch) << error.message;
        if (c.accepted) {
            // A null stays null and does not take on the kind that was asked; other accepted
            // values come back as the kind asked, for example integer 42 as the real 42.
            EXPECT_EQ(read.Kind(), c.stored.IsNull() ? EValueKind::null : c.asked);
        }
    }
}

// The direct reads agree with reading the column's value: what is not of their kind reads as
// 0, empty or the null UUID, as does a column past the last or a statement without a row.
TEST_P(StoreInterfaceTest, DirectColumnReadsAgreeWithColumnValues)
{
    const StoreValue::Bytes uuidBytes = {0x49, 0xDE, 0xE5, 0x33, 0xC6, 0xFB, 0x48, 0x37,
                                         0x98, 0x41, 0xB0, 0xBF, 0x40, 0x3E, 0x0C, 0x89};
    // The integer and text are what the direct reads must give for the stored value; uuid says
    // whether the read of a UUID gives something other than the null UUID.
    struct SCase
    {
        const char* name;
        StoreValue stored;
        std::int64_t integer;
        std::string text;
        bool uuid;
    };
    const std::vector<SCase> cases = {
        {"integer", StoreValue::Int64(-42), -42, "", false},
        {"text", StoreValue::Text("n\xC3\xA4me"), 0, "n\xC3\xA4me", false},
        {"digits", StoreValue::Text("12"), 0, "12", false},
        {"empty text", StoreValue::Text(""), 0, "", false},
        {"real", StoreValue::Real(1.5), 0, "", false},
        {"16 bytes", StoreValue::Blob(uuidBytes), 0, "", true},
        {"15 bytes", StoreValue::Blob(StoreValue::Bytes(15, 0xAB)), 0, "", false},
        {"null", StoreValue::Null(), 0, "", false},
    };
    ASSERT_TRUE(MakeKindsTable());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string column = KindColumn(c.stored);
        ASSERT_TRUE(Write("DELETE FROM kinds"));
        ASSERT_TRUE(Write("INSERT INTO kinds (" + column + ") VALUES (?1)", {c.stored}));
        std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
        std::unique_ptr<IStatement> select = transaction->Prepare("SELECT " + column + " FROM kinds", m_error);
        ASSERT_TRUE(select);
        // Filled beforehand, so the cases expecting empty text show that ColumnText overwrites its
        // target and does not leave it alone.
        std::string text = "left over";
        // No step has been made, so the statement has no row yet; the direct read must answer 0
        // here and not fail.
        EXPECT_EQ(select->ColumnInt64(0), 0) << "before the first row";
        ASSERT_EQ(select->Step(m_error), EStepResult::row);
        EXPECT_EQ(select->ColumnInt64(0), c.integer);
        select->ColumnText(0, text);
        EXPECT_EQ(text, c.text);
        StoreValue value;
        StoreError error;
        // The checked read serves as the reference: its UUID if it succeeds, the null UUID if it
        // refuses. The next line ties that to the case's own expectation, so both reads cannot be
        // wrong together unnoticed.
        const CUUID expected = select->Column(0, EValueKind::uuid, value, error) ? value.AsUuid() : CUUID();
        EXPECT_EQ(select->ColumnUuid(0), expected);
        EXPECT_EQ(select->ColumnUuid(0).IsNull(), !c.uuid);
        // The select has one column, so 1 lies past the end and -1 before the start. Both must
        // read as empty values.
        EXPECT_EQ(select->ColumnInt64(1), 0);
        select->ColumnText(1, text);
        EXPECT_EQ(text, "");
        EXPECT_TRUE(select->ColumnUuid(-1).IsNull());
    }
}

// The database sorts the stored bytes, while std::sort uses the comparison of CUUID, and both must
// agree. If the first field were stored with its low byte first, 00000001 would begin with 01 and
// 00000100 with 00, and the two would change places.
TEST_P(StoreInterfaceTest, UuidColumnsSortAsUuidsDo)
{
    // Neighbours in every field, so a byte order other than the text order shows.
    std::vector<CUUID> uuids = {
        CUUID("00000001-0000-0000-0000000000000000"),
        CUUID("00000100-0000-0000-0000000000000000"),
        CUUID("01000000-0000-0000-0000000000000000"),
        CUUID("00000000-0001-0000-0000000000000000"),
        CUUID("00000000-0100-0000-0000000000000000"),
        CUUID("00000000-0000-0001-0000000000000000"),
        CUUID("00000000-0000-0100-0000000000000000"),
        CUUID("00000000-0000-0000-0000000000000001"),
        CUUID("00000000-0000-0000-0100000000000000"),
        CUUID("FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF"),
        CUUID(),
    };
    ASSERT_TRUE(MakeKindsTable());
    for (const auto& uuid : uuids)
        ASSERT_TRUE(Write("INSERT INTO kinds (u) VALUES (?1)", {StoreValue::Uuid(uuid)}));
    // Sorted after the inserts, so the rows went in unsorted and the order read back is the work
    // of ORDER BY.
    std::sort(uuids.begin(), uuids.end());

    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
    std::unique_ptr<IStatement> select = transaction->Prepare("SELECT u FROM kinds ORDER BY u", m_error);
    ASSERT_TRUE(select);
    std::vector<CUUID> sorted;
    while (select->Step(m_error) == EStepResult::row) {
        StoreValue value;
        ASSERT_TRUE(select->Column(0, EValueKind::uuid, value, m_error));
        sorted.push_back(value.AsUuid());
    }
    EXPECT_EQ(sorted, uuids);
}

// The promises force one order: the writer inserts, the reader looks, the writer commits, the
// reader looks again. The reader must see one row both times, and a new transaction two.
TEST_P(StoreInterfaceTest, AReaderRunsBesideAnOpenWriterAndKeepsItsSnapshot)
{
    ASSERT_TRUE(Write("INSERT INTO t (v) VALUES (1)"));
    std::promise<void> inserted;
    std::promise<void> readerLooked;
    std::promise<bool> committed;
    std::shared_future<void> readerLookedFuture = readerLooked.get_future().share();
    std::future<bool> committedFuture = committed.get_future();
    // Declared after the promises and futures it uses, so it is joined before they are destroyed.
    NamedThread writer("store writer", [&] {
        StoreError error;
        std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::write, error);
        const bool ok = transaction && transaction->Execute("INSERT INTO t (v) VALUES (2)", {}, error);
        // Set even when the insert failed, since the main thread waits on it; the failure travels
        // through committed.
        inserted.set_value();
        readerLookedFuture.wait();
        committed.set_value(ok && transaction->Commit(error));
    });

    inserted.get_future().wait();
    std::unique_ptr<ITransaction> reader = m_store->Begin(ETransactionKind::read, m_error);
    const bool begun = reader != nullptr;
    // Besides the number, this read makes sure that the reader's snapshot was taken while the
    // writer was still open.
    const std::int64_t seenWhileOpen = begun ? Count(*reader) : -1;
    // Has to come before the assertions. An early return with the writer still waiting would leave
    // its destructor joining a thread that cannot finish.
    readerLooked.set_value();
    ASSERT_TRUE(begun) << m_error.message;
    EXPECT_EQ(seenWhileOpen, 1);
    ASSERT_TRUE(committedFuture.get());
    // The commit has gone through by now, so seeing one row proves that the snapshot held.
    EXPECT_EQ(Count(*reader), 1);
    // Ended before Count, which needs to begin a newer transaction on this thread.
    reader.reset();
    EXPECT_EQ(Count(), 2);
}

TEST_P(StoreInterfaceTest, ConcurrentWritersLoseNoUpdate)
{
    // Read, then write what was read plus one: any two writers that overlapped would lose one.
    ASSERT_TRUE(Write("INSERT INTO t (id, v) VALUES (1, 0)"));
    constexpr int kThreads = 4;
    constexpr int kIncrements = 50;
    // With two stores the writers compete both within one store and between separate ones; writers
    // 0 and 2 use m_store, 1 and 3 use the other.
    const std::unique_ptr<IRelationalStore> other = OpenAnother();
    std::atomic<int> failures{0};
    {
        // Leaving this scope destroys the vector and joins the threads, so the checks after it see
        // the final state. The elements are held by pointer because a NamedThread can be neither
        // copied nor moved.
        std::vector<std::unique_ptr<NamedThread>> threads;
        for (int i = 0; i < kThreads; ++i) {
            IRelationalStore& store = i % 2 == 0 ? *m_store : *other;
            threads.push_back(std::make_unique<NamedThread>("store writer " + std::to_string(i), [&store, &failures] {
                for (int n = 0; n < kIncrements; ++n) {
                    StoreError error;
                    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
                    // A refused Begin gives a null statement here, so a timeout while waiting for
                    // another writer is counted as a failure and not passed over.
                    std::unique_ptr<IStatement> read =
                        transaction ? transaction->Prepare("SELECT v FROM t WHERE id = 1", error) : nullptr;
                    if (!read || read->Step(error) != EStepResult::row) {
                        ++failures;
                        continue;
                    }
                    const std::int64_t value = read->ColumnValue(0).AsInt64();
                    read.reset();
                    // Writes the value computed in the program instead of v = v + 1, so
                    // correctness depends on no other writer getting between the read and this
                    // update.
                    if (!transaction->Execute("UPDATE t SET v = ?1 WHERE id = 1", {StoreValue::Int64(value + 1)},
                                              error) ||
                        !transaction->Commit(error))
                        ++failures;
                }
            }));
            threads.push_back(std::make_unique<NamedThread>("store reader " + std::to_string(i), [this, &failures] {
                for (int n = 0; n < kIncrements; ++n) {
                    // The writers update one row and add none, so the readers must find a count of
                    // 1 at each look, and a -1 from a failed read counts as a failure too.
                    if (Count() != 1)
                        ++failures;
                }
            }));
        }
    }
    EXPECT_EQ(failures.load(), 0);
    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
    std::unique_ptr<IStatement> read = transaction->Prepare("SELECT v FROM t WHERE id = 1", m_error);
    ASSERT_EQ(read->Step(m_error), EStepResult::row);
    // 4 threads with 50 increments each make 200; one lost update would leave 199.
    EXPECT_EQ(read->ColumnValue(0).AsInt64(), kThreads * kIncrements);
}

// The version must change when something was committed and stay the same otherwise, whether this
// store or another one wrote.
TEST_P(StoreInterfaceTest, DataVersionChangesWhenAnotherConnectionCommits)
{
    const std::unique_ptr<IRelationalStore> other = OpenAnother();
    struct SCase
    {
        const char* name;
        // Does the step and tells whether it worked, so that a failed write is not mistaken for
        // one that left the version alone.
        std::function<bool()> act;
        bool changes;
    };
    const std::vector<SCase> cases = {
        {"nothing", [] { return true; }, false},
        {"a read", [&] { return Count() >= 0; }, false},
        {"a rolled-back write",
         [&] {
             // The transaction is a local of the lambda and is destroyed on return, which rolls
             // the insert back.
             std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::write, m_error);
             return transaction && transaction->Execute("INSERT INTO t (v) VALUES (1)", {}, m_error);
         },
         false},
        {"a commit of this store", [&] { return Write("INSERT INTO t (v) VALUES (1)"); }, true},
        {"a commit of another connection", [&] { return Write(*other, "INSERT INTO t (v) VALUES (2)"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t before = 0;
        std::int64_t after = 0;
        ASSERT_TRUE(m_store->ReadDataVersion(before, m_error)) << m_error.message;
        ASSERT_TRUE(c.act());
        ASSERT_TRUE(m_store->ReadDataVersion(after, m_error)) << m_error.message;
        // Another process's commit may reach a server backend's listener a moment later.
        for (int look = 0; c.changes && after == before && look < 400; ++look) {
            // Polls up to 400 times at 5 ms, so about 2 seconds at the longest, and stops as soon
            // as the version differs. Cases expected to leave the version alone don't wait.
            std::this_thread::sleep_for(5ms);
            ASSERT_TRUE(m_store->ReadDataVersion(after, m_error)) << m_error.message;
        }
        EXPECT_EQ(after != before, c.changes);
    }
    // Two of the steps committed one row each; the rolled-back one left none.
    EXPECT_EQ(Count(), 2);
}

TEST_P(StoreInterfaceTest, AWriterWaitsForTheBusyTimeoutThenFails)
{
    // A short timeout keeps the case quick, as the refused Begin has to sit it out in full, once
    // for each holder.
    const std::unique_ptr<IRelationalStore> waitingStore = OpenAnother(200ms);
    const std::unique_ptr<IRelationalStore> holdingStore = OpenAnother(200ms);
    IRelationalStore& waiting = *waitingStore;
    IRelationalStore& holding = *holdingStore;

    struct SCase
    {
        const char* name;
        // For the first case this is the same store that will wait, so the writers meet inside one
        // store; for the second they meet through separate stores.
        IRelationalStore& holder; // held from another thread
    };
    const std::vector<SCase> cases = {
        {"a writer of the same store", waiting},
        {"a writer of another connection", holding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<bool> held;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        NamedThread holder("store holder", [&] {
            StoreError error;
            std::unique_ptr<ITransaction> transaction = c.holder.Begin(ETransactionKind::write, error);
            // Reports after the insert, when the write is under way. A failed start is reported as
            // well, so the main thread does not wait for nothing.
            held.set_value(transaction && transaction->Execute("INSERT INTO t (v) VALUES (1)", {}, error));
            released.wait();
            if (transaction)
                transaction->Commit(error);
        });
        // Waits until the holder has its transaction, so the time measured below covers the
        // refused Begin and not the holder's start.
        const bool isHeld = held.get_future().get();
        const auto start = std::chrono::steady_clock::now();
        StoreError error;
        std::unique_ptr<ITransaction> refused = waiting.Begin(ETransactionKind::write, error);
        const auto waited = std::chrono::steady_clock::now() - start;
        // Released ahead of the assertions, because a return from here with the holder still
        // waiting would hang in its join.
        release.set_value();
        ASSERT_TRUE(isHeld);
        EXPECT_FALSE(refused);
        EXPECT_EQ(error.code, EStoreCode::busy) << error.message;
        // The bound lies 50 ms below the timeout of 200 ms, so a wait that ends slightly early
        // still passes, while an immediate refusal does not.
        EXPECT_GE(waited, 150ms);
        // Readers are not held up by the writer.
        EXPECT_GE(Count(waiting), 0);
    }
    // The refused writer's connections begin, commit and roll back again once the holders are
    // gone, however often.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each round commits a row with 2 and drops one with 3 on the store that was refused
        // before, so a connection left in a bad state by the refusal would show.
        EXPECT_TRUE(Write(waiting, "INSERT INTO t (v) VALUES (2)"));
        StoreError error;
        std::unique_ptr<ITransaction> undone = waiting.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(undone) << error.message;
        EXPECT_TRUE(undone->Execute("INSERT INTO t (v) VALUES (3)", {}, error)) << error.message;
        // Destroyed without a commit, and before the next round, which must begin a new
        // transaction on this thread.
        undone.reset();
    }
    StoreError error;
    std::unique_ptr<ITransaction> reader = waiting.Begin(ETransactionKind::read, error);
    ASSERT_TRUE(reader) << error.message;
    // Looks just for the value that the dropped transactions wrote; none of the three rounds may
    // have left it.
    std::unique_ptr<IStatement> rows = reader->Prepare("SELECT count(*) FROM t WHERE v = 3", error);
    ASSERT_TRUE(rows && rows->Step(error) == EStepResult::row) << error.message;
    EXPECT_EQ(rows->ColumnValue(0).AsInt64(), 0);
}

// The counterpart of the timeout: a Begin that has to wait succeeds once the holder commits within
// the timeout, and then sees the holder's row.
TEST_P(StoreInterfaceTest, AWaitingWriterGoesAheadWhenTheHolderCommits)
{
    const std::unique_ptr<IRelationalStore> other = OpenAnother();
    IRelationalStore* holders[] = {m_store.get(), other.get()};
    for (IRelationalStore* holderStore : holders) {
        SCOPED_TRACE(holderStore == m_store.get() ? "same store" : "another connection");
        const std::int64_t before = Count();
        std::promise<bool> held;
        NamedThread holder("store holder", [&] {
            StoreError error;
            std::unique_ptr<ITransaction> transaction = holderStore->Begin(ETransactionKind::write, error);
            const bool ok = transaction && transaction->Execute("INSERT INTO t (v) VALUES (1)", {}, error);
            // Sent while the transaction is still open, so the writer below begins during the
            // holder's 100 ms of sleep and has to wait.
            held.set_value(ok);
            std::this_thread::sleep_for(100ms);
            if (ok)
                transaction->Commit(error);
        });
        ASSERT_TRUE(held.get_future().get());
        std::unique_ptr<ITransaction> writer = m_store->Begin(ETransactionKind::write, m_error);
        ASSERT_TRUE(writer) << m_error.message;
        // The writer's view must include the row committed while it waited, so its snapshot may
        // not date from before the wait. It writes nothing itself and is dropped at the end of the
        // round.
        EXPECT_EQ(Count(*writer), before + 1);
    }
}

// Close refuses new work at once but leaves a transaction that is already open able to execute and
// commit.
TEST_P(StoreInterfaceTest, CloseLetsOpenTransactionsFinish)
{
    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::write, m_error);
    ASSERT_TRUE(transaction);
    m_store->Close();
    EXPECT_FALSE(m_store->IsOpen());
    StoreError error;
    EXPECT_FALSE(m_store->Begin(ETransactionKind::read, error));
    // This thread still has an open transaction, yet the expected code is misuse and not nested:
    // that the store is closed takes precedence.
    EXPECT_EQ(error.code, EStoreCode::misuse);
    std::int64_t version = 0;
    EXPECT_FALSE(m_store->ReadDataVersion(version, error));

    EXPECT_TRUE(transaction->Execute("INSERT INTO t (v) VALUES (1)", {}, m_error)) << m_error.message;
    EXPECT_TRUE(transaction->Commit(m_error)) << m_error.message;
    // The old transaction is let go before the store is opened again for the check that its row
    // was kept.
    transaction.reset();

    ASSERT_TRUE(m_store->Open(m_backend->Location(false), EOpenMode::openExisting, m_error)) << m_error.message;
    EXPECT_EQ(Count(), 1);
}

TEST_P(StoreInterfaceTest, QuotedIdentifiersNameTheirTable)
{
    const Dialect& d = m_store->GetDialect();
    // The name holds both a quote and a whole statement. Unquoted, it would end the CREATE early
    // and drop t.
    const std::string table = d.QuoteIdentifier("we\"ird; DROP TABLE t");
    ASSERT_TRUE(
        Write("CREATE TABLE " + table + " (" + d.QuoteIdentifier("a\"b") + " " + Type(KezDbDB::eDataTypeInt64) + ")"));
    ASSERT_TRUE(Write("INSERT INTO " + table + " VALUES (" + d.Placeholder(1) + ")", {StoreValue::Int64(5)}));
    // Finding t still there and empty shows that the name was not run as SQL and that the insert
    // went to the other table.
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Count(table), 1);
}

// The database must match a translated pattern exactly as the engine's own matcher does.
TEST_P(StoreInterfaceTest, TranslatedPatternsMatchAsRqlPatternsDo)
{
    const std::vector<std::string>& patterns = kez::test::RqlPatternCasePatterns();
    const std::vector<std::string>& texts = kez::test::RqlPatternCaseTexts();
    const Dialect& d = m_store->GetDialect();
    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(transaction);
    // Selects the match and its negation side by side, with the text as parameter 1 and the
    // translated pattern as parameter 2, so one prepared statement serves all pairs.
    const std::string sql = "SELECT " + d.PatternMatch("?1", "?2", false) + ", " + d.PatternMatch("?1", "?2", true);
    std::unique_ptr<IStatement> match = transaction->Prepare(sql, m_error);
    ASSERT_TRUE(match) << m_error.message;
    for (const auto& pattern : patterns) {
        const std::optional<rql::LikePattern> expected = rql::LikePattern::Compile(pattern);
        const std::optional<std::string> glob = d.TranslatePattern(pattern);
        // Both sides must also agree on which patterns are invalid; those are then left out, as
        // there is nothing to match with.
        ASSERT_EQ(glob.has_value(), expected.has_value()) << pattern;
        if (!glob)
            continue;
        for (const auto& text : texts) {
            SCOPED_TRACE("pattern \"" + pattern + "\" (" + *glob + "), text \"" + text + "\"");
            ASSERT_TRUE(match->BindAll({StoreValue::Text(text), StoreValue::Text(*glob)}, m_error));
            ASSERT_EQ(match->Step(m_error), EStepResult::row) << m_error.message;
            const bool matches = expected->Matches(text);
            EXPECT_EQ(match->ColumnValue(0).AsInt64(), matches ? 1 : 0);
            // Neither operand is null, so the negated form must be the exact opposite and not a
            // null.
            EXPECT_EQ(match->ColumnValue(1).AsInt64(), matches ? 0 : 1);
            match->Reset();
        }
    }
}

// The upsert names the key and the columns a and b; c is left out on purpose, to show what happens
// to columns that are not mentioned.
TEST_P(StoreInterfaceTest, UpsertReplacesTheRowOfTheSameKey)
{
    const Dialect& d = m_store->GetDialect();
    ASSERT_TRUE(Write("CREATE TABLE r (k " + Type(KezDbDB::eDataTypeUUID) + " PRIMARY KEY NOT NULL, a " +
                      Type(KezDbDB::eDataTypeInt64) + ", b " + Type(KezDbDB::eDataTypeText) + ", c " +
                      Type(KezDbDB::eDataTypeText) + ")"));
    const StoreValue key = StoreValue::Uuid(CUUID("49DEE533-C6FB-4837-9841B0BF403E0C89"));
    const StoreValue otherKey = StoreValue::Uuid(CUUID("2E79C5CD-D4BE-47F9-B479E38C2C529587"));
    ASSERT_TRUE(Write("INSERT INTO r (k, c) VALUES (?1, 'kept')", {key}));

    // The parameters follow the order of the arguments: the key first, then a and b.
    const std::string upsert = d.Upsert("r", "k", {"a", "b"});
    // The row exists already with just its key and c. It takes 1 and x, then 2 and y; the other
    // key has no row and is inserted.
    ASSERT_TRUE(Write(upsert, {key, StoreValue::Int64(1), StoreValue::Text("x")}));
    ASSERT_TRUE(Write(upsert, {key, StoreValue::Int64(2), StoreValue::Text("y")}));
    ASSERT_TRUE(Write(upsert, {otherKey, StoreValue::Int64(3), StoreValue::Text("z")}));
    // With no columns to set, the statement must accept an existing key without an error and
    // without changing its row.
    ASSERT_TRUE(Write(d.Upsert("r", "k", {}), {key}));

    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
    std::unique_ptr<IStatement> select = transaction->Prepare("SELECT a, b, c FROM r WHERE k = ?1", m_error);
    ASSERT_TRUE(select && select->Bind(1, key, m_error));
    ASSERT_EQ(select->Step(m_error), EStepResult::row);
    EXPECT_EQ(select->ColumnValue(0), StoreValue::Int64(2));
    EXPECT_EQ(select->ColumnValue(1), StoreValue::Text("y"));
    // Deleting and inserting the row anew would have lost this value, so it proves that the row
    // was updated in place.
    EXPECT_EQ(select->ColumnValue(2), StoreValue::Text("kept"));
    EXPECT_EQ(Count(*transaction, "r"), 2);
}

// The dialect's catalogue queries find tables, indexes and columns by their exact names, and its
// ordered join is an inner join on its condition, on every backend alike.
TEST_P(StoreInterfaceTest, DialectQueriesFindTablesIndexesAndColumns)
{
    const Dialect& d = m_store->GetDialect();
    const std::string integer = Type(KezDbDB::eDataTypeInt64);
    ASSERT_TRUE(Write("CREATE TABLE c (kept " + integer + ", other " + Type(KezDbDB::eDataTypeText) + ")"));
    ASSERT_TRUE(Write("CREATE INDEX c_kept ON c (kept)"));
    ASSERT_TRUE(Write("INSERT INTO c (kept, other) VALUES (1, 'a'), (2, 'b'), (2, 'c')"));
    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(transaction) << m_error.message;
    // Reports whether a catalogue query gives a row, which is how these queries say yes. A failed
    // step is recorded apart, so it does not simply look like "not found".
    const auto found = [&](const std::string& sql, const std::vector<StoreValue>& parameters) {
        std::unique_ptr<IStatement> statement = transaction->Prepare(sql, m_error);
        EXPECT_TRUE(statement && statement->BindAll(parameters, m_error)) << m_error.message;
        const EStepResult step = statement ? statement->Step(m_error) : EStepResult::error;
        EXPECT_NE(step, EStepResult::error) << m_error.message;
        return step == EStepResult::row;
    };
    struct SCase
    {
        const char* table;
        const char* column; // nullptr: the table itself, or the index
        bool exists;        // the table, or the column of the table
        bool index;
    };
    // The table's name must not be found as an index, nor the index's name as a table, and a
    // column is found just together with its own table.
    const std::vector<SCase> cases = {
        {"c", nullptr, true, false},       {"c_kept", nullptr, false, true}, {"missing", nullptr, false, false},
        {"c", "kept", true, false},        {"c", "other", true, false},      {"c", "gone", false, false},
        {"missing", "kept", false, false}, {"c_kept", "kept", false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + (c.column ? c.column : "*"));
        if (c.column) {
            EXPECT_EQ(found(d.ColumnExistsQuery(), {StoreValue::Text(c.table), StoreValue::Text(c.column)}), c.exists);
            continue;
        }
        EXPECT_EQ(found(d.TableExistsQuery(), {StoreValue::Text(c.table)}), c.exists);
        EXPECT_EQ(found(d.IndexExistsQuery(), {StoreValue::Text(c.table)}), c.index);
    }

    // Joins the table to itself on equal numbers but different texts. The row with 1 has no
    // partner and drops out, as an inner join requires; the two rows with 2 pair up both ways,
    // giving bc and cb.
    std::unique_ptr<IStatement> join =
        transaction->Prepare("SELECT a.other, b.other FROM c a " + std::string(d.OrderedJoin()) +
                                 " c b ON b.kept = a.kept AND b.other <> a.other ORDER BY a.other",
                             m_error);
    ASSERT_TRUE(join) << m_error.message;
    std::vector<std::string> pairs;
    ASSERT_TRUE(join->ForEachRow(m_error, [&](const IStatement& row) {
        pairs.push_back(row.ColumnValue(0).AsText() + row.ColumnValue(1).AsText());
        // Returning true asks for the next row; both rows are needed for the comparison.
        return true;
    })) << m_error.message;
    EXPECT_EQ(pairs, (std::vector<std::string>{"bc", "cb"}));
}

// Every kind of value comes back as it was bound from a column of its type.
TEST_P(StoreInterfaceTest, EveryKindRoundTripsThroughAColumnOfItsType)
{
    struct SCase
    {
        const char* name;
        StoreValue value;
    };
    // There is no text with a NUL among these, as there is for SQLite above, because PostgreSQL's
    // text type cannot hold one.
    const std::vector<SCase> cases = {
        {"null", StoreValue::Null()},
        {"zero", StoreValue::Int64(0)},
        {"smallest integer", StoreValue::Int64(INT64_MIN)},
        {"largest integer", StoreValue::Int64(INT64_MAX)},
        {"real", StoreValue::Real(2.5)},
        {"negative real", StoreValue::Real(-3.0)},
        {"tiny real", StoreValue::Real(1e-300)},
        {"empty text", StoreValue::Text("")},
        {"quotes are data", StoreValue::Text("O'Neil'); DROP TABLE t; --")},
        {"UTF-8 text", StoreValue::Text("Grüße ✓ 😀")},
        {"null UUID", StoreValue::Uuid(CUUID())},
        {"UUID", StoreValue::Uuid(CUUID("49DEE533-C6FB-4837-9841B0BF403E0C89"))},
        {"time before 1970", StoreValue::Time(CTimeVQZA(-86400))},
        {"time after 2038", StoreValue::Time(CTimeVQZA(4102444800))},
        {"empty blob", StoreValue::Blob({})},
        {"blob", StoreValue::Blob({0x00, 0x01, 0xFF, 0x00})},
    };
    ASSERT_TRUE(MakeKindsTable());
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string column = KindColumn(c.value);
        ASSERT_TRUE(Write("DELETE FROM kinds"));
        ASSERT_TRUE(Write("INSERT INTO kinds (" + column + ") VALUES (?1)", {c.value}));
        std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
        ASSERT_TRUE(transaction) << m_error.message;
        std::unique_ptr<IStatement> select = transaction->Prepare("SELECT " + column + " FROM kinds", m_error);
        ASSERT_TRUE(select) << m_error.message;
        ASSERT_EQ(select->Step(m_error), EStepResult::row) << m_error.message;
        StoreValue read;
        // A null is asked for as an integer, the type of the column it was put in, and must come
        // back as null; other values are asked for by their own kind.
        ASSERT_TRUE(select->Column(0, c.value.IsNull() ? EValueKind::int64 : c.value.Kind(), read, m_error))
            << m_error.message;
        EXPECT_EQ(read, c.value);
        // The typed readers of the engine's row readers agree (a NULL reads as 0 and "").
        if (c.value.IsNull() || c.value.Kind() == EValueKind::int64) {
            EXPECT_EQ(select->ColumnInt64(0), c.value.IsNull() ? 0 : c.value.AsInt64());
        }
        if (c.value.IsNull() || c.value.Kind() == EValueKind::text) {
            // The text starts filled, so a null has to clear it to pass.
            std::string text = "stale";
            select->ColumnText(0, text);
            EXPECT_EQ(text, c.value.IsNull() ? std::string() : c.value.AsText());
        }
        if (c.value.Kind() == EValueKind::uuid) {
            EXPECT_EQ(select->ColumnUuid(0), c.value.AsUuid());
        }
        // The table was emptied before the insert, so there is one row and the second step must
        // report the end.
        EXPECT_EQ(select->Step(m_error), EStepResult::done);
    }
}

// Covers the two refusals that have a meaning on either backend; those about files of an odd kind
// are tested on SQLite alone.
TEST_P(StoreInterfaceTest, OpenModesRefuseWhatTheyDoNotExpect)
{
    struct SCase
    {
        const char* name;
        // Chooses the location: false is the case's own database, which SetUp made, and true is
        // one that nobody has made yet.
        bool other;
        EOpenMode mode;
        EStoreCode expected;
    };
    const std::vector<SCase> cases = {
        {"create over a database", false, EOpenMode::createNew, EStoreCode::alreadyExists},
        {"open a missing database", true, EOpenMode::openExisting, EStoreCode::notFound},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IRelationalStore> store = m_backend->Make(std::nullopt);
        StoreError error;
        EXPECT_FALSE(store->Open(m_backend->Location(c.other), c.mode, error));
        EXPECT_EQ(error.code, c.expected) << error.message;
        EXPECT_FALSE(store->IsOpen());
    }
    // Neither left anything behind: the missing database can be made now.
    std::unique_ptr<IRelationalStore> made = m_backend->Make(std::nullopt);
    // Creation would be refused if the failed open before had made the database, so its success is
    // the proof.
    EXPECT_TRUE(made->Open(m_backend->Location(true), EOpenMode::createNew, m_error)) << m_error.message;
    EXPECT_EQ(Count(), 0);
}

} // namespace
