/*
 * Checks how a server's folder tells where its data is kept, and how servers kept in PostgreSQL
 * are made, opened, copied and removed. A folder without a store file means SQLite; otherwise the
 * file names an entry of the process's StoreRegistry and a schema, while host and password stay in
 * the registry. A store is chosen from the registry's text, written to the folder, read back, and
 * joined with the entry's values when it is opened. The registry is shared by the whole process,
 * so tests that set it hold a RegistryGuard. The PostgreSQL tests share one cluster but get a
 * database each, and are skipped where its programs are not installed.
 */
#include "base/platform/engine/core/ServerStore.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/NamingDirectory.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engine/store/PgStore.h"
#include "base/platform/engine/store/SqliteStore.h"
#include "base/platform/engine/store/StoreRegistry.h"
#include "base/platform/engineapi/EngineError.h"
#include "support/PgCluster.h"
#include "support/PgConnect.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;
using kez::test::PgCluster;
using kez::test::TestEnvironment;
using kez::test::TestServerRoot;

namespace {

using Entries = std::map<std::string, PgConnectionValues, std::less<>>;

// The process's store registry as a case found it comes back when the case ends: a case sets
// its own entries and new-server store.
class RegistryGuard
{
public:
    // Remembers the new-server store and the one entry named "test"; other entries present at this
    // point are not kept.
    RegistryGuard() : m_newServerStore(StoreRegistry::NewServerStore())
    {
        // The entry a PostgreSQL run of the engine suites keeps its servers in.
        if (auto entry = StoreRegistry::FindPgEntry("test"))
            m_entries.emplace("test", std::move(*entry));
    }
    // Setting the entries replaces the whole set, so whatever a case added is gone afterwards.
    ~RegistryGuard()
    {
        StoreRegistry::SetPgEntries(m_entries);
        StoreRegistry::SetNewServerStore(m_newServerStore);
    }
    // A copy would restore the registry a second time, at the end of its own life, perhaps in the
    // middle of another case.
    RegistryGuard(const RegistryGuard&) = delete;
    RegistryGuard& operator=(const RegistryGuard&) = delete;

    // Entries, with the run's own kept.
    void Set(Entries entries, std::string newServerStore) const
    {
        // emplace leaves an existing key alone, so an entry the case itself calls "test" wins over
        // the remembered one.
        for (const auto& [name, values] : m_entries)
            entries.emplace(name, values);
        StoreRegistry::SetPgEntries(std::move(entries));
        StoreRegistry::SetNewServerStore(std::move(newServerStore));
    }

private:
    Entries m_entries;
    std::string m_newServerStore;
};

// A host that starts with "/" is a socket folder to PostgreSQL's client library, and this one is
// not there. The values therefore suit only cases that choose or construct a store without
// connecting.
PgConnectionValues SomeDatabase()
{
    PgConnectionValues values;
    values.Set("host", "/nonexistent-socket-folder");
    values.Set("dbname", "kez");
    return values;
}

// Read in binary mode so that line ends compare byte for byte. A file that cannot be opened gives
// an empty string, not a failure.
std::string FileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Uses lstat, so a symbolic link is reported as itself and not as its target. The mask keeps the
// permission bits and drops the file type; a missing file gives 0.
mode_t ModeOf(const std::filesystem::path& file)
{
    struct stat info
    {
    };
    return ::lstat(file.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

class ServerStoreFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_folder = TestEnvironment::MakeTempDir("store-file"); }

    std::filesystem::path StoreFile() const { return m_folder / SServerStore::kStoreFile; }
    void WriteText(const std::string& text, mode_t mode = 0600) const
    {
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the mode is changed.
        std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << text;
        // Set explicitly, as the mode a new file gets depends on the umask. A failing ASSERT
        // leaves only this helper, which is why callers that must stop wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(::chmod(StoreFile().c_str(), mode), 0);
    }

    std::filesystem::path m_folder;
};

TEST_F(ServerStoreFileTest, AFolderWithoutTheFileKeepsItsServerInSqlite)
{
    // Filled with another kind and names so that the checks show Read resetting all three fields
    // and not just returning true.
    SServerStore store{SServerStore::EKind::pg, "left", "over"};
    std::string problem;
    ASSERT_TRUE(SServerStore::Read(m_folder, store, problem)) << problem;
    EXPECT_EQ(store.kind, SServerStore::EKind::sqlite);
    EXPECT_TRUE(store.entry.empty());
    EXPECT_TRUE(store.schema.empty());
    // The location depends on the kind: the path of the database file for SQLite, the name of the
    // schema for PostgreSQL.
    EXPECT_EQ(store.Location(m_folder), (m_folder / NamingService::kDatabaseFile).string());
}

TEST_F(ServerStoreFileTest, WhatIsWrittenReadsBackAndIsPrivate)
{
    const SServerStore written{SServerStore::EKind::pg, "main-db_2", "kez_0123456789abcdef0123456789abcdef"};
    std::string problem;
    ASSERT_TRUE(SServerStore::Write(m_folder, written, problem)) << problem;
    EXPECT_EQ(ModeOf(StoreFile()), 0600u);
    // The exact text is fixed, including the order of the keys and the final line end, because
    // other readers of the file meet just this form.
    EXPECT_EQ(FileText(StoreFile()), "store = pg\nentry = main-db_2\nschema = kez_0123456789abcdef0123456789abcdef\n");
    SServerStore read;
    ASSERT_TRUE(SServerStore::Read(m_folder, read, problem)) << problem;
    EXPECT_EQ(read.kind, SServerStore::EKind::pg);
    EXPECT_EQ(read.entry, written.entry);
    EXPECT_EQ(read.schema, written.schema);
    EXPECT_EQ(read.Location(m_folder), written.schema);

    // A file that is there is never replaced.
    const SServerStore other{SServerStore::EKind::pg, "other", "kez_other"};
    // Refused even though the new values are valid in themselves, and the text must be unchanged
    // afterwards. To give a folder another store file, the old one has to be removed first.
    EXPECT_FALSE(SServerStore::Write(m_folder, other, problem));
    EXPECT_NE(problem.find("cannot be made"), std::string::npos) << problem;
    EXPECT_EQ(FileText(StoreFile()), "store = pg\nentry = main-db_2\nschema = kez_0123456789abcdef0123456789abcdef\n");
}

TEST_F(ServerStoreFileTest, OnlyAPgStoreWithGoodNamesIsWritten)
{
    // SQLite is refused because the missing file already stands for it. The names with a line
    // break matter most: written as they are, "kez_a\nentry = other" would add a line of its own
    // to the file.
    const std::vector<SServerStore> cases{
        {SServerStore::EKind::sqlite, "", ""},
        {SServerStore::EKind::pg, "", "kez_a"},
        {SServerStore::EKind::pg, "bad entry", "kez_a"},
        {SServerStore::EKind::pg, "main", ""},
        {SServerStore::EKind::pg, "main", "Kez_a"},
        {SServerStore::EKind::pg, "main", "kez_a\nentry = other"},
        {SServerStore::EKind::pg, "main\nschema = x", "kez_a"},
    };
    for (const SServerStore& store : cases) {
        std::string problem;
        EXPECT_FALSE(SServerStore::Write(m_folder, store, problem)) << store.entry << " / " << store.schema;
        // A refusal must not leave an empty or partial file either, as that would turn a SQLite
        // folder into one that cannot be read.
        EXPECT_FALSE(std::filesystem::exists(StoreFile())) << store.entry << " / " << store.schema;
    }
}

TEST_F(ServerStoreFileTest, ATextOtherThanTheThreeKeysIsRefused)
{
    struct SCase
    {
        std::string text;
        std::string problem; // empty: read as entry "main", schema "kez_s1"
    };
    // The second text shows what is tolerated: comments, empty lines, blanks and tabs around keys
    // and values, CRLF line ends, keys in another order and no final line end. Line numbers in the
    // messages count from 1, and a missing key is reported without one. A schema name of 64
    // characters is too long, in line with PostgreSQL's usual limit of 63 bytes for a name.
    const std::vector<SCase> cases{
        {"store = pg\nentry = main\nschema = kez_s1\n", ""},
        {"# made by qzserver\n\n  schema=kez_s1 \r\nstore = pg\r\n\tentry =\tmain", ""},
        {"entry = main\nschema = kez_s1\n", "store is missing"},
        {"store = pg\nschema = kez_s1\n", "entry is missing"},
        {"store = pg\nentry = main\n", "schema is missing"},
        {"", "store is missing"},
        {"store = pg\nentry = main\nschema = kez_s1\nhost = db\n", "line 4: unknown key \"host\""},
        {"store = pg\nentry = main\nschema = kez_s1\npassword = secret\n", "line 4: unknown key \"password\""},
        {"store = pg\nentry = main\nentry = other\nschema = kez_s1\n", "line 3: entry is given twice"},
        {"store = sqlite\nentry = main\nschema = kez_s1\n", "line 1: store takes \"pg\""},
        {"store = PG\nentry = main\nschema = kez_s1\n", "line 1: store takes \"pg\""},
        {"store = pg\nentry = ma in\nschema = kez_s1\n", "line 2: entry takes a name"},
        {"store = pg\nentry = \nschema = kez_s1\n", "line 2: entry takes a name"},
        {"store = pg\nentry = " + std::string(65, 'e') + "\nschema = kez_s1\n", "line 2: entry takes a name"},
        {"store = pg\nentry = main\nschema = kez_S1\n", "line 3: schema takes a name"},
        {"store = pg\nentry = main\nschema = 1kez\n", "line 3: schema takes a name"},
        {"store = pg\nentry = main\nschema = kez\"; DROP SCHEMA public; --\n", "line 3: schema takes a name"},
        {"store = pg\nentry = main\nschema = " + std::string(64, 'k') + "\n", "line 3: schema takes a name"},
        {"store = pg\nentry = main\nschema kez_s1\n", "line 3: \"key = value\" expected"},
    };
    for (const SCase& c : cases) {
        std::filesystem::remove(StoreFile());
        ASSERT_NO_FATAL_FAILURE(WriteText(c.text));
        SServerStore store;
        std::string problem;
        if (c.problem.empty()) {
            ASSERT_TRUE(SServerStore::Read(m_folder, store, problem)) << c.text << ": " << problem;
            EXPECT_EQ(store.kind, SServerStore::EKind::pg) << c.text;
            EXPECT_EQ(store.entry, "main") << c.text;
            EXPECT_EQ(store.schema, "kez_s1") << c.text;
            continue;
        }
        EXPECT_FALSE(SServerStore::Read(m_folder, store, problem)) << c.text;
        // Finding the text at position 0 tests for a prefix, so a message may go on after the
        // expected part. The file's full path has to be in it.
        EXPECT_EQ(problem.find("the store file \"" + StoreFile().string() + "\", " + c.problem), 0u)
            << "problem: " << problem << "\nexpected: " << c.problem;
    }
}

TEST_F(ServerStoreFileTest, OnlyARegularFileNoOtherUserMayChangeIsRead)
{
    const std::string good = "store = pg\nentry = main\nschema = kez_s1\n";
    // The link's target has a valid text and lies in another folder, so a link can only be refused
    // for being a link and not for what it leads to.
    const std::filesystem::path elsewhere = TestEnvironment::MakeTempDir("store-elsewhere") / "target";
    std::ofstream(elsewhere) << good;
    struct SCase
    {
        const char* name;
        std::function<void()> make;
        std::string problem; // empty: read
    };
    // What counts is the write permission of group and others: 0644 passes, 0620 and 0602 do not.
    // The fifo has no writer, so a plain blocking open for reading would hang on it; its type must
    // be found out without that. The large file is valid text plus one long comment, 40 + 1 + 5000
    // + 1 = 5042 bytes, so its size is the sole reason to refuse it.
    const std::vector<SCase> cases{
        {"0600", [&] { WriteText(good, 0600); }, ""},
        {"0400", [&] { WriteText(good, 0400); }, ""},
        {"0644", [&] { WriteText(good, 0644); }, ""},
        {"0620", [&] { WriteText(good, 0620); }, "may be changed by other users; chmod 600 it"},
        {"0602", [&] { WriteText(good, 0602); }, "may be changed by other users; chmod 600 it"},
        {"0666", [&] { WriteText(good, 0666); }, "may be changed by other users; chmod 600 it"},
        {"symbolic link", [&] { std::filesystem::create_symlink(elsewhere, StoreFile()); },
         "is a symbolic link, not a regular file"},
        {"dangling link", [&] { std::filesystem::create_symlink(m_folder / "missing", StoreFile()); },
         "is a symbolic link, not a regular file"},
        {"folder", [&] { std::filesystem::create_directory(StoreFile()); }, "is not a regular file"},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(StoreFile().c_str(), 0600), 0); }, "is not a regular file"},
        {"large", [&] { WriteText(good + "#" + std::string(5000, 'x') + "\n"); }, "is larger than 4096 bytes"},
    };
    for (const SCase& c : cases) {
        std::error_code ec;
        // remove_all because one case leaves a folder under this name. It removes a symbolic link
        // itself and not its target, so the file elsewhere survives for the cases after.
        std::filesystem::remove_all(StoreFile(), ec);
        ASSERT_NO_FATAL_FAILURE(c.make());
        SServerStore store;
        std::string problem;
        if (c.problem.empty()) {
            EXPECT_TRUE(SServerStore::Read(m_folder, store, problem)) << c.name << ": " << problem;
            EXPECT_EQ(store.kind, SServerStore::EKind::pg) << c.name;
            continue;
        }
        EXPECT_FALSE(SServerStore::Read(m_folder, store, problem)) << c.name;
        EXPECT_EQ(problem, "the store file \"" + StoreFile().string() + "\" " + c.problem) << c.name;
        // The record was fresh, so a refused file must not have switched it to PostgreSQL along
        // the way.
        EXPECT_EQ(store.kind, SServerStore::EKind::sqlite) << c.name;
    }
}

TEST(ServerStoreNewServerTest, TheRegistrysStoreTextChoosesTheNewServersStore)
{
    const RegistryGuard guard;
    struct SCase
    {
        std::string text;
        std::string problem; // empty: made
        SServerStore::EKind kind = SServerStore::EKind::sqlite;
    };
    // The text is matched strictly: upper case, a trailing blank and a second colon are each
    // refused. For the failing rows the kind is not looked at.
    const std::vector<SCase> cases{
        {"", "", SServerStore::EKind::sqlite},
        {"pg:known", "", SServerStore::EKind::pg},
        {"pg:unknown", "the database entry \"unknown\" is not in serve's configuration"},
        {"pg:", "the store \"pg:\" is neither a SQLite file nor \"pg:ENTRY\""},
        {"pg", "the store \"pg\" is neither"},
        {"pg:known ", "the store \"pg:known \" is neither"},
        {"PG:known", "the store \"PG:known\" is neither"},
        {"sqlite", "the store \"sqlite\" is neither"},
        {"pg:kn/own", "the store \"pg:kn/own\" is neither"},
        {"pg:known:x", "the store \"pg:known:x\" is neither"},
        {"pg:" + std::string(65, 'k'), "is neither a SQLite file nor"},
    };
    for (const SCase& c : cases) {
        // The entry with the 65-letter name does exist here, so its refusal comes from the length
        // of the name and not from a failed lookup.
        guard.Set({{"known", SomeDatabase()}, {std::string(65, 'k'), SomeDatabase()}}, c.text);
        // Old values in the record show that choosing SQLite also clears the entry and the schema.
        SServerStore store{SServerStore::EKind::pg, "old", "old"};
        std::string problem;
        if (!c.problem.empty()) {
            EXPECT_FALSE(SServerStore::ForNewServer(store, problem)) << c.text;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
            continue;
        }
        ASSERT_TRUE(SServerStore::ForNewServer(store, problem)) << c.text << ": " << problem;
        EXPECT_EQ(store.kind, c.kind) << c.text;
        if (c.kind == SServerStore::EKind::sqlite) {
            EXPECT_TRUE(store.entry.empty() && store.schema.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(store.entry, "known");
        // Searching backwards from position 0 can only match at the start, so this tests for the
        // prefix "kez_".
        EXPECT_EQ(store.schema.rfind("kez_", 0), 0u) << store.schema;
        SServerStore again;
        ASSERT_TRUE(SServerStore::ForNewServer(again, problem)) << problem;
        EXPECT_NE(again.schema, store.schema) << "each new server gets a schema of its own";
    }
}

TEST(ServerStoreNewServerTest, AStoreIsMadeOfItsKindWithTheEntrysValues)
{
    const RegistryGuard guard;
    PgConnectionValues values = SomeDatabase();
    values.Set("password", "serve secret");
    values.Set("readonly_user", "reader");
    values.Set("readonly_password", "reader secret");
    guard.Set({{"main", values}}, "");
    EngineSettings settings;
    settings.busyTimeout = std::chrono::milliseconds(1234);
    std::string problem;

    // A default SServerStore stands for SQLite. Making a store only constructs the object; the
    // PostgreSQL one below succeeds although its host does not exist, so connection errors first
    // show when the store is opened.
    const std::unique_ptr<IRelationalStore> sqlite = SServerStore{}.Make(settings, problem);
    ASSERT_NE(dynamic_cast<SqliteStore*>(sqlite.get()), nullptr) << problem;
    const SServerStore pg{SServerStore::EKind::pg, "main", "kez_s1"};
    const std::unique_ptr<IRelationalStore> made = pg.Make(settings, problem);
    // The cast gives null both when nothing was made and when the store is of the other kind, so
    // one check covers the two.
    ASSERT_NE(dynamic_cast<PgStore*>(made.get()), nullptr) << problem;
    EXPECT_EQ(made->GetDialect().Name(), "postgresql");

    // The read-only pair is the engine's own and never reaches the database's client library.
    PgStoreSettings pgSettings;
    ASSERT_TRUE(pg.PgSettings(settings, pgSettings, problem)) << problem;
    // Compared as an ordered list: host, dbname and password in the order they were set, with both
    // read-only values left out.
    EXPECT_EQ(pgSettings.connection.keywords,
              (std::vector<std::pair<std::string, std::string>>{
                  {"host", "/nonexistent-socket-folder"}, {"dbname", "kez"}, {"password", "serve secret"}}));
    EXPECT_EQ(pgSettings.busyTimeout, std::chrono::milliseconds(1234));

    const SServerStore missing{SServerStore::EKind::pg, "gone", "kez_s1"};
    EXPECT_EQ(missing.Make(settings, problem), nullptr);
    EXPECT_EQ(problem, "the database entry \"gone\" is not in serve's configuration");
    EXPECT_FALSE(missing.PgSettings(settings, pgSettings, problem));
    // A SQLite store has no connection to describe, so asking for its PostgreSQL settings fails
    // and does not return empty ones.
    EXPECT_FALSE(SServerStore{}.PgSettings(settings, pgSettings, problem));
}

// A server whose store cannot be opened reports why, with the engine's codes.
TEST(ServerStoreNewServerTest, OpeningAServersStoreFailsWithTheEnginesCodes)
{
    const RegistryGuard guard;
    guard.Set({}, "");
    const std::filesystem::path folder = TestEnvironment::MakeTempDir("store-open");
    StoreError storeError;
    DBERROR error;
    // With no store file the folder counts as SQLite, and opening an existing store finds no
    // database file in it.
    EXPECT_EQ(OpenServerStore(folder, EOpenMode::openExisting, EngineSettings{}, storeError, error), nullptr);
    EXPECT_EQ(error.GetCode(), EngineError::errCantOpenRead) << error.GetText();
    EXPECT_EQ(storeError.code, EStoreCode::notFound);

    std::string problem;
    ASSERT_TRUE(SServerStore::Write(folder, {SServerStore::EKind::pg, "absent", "kez_s1"}, problem)) << problem;
    // Cleared so that a code left by the previous call cannot satisfy the next check.
    error = DBERROR();
    EXPECT_EQ(OpenServerStore(folder, EOpenMode::openExisting, EngineSettings{}, storeError, error), nullptr);
    // A readable store file with an unknown entry gets a different code from a missing database or
    // a malformed file, which both give errCantOpenRead.
    EXPECT_EQ(error.GetCode(), EngineError::errDatabaseError) << error.GetText();
    EXPECT_NE(std::string(error.GetText()).find("\"absent\" is not in serve's configuration"), std::string::npos)
        << error.GetText();

    // Write does not replace a file and would not produce a malformed one, so the next case
    // deletes the file and writes the text by hand.
    std::filesystem::remove(folder / SServerStore::kStoreFile);
    std::ofstream(folder / SServerStore::kStoreFile) << "store = pg\n";
    // Without this a lax umask could leave the file writable by the group, and it would be refused
    // for its mode before its text is looked at.
    ASSERT_EQ(::chmod((folder / SServerStore::kStoreFile).c_str(), 0600), 0);
    error = DBERROR();
    EXPECT_EQ(OpenServerStore(folder, EOpenMode::openExisting, EngineSettings{}, storeError, error), nullptr);
    EXPECT_EQ(error.GetCode(), EngineError::errCantOpenRead) << error.GetText();
    EXPECT_NE(std::string(error.GetText()).find("entry is missing"), std::string::npos) << error.GetText();
}

// A server asked for in an entry the process does not know is never half made.
TEST(ServerStoreNewServerTest, ACreationInAnUnknownEntryLeavesNothing)
{
    const TestServerRoot root("store-unknown");
    const RegistryGuard guard;
    guard.Set({}, "pg:unknown");
    DBERROR error;
    EXPECT_FALSE(ServerConnector::CreateServer({"LOCALHOST", "Nowhere", TestServerRoot::kPort, "admin secret"}, error));
    EXPECT_EQ(error.GetCode(), EngineError::errCantOpenCreate) << error.GetText();
    EXPECT_NE(std::string(error.GetText()).find("\"unknown\" is not in serve's configuration"), std::string::npos)
        << error.GetText();
    std::error_code ec;
    // On an error, such as a missing folder, is_empty returns false, so the check asks for a host
    // folder that exists and has nothing in it.
    EXPECT_TRUE(std::filesystem::is_empty(root.Path() / "LOCALHOST", ec)) << "a staging folder was left";
}

// A throwaway cluster for the cases of this program that need one, started by the first of
// them and stopped when the program ends.
class ServerStorePgTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!PgCluster::BinDir() || s_cluster)
            return;
        s_cluster = new PgCluster;
        // If the start fails, the reason is kept in s_startProblem and the pointer goes back to
        // null. SetUp then reports that reason for each test, where a crash on a null pointer
        // would hide it.
        if (!s_cluster->Start(TestEnvironment::MakeTempDir("store-cluster"), s_startProblem)) {
            delete s_cluster;
            s_cluster = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_cluster;
        s_cluster = nullptr;
    }

    void SetUp() override
    {
        // The skip leaves SetUp before a database name is set. TearDown still runs, and the empty
        // m_database tells it that there is nothing to drop.
        if (!PgCluster::BinDir())
            GTEST_SKIP() << "PostgreSQL is not installed (no pg_config --bindir with initdb and pg_ctl)";
        ASSERT_NE(s_cluster, nullptr) << s_startProblem;
        // The counter is static and grows with each test, giving store_1, store_2 and so on, so no
        // test meets the schemas of another in the shared cluster.
        m_database = "store_" + std::to_string(++s_databases);
        std::string problem;
        ASSERT_TRUE(s_cluster->CreateDatabase(m_database, problem)) << problem;
        m_values = s_cluster->Connection(m_database);
        // The engine's own pair stays out of its connections.
        m_values.Set("readonly_user", "kez_reader");
        m_values.Set("readonly_password", "reader secret");
        // Makes the entry known and also the place for new servers, so a plain Create in these
        // tests goes to PostgreSQL.
        m_guard.Set({{kEntry, m_values}}, std::string("pg:") + kEntry);
    }
    void TearDown() override
    {
        std::string problem;
        if (s_cluster && !m_database.empty()) {
            EXPECT_TRUE(s_cluster->DropDatabase(m_database, problem)) << problem;
        }
    }

    static bool Create(const std::string& server, DBERROR& error)
    {
        return ServerConnector::CreateServer({"LOCALHOST", server, TestServerRoot::kPort, kAdmin}, error);
    }
    SServerStore StoreOf(const std::string& server) const
    {
        SServerStore store;
        std::string problem;
        EXPECT_TRUE(SServerStore::Read(m_root.ServerFolder(server), store, problem)) << problem;
        return store;
    }
    // Whether the schema is there, holding a store.
    bool SchemaExists(const std::string& schema) const
    {
        // Built from the cluster's own values and not from m_values, since the read-only pair must
        // not be passed on as connection keywords.
        PgStoreSettings settings;
        for (const auto& [keyword, value] : s_cluster->Connection(m_database).keywords)
            settings.connection.Set(keyword, value);
        PgStore store(settings);
        StoreError error;
        const bool open = store.Open(schema, EOpenMode::openExisting, error);
        // An answer of "not there" is accepted only with the code notFound. Any other failure,
        // such as a lost connection, is reported and not mistaken for a dropped schema.
        EXPECT_TRUE(open || error.code == EStoreCode::notFound) << error.message;
        return open;
    }
    // Whether the database holds one schema of a server, whatever its name.
    bool HoldsOneServerSchema(std::string& problem) const
    {
        // Execute is used here for success or failure and a message, so the block raises an
        // exception unless the count is 1 and lists the names in it. The backslash makes the
        // underscore in the pattern literal, as LIKE would otherwise match any character there.
        return s_cluster->Execute(
            m_database,
            "DO $$ BEGIN IF (SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'kez\\_%') <> 1 "
            "THEN RAISE EXCEPTION 'schemas: %', (SELECT string_agg(nspname, ', ') FROM "
            "pg_namespace WHERE nspname LIKE 'kez\\_%'); END IF; END $$",
            problem);
    }
    std::vector<NamingDirectory::SServerEntry> Listed() const
    {
        std::vector<NamingDirectory::SServerEntry> servers;
        DBERROR error;
        EXPECT_TRUE(NamingDirectory::ListServers("LOCALHOST", servers, error)) << TestServerRoot::Describe(error);
        return servers;
    }
    // A session of the Administrator on server, through the connector.
    static bool Login(const std::string& server, std::shared_ptr<IServerEngine>& engine, SessionId& session,
                      DBERROR& error)
    {
        UserRecord user;
        // The chain stops at the first step that fails, so error belongs to that step. The session
        // is left open on success, and closing it is up to the caller.
        return ServerConnector::Connect("LOCALHOST", server, TestServerRoot::kPort, engine, error) &&
               engine->OpenSession(SessionOpenRequest{}, session, error) &&
               engine->Login(session, "Administrator", kAdmin, user, error);
    }

    // Differs from "test", the entry RegistryGuard carries along, so the two cannot be confused
    // within one registry.
    static constexpr const char* kEntry = "store_test";
    static constexpr const char* kAdmin = "admin secret";

    // Members are destroyed in reverse order, so the registry is restored while the server root
    // still exists.
    const TestServerRoot m_root{"store-pg"};
    const RegistryGuard m_guard;
    std::string m_database;
    PgConnectionValues m_values;

    // Shared by the tests of this suite and null when PostgreSQL is not installed or the start
    // failed; code that uses it relies on SetUp having checked it.
    static inline PgCluster* s_cluster = nullptr;
    static inline std::string s_startProblem;
    static inline int s_databases = 0;
};

TEST_F(ServerStorePgTest, AServerMadeInAnEntryOpensListsCopiesAndGoesWithItsSchema)
{
    DBERROR error;
    ASSERT_TRUE(Create("Kept", error)) << TestServerRoot::Describe(error);
    const std::filesystem::path folder = m_root.ServerFolder("Kept");
    EXPECT_FALSE(std::filesystem::exists(folder / NamingService::kDatabaseFile));
    // The key file stays in the server's folder whichever store is used; only the data moves to
    // the schema.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / NamingService::kKeyFile));
    EXPECT_EQ(ModeOf(folder / SServerStore::kStoreFile), 0600u);
    const SServerStore kept = StoreOf("Kept");
    EXPECT_EQ(kept.kind, SServerStore::EKind::pg);
    EXPECT_EQ(kept.entry, kEntry);
    EXPECT_TRUE(SchemaExists(kept.schema));
    EXPECT_EQ(FileText(folder / SServerStore::kStoreFile).find("secret"), std::string::npos);

    // Kept beyond the block so that the copy can be asked for the same UUID later.
    CUUID folderUuid;
    {
        std::shared_ptr<IServerEngine> engine;
        SessionId session = 0;
        ASSERT_TRUE(Login("Kept", engine, session, error)) << TestServerRoot::Describe(error);
        CUUID data;
        bool found = false;
        ASSERT_TRUE(engine->ResolvePath(session, "/data", 3, data, found, error)) << TestServerRoot::Describe(error);
        ASSERT_TRUE(found);
        ASSERT_TRUE(engine->AddContainer(session, data, "Scenes", ObjectRecord::kTypeFolder, folderUuid, error))
            << TestServerRoot::Describe(error);
        // At most the read-only role: never serve's own password.
        std::string password;
        // The value comes from the entry's readonly_password. An entry without that pair makes the
        // call fail, as the last test shows.
        ASSERT_TRUE(engine->ReadDataStorePassword(session, password, error)) << TestServerRoot::Describe(error);
        EXPECT_EQ(password, "reader secret");
        // No database file to watch: the session outlives many heartbeats (50 ms each).
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_TRUE(engine->IsSessionActive(session));
        engine->CloseSession(session, true);
    }
    EXPECT_EQ(Listed(), (std::vector<NamingDirectory::SServerEntry>{{"Kept", TestServerRoot::kPort}}));

    std::string failure;
    ASSERT_TRUE(TestServerRoot::CopyServer("Kept", "Copy", failure)) << failure;
    const SServerStore copy = StoreOf("Copy");
    EXPECT_EQ(copy.kind, SServerStore::EKind::pg);
    EXPECT_EQ(copy.entry, kEntry);
    // The copy must have a schema of its own. If it shared the source's, removing the copy would
    // take the source's data with it.
    EXPECT_NE(copy.schema, kept.schema);
    EXPECT_TRUE(SchemaExists(copy.schema));
    EXPECT_NE(FileText(m_root.ServerFolder("Copy") / NamingService::kKeyFile),
              FileText(folder / NamingService::kKeyFile));
    {
        std::shared_ptr<IServerEngine> engine;
        SessionId session = 0;
        ASSERT_TRUE(Login("Copy", engine, session, error)) << TestServerRoot::Describe(error);
        EXPECT_EQ(engine->GetServerName(), "Copy");
        std::string path;
        ASSERT_TRUE(engine->GetPath(session, folderUuid, path, error)) << TestServerRoot::Describe(error);
        // The folder is found under its old UUID, so copying keeps object identities even though
        // the copy gets its own name, key and schema.
        EXPECT_EQ(path, "/data/Scenes");
        engine->CloseSession(session, true);
    }
    // The list is expected sorted by name, so "Copy" comes first although it was made later.
    EXPECT_EQ(Listed(), (std::vector<NamingDirectory::SServerEntry>{{"Copy", TestServerRoot::kPort},
                                                                    {"Kept", TestServerRoot::kPort}}));

    ASSERT_TRUE(ServerConnector::RemoveServer("LOCALHOST", "Copy", error)) << TestServerRoot::Describe(error);
    EXPECT_FALSE(std::filesystem::exists(m_root.ServerFolder("Copy")));
    // Removal has to take both halves, the folder and the schema. The schema's name was read
    // beforehand because the store file goes with the folder.
    EXPECT_FALSE(SchemaExists(copy.schema));
    EXPECT_TRUE(SchemaExists(kept.schema)) << "the source's schema went with the copy";
    ASSERT_TRUE(ServerConnector::RemoveServer("LOCALHOST", "Kept", error)) << TestServerRoot::Describe(error);
    EXPECT_FALSE(SchemaExists(kept.schema));
    EXPECT_TRUE(Listed().empty());
}

// Without its entry a server kept in PostgreSQL is not listed, does not open and is not
// removed (its schema would be left with nothing naming it); with the entry back it is whole.
TEST_F(ServerStorePgTest, AServerWhoseEntryIsUnknownIsLeftAsItIs)
{
    DBERROR error;
    ASSERT_TRUE(Create("Kept", error)) << TestServerRoot::Describe(error);
    const SServerStore kept = StoreOf("Kept");
    // Takes the entry away while folder and schema stay as they are, like a process started
    // without that part of its configuration.
    m_guard.Set({}, "");

    EXPECT_TRUE(Listed().empty());
    std::shared_ptr<IServerEngine> engine;
    EXPECT_FALSE(ServerConnector::Connect("LOCALHOST", "Kept", TestServerRoot::kPort, engine, error));
    EXPECT_EQ(error.GetCode(), EngineError::errDatabaseError) << error.GetText();
    // The folder holds the only record of the schema's name, so deleting it without reaching the
    // database would orphan the data. The refusal must come before any file is touched, which the
    // check on the store file confirms.
    EXPECT_FALSE(ServerConnector::RemoveServer("LOCALHOST", "Kept", error));
    EXPECT_EQ(error.GetCode(), EngineError::errCantDeleteFolder) << error.GetText();
    EXPECT_NE(std::string(error.GetText()).find("is not in serve's configuration"), std::string::npos)
        << error.GetText();
    EXPECT_TRUE(std::filesystem::exists(m_root.ServerFolder("Kept") / SServerStore::kStoreFile));

    // The new-server store can be empty here; existing servers are found through their own store
    // file and need only the entry.
    m_guard.Set({{kEntry, m_values}}, "");
    EXPECT_EQ(Listed(), (std::vector<NamingDirectory::SServerEntry>{{"Kept", TestServerRoot::kPort}}));
    EXPECT_TRUE(SchemaExists(kept.schema));
}

// What fails on the way leaves no schema behind, and a server whose schema is gone can still
// be removed.
TEST_F(ServerStorePgTest, AFailedCopyLeavesNoSchemaAndAGoneSchemaStillLetsTheFolderGo)
{
    DBERROR error;
    ASSERT_TRUE(Create("Kept", error)) << TestServerRoot::Describe(error);
    const SServerStore kept = StoreOf("Kept");

    // The copy is made, then found to be of another port, and dropped again.
    std::vector<std::string> made;
    // The hook gets the folder still under construction, whose store file already names the new
    // schema. It is the one way for the test to learn the name of a schema that is dropped again.
    ServerConnector::SetCreationHook([&](const std::filesystem::path& building) {
        SServerStore store;
        std::string problem;
        if (SServerStore::Read(building, store, problem))
            made.push_back(store.schema);
    });
    ServerConnector::SCopyRequest request;
    request.sourceName = "Kept";
    // The source is registered under another port, so this request must fail. The hook does not
    // run for it, as the count of 1 checked below shows.
    request.sourcePort = TestServerRoot::kPort + 1;
    request.targetName = "WrongPort";
    EXPECT_FALSE(ServerConnector::CopyServer(request, error));
    EXPECT_EQ(error.GetCode(), EngineError::errCantOpenRead) << error.GetText();
    EXPECT_FALSE(std::filesystem::exists(m_root.ServerFolder("WrongPort")));

    // A copy whose folder cannot be put in place (the name was taken meanwhile) drops its schema.
    ServerConnector::SetCreationHook([&](const std::filesystem::path& building) {
        SServerStore store;
        std::string problem;
        if (SServerStore::Read(building, store, problem))
            made.push_back(store.schema);
        // Occupies the final name next to the folder being built, so the copy is complete and
        // fails only when it is to be put in place.
        std::filesystem::create_directory(building.parent_path() / "Taken");
    });
    request.sourcePort = TestServerRoot::kPort;
    request.targetName = "Taken";
    EXPECT_FALSE(ServerConnector::CopyServer(request, error));
    // The hook captures made by reference and outlives the test unless it is cleared. Only EXPECT
    // checks come before this line, so it is reached even when one of them fails.
    ServerConnector::SetCreationHook({});
    EXPECT_EQ(error.GetCode(), EngineError::errCantOpenCreate) << error.GetText();
    ASSERT_EQ(made.size(), 1u) << "the wrong port is found before the copy is complete";
    EXPECT_FALSE(SchemaExists(made.front()));
    EXPECT_TRUE(SchemaExists(kept.schema));
    std::string schemas;
    // Looks beyond the recorded name: the refused copy with the wrong port may have had a schema
    // too, and the hook did not see it.
    EXPECT_TRUE(HoldsOneServerSchema(schemas)) << schemas;

    // The schema dropped by hand: the folder still goes.
    PgStoreSettings settings;
    std::string problem;
    ASSERT_TRUE(kept.PgSettings(EngineSettings{}, settings, problem)) << problem;
    StoreError storeError;
    // Drops the schema behind the connector's back, so the folder now names something that is
    // gone.
    ASSERT_TRUE(PgStore::DropSchema(settings, kept.schema, storeError)) << storeError.message;
    EXPECT_TRUE(Listed().empty());
    // Allowed here, unlike with an unknown entry: the database can be asked and confirms that no
    // schema is left that the folder would have to name.
    ASSERT_TRUE(ServerConnector::RemoveServer("LOCALHOST", "Kept", error)) << TestServerRoot::Describe(error);
    EXPECT_FALSE(std::filesystem::exists(m_root.ServerFolder("Kept")));
}

// The roles of the operators' guide: serve's own, which makes the servers' schemas, and a
// reader that may read every schema serve makes and change nothing.
TEST_F(ServerStorePgTest, TheGuidesRolesServeAServerThatTheReaderReadsOnly)
{
    std::string problem;
    // Roles belong to the cluster and outlive the database of a test. CREATE ROLE has no IF NOT
    // EXISTS form, hence the lookup before each of the two.
    ASSERT_TRUE(s_cluster->Execute(m_database,
                                   "DO $$ BEGIN "
                                   "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kez_serve') THEN "
                                   "CREATE ROLE kez_serve LOGIN; END IF; "
                                   "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kez_reader') THEN "
                                   "CREATE ROLE kez_reader LOGIN; END IF; END $$",
                                   problem))
        << problem;
    // Default privileges affect only objects that kez_serve creates afterwards, so they must be in
    // place before the server is made. CREATE on the database is what lets that role add schemas.
    ASSERT_TRUE(s_cluster->Execute(m_database,
                                   "GRANT CONNECT, CREATE ON DATABASE " + m_database +
                                       " TO kez_serve; "
                                       "ALTER DEFAULT PRIVILEGES FOR ROLE kez_serve GRANT USAGE ON SCHEMAS TO "
                                       "kez_reader; "
                                       "ALTER DEFAULT PRIVILEGES FOR ROLE kez_serve GRANT SELECT ON TABLES TO "
                                       "kez_reader",
                                   problem))
        << problem;
    // A copy with another user, so the servers below are made and owned by kez_serve and the
    // default privileges of that role apply to them.
    PgConnectionValues values = m_values;
    values.Set("user", "kez_serve");
    m_guard.Set({{kEntry, values}}, std::string("pg:") + kEntry);
    DBERROR error;
    ASSERT_TRUE(Create("Kept", error)) << TestServerRoot::Describe(error);
    {
        std::shared_ptr<IServerEngine> engine;
        SessionId session = 0;
        ASSERT_TRUE(Login("Kept", engine, session, error)) << TestServerRoot::Describe(error);
        engine->CloseSession(session, true);
    }
    const SServerStore kept = StoreOf("Kept");
    // The schema's name is the store's own making: lower-case letters, digits and "_".
    const std::string table = "\"" + kept.schema + "\".engine_server";
    // SET ROLE drops to the reader's rights for the statement that follows. The read must succeed
    // first, or the refused update after it could have a different cause.
    EXPECT_TRUE(s_cluster->Execute(m_database, "SET ROLE kez_reader; SELECT name FROM " + table, problem)) << problem;
    EXPECT_FALSE(
        s_cluster->Execute(m_database, "SET ROLE kez_reader; UPDATE " + table + " SET name = 'Taken'", problem));
    EXPECT_NE(problem.find("permission denied"), std::string::npos) << problem;
    EXPECT_FALSE(s_cluster->Execute(m_database, "SET ROLE kez_reader; CREATE SCHEMA kez_reader_own", problem));

    std::string copyFailure;
    ASSERT_TRUE(TestServerRoot::CopyServer("Kept", "Copy", copyFailure)) << copyFailure;
    EXPECT_TRUE(s_cluster->Execute(
        m_database, "SET ROLE kez_reader; SELECT name FROM \"" + StoreOf("Copy").schema + "\".engine_server", problem))
        << problem;
    ASSERT_TRUE(ServerConnector::RemoveServer("LOCALHOST", "Copy", error)) << TestServerRoot::Describe(error);
    ASSERT_TRUE(ServerConnector::RemoveServer("LOCALHOST", "Kept", error)) << TestServerRoot::Describe(error);
}

// The read-only role reads every table of a server's schema but no user's password hash or
// sealed password copy: on a schema that it could read whole before once the server is opened
// again, on a new schema although default privileges give it every column, and on a copy.
TEST_F(ServerStorePgTest, TheReadOnlyRoleReadsNoSecret)
{
    // The role is created further down without looking for an existing one, and "Old" has to be
    // made before it exists, so this name must not be used by another test of the cluster.
    constexpr const char* kReader = "kez_secretless";
    m_values.Set("readonly_user", kReader);
    m_guard.Set({{kEntry, m_values}}, std::string("pg:") + kEntry);
    // Runs sql on a connection of the read-only role's own; the server's message in problem.
    const auto asReader = [&](const std::string& sql, std::string& problem) {
        // A real login as the role, not a SET ROLE from a stronger one, so the rights are those an
        // outside reader would have.
        PgConnectionValues values = s_cluster->Connection(m_database);
        values.Set("user", kReader);
        PGconn* connection = kez::test::ConnectPg(values);
        bool ok = PQstatus(connection) == CONNECTION_OK;
        if (!ok) {
            problem = PQerrorMessage(connection);
        } else {
            PGresult* result = PQexec(connection, sql.c_str());
            // A SELECT that succeeds reports tuples and an UPDATE reports a finished command, so
            // both count as success.
            ok = PQresultStatus(result) == PGRES_TUPLES_OK || PQresultStatus(result) == PGRES_COMMAND_OK;
            // The message belongs to the result and is freed with it, so it is copied into the
            // string before PQclear.
            problem = ok ? "" : PQresultErrorMessage(result);
            PQclear(result);
        }
        // PQfinish is needed after a failed connection as well, because the connection object is
        // allocated either way.
        PQfinish(connection);
        return ok;
    };
    struct SRead
    {
        const char* what;
        const char* statement; // "%" stands for the schema
        bool allowed;
    };
    // Rights are held per column. "SELECT *" fails because it includes the secret columns, and a
    // hash in a WHERE clause needs the right to read it just as one in the output does. The other
    // tables stay fully readable.
    const SRead reads[] = {
        {"the users without their secrets", "SELECT id, name, full_name, rights, group_id, active FROM %.engine_users",
         true},
        {"the password hashes", "SELECT password_hash FROM %.engine_users", false},
        {"the sealed passwords", "SELECT password_sealed FROM %.engine_users", false},
        {"every column of the users", "SELECT * FROM %.engine_users", false},
        {"the hashes in a condition", "SELECT id FROM %.engine_users WHERE password_hash <> ''", false},
        {"the server", "SELECT * FROM %.engine_server", true},
        {"the objects", "SELECT * FROM %.engine_objects", true},
        {"a user table", "SELECT * FROM %.\"sys_Journal\"", true},
        {"a change", "UPDATE %.engine_server SET name = 'Taken'", false},
    };
    const auto expectReads = [&](const std::string& server) {
        const std::string schema = "\"" + StoreOf(server).schema + "\"";
        for (const SRead& read : reads) {
            SCOPED_TRACE(server + ": " + read.what);
            std::string statement = read.statement;
            // Replaces the first "%" only; each statement has exactly one. The schema is already
            // quoted when it is put in.
            statement.replace(statement.find('%'), 1, schema);
            std::string problem;
            EXPECT_EQ(asReader(statement, problem), read.allowed) << statement << ": " << problem;
            if (!read.allowed) {
                // Makes sure that the refusal is about rights; a misspelt column or table would
                // fail too, but with another message.
                EXPECT_NE(problem.find("permission denied"), std::string::npos) << problem;
            }
        }
    };
    // The role the engine connects as, which therefore owns the new tables; the default privileges
    // below have to be declared for exactly this role.
    const std::string engineRole = s_cluster->Connection(m_database).Find("user");
    ASSERT_FALSE(engineRole.empty());

    // Made before the role existed, then given the whole schema to read.
    DBERROR error;
    ASSERT_TRUE(Create("Old", error)) << TestServerRoot::Describe(error);
    const std::string old = "\"" + StoreOf("Old").schema + "\"";
    std::string problem;
    ASSERT_TRUE(s_cluster->Execute(m_database,
                                   std::string("CREATE ROLE ") + kReader + " LOGIN; GRANT USAGE ON SCHEMA " + old +
                                       " TO " + kReader + "; GRANT SELECT ON ALL TABLES IN SCHEMA " + old + " TO " +
                                       kReader,
                                   problem))
        << problem;
    // Shows that the reader could read the hashes at this point. Without it, the refusals
    // afterwards might only mean that the grant had never worked.
    ASSERT_TRUE(asReader("SELECT password_hash FROM " + old + ".engine_users", problem)) << problem;
    {
        std::shared_ptr<IServerEngine> engine;
        SessionId session = 0;
        // Opening the server is the step that matters: between the grant and expectReads nothing
        // else happens that could take the secret columns away.
        ASSERT_TRUE(Login("Old", engine, session, error)) << TestServerRoot::Describe(error);
        engine->CloseSession(session, true);
    }
    expectReads("Old");

    // New tables get every column through the default privileges; the new schema keeps none of
    // the secret ones, nor does a copy.
    ASSERT_TRUE(s_cluster->Execute(
        m_database,
        "ALTER DEFAULT PRIVILEGES FOR ROLE \"" + engineRole + "\" GRANT USAGE ON SCHEMAS TO " + kReader +
            "; ALTER DEFAULT PRIVILEGES FOR ROLE \"" + engineRole + "\" GRANT SELECT ON TABLES TO " + kReader,
        problem))
        << problem;
    ASSERT_TRUE(Create("New", error)) << TestServerRoot::Describe(error);
    expectReads("New");
    std::string copyFailure;
    // A copy gets new tables, to which the default privileges apply once more, so it is checked
    // separately from its source.
    ASSERT_TRUE(TestServerRoot::CopyServer("New", "Copy", copyFailure)) << copyFailure;
    expectReads("Copy");

    for (const char* server : {"Old", "New", "Copy"})
        ASSERT_TRUE(ServerConnector::RemoveServer("LOCALHOST", server, error)) << TestServerRoot::Describe(error);
}

// An entry without a read-only role answers as a SQLite server does: there is no password.
TEST_F(ServerStorePgTest, WithoutAReadOnlyRoleTheDataStoreHasNoPassword)
{
    // Taken from the cluster again and not from m_values, in which SetUp has put the read-only
    // pair.
    PgConnectionValues values = s_cluster->Connection(m_database);
    values.Set("password", "serve secret");
    m_guard.Set({{kEntry, values}}, std::string("pg:") + kEntry);
    DBERROR error;
    ASSERT_TRUE(Create("Kept", error)) << TestServerRoot::Describe(error);
    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    ASSERT_TRUE(Login("Kept", engine, session, error)) << TestServerRoot::Describe(error);
    // A leftover value shows that the failing call empties the result, so a caller cannot take an
    // old text for the password.
    std::string password = "left over";
    EXPECT_FALSE(engine->ReadDataStorePassword(session, password, error));
    EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument) << error.GetText();
    EXPECT_TRUE(password.empty());
    // The entry does have a password, the engine's own, and it must not slip out through the error
    // text either.
    EXPECT_EQ(std::string(error.GetText()).find("serve secret"), std::string::npos);
    engine->CloseSession(session, true);
}

} // namespace
