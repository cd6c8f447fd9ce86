/*
 * Checks a PostgreSQL-backed store against a real server: value conversion, statement texts,
 * snapshots, the writer lock, rows read in parts, error codes, change notification, and copying
 * and dropping schemas. The database tests share one cluster, made on first request, and the
 * fixture gives each of them its own database with an open store on a fresh schema. Further stores
 * on that schema play other processes, while raw connections and superuser statements act behind
 * the store's back. A thread may hold one transaction per store, so a test ends one before it
 * begins the next on the same store. Test locals are gone before TearDown closes the store and
 * drops the database.
 */
#include "base/platform/engine/store/PgStore.h"
#include "base/platform/engine/store/PgConnectionPool.h"
#include "base/platform/engine/store/PgListener.h"
#include "base/platform/engine/store/PgStatement.h"
#include "support/PgCluster.h"
#include "support/PgConnect.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kez::engine;
using namespace std::chrono_literals;
using kez::test::PgCluster;

namespace {

// One cluster for the whole test program: the one KEZ_TEST_PG_CLUSTER names when set, else one
// of its own, started by the first test that needs it and stopped when the program ends.
class PgClusterEnvironment : public ::testing::Environment
{
public:
    // Returns the cluster, or null with the reason in problem. The outcome of the first call is
    // kept for the whole run: if the start failed, later tests get the same null and the same text
    // at once instead of each trying again.
    static const PgCluster* Cluster(std::string& problem)
    {
        // The start below writes its failure text here, so this has to stay declared ahead of it.
        // Being static, it still holds the text when later calls copy it out.
        static std::string s_problem;
        // The initialiser of a static local runs once, even when several threads arrive together,
        // so the cluster is attached or started a single time.
        static const bool started = [] {
            s_cluster = std::make_unique<PgCluster>();
            // A variable that is set but empty counts as not set, and the program then starts a
            // cluster of its own.
            if (const char* shared = std::getenv("KEZ_TEST_PG_CLUSTER"); shared != nullptr && *shared != '\0')
                return s_cluster->Attach(shared, s_problem);
            // The process id in the folder name keeps two test programs running at the same time
            // from starting servers on the same data folder.
            const auto folder = std::filesystem::temp_directory_path() / ("kez-pgstore-" + std::to_string(::getpid()));
            return s_cluster->Start(folder, s_problem);
        }();
        problem = s_problem;
        return started ? s_cluster.get() : nullptr;
    }
    void TearDown() override
    {
        // The pointer is still null when no test asked for a cluster, for instance when a filter
        // picked just the tests that need no database.
        if (s_cluster)
            s_cluster->Stop();
    }

private:
    // Static because Cluster is called without an environment object, while TearDown runs on the
    // one that gtest holds. Both have to reach the same cluster.
    static inline std::unique_ptr<PgCluster> s_cluster;
};

// The variable exists so that the registration runs during static initialisation, before gtest
// starts the tests. Gtest takes ownership of the environment and deletes it, so it must not be
// deleted or held by a smart pointer here.
[[maybe_unused]] const ::testing::Environment* const kClusterEnvironment =
    ::testing::AddGlobalTestEnvironment(new PgClusterEnvironment);

// A libpq connection of the test's own, as any role, for what the store must not be trusted
// to do itself (another client's NOTIFY, a look at the catalogue).
class RawConnection
{
public:
    explicit RawConnection(const PgConnectionValues& values) { m_connection = kez::test::ConnectPg(values); }
    // PQfinish both closes the connection and frees its memory, and it accepts null. As the
    // destructor owns the pointer, copying is deleted below: two copies would finish the same
    // connection twice.
    ~RawConnection() { PQfinish(m_connection); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Check this before Run. The constructor has no way to report a failed login; PQstatus shows
    // it, and Problem gives libpq's text for it.
    bool IsOpen() const { return PQstatus(m_connection) == CONNECTION_OK; }
    std::string Problem() const { return PQerrorMessage(m_connection); }

    // Runs sql; the first value of its last result, or nothing with the failure in problem.
    std::optional<std::string> Run(const std::string& sql, std::string* problem = nullptr)
    {
        PGresult* result = PQexec(m_connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        std::optional<std::string> value;
        // Three outcomes are told apart: a row gives its first value, success without a row gives
        // an empty string, and failure gives nothing. An SQL NULL also comes back as an empty
        // string, because PQgetvalue returns one for it, so a query that must tell the two apart
        // has to ask with IS NULL.
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0)
            value = PQgetvalue(result, 0, 0);
        else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
            value = "";
        else if (problem != nullptr)
            *problem = PQresultErrorMessage(result);
        // The strings from PQgetvalue and PQresultErrorMessage belong to the result, so they are
        // copied into std::string above before it is freed here.
        PQclear(result);
        return value;
    }

private:
    PGconn* m_connection = nullptr;
};

// Waits up to a few seconds for condition.
template <typename Condition> bool Eventually(Condition condition, std::chrono::milliseconds limit = 5s)
{
    // The steady clock keeps the limit right when the system time is set during the wait. The
    // condition is tested before the clock is looked at, so it runs at least once, and one that
    // comes true during the last sleep still counts. It is called again about every 5 ms, so its
    // side effects must bear repeating.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Gives a test a database of its own and an open store on a new schema in it, with helpers that
// report failures themselves. A test may therefore change roles, settings and tables freely
// without another test seeing it, except for roles, which belong to the whole cluster and are
// removed in TearDown.
class PgStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This comes before the cluster is asked for, so a machine without PostgreSQL reports a
        // skip and not a failure. Gtest still calls TearDown after a skip or a failed SetUp, which
        // is why TearDown tests m_cluster for null.
        if (!PgCluster::BinDir())
            GTEST_SKIP() << "PostgreSQL is not installed";
        std::string problem;
        m_cluster = PgClusterEnvironment::Cluster(problem);
        ASSERT_TRUE(m_cluster) << problem;
        // Counts the databases of this process; with process id 4711 the first two are
        // pgstore_4711_1 and pgstore_4711_2. The name holds just lower-case letters, digits and
        // underscores, so tests can put it into SQL without quotes.
        static std::atomic<int> s_databases{0};
        // Other programs may share the cluster: the names are this process's own.
        m_database = "pgstore_" + std::to_string(::getpid()) + "_" + std::to_string(++s_databases);
        ASSERT_TRUE(m_cluster->CreateDatabase(m_database, problem)) << problem;
        // The connection values stay in m_settings so that a test can open further stores, or raw
        // connections, on the same database.
        m_settings.connection = m_cluster->Connection(m_database);
        m_store = std::make_unique<PgStore>(m_settings);
        ASSERT_TRUE(m_store->Open(m_schema, EOpenMode::createNew, m_error)) << m_error.message;
    }

    void TearDown() override
    {
        // The store goes first because PostgreSQL refuses a plain DROP DATABASE while sessions are
        // connected to it.
        m_store.reset();
        if (m_cluster != nullptr) {
            std::string problem;
            EXPECT_TRUE(m_cluster->DropDatabase(m_database, problem)) << problem;
            // A role belongs to the cluster and would outlive the database, which matters on a
            // shared cluster. IF EXISTS is needed because just one test creates it.
            EXPECT_TRUE(m_cluster->Execute("postgres", "DROP ROLE IF EXISTS " + Intruder(), problem)) << problem;
        }
    }

    // A role of the test's database that may log in and nothing else.
    std::string Intruder() const { return m_database + "_intruder"; }

    // Another store object on the same schema, as another process would have.
    std::unique_ptr<PgStore> OpenAnother(PgStoreSettings settings)
    {
        // The settings come by value so that a caller can change its own copy, such as a shorter
        // timeout, without touching m_settings. A failed open is recorded with EXPECT, since
        // ASSERT cannot be used in a function that returns a value, and the closed store is
        // returned all the same.
        auto store = std::make_unique<PgStore>(std::move(settings));
        StoreError error;
        EXPECT_TRUE(store->Open(m_schema, EOpenMode::openExisting, error)) << error.message;
        return store;
    }
    std::unique_ptr<PgStore> OpenAnother() { return OpenAnother(m_settings); }

    static bool Write(IRelationalStore& store, const std::string& sql, const std::vector<StoreValue>& parameters = {})
    {
        // Runs sql in a write transaction of its own. The && chain stops at the first failure, and
        // the transaction is then destroyed without a commit, which rolls it back. The failure is
        // recorded here, and the result lets a caller stop with ASSERT_TRUE. It cannot run on a
        // thread that already has a transaction open on the same store.
        StoreError error;
        std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
        const bool ok = transaction && transaction->Execute(sql, parameters, error) && transaction->Commit(error);
        EXPECT_TRUE(ok) << sql << ": " << error.message;
        return ok;
    }
    bool Write(const std::string& sql, const std::vector<StoreValue>& parameters = {})
    {
        return Write(*m_store, sql, parameters);
    }

    // The first column of the first row of sql.
    static StoreValue ReadOne(ITransaction& transaction, const std::string& sql)
    {
        // Steps once and returns the value, leaving any further rows unread. On failure it records
        // the error and returns a default value, so the comparison in the caller may fail as well;
        // the text recorded here is the one to look at first.
        StoreError error;
        std::unique_ptr<IStatement> statement = transaction.Prepare(sql, error);
        if (!statement || statement->Step(error) != EStepResult::row) {
            ADD_FAILURE() << sql << ": " << error.message;
            return {};
        }
        return statement->ColumnValue(0);
    }
    static StoreValue ReadOne(IRelationalStore& store, const std::string& sql)
    {
        StoreError error;
        // Begins its own read transaction, which ends without a commit when it goes out of scope.
        // A test that has a transaction open on this store in the same thread must call the
        // overload above with that transaction, as a second Begin is refused as nested.
        std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::read, error);
        if (!transaction) {
            ADD_FAILURE() << error.message;
            return {};
        }
        return ReadOne(*transaction, sql);
    }

    std::string Epoch(IRelationalStore& store)
    {
        StoreError error;
        // ReadEpoch reads inside a transaction, unlike ReadDataVersion below, so this helper too
        // needs the thread to have none open on the store.
        std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::read, error);
        std::string epoch;
        EXPECT_TRUE(transaction && store.ReadEpoch(*transaction, epoch, error)) << error.message;
        return epoch;
    }

    std::int64_t DataVersion(IRelationalStore& store)
    {
        // The version is the store object's own sign of change and is asked for outside any
        // transaction. What another store commits reaches it through a notification, so the new
        // number may come a little later than the commit.
        StoreError error;
        std::int64_t version = 0;
        EXPECT_TRUE(store.ReadDataVersion(version, error)) << error.message;
        return version;
    }

    // Waits until the store's data version differs from before.
    bool VersionChangesFrom(IRelationalStore& store, std::int64_t before)
    {
        // Take before ahead of the change that is waited for. Taken afterwards it may already
        // include the change, and the wait would run out its five seconds and fail.
        return Eventually([&] { return DataVersion(store) != before; });
    }

    // Changes the test's database without going through the store. Nothing here raises the store's
    // version counter or sends its notification, so a test that wants either has to put it into
    // sql.
    bool Superuser(const std::string& sql)
    {
        std::string problem;
        const bool ok = m_cluster->Execute(m_database, sql, problem);
        EXPECT_TRUE(ok) << sql << ": " << problem;
        return ok;
    }

    const PgCluster* m_cluster = nullptr;
    std::string m_database;
    // The space and the double quotes are deliberate test data: a statement that puts the schema
    // name into SQL without quoting it as an identifier fails in nearly every test. There is no
    // single quote in it, which lets a test place it in a string literal as it is.
    const std::string m_schema = "srv \"one\"";
    PgStoreSettings m_settings;
    std::unique_ptr<PgStore> m_store;
    StoreError m_error;
};

TEST_F(PgStoreTest, EveryValueKindRoundTrips)
{
    // The column letter selects the server type the value is stored as: i for bigint, r for double
    // precision, s for text and b for bytea. The name appears in the trace of a failing case.
    struct SCase
    {
        const char* name;
        StoreValue value;
        const char* column;
    };
    // The values sit where a conversion through text or a narrower type would lose something.
    // 4102444800 is above 2147483647, the largest signed 32-bit number; 0.1 + 0.2 needs 17
    // significant digits to come back as the same double and not as 0.3; and 0x5C is the
    // backslash, the escape character in one of bytea's text forms.
    const std::vector<SCase> cases = {
        {"zero", StoreValue::Int64(0), "i"},
        {"minus one", StoreValue::Int64(-1), "i"},
        {"smallest integer", StoreValue::Int64(INT64_MIN), "i"},
        {"largest integer", StoreValue::Int64(INT64_MAX), "i"},
        {"null integer", StoreValue::Null(), "i"},
        {"time before 1970", StoreValue::Time(CTimeVQZA(-86400)), "i"},
        {"time after 2038", StoreValue::Time(CTimeVQZA(4102444800)), "i"},
        {"real", StoreValue::Real(2.5), "r"},
        {"negative real", StoreValue::Real(-3.0), "r"},
        {"tiny real", StoreValue::Real(1e-300), "r"},
        {"real of many digits", StoreValue::Real(0.1 + 0.2), "r"},
        {"largest real", StoreValue::Real(1.7976931348623157e308), "r"},
        {"infinite real", StoreValue::Real(-HUGE_VAL), "r"},
        {"empty text", StoreValue::Text(""), "s"},
        {"null text", StoreValue::Null(), "s"},
        {"quotes are data", StoreValue::Text("O'Neil'); DROP TABLE t; -- \"x\" ?1 $1"), "s"},
        {"UTF-8 text", StoreValue::Text("Grüße ✓ 😀"), "s"},
        {"backslashes", StoreValue::Text("\\x00\\"), "s"},
        {"null UUID", StoreValue::Uuid(CUUID()), "b"},
        {"all-ones UUID", StoreValue::Uuid(CUUID("FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF")), "b"},
        {"UUID", StoreValue::Uuid(CUUID("49DEE533-C6FB-4837-9841B0BF403E0C89")), "b"},
        {"empty blob", StoreValue::Blob({}), "b"},
        {"blob with zero bytes", StoreValue::Blob({0x00, 0x01, 0xFF, 0x00, 0x5C}), "b"},
        {"null blob", StoreValue::Null(), "b"},
    };
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint PRIMARY KEY, i bigint, r double precision, s text, b bytea)"));
    // One transaction holds all the cases, and a select sees the insert made just before it. A
    // failure on the server would end the transaction for the remaining cases too, hence ASSERT
    // inside the loop.
    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::write, m_error);
    ASSERT_TRUE(transaction) << m_error.message;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const SCase& c = cases[n];
        SCOPED_TRACE(c.name);
        const std::string column = c.column;
        // Cases of the same column produce the same text, so one statement text is bound with an
        // integer, a null and a time in turn. A kind remembered from an earlier case must not
        // decide how a later value is sent.
        std::unique_ptr<IStatement> insert =
            transaction->Prepare("INSERT INTO t (id, " + column + ") VALUES (?1, ?2)", m_error);
        std::unique_ptr<IStatement> select =
            transaction->Prepare("SELECT " + column + ", " + column + " IS NULL FROM t WHERE id = ?1", m_error);
        ASSERT_TRUE(insert && select) << m_error.message;
        EXPECT_EQ(insert->ParameterCount(), 2);
        const StoreValue id = StoreValue::Int64(static_cast<std::int64_t>(n));
        ASSERT_TRUE(insert->BindAll({id, c.value}, m_error)) << m_error.message;
        ASSERT_TRUE(insert->Run(m_error)) << m_error.message;
        EXPECT_EQ(insert->ChangedRows(), 1);

        ASSERT_TRUE(select->Bind(1, id, m_error));
        ASSERT_EQ(select->Step(m_error), EStepResult::row) << m_error.message;
        // The server is asked itself whether it stored NULL, which tells an empty text or blob
        // from a missing one. The boolean arrives as the integer 1 or 0.
        EXPECT_EQ(select->ColumnValue(1).AsInt64(), c.value.IsNull() ? 1 : 0);
        // A null value has no kind to ask for, so int64 is requested whatever the column is. That
        // works because NULL can be read as any kind: the null text case asks the text column for
        // an integer and gets a null value.
        const EValueKind kind = c.value.IsNull() ? EValueKind::int64 : c.value.Kind();
        StoreValue read;
        ASSERT_TRUE(select->Column(0, kind, read, m_error)) << m_error.message;
        EXPECT_EQ(read, c.value);
        // The direct reads agree with the value read.
        switch (c.value.Kind()) {
        case EValueKind::int64:
        case EValueKind::time:
            // A time is stored in a bigint column, and the server's type says nothing of its
            // meaning. ColumnValue therefore gives a plain integer for it, and just a read that
            // asks for the time kind, as above, gives a time back.
            EXPECT_EQ(select->ColumnInt64(0), c.value.AsInt64());
            EXPECT_EQ(select->ColumnValue(0), StoreValue::Int64(c.value.AsInt64()));
            break;
        case EValueKind::text: {
            // The old content shows that ColumnText replaces the string. For the empty text case,
            // a read that appended or left the string alone would give stale.
            std::string text = "stale";
            select->ColumnText(0, text);
            EXPECT_EQ(text, c.value.AsText());
            break;
        }
        case EValueKind::uuid:
            EXPECT_EQ(select->ColumnUuid(0), c.value.AsUuid());
            break;
        case EValueKind::blob:
            EXPECT_EQ(select->ColumnValue(0), c.value);
            break;
        default:
            break;
        }
        // The id is the primary key, so a second step must find the end. This also finishes the
        // run before the next case starts.
        EXPECT_EQ(select->Step(m_error), EStepResult::done);
    }
    ASSERT_TRUE(transaction->Commit(m_error)) << m_error.message;
    EXPECT_EQ(ReadOne(*m_store, "SELECT count(*) FROM t").AsInt64(), static_cast<std::int64_t>(cases.size()));
}

TEST_F(PgStoreTest, ColumnsOfAnotherKindFailAndServerTypesReadAsTheirKind)
{
    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(transaction) << m_error.message;
    // One literal for each server type that has to be mapped. The fractions 1.5 and 2.25 are exact
    // in binary, so they can be compared for equality even after passing through a 4-byte float.
    std::unique_ptr<IStatement> statement = transaction->Prepare(
        "SELECT 7::int4, true, 1.5::float4, 12::numeric, 2.25::numeric, '\\x0102'::bytea, 'x'::varchar, NULL", m_error);
    ASSERT_TRUE(statement) << m_error.message;
    ASSERT_EQ(statement->Step(m_error), EStepResult::row) << m_error.message;
    EXPECT_EQ(statement->ColumnCount(), 8);
    EXPECT_EQ(statement->ColumnValue(0), StoreValue::Int64(7));
    EXPECT_EQ(statement->ColumnValue(1), StoreValue::Int64(1));
    EXPECT_EQ(statement->ColumnValue(2), StoreValue::Real(1.5));
    // A numeric has no fixed kind of its own: the whole number 12 reads as an integer, while 2.25
    // in the next column reads as a real.
    EXPECT_EQ(statement->ColumnValue(3), StoreValue::Int64(12));
    EXPECT_EQ(statement->ColumnValue(4), StoreValue::Real(2.25));
    EXPECT_EQ(statement->ColumnValue(5), StoreValue::Blob({1, 2}));
    EXPECT_EQ(statement->ColumnValue(6), StoreValue::Text("x"));
    EXPECT_TRUE(statement->ColumnValue(7).IsNull());

    struct SCase
    {
        int column;
        EValueKind kind;
        bool ok;
    };
    // A conversion is allowed when nothing can be lost: an integer reads as a real, but a real
    // does not read as an integer. The two-byte blob cannot be a UUID, which needs 16 bytes, and
    // column 7 holds NULL, which fits the UUID kind as it fits the others.
    const std::vector<SCase> cases = {
        {0, EValueKind::int64, true},  {0, EValueKind::real, true},  {0, EValueKind::text, false},
        {2, EValueKind::int64, false}, {5, EValueKind::uuid, false}, {5, EValueKind::blob, true},
        {6, EValueKind::blob, false},  {6, EValueKind::time, false}, {7, EValueKind::uuid, true},
    };
    // The refusals happen on a row that has already arrived. They leave the statement and its row
    // usable, which is why one row serves all the cases, including those after a refusal.
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " as " + ValueKindName(c.kind));
        StoreValue value;
        StoreError error;
        EXPECT_EQ(statement->Column(c.column, c.kind, value, error), c.ok);
        EXPECT_EQ(error.code, c.ok ? EStoreCode::ok : EStoreCode::typeMismatch) << error.message;
    }
    // The direct reads have no way to report an error, so a column that does not fit gives the
    // null UUID here. Column is the one to use when a mismatch has to be noticed.
    EXPECT_EQ(statement->ColumnUuid(5), CUUID());
    StoreValue value;
    StoreError error;
    // Columns count from 0, so 7 is the last of the eight and 8 is the first number outside. That
    // is a misuse by the caller and gets a different code from a value of the wrong kind.
    // Parameters, by contrast, count from 1.
    EXPECT_FALSE(statement->Column(8, EValueKind::int64, value, error));
    EXPECT_EQ(error.code, EStoreCode::misuse);
}

TEST(PgStorePlaceholderTest, OnlyPlaceholdersOutsideQuotesAndCommentsAreRewritten)
{
    struct SCase
    {
        const char* sql;
        const char* expected;
        int parameters;
    };
    // The count is the highest number used and not how many placeholders there are: ?2, ?1, ?12
    // gives 12. PostgreSQL nests block comments, so ?3 after the first closing mark is still
    // inside one. In an E string, a backslash keeps the next quote from ending it. A question mark
    // without a number stays, as PostgreSQL has operators written that way, and an unclosed quote
    // hides the rest of the text without an error.
    const std::vector<SCase> cases = {
        {"SELECT ?1", "SELECT $1", 1},
        {"SELECT ?2, ?1, ?12", "SELECT $2, $1, $12", 12},
        {"SELECT '?1', ?1", "SELECT '?1', $1", 1},
        {"SELECT 'it''s ?1', ?2", "SELECT 'it''s ?1', $2", 2},
        {"SELECT \"?1\"\"?2\" FROM t WHERE a = ?3", "SELECT \"?1\"\"?2\" FROM t WHERE a = $3", 3},
        {"SELECT ?1 -- ?2\n, ?3", "SELECT $1 -- ?2\n, $3", 3},
        {"SELECT /* ?1 /* ?2 */ ?3 */ ?4", "SELECT /* ?1 /* ?2 */ ?3 */ $4", 4},
        {"SELECT E'\\' ?1', ?2", "SELECT E'\\' ?1', $2", 2},
        {"SELECT $q$ ?1 $q$, ?2", "SELECT $q$ ?1 $q$, $2", 2},
        // The dialect's own placeholders count as well.
        {"SELECT $2 WHERE a = ?1", "SELECT $2 WHERE a = $1", 2},
        {"SELECT '$3', $1", "SELECT '$3', $1", 1},
        {"SELECT x ? y, ?", "SELECT x ? y, ?", 0},
        {"SELECT 'unclosed ?1", "SELECT 'unclosed ?1", 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.sql);
        // Starts at a value that no case expects, so that a count left unwritten shows up even
        // where 0 is right.
        int parameters = -1;
        EXPECT_EQ(RewritePgPlaceholders(c.sql, parameters), c.expected);
        EXPECT_EQ(parameters, c.parameters);
    }
}

// What Prepare refuses before the server sees the text: blanks, a second statement, and in a
// read transaction anything that changes rows. Quotes and comments hide what they hold.
TEST(PgStoreTextTest, StatementTextsAreCheckedByTheirCodeOutsideQuotesAndComments)
{
    struct SCase
    {
        const char* sql;
        bool readOnly;
        EStoreCode expected;
    };
    // Semicolons at the end are accepted, but anything after one, even a lone x, makes a second
    // statement. In a read, a change is found wherever it stands, such as inside WITH or after
    // EXPLAIN ANALYZE, and SET TRANSACTION is refused because it could lift the read-only mode.
    // FOR UPDATE passes here and is left for the server to refuse. An empty text is a misuse, not
    // a read-only error.
    const std::vector<SCase> cases = {
        {"SELECT 1", true, EStoreCode::ok},
        {"  select ';' || 'DELETE';; \n", true, EStoreCode::ok},
        {"(SELECT 1) UNION (SELECT 2)", true, EStoreCode::ok},
        {"SELECT \"update\" FROM t -- DELETE FROM t; SELECT 2", true, EStoreCode::ok},
        {"SELECT v FROM t /* ; INSERT */ WHERE v = ?1", true, EStoreCode::ok},
        {"SELECT v FROM t FOR UPDATE", true, EStoreCode::ok},
        {"WITH a AS (SELECT 1) SELECT * FROM a", true, EStoreCode::ok},
        {"SELECT $q$;$q$", true, EStoreCode::ok},
        {"WITH a AS (DELETE FROM t RETURNING v) SELECT * FROM a", true, EStoreCode::readOnly},
        {"EXPLAIN ANALYZE UPDATE t SET v = 1", true, EStoreCode::readOnly},
        {"insert into t (v) values (1)", true, EStoreCode::readOnly},
        {"SET TRANSACTION READ WRITE", true, EStoreCode::readOnly},
        {"CREATE TABLE u (x BIGINT)", true, EStoreCode::readOnly},
        {"insert into t (v) values (1)", false, EStoreCode::ok},
        {"SELECT 1; SELECT 2", false, EStoreCode::misuse},
        {"SELECT 1;x", false, EStoreCode::misuse},
        {" ; ", false, EStoreCode::misuse},
        {"-- nothing but a comment", false, EStoreCode::misuse},
        {"", true, EStoreCode::misuse},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.sql);
        StoreError error;
        // The return value and the code must agree: true goes with ok, false with a reason.
        EXPECT_EQ(CheckPgStatementText(c.sql, c.readOnly, error), c.expected == EStoreCode::ok);
        EXPECT_EQ(error.code, c.expected) << error.message;
    }
}

// A connection keeps what it read of each text, and checks it against each transaction's kind
// all the same; a text it refused it reads again, and refuses again.
TEST_F(PgStoreTest, ATextReadOnceIsCheckedForEveryTransaction)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint)"));
    const std::string insert = "INSERT INTO t VALUES (?1)";
    // The first round meets both texts new; the second meets them again, after the store has read
    // them. The reader ends with each round, which lets the next Write begin on this thread.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Write(insert, {StoreValue::Int64(round)}));
        std::unique_ptr<ITransaction> reader = m_store->Begin(ETransactionKind::read, m_error);
        ASSERT_TRUE(reader) << m_error.message;
        for (const auto& [sql, expected] : {std::pair{insert, EStoreCode::readOnly},
                                            std::pair{std::string("SELECT 1; SELECT 2"), EStoreCode::misuse}}) {
            StoreError error;
            EXPECT_EQ(reader->Prepare(sql, error), nullptr) << sql;
            EXPECT_EQ(error.code, expected) << sql << ": " << error.message;
        }
        // The count runs in the same transaction that has just refused two texts. A refusal by
        // Prepare leaves the transaction usable, unlike a failure reported by the server, which
        // ends it. Rounds 0 and 1 see 1 and 2 rows.
        EXPECT_EQ(ReadOne(*reader, "SELECT count(*) FROM t").AsInt64(), round + 1);
    }
}

TEST_F(PgStoreTest, APlaceholderInsideAQuotedLiteralStaysText)
{
    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(transaction) << m_error.message;
    // Of the four things that look like placeholders here, ?1 outside the quotes is the one that
    // counts. The literal, the column name and the comment keep theirs as written, so there is one
    // parameter, and the name and the value come back unchanged.
    std::unique_ptr<IStatement> statement = transaction->Prepare("SELECT '?1' AS \"?2\", ?1 || 'b' -- ?3\n", m_error);
    ASSERT_TRUE(statement) << m_error.message;
    EXPECT_EQ(statement->ParameterCount(), 1);
    ASSERT_TRUE(statement->BindText(1, "a", m_error));
    ASSERT_EQ(statement->Step(m_error), EStepResult::row) << m_error.message;
    EXPECT_EQ(statement->ColumnName(0), "?2");
    EXPECT_EQ(statement->ColumnValue(0), StoreValue::Text("?1"));
    EXPECT_EQ(statement->ColumnValue(1), StoreValue::Text("ab"));
}

TEST_F(PgStoreTest, ColumnNamesAreKnownBeforeTheFirstStep)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint, name text)"));
    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(transaction) << m_error.message;
    // The first query can never give a row and the second has a parameter that is not bound yet.
    // The names must therefore come from the server's description of the statement and not from a
    // row.
    for (const char* sql : {"SELECT * FROM t LIMIT 0", "SELECT * FROM t WHERE id = ?1"}) {
        SCOPED_TRACE(sql);
        std::unique_ptr<IStatement> statement = transaction->Prepare(sql, m_error);
        ASSERT_TRUE(statement) << m_error.message;
        ASSERT_EQ(statement->ColumnCount(), 2);
        EXPECT_EQ(statement->ColumnName(0), "id");
        EXPECT_EQ(statement->ColumnName(1), "name");
    }
    // A statement without parameters is checked as it is prepared.
    EXPECT_EQ(transaction->Prepare("SELECT * FROM missing", m_error), nullptr);
    // The prefix in the message shows that the failure came from preparing and not from a later
    // step. This check stands last because PostgreSQL accepts nothing more in a transaction after
    // an error.
    EXPECT_EQ(m_error.code, EStoreCode::error) << m_error.message;
    EXPECT_NE(m_error.message.find("prepare: "), std::string::npos) << m_error.message;
}

TEST_F(PgStoreTest, ValuesReadTheSameWhateverTheDatabasesOutputSettings)
{
    // Settings made with ALTER DATABASE apply to sessions that start afterwards. The fixture's
    // store may already hold a connection, so the test opens another store to be sure of the new
    // defaults.
    ASSERT_TRUE(Superuser("ALTER DATABASE " + m_database + " SET bytea_output = 'escape'; ALTER DATABASE " +
                          m_database + " SET extra_float_digits = 0"));
    std::unique_ptr<PgStore> store = OpenAnother();
    std::unique_ptr<ITransaction> transaction = store->Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(transaction) << m_error.message;
    // The text gives the parameters no type, so the server can learn it just from what is sent
    // with the bound values. Without that, the blob and the real would not come back as their own
    // kinds.
    std::unique_ptr<IStatement> statement = transaction->Prepare("SELECT ?1, ?2", m_error);
    ASSERT_TRUE(statement) << m_error.message;
    const StoreValue blob = StoreValue::Blob({0x00, 'a', 0x5C, 0xFF});
    // With extra_float_digits at 0 the server writes a double with 15 digits, and this one would
    // come back as 0.3. The store has to override the setting, or read in a form it does not
    // affect, for the comparison to hold.
    const StoreValue real = StoreValue::Real(0.1 + 0.2);
    ASSERT_TRUE(statement->BindAll({blob, real}, m_error)) << m_error.message;
    ASSERT_EQ(statement->Step(m_error), EStepResult::row) << m_error.message;
    EXPECT_EQ(statement->ColumnValue(0), blob);
    EXPECT_EQ(statement->ColumnValue(1), real);
}

TEST_F(PgStoreTest, ATextWithANulCharacterIsRefusedNotCut)
{
    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(transaction) << m_error.message;
    std::unique_ptr<IStatement> statement = transaction->Prepare("SELECT ?1", m_error);
    ASSERT_TRUE(statement) << m_error.message;
    // The length is given because the constructor without it would stop at the zero character and
    // make the text a. PostgreSQL cannot store that character in a text, and passed on as a C
    // string the value would be silently shortened.
    const std::string text("a\0b", 3);
    StoreError error;
    // Both ways to bind are tried, as each takes the text by its own path. The refusal happens
    // before anything is sent, so although the code is error, the transaction goes on.
    EXPECT_FALSE(statement->Bind(1, StoreValue::Text(text), error));
    EXPECT_EQ(error.code, EStoreCode::error) << error.message;
    EXPECT_FALSE(statement->BindText(1, text, error));
    EXPECT_EQ(error.code, EStoreCode::error) << error.message;
    // The statement and its transaction are still fine.
    ASSERT_TRUE(statement->BindText(1, "a", m_error));
    ASSERT_EQ(statement->Step(m_error), EStepResult::row) << m_error.message;
    EXPECT_EQ(statement->ColumnValue(0), StoreValue::Text("a"));
}

TEST_F(PgStoreTest, AStatementPreparedForOneKindRunsAgainWithAnother)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint PRIMARY KEY, v text)"));
    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::write, m_error);
    ASSERT_TRUE(transaction) << m_error.message;
    std::unique_ptr<IStatement> insert = transaction->Prepare("INSERT INTO t (id, v) VALUES (?1, ?2)", m_error);
    ASSERT_TRUE(insert);
    // The second parameter is null in the first run and a text in the second. The statement is
    // bound again straight after Run, without a Reset in between.
    ASSERT_TRUE(insert->BindAll({StoreValue::Int64(1), StoreValue::Null()}, m_error));
    ASSERT_TRUE(insert->Run(m_error)) << m_error.message;
    ASSERT_TRUE(insert->BindAll({StoreValue::Int64(2), StoreValue::Text("x")}, m_error));
    ASSERT_TRUE(insert->Run(m_error)) << m_error.message;
    // After this, just the first parameter is bound, and the missing second one runs as null.
    // Without clearing, the x of the run before would be inserted once more.
    insert->ClearBindings();
    ASSERT_TRUE(insert->BindInt64(1, 3, m_error));
    ASSERT_TRUE(insert->Run(m_error)) << m_error.message;
    ASSERT_TRUE(transaction->Commit(m_error)) << m_error.message;
    // count(v) leaves nulls out, so of the three rows just the second one counts. A binding left
    // over from that row would make this 2.
    EXPECT_EQ(ReadOne(*m_store, "SELECT count(v) FROM t").AsInt64(), 1);
}

TEST_F(PgStoreTest, TheStatementCacheKeepsToItsLimit)
{
    PgStoreSettings settings = m_settings;
    // With room for two, the four other texts prepared in each round push out the statement held
    // in kept. The object then has to have its text prepared again by itself when it next runs.
    settings.maxCachedStatements = 2;
    std::unique_ptr<PgStore> store = OpenAnother(settings);
    std::unique_ptr<ITransaction> transaction = store->Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(transaction) << m_error.message;
    // A statement whose prepared form was pushed out in between runs all the same.
    std::unique_ptr<IStatement> kept = transaction->Prepare("SELECT ?1 + 1", m_error);
    ASSERT_TRUE(kept) << m_error.message;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(kept->BindInt64(1, round, m_error));
        ASSERT_EQ(kept->Step(m_error), EStepResult::row) << m_error.message;
        EXPECT_EQ(kept->ColumnInt64(0), round + 1);
        kept->Reset();
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(ReadOne(*transaction, "SELECT " + std::to_string(n)).AsInt64(), n);
    }
    // This view lists the prepared statements of the session that asks. It has to be read in the
    // same transaction, and so on the same connection, as the statements above. A count above 2
    // would mean that statements dropped from the cache were never released on the server.
    EXPECT_EQ(ReadOne(*transaction, "SELECT count(*) FROM pg_prepared_statements").AsInt64(), 2);
}

TEST_F(PgStoreTest, AStatementOfAllColumnsRunsAgainAfterTheTableChanged)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint)"));
    ASSERT_TRUE(Write("INSERT INTO t VALUES (1)"));
    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::write, m_error);
    ASSERT_TRUE(transaction) << m_error.message;
    // Prepares the same text on each call, so the second call may meet the statement kept from the
    // first. PostgreSQL refuses to run a prepared statement whose result columns have changed, and
    // that error would abort the transaction, so the store has to prepare the text anew after the
    // ALTER TABLE.
    const auto columns = [&] {
        std::unique_ptr<IStatement> statement = transaction->Prepare("SELECT * FROM t", m_error);
        EXPECT_TRUE(statement && statement->Step(m_error) == EStepResult::row) << m_error.message;
        return statement ? statement->ColumnCount() : -1;
    };
    EXPECT_EQ(columns(), 1);
    ASSERT_TRUE(transaction->Execute("ALTER TABLE t ADD COLUMN name text", {}, m_error)) << m_error.message;
    EXPECT_EQ(columns(), 2);
    ASSERT_TRUE(transaction->Commit(m_error)) << m_error.message;
}

TEST_F(PgStoreTest, AStatementOfAllColumnsRecoversWhenAnotherStoreChangedTheTable)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint)"));
    ASSERT_TRUE(Write("INSERT INTO t VALUES (1)"));
    std::unique_ptr<PgStore> other = OpenAnother();
    // The transaction lives for one call, so each call may get the statement that the connection
    // kept from an earlier one. The result is -1 if any part fails, with the reason in error.
    const auto columns = [&](IRelationalStore& store, StoreError& error) {
        std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::read, error);
        std::unique_ptr<IStatement> statement = transaction ? transaction->Prepare("SELECT * FROM t", error) : nullptr;
        return statement && statement->Step(error) == EStepResult::row ? statement->ColumnCount() : -1;
    };
    EXPECT_EQ(columns(*m_store, m_error), 1) << m_error.message;
    // Within one store the change is known, so nothing fails.
    ASSERT_TRUE(Write("ALTER TABLE t ADD COLUMN a text"));
    EXPECT_EQ(columns(*m_store, m_error), 2) << m_error.message;
    // Another store's connection learns of it from the failure, once.
    EXPECT_EQ(columns(*other, m_error), 2) << m_error.message;
    ASSERT_TRUE(Write("ALTER TABLE t ADD COLUMN b text"));
    StoreError error;
    // The other store cannot know of the change yet, so either result is accepted here: 3 columns,
    // or -1 with a plain error from the outdated statement. The call after it has to succeed,
    // which shows that the outdated statement was dropped and not kept to fail again.
    const int seen = columns(*other, error);
    if (seen != 3) {
        EXPECT_EQ(error.code, EStoreCode::error) << error.message;
    }
    EXPECT_EQ(columns(*other, m_error), 3) << m_error.message;
}

TEST_F(PgStoreTest, AReaderKeepsItsSnapshotWhileAnotherStoreCommits)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint PRIMARY KEY)"));
    ASSERT_TRUE(Write("INSERT INTO t VALUES (1)"));
    std::unique_ptr<PgStore> other = OpenAnother();
    std::unique_ptr<ITransaction> reader = m_store->Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(reader) << m_error.message;
    // Counting before the other store writes makes sure that the snapshot is in place. PostgreSQL
    // takes it at the first query, and without this one the later count could rightly see both
    // rows.
    EXPECT_EQ(ReadOne(*reader, "SELECT count(*) FROM t").AsInt64(), 1);
    ASSERT_TRUE(Write(*other, "INSERT INTO t VALUES (2)"));
    EXPECT_EQ(ReadOne(*reader, "SELECT count(*) FROM t").AsInt64(), 1);
    // The reader has to end first, both to let go of its snapshot and because the next read begins
    // a transaction on the same store and thread.
    ASSERT_TRUE(reader->Commit(m_error)) << m_error.message;
    EXPECT_EQ(ReadOne(*m_store, "SELECT count(*) FROM t").AsInt64(), 2);
}

TEST_F(PgStoreTest, ReadsBegunInASharedSnapshotSeeWhatItsSharerSeesWhileItIsOpen)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint PRIMARY KEY)"));
    ASSERT_TRUE(Write("INSERT INTO t VALUES (1)"));
    std::unique_ptr<ITransaction> sharer = m_store->Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(sharer) << m_error.message;
    std::string snapshot;
    // The name is taken while the table has one row, and the second row is committed afterwards. A
    // read in the shared snapshot must therefore count 1, while an ordinary new read counts 2.
    ASSERT_TRUE(m_store->ShareSnapshot(*sharer, snapshot, m_error)) << m_error.message;
    ASSERT_FALSE(snapshot.empty());
    std::unique_ptr<PgStore> other = OpenAnother();
    ASSERT_TRUE(Write(*other, "INSERT INTO t VALUES (2)"));

    // On a thread of its own, as a thread has one transaction per store.
    const auto readInSnapshot = [&](const std::string& name, StoreError& error) {
        // Stays at -1 when the transaction could not begin, which no count can give. The callers
        // use that to tell a refused snapshot from an empty table.
        std::int64_t seen = -1;
        std::thread reader([&] {
            std::unique_ptr<ITransaction> transaction = m_store->BeginInSnapshot(name, error);
            if (!transaction)
                return;
            seen = ReadOne(*transaction, "SELECT count(*) FROM t").AsInt64();
            // As read-only as any read.
            StoreError refused;
            EXPECT_FALSE(transaction->Execute("INSERT INTO t VALUES (3)", {}, refused));
            EXPECT_EQ(refused.code, EStoreCode::readOnly) << refused.message;
        });
        // The thread writes to seen and error, which belong to this side, so they may be read just
        // after the join.
        reader.join();
        return seen;
    };
    StoreError error;
    // Done twice because using a snapshot does not use it up: several readers can begin in it for
    // as long as the sharer stays open.
    EXPECT_EQ(readInSnapshot(snapshot, error), 1) << error.message;
    EXPECT_EQ(readInSnapshot(snapshot, error), 1) << error.message;
    EXPECT_EQ(ReadOne(*other, "SELECT count(*) FROM t").AsInt64(), 2);

    // Once the sharer ended, its snapshot is gone.
    sharer.reset();
    // The name is still well formed, so this time the server is asked and refuses it, which gives
    // error. The malformed names below are turned down before that with misuse.
    EXPECT_EQ(readInSnapshot(snapshot, error), -1);
    EXPECT_EQ(error.code, EStoreCode::error) << error.message;

    // Texts that name no snapshot never reach the server's text.
    for (const std::string& name : {std::string(), std::string("1'; DROP TABLE t; --"), snapshot + " "}) {
        error.Clear();
        EXPECT_EQ(readInSnapshot(name, error), -1) << name;
        EXPECT_EQ(error.code, EStoreCode::misuse) << name << ": " << error.message;
    }
    // A write's snapshot is not one snapshot for its whole life.
    std::unique_ptr<ITransaction> writer = m_store->Begin(ETransactionKind::write, m_error);
    ASSERT_TRUE(writer) << m_error.message;
    EXPECT_FALSE(m_store->ShareSnapshot(*writer, snapshot, m_error));
    EXPECT_EQ(m_error.code, EStoreCode::misuse) << m_error.message;
    // snapshot held the earlier name until this call. A failed ShareSnapshot empties it, so a
    // caller that overlooks the result is not left with an old name.
    EXPECT_TRUE(snapshot.empty());
    writer.reset();
    EXPECT_EQ(ReadOne(*m_store, "SELECT count(*) FROM t").AsInt64(), 2);
}

TEST_F(PgStoreTest, WritersOfTwoStoresAreSerialised)
{
    ASSERT_TRUE(Write("CREATE TABLE counter (n bigint NOT NULL)"));
    ASSERT_TRUE(Write("INSERT INTO counter VALUES (0)"));
    std::unique_ptr<PgStore> other = OpenAnother();
    constexpr int kIncrements = 200;
    std::atomic<int> failures{0};
    // Reads the number in one statement and writes it back in another. If two writers could
    // overlap, both might read 5 and both write 6, and one increment would be lost. The lock must
    // therefore be held from Begin on, and the read must already see what the previous writer
    // committed.
    const auto increment = [&](PgStore& store) {
        for (int i = 0; i < kIncrements; ++i) {
            StoreError error;
            std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
            std::unique_ptr<IStatement> read =
                transaction ? transaction->Prepare("SELECT n FROM counter", error) : nullptr;
            if (!read || read->Step(error) != EStepResult::row) {
                ++failures;
                continue;
            }
            const std::int64_t n = read->ColumnInt64(0);
            if (!transaction->Execute("UPDATE counter SET n = ?1", {StoreValue::Int64(n + 1)}, error) ||
                !transaction->Commit(error))
                ++failures;
        }
    };
    {
        std::thread first([&] { increment(*m_store); });
        std::thread second([&] { increment(*other); });
        first.join();
        second.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // Two threads with 200 increments each have to give exactly 400. A smaller number means lost
    // updates, even when no call reported an error.
    EXPECT_EQ(ReadOne(*m_store, "SELECT n FROM counter").AsInt64(), 2 * kIncrements);
}

TEST_F(PgStoreTest, AWriterWaitsForTheBusyTimeoutThenFails)
{
    PgStoreSettings impatient = m_settings;
    // Short enough to keep the test quick. The checks below allow some slack: at least 250 ms
    // shows that the writer really waited, and the 3 seconds above leave room for a slow machine
    // while still catching a wait that ignores the setting.
    impatient.busyTimeout = 300ms;
    std::unique_ptr<PgStore> other = OpenAnother(impatient);
    std::unique_ptr<ITransaction> holder = m_store->Begin(ETransactionKind::write, m_error);
    ASSERT_TRUE(holder) << m_error.message;

    // A bulk write takes the same lock as a plain one, so both have to wait. They run on the
    // holder's thread without being refused as nested, because they belong to another store
    // object.
    for (const ETransactionKind kind : {ETransactionKind::write, ETransactionKind::bulkWrite}) {
        const auto start = std::chrono::steady_clock::now();
        StoreError error;
        EXPECT_EQ(other->Begin(kind, error), nullptr);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(error.code, EStoreCode::busy) << error.message;
        EXPECT_GE(waited, 250ms);
        EXPECT_LT(waited, 3s);
    }
    // Readers do not wait for the writer.
    StoreError error;
    // The transaction is a temporary that ends with this statement, which leaves the thread free
    // to begin a write on the same store below.
    EXPECT_NE(other->Begin(ETransactionKind::read, error), nullptr) << error.message;

    // Once the holder is done, the lock is free again.
    holder.reset();
    std::unique_ptr<ITransaction> writer = other->Begin(ETransactionKind::write, error);
    ASSERT_TRUE(writer) << error.message;
    EXPECT_TRUE(writer->Commit(error)) << error.message;
}

TEST_F(PgStoreTest, OneThreadHasOneTransactionPerStore)
{
    std::unique_ptr<PgStore> other = OpenAnother();
    std::unique_ptr<ITransaction> first = m_store->Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(first) << m_error.message;
    // The kind makes no difference: a second transaction is refused even if both would only read.
    // The answer is nested and not busy, since waiting could never help a thread that waits for
    // itself.
    for (const ETransactionKind kind : {ETransactionKind::read, ETransactionKind::write}) {
        StoreError error;
        EXPECT_EQ(m_store->Begin(kind, error), nullptr);
        EXPECT_EQ(error.code, EStoreCode::nested) << error.message;
    }
    StoreError error;
    // The rule counts per store and per thread. This line varies the store and the thread below
    // varies the thread, and both may begin while first is still open.
    EXPECT_NE(other->Begin(ETransactionKind::read, error), nullptr) << error.message;
    std::thread([&] {
        StoreError threadError;
        EXPECT_NE(m_store->Begin(ETransactionKind::read, threadError), nullptr) << threadError.message;
    }).join();
    // Ending the transaction frees the thread's place, even without a commit.
    first.reset();
    EXPECT_NE(m_store->Begin(ETransactionKind::read, error), nullptr) << error.message;
}

TEST_F(PgStoreTest, AFailedStatementEndsItsTransactionWithTheMappedCode)
{
    ASSERT_TRUE(Write("CREATE TABLE parent (id bigint PRIMARY KEY)"));
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint PRIMARY KEY, v text NOT NULL, p bigint REFERENCES parent (id),"
                      " CHECK (length(v) < 5))"));
    ASSERT_TRUE(Write("INSERT INTO t (id, v) VALUES (1, 'a')"));
    struct SCase
    {
        const char* name;
        ETransactionKind kind;
        const char* sql;
        std::vector<StoreValue> parameters;
        EStoreCode expected;
    };
    // Each case breaks one rule of the table: id 1 is taken, v may not be null, no parent 9
    // exists, and too long has 8 characters where fewer than 5 are allowed. The expected codes
    // show that the four kinds of constraint share one code, while a missing table and a wrong
    // type are plain errors.
    const std::vector<SCase> cases = {
        {"primary key",
         ETransactionKind::write,
         "INSERT INTO t (id, v) VALUES (?1, ?2)",
         {StoreValue::Int64(1), StoreValue::Text("b")},
         EStoreCode::constraint},
        {"not null",
         ETransactionKind::write,
         "INSERT INTO t (id, v) VALUES (?1, ?2)",
         {StoreValue::Int64(2), StoreValue::Null()},
         EStoreCode::constraint},
        {"foreign key",
         ETransactionKind::write,
         "INSERT INTO t (id, v, p) VALUES (?1, 'c', ?2)",
         {StoreValue::Int64(3), StoreValue::Int64(9)},
         EStoreCode::constraint},
        {"check",
         ETransactionKind::write,
         "UPDATE t SET v = ?1",
         {StoreValue::Text("too long")},
         EStoreCode::constraint},
        {"missing table",
         ETransactionKind::write,
         "DELETE FROM missing WHERE id = ?1",
         {StoreValue::Int64(1)},
         EStoreCode::error},
        // Prepare refuses a plain change in a read already; a row lock is a change the server
        // alone refuses.
        {"change in a read",
         ETransactionKind::read,
         "SELECT v FROM t WHERE id = ?1 FOR UPDATE",
         {StoreValue::Int64(1)},
         EStoreCode::readOnly},
        {"text for an integer",
         ETransactionKind::write,
         "UPDATE t SET id = ?1",
         {StoreValue::Text("x")},
         EStoreCode::error},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ITransaction> transaction = m_store->Begin(c.kind, m_error);
        ASSERT_TRUE(transaction) << m_error.message;
        // Something done before the failure goes with it.
        if (IsWrite(c.kind)) {
            // Every write case inserts the same id 100. If the row of one case survived its
            // failure, the next case would already fail here on the primary key.
            ASSERT_TRUE(transaction->Execute("INSERT INTO t (id, v) VALUES (100, 'z')", {}, m_error))
                << m_error.message;
        }
        // Prepared while the transaction is still good, to show that the failure of one statement
        // also stops the others of the same transaction.
        std::unique_ptr<IStatement> other = transaction->Prepare("SELECT v FROM t WHERE id = ?1", m_error);
        ASSERT_TRUE(other) << m_error.message;
        StoreError error;
        EXPECT_FALSE(transaction->Execute(c.sql, c.parameters, error));
        EXPECT_EQ(error.code, c.expected) << error.message;
        // From here on the transaction is over: preparing, binding, stepping and committing are
        // all refused. The code is misuse and no longer the original reason, so a caller has to
        // keep the first error.
        EXPECT_FALSE(transaction->IsActive());
        StoreError later;
        EXPECT_EQ(transaction->Prepare("SELECT 1", later), nullptr);
        EXPECT_EQ(later.code, EStoreCode::misuse);
        EXPECT_FALSE(other->Bind(1, StoreValue::Int64(1), later));
        EXPECT_EQ(later.code, EStoreCode::misuse);
        EXPECT_EQ(other->Step(later), EStepResult::error);
        EXPECT_FALSE(transaction->Commit(later));
        EXPECT_EQ(later.code, EStoreCode::misuse);
    }
    // Nothing of the failed transactions stayed, and the store goes on.
    EXPECT_EQ(ReadOne(*m_store, "SELECT count(*) FROM t").AsInt64(), 1);
    EXPECT_TRUE(Write("INSERT INTO t (id, v) VALUES (2, 'b')"));
}

// Rows enough that the server is still sending them after the first steps.
constexpr int kManyRows = 20000;
// The row count is written out in this text and again in the query of another case below, so a
// change of kManyRows has to be made in all three places. The repeated x makes the result about 2
// MB, which keeps it from arriving as a whole with the first row.
constexpr const char* kManyRowsQuery = "SELECT g, repeat('x', 100) FROM generate_series(1, 20000) g";

// A statement's rows are read as they come. Whatever the transaction runs between its steps,
// they go on from where they were, in order, and what ran between did as it would alone.
TEST_F(PgStoreTest, RowsStillComingGoOnAfterWhatRunsBetweenTheirSteps)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint)"));
    struct SCase
    {
        const char* name;
        ETransactionKind kind;
        // Runs after three rows of the outer statement have been read. It gets the same
        // transaction, so its work shares one server connection with the rows still on their way.
        std::function<void(ITransaction&)> between;
    };
    const std::vector<SCase> cases = {
        {"a query", ETransactionKind::read,
         [](ITransaction& transaction) { EXPECT_EQ(ReadOne(transaction, "SELECT 7").AsInt64(), 7); }},
        {"a change", ETransactionKind::write,
         [](ITransaction& transaction) {
             StoreError error;
             EXPECT_TRUE(transaction.Execute("INSERT INTO t VALUES (?1)", {StoreValue::Int64(1)}, error))
                 << error.message;
         }},
        {"a text never prepared", ETransactionKind::read,
         [](ITransaction& transaction) { EXPECT_EQ(ReadOne(transaction, "SELECT 8 AS never_prepared").AsInt64(), 8); }},
        {"the column names of a statement not run", ETransactionKind::read,
         [](ITransaction& transaction) {
             StoreError error;
             std::unique_ptr<IStatement> statement = transaction.Prepare("SELECT ?1 AS a, 2 AS b", error);
             ASSERT_TRUE(statement) << error.message;
             EXPECT_EQ(statement->ColumnCount(), 2);
             EXPECT_EQ(statement->ColumnName(1), "b");
         }},
        {"all the rows of another statement", ETransactionKind::read,
         [](ITransaction& transaction) {
             StoreError error;
             std::unique_ptr<IStatement> other =
                 transaction.Prepare("SELECT g FROM generate_series(1, 20000) g", error);
             ASSERT_TRUE(other) << error.message;
             std::int64_t sum = 0;
             // The callback returns true to go on to the next row. The expected sum is 20000 *
             // 20001 / 2 = 200010000, so a row lost or read twice would show.
             EXPECT_TRUE(other->ForEachRow(error, [&](const IStatement& row) {
                 sum += row.ColumnInt64(0);
                 return true;
             })) << error.message;
             EXPECT_EQ(sum, std::int64_t{kManyRows} * (kManyRows + 1) / 2);
         }},
        {"some rows of another statement", ETransactionKind::read,
         [](ITransaction& transaction) {
             StoreError error;
             // Leaves this statement unfinished too, so that two runs with unread rows exist at
             // once. Its remaining rows have to be disposed of without taking any from the outer
             // statement.
             std::unique_ptr<IStatement> other = transaction.Prepare(kManyRowsQuery, error);
             ASSERT_TRUE(other) << error.message;
             ASSERT_EQ(other->Step(error), EStepResult::row) << error.message;
             EXPECT_EQ(other->ColumnInt64(0), 1);
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ITransaction> transaction = m_store->Begin(c.kind, m_error);
        ASSERT_TRUE(transaction) << m_error.message;
        std::unique_ptr<IStatement> rows = transaction->Prepare(kManyRowsQuery, m_error);
        ASSERT_TRUE(rows) << m_error.message;
        // Counts the rows read over both loops. It is 3 after the first, so ForEachRow has to go
        // on with row 4 and not start again at 1, and the callback checks each number in turn up
        // to 20000.
        int read = 0;
        for (; read < 3; ++read) {
            ASSERT_EQ(rows->Step(m_error), EStepResult::row) << m_error.message;
            EXPECT_EQ(rows->ColumnInt64(0), read + 1);
        }
        c.between(*transaction);
        // The current row stays readable.
        EXPECT_EQ(rows->ColumnInt64(0), 3);
        EXPECT_TRUE(rows->ForEachRow(m_error, [&](const IStatement& row) {
            EXPECT_EQ(row.ColumnInt64(0), ++read);
            return true;
        })) << m_error.message;
        EXPECT_EQ(read, kManyRows);
        EXPECT_TRUE(transaction->Commit(m_error)) << m_error.message;
    }
    // Of the six cases, one inserts a row and commits it. A count of 2 would mean that the change
    // was sent again while the outer rows were being read.
    EXPECT_EQ(ReadOne(*m_store, "SELECT count(*) FROM t").AsInt64(), 1);
}

// A run left before its end is passed over: a statement reset runs from its first row again,
// and whatever the transaction does next does as it would.
TEST_F(PgStoreTest, ARunLeftBeforeItsEndIsPassedOver)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint)"));
    struct SCase
    {
        const char* name;
        // The statement is passed as a reference to its owning pointer, so that a case can destroy
        // it and not just reset it.
        std::function<void(std::unique_ptr<IStatement>&, ITransaction&)> leave;
    };
    const std::vector<SCase> cases = {
        {"reset and run again",
         [](std::unique_ptr<IStatement>& rows, ITransaction&) {
             rows->Reset();
             StoreError error;
             ASSERT_EQ(rows->Step(error), EStepResult::row) << error.message;
             EXPECT_EQ(rows->ColumnInt64(0), 1);
         }},
        {"destroyed", [](std::unique_ptr<IStatement>& rows, ITransaction&) { rows.reset(); }},
        {"kept to the commit", [](std::unique_ptr<IStatement>&, ITransaction&) {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::write, m_error);
        ASSERT_TRUE(transaction) << m_error.message;
        std::unique_ptr<IStatement> rows = transaction->Prepare(kManyRowsQuery, m_error);
        ASSERT_TRUE(rows) << m_error.message;
        // Two steps are taken before leaving. After a reset, a statement that went on instead of
        // starting over would give 3, where the first case expects 1.
        ASSERT_EQ(rows->Step(m_error), EStepResult::row) << m_error.message;
        ASSERT_EQ(rows->Step(m_error), EStepResult::row) << m_error.message;
        c.leave(rows, *transaction);
        EXPECT_TRUE(transaction->Execute("INSERT INTO t VALUES (1)", {}, m_error)) << m_error.message;
        EXPECT_TRUE(transaction->Commit(m_error)) << m_error.message;
    }
    // One row from each of the three cases: the insert after the abandoned rows worked, and so did
    // its commit.
    EXPECT_EQ(ReadOne(*m_store, "SELECT count(*) FROM t").AsInt64(), std::int64_t{3});
    // A transaction rolled back with rows still coming leaves its connection ready.
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
        ASSERT_TRUE(transaction) << m_error.message;
        // There is no commit here. At the end of the round the statement is destroyed first, being
        // declared last, and then the transaction rolls back. The second round and the count after
        // the loop show that the store can still begin transactions afterwards.
        std::unique_ptr<IStatement> rows = transaction->Prepare(kManyRowsQuery, m_error);
        ASSERT_TRUE(rows && rows->Step(m_error) == EStepResult::row) << m_error.message;
    }
    EXPECT_EQ(ReadOne(*m_store, "SELECT count(*) FROM t").AsInt64(), std::int64_t{3});
}

// A failure of the server's after some rows fails the step that comes to it, or else the first
// thing the transaction sends after them, with the server's code; either way the transaction
// ends there.
TEST_F(PgStoreTest, AFailureAfterSomeRowsFailsWhatComesToItFirst)
{
    // Row g = 5000 divides by zero. The 4999 rows before it are good, so the server can have sent
    // some of them before it finds the failure.
    constexpr const char* kFailing = "SELECT 1 / (5000 - g) FROM generate_series(1, 10000) g";
    struct SCase
    {
        const char* name;
        // Sends something after the first row; false when that failed.
        std::function<bool(ITransaction&, StoreError&)> between;
    };
    // The null function of the first case means that nothing is sent in between, and the steps
    // themselves run into the error. In the other cases the failure belongs to the abandoned rows,
    // although it is another call that reports it.
    const std::vector<SCase> cases = {
        {"the steps come to it", nullptr},
        {"a prepared query first",
         [](ITransaction& transaction, StoreError& error) {
             std::unique_ptr<IStatement> statement = transaction.Prepare("SELECT 7", error);
             return statement && statement->Step(error) == EStepResult::row;
         }},
        {"a statement prepared anew first",
         [](ITransaction& transaction, StoreError& error) {
             std::unique_ptr<IStatement> statement = transaction.Prepare("SELECT ?1 + 1 AS anew", error);
             return statement && statement->BindInt64(1, 1, error) && statement->Step(error) == EStepResult::row;
         }},
        {"the commit first", [](ITransaction& transaction, StoreError& error) { return transaction.Commit(error); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
        ASSERT_TRUE(transaction) << m_error.message;
        // Prepared before, so that running it again sends nothing but the run.
        EXPECT_EQ(ReadOne(*transaction, "SELECT 7").AsInt64(), 7);
        // Taking one row shows that the run began well. The failure lies some thousand rows ahead,
        // so it has not been reported to the caller at this point.
        std::unique_ptr<IStatement> rows = transaction->Prepare(kFailing, m_error);
        ASSERT_TRUE(rows) << m_error.message;
        ASSERT_EQ(rows->Step(m_error), EStepResult::row) << m_error.message;
        StoreError error;
        if (c.between) {
            EXPECT_FALSE(c.between(*transaction, error));
        } else {
            // Starts at 1 for the row read above. With g = 5000 failing, the steps have to give
            // exactly 4999 rows before the error: those already received are delivered first and
            // not thrown away.
            int read = 1;
            EStepResult step = EStepResult::row;
            while ((step = rows->Step(error)) == EStepResult::row)
                ++read;
            EXPECT_EQ(step, EStepResult::error);
            EXPECT_EQ(read, 4999);
        }
        EXPECT_EQ(error.code, EStoreCode::error) << error.message;
        EXPECT_NE(error.message.find("division by zero"), std::string::npos) << error.message;
        EXPECT_FALSE(transaction->IsActive());
    }
    // The failed transaction of the last case has ended with the loop, and a new one begins
    // normally. The failure ends its transaction but not the store.
    EXPECT_EQ(ReadOne(*m_store, "SELECT 1").AsInt64(), 1);
}

TEST_F(PgStoreTest, RolledBackAndCommittedChangesAreAsAsked)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint PRIMARY KEY)"));
    {
        // Goes out of scope without a commit, which rolls the insert back. Id 1 therefore takes no
        // part in the counts below.
        std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::write, m_error);
        ASSERT_TRUE(transaction && transaction->Execute("INSERT INTO t VALUES (1)", {}, m_error)) << m_error.message;
    }
    {
        std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::bulkWrite, m_error);
        ASSERT_TRUE(transaction) << m_error.message;
        std::unique_ptr<IStatement> insert = transaction->Prepare("INSERT INTO t VALUES (?1)", m_error);
        for (int i = 2; i <= 4; ++i)
            ASSERT_TRUE(insert->BindInt64(1, i, m_error) && insert->Run(m_error)) << m_error.message;
        // A bulk write does not wait until its commit has reached the disk. A server crash right
        // afterwards may lose such a commit, though it does not damage the database. The check
        // after the transaction finds the setting on again, so it must not stay behind on the
        // connection and weaken later plain writes.
        EXPECT_EQ(ReadOne(*transaction, "SHOW synchronous_commit").AsText(), "off");
        std::unique_ptr<IStatement> remove = transaction->Prepare("DELETE FROM t WHERE id > ?1", m_error);
        ASSERT_TRUE(remove->BindInt64(1, 2, m_error) && remove->Run(m_error)) << m_error.message;
        // Ids 2, 3 and 4 were inserted in this transaction, and id > 2 matches two of them. Id 2
        // remains and is the single row counted below.
        EXPECT_EQ(remove->ChangedRows(), 2);
        ASSERT_TRUE(transaction->Commit(m_error)) << m_error.message;
    }
    EXPECT_EQ(ReadOne(*m_store, "SELECT count(*) FROM t").AsInt64(), 1);
    EXPECT_EQ(ReadOne(*m_store, "SHOW synchronous_commit").AsText(), "on");
    // The counter goes up once per committed write, however many statements it held: once for the
    // CREATE TABLE and once for the bulk write. The transaction rolled back at the start adds
    // nothing.
    EXPECT_EQ(ReadOne(*m_store, "SELECT version FROM kez_store").AsInt64(), 2);
}

TEST_F(PgStoreTest, DataVersionChangesAfterACommitAndStaysWithoutOne)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint PRIMARY KEY)"));
    std::unique_ptr<PgStore> other = OpenAnother();
    const std::int64_t before = DataVersion(*m_store);
    // No commit anywhere, so no change, however often it is asked.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(DataVersion(*m_store), before);
    // Another store's read ends a transaction too, but changes nothing. It must not count as a
    // change, or readers would keep waking each other.
    ReadOne(*other, "SELECT count(*) FROM t");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(DataVersion(*m_store), before);

    ASSERT_TRUE(Write(*other, "INSERT INTO t VALUES (1)"));
    // The other store's commit becomes known through a notification, so this has to wait for it.
    // The number may just go up, as the next check demands, so that a caller can tell newer from
    // older.
    ASSERT_TRUE(VersionChangesFrom(*m_store, before));
    const std::int64_t afterOther = DataVersion(*m_store);
    EXPECT_GT(afterOther, before);
    // The store's own commit is seen at once, without waiting for its notification.
    ASSERT_TRUE(Write("INSERT INTO t VALUES (2)"));
    EXPECT_NE(DataVersion(*m_store), afterOther);
}

TEST_F(PgStoreTest, ANotifyFromARoleWithoutRightsOnlyWakesARead)
{
    ASSERT_TRUE(Superuser("CREATE ROLE " + Intruder() + " LOGIN"));
    PgConnectionValues intruderValues = m_cluster->Connection(m_database);
    // The same server and database, with another user. The role has been given no rights, so it
    // stands for any client that can merely log in.
    intruderValues.Set("user", Intruder());
    RawConnection intruder(intruderValues);
    ASSERT_TRUE(intruder.IsOpen()) << intruder.Problem();
    const std::string channel = PgChannel(m_schema);

    // Used directly and not through the store, because it counts its reads of the counter. That
    // makes it visible whether an answer came from the database or from memory.
    PgListener listener(m_settings, m_schema);
    std::int64_t version = 0;
    ASSERT_TRUE(listener.Read(version, m_error)) << m_error.message;
    const std::int64_t before = version;
    // The first call has to ask the database. The second gives the remembered number, since
    // nothing has arrived in the meantime.
    EXPECT_EQ(listener.Reads(), 1u);
    ASSERT_TRUE(listener.Read(version, m_error));
    EXPECT_EQ(listener.Reads(), 1u) << "read again without a notification";

    // The role may send a notification but changes nothing with it.
    ASSERT_TRUE(intruder.Run("NOTIFY " + channel + ", '999'"));
    // Polls because the notification takes a moment to arrive. The count must be exactly 2: one
    // notification causes one more read, and the many polls around it cause none. If the listener
    // read on every call, the count would pass 2 and the wait would fail.
    ASSERT_TRUE(Eventually([&] { return listener.Read(version, m_error) && listener.Reads() == 2u; }));
    // The 999 sent with the notification is not taken as the version. The message makes the
    // listener look, and the number itself comes from a table this role cannot change.
    EXPECT_EQ(version, before);
    std::string problem;
    EXPECT_FALSE(intruder.Run("UPDATE " + QuoteSqlIdentifier(m_schema) + ".kez_store SET version = 999", &problem));
    EXPECT_NE(problem.find("permission denied"), std::string::npos) << problem;

    // A change of the counter without a notification is not seen until one comes: it is the
    // notification that makes the listener ask.
    ASSERT_TRUE(Superuser("UPDATE " + QuoteSqlIdentifier(m_schema) + ".kez_store SET version = version + 1"));
    // Gives a notification time to arrive if one had been sent after all, so that the check below
    // does not pass merely by being early.
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(listener.Read(version, m_error));
    EXPECT_EQ(version, before);
    // This form takes the channel as a string and uses it exactly, while NOTIFY above folds an
    // unquoted name to lower case. Both reach the listener, so the channel name has to be a plain
    // lower-case identifier.
    ASSERT_TRUE(intruder.Run("SELECT pg_notify('" + channel + "', '')"));
    EXPECT_TRUE(Eventually([&] { return listener.Read(version, m_error) && version != before; }));
}

TEST_F(PgStoreTest, AnotherOriginRenewsTheEpoch)
{
    // The epoch marks one continuous history of the data. As text it is 32 hexadecimal digits,
    // which is 16 bytes.
    const std::string epoch = Epoch(*m_store);
    EXPECT_EQ(epoch.size(), 32u);
    EXPECT_EQ(epoch.find_first_not_of("0123456789abcdef"), std::string::npos) << epoch;
    const std::string origin = ReadOne(*m_store, "SELECT origin FROM kez_store").AsText();
    // The origin starts with the database's own number and a slash, so a database that was
    // restored or copied under a new number can be recognised. Searching backwards from position 0
    // is a test for a prefix.
    const std::string oid =
        ReadOne(*m_store, "SELECT oid::text FROM pg_database WHERE datname = current_database()").AsText();
    // The cluster's superuser may read the timeline too.
    EXPECT_EQ(origin.rfind(oid + "/", 0), 0u) << origin;
    const std::int64_t version = DataVersion(*m_store);

    // A store opened on the same database keeps the epoch.
    EXPECT_EQ(Epoch(*OpenAnother()), epoch);

    // As if the database had been restored elsewhere: the next new connection renews it.
    ASSERT_TRUE(Superuser("UPDATE " + QuoteSqlIdentifier(m_schema) + ".kez_store SET origin = 'elsewhere'"));
    std::unique_ptr<PgStore> other = OpenAnother();
    const std::string renewed = Epoch(*other);
    EXPECT_NE(renewed, epoch);
    EXPECT_EQ(renewed.size(), 32u);
    // The first store sees the new epoch although it did not renew it, because the epoch is read
    // from the database and not remembered since the opening. The origin is put right in the same
    // step, as the next check shows, so the following connection does not renew the epoch again.
    EXPECT_EQ(Epoch(*m_store), renewed);
    EXPECT_EQ(ReadOne(*m_store, "SELECT origin FROM kez_store").AsText(), origin);
    EXPECT_TRUE(VersionChangesFrom(*m_store, version));

    // A restore to an older version number with another epoch still reads as a change.
    const std::int64_t current = DataVersion(*m_store);
    // The counter falls to 0 and the epoch changes, as after restoring an old backup. A
    // superuser's update sends no notification, so one is added by hand; without it the listener
    // would have no reason to look.
    ASSERT_TRUE(Superuser("UPDATE " + QuoteSqlIdentifier(m_schema) +
                          ".kez_store SET version = 0, epoch = '\\x00'; SELECT pg_notify('" + PgChannel(m_schema) +
                          "', '')"));
    ASSERT_TRUE(VersionChangesFrom(*m_store, current));
    // The number the store gives out still rises although the counter in the table fell. It is
    // therefore not the table's counter itself, and a caller may rely on a larger number meaning a
    // later state.
    EXPECT_GT(DataVersion(*m_store), current);
}

TEST_F(PgStoreTest, ABrokenConnectionIsNotUsedAgain)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint PRIMARY KEY)"));
    // Asking for the version first makes sure that the listening connection exists, so that it is
    // cut along with the others.
    const std::int64_t version = DataVersion(*m_store);
    // Ends the sessions of this database alone, as the cluster may serve other programs, and
    // spares the one that runs this statement.
    ASSERT_TRUE(Superuser("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                          " WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    std::this_thread::sleep_for(200ms);
    {
        StoreError error;
        std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        // Begin has to notice the dead connection and replace it without trouble for the caller. A
        // leftover error from the discarded connection would mislead one who looks at the code
        // after a success.
        EXPECT_TRUE(error.IsOk()) << error.message;
        ASSERT_TRUE(transaction->Execute("INSERT INTO t VALUES (1)", {}, error)) << error.message;
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
    }
    EXPECT_EQ(ReadOne(*m_store, "SELECT count(*) FROM t").AsInt64(), 1);
    // The listening connection is made again too, and the commit above reads as a change.
    EXPECT_TRUE(VersionChangesFrom(*m_store, version));
}

TEST_F(PgStoreTest, CopySchemaCopiesRowsIndexesAndKeys)
{
    ASSERT_TRUE(Write("CREATE TABLE parent (id bigint PRIMARY KEY, name text NOT NULL)"));
    ASSERT_TRUE(Write("CREATE UNIQUE INDEX parent_name ON parent (name)"));
    ASSERT_TRUE(Write("CREATE TABLE child (id bigint PRIMARY KEY, parent bigint NOT NULL REFERENCES parent (id))"));
    ASSERT_TRUE(Write("INSERT INTO parent VALUES (1, 'a'), (2, 'b')"));
    ASSERT_TRUE(Write("INSERT INTO child VALUES (10, 1), (11, 2), (12, 2)"));

    // Has a space and quotes like the source's name, so both names must be quoted wherever the
    // copy puts them into SQL.
    const std::string target = "copy of \"one\"";
    ASSERT_TRUE(PgStore::CopySchema(m_settings, m_schema, target, m_error)) << m_error.message;
    PgStore copy(m_settings);
    ASSERT_TRUE(copy.Open(target, EOpenMode::openExisting, m_error)) << m_error.message;
    EXPECT_EQ(ReadOne(copy, "SELECT string_agg(id || ':' || name, ',' ORDER BY id) FROM parent").AsText(), "1:a,2:b");
    EXPECT_EQ(ReadOne(copy, "SELECT count(*) FROM child").AsInt64(), 3);
    // The copy goes its own way from here on. With the source's epoch, equal version numbers in
    // the two could be mistaken for equal data.
    EXPECT_NE(Epoch(copy), Epoch(*m_store));
    // Just the copy's schema is searched, and there parent_name is the one index whose name
    // contains name. The indexes behind the primary keys are called parent_pkey and child_pkey by
    // default and do not match.
    EXPECT_EQ(ReadOne(copy, "SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema()"
                            " AND indexname LIKE '%name%'")
                  .AsInt64(),
              1);

    // The copy's constraints hold on the copy's own rows.
    struct SCase
    {
        const char* sql;
        EStoreCode expected;
    };
    // The first case needs the unique index and the other two the foreign key. The last one is the
    // sharpest: if the copied child table still referred to the source's parent, deleting parent 1
    // in the copy would succeed, although the copied child 10 points to it.
    const std::vector<SCase> cases = {
        {"INSERT INTO parent VALUES (3, 'a')", EStoreCode::constraint},
        {"INSERT INTO child VALUES (13, 3)", EStoreCode::constraint},
        {"DELETE FROM parent WHERE id = 1", EStoreCode::constraint},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.sql);
        StoreError error;
        std::unique_ptr<ITransaction> transaction = copy.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        EXPECT_FALSE(transaction->Execute(c.sql, {}, error));
        EXPECT_EQ(error.code, c.expected) << error.message;
    }
    // The source is its own: a change of the copy is not one of the source.
    ASSERT_TRUE(Write(copy, "DELETE FROM child WHERE id = 12"));
    EXPECT_EQ(ReadOne(*m_store, "SELECT count(*) FROM child").AsInt64(), 3);

    StoreError error;
    // An existing target is refused and not overwritten or added to. A missing source is reported
    // as notFound, and the open below shows that no empty target was created for it.
    EXPECT_FALSE(PgStore::CopySchema(m_settings, m_schema, target, error));
    EXPECT_EQ(error.code, EStoreCode::alreadyExists) << error.message;
    EXPECT_FALSE(PgStore::CopySchema(m_settings, "no such schema", "another", error));
    EXPECT_EQ(error.code, EStoreCode::notFound) << error.message;
    PgStore missing(m_settings);
    EXPECT_FALSE(missing.Open("another", EOpenMode::openExisting, error));
}

TEST_F(PgStoreTest, ACopyWaitsForTheSourcesWriter)
{
    PgStoreSettings impatient = m_settings;
    impatient.busyTimeout = 200ms;
    std::unique_ptr<ITransaction> writer = m_store->Begin(ETransactionKind::write, m_error);
    ASSERT_TRUE(writer) << m_error.message;
    StoreError error;
    // The copy asks for the source's writer lock, so it cannot catch the source in the middle of a
    // change. The settings passed in decide how long it waits. It runs on the writer's thread and
    // answers busy, not nested, as it does not go through m_store.
    EXPECT_FALSE(PgStore::CopySchema(impatient, m_schema, "copy", error));
    EXPECT_EQ(error.code, EStoreCode::busy) << error.message;
    writer.reset();
    PgStore copy(m_settings);
    EXPECT_FALSE(copy.Open("copy", EOpenMode::openExisting, error)) << "a failed copy leaves no target";
    EXPECT_EQ(error.code, EStoreCode::notFound);
}

TEST_F(PgStoreTest, DropSchemaRemovesTheServer)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint PRIMARY KEY)"));
    // The store is closed first, so that none of its own work stands in the way of the drop.
    // TearDown later destroys the closed store as usual.
    m_store->Close();
    ASSERT_TRUE(PgStore::DropSchema(m_settings, m_schema, m_error)) << m_error.message;
    PgStore store(m_settings);
    EXPECT_FALSE(store.Open(m_schema, EOpenMode::openExisting, m_error));
    EXPECT_EQ(m_error.code, EStoreCode::notFound) << m_error.message;
    // Dropping what is already gone is reported and does not pass silently, so a mistyped name is
    // noticed.
    EXPECT_FALSE(PgStore::DropSchema(m_settings, m_schema, m_error));
    EXPECT_EQ(m_error.code, EStoreCode::notFound) << m_error.message;
    // The name is free for a new server.
    EXPECT_TRUE(store.Open(m_schema, EOpenMode::createNew, m_error)) << m_error.message;
}

TEST_F(PgStoreTest, OpenRefusesWhatItDoesNotExpect)
{
    StoreError error;
    // One object goes through three failed opens. Each leaves it closed and ready for another
    // attempt, so the later codes belong to the later calls.
    PgStore again(m_settings);
    EXPECT_FALSE(again.Open(m_schema, EOpenMode::createNew, error));
    EXPECT_EQ(error.code, EStoreCode::alreadyExists) << error.message;
    EXPECT_FALSE(again.Open("missing", EOpenMode::openExisting, error));
    EXPECT_EQ(error.code, EStoreCode::notFound) << error.message;
    // A schema that exists but holds none of the store's own tables counts as no store at all,
    // hence notFound.
    ASSERT_TRUE(Superuser("CREATE SCHEMA bare"));
    EXPECT_FALSE(again.Open("bare", EOpenMode::openExisting, error));
    EXPECT_EQ(error.code, EStoreCode::notFound) << error.message;
    EXPECT_FALSE(again.IsOpen());
    // An open store cannot be opened again, even on the same schema. It has to be closed first.
    EXPECT_FALSE(m_store->Open(m_schema, EOpenMode::openExisting, error));
    EXPECT_EQ(error.code, EStoreCode::misuse);

    // A database that is not there, with a password that no error text may show.
    PgStoreSettings elsewhere = m_settings;
    elsewhere.connection.Set("dbname", "no_such_database");
    elsewhere.connection.Set("password", "s3cret-Pass");
    PgStore missing(elsewhere);
    EXPECT_FALSE(missing.Open(m_schema, EOpenMode::openExisting, error));
    EXPECT_EQ(error.code, EStoreCode::notFound) << error.message;
    // Error texts end up in logs and test output, so the connection values must not be copied into
    // them whole.
    EXPECT_EQ(error.message.find("s3cret"), std::string::npos) << error.message;

    // Only UTF-8 databases with byte order for texts.
    struct SCase
    {
        const char* name;
        const char* options;
    };
    const std::vector<SCase> cases = {
        {"_ascii", "ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C'"},
        {"_collation", "ENCODING 'UTF8' LC_COLLATE 'C.utf8' LC_CTYPE 'C.utf8'"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = m_database + c.name;
        std::string problem;
        // Runs from the postgres database, since the new one does not exist yet. It is built from
        // template0 because PostgreSQL allows an encoding or collation different from the
        // template's just for that template.
        if (!m_cluster->Execute("postgres", "CREATE DATABASE " + name + " TEMPLATE template0 " + c.options, problem)) {
            ADD_FAILURE() << problem;
            // Nothing was created, so there is nothing to open or drop, and the next case can
            // still run.
            continue;
        }
        PgStoreSettings settings = m_settings;
        settings.connection.Set("dbname", name);
        PgStore store(settings);
        // Creating is refused before the schema is used, with cantOpen and not notFound: the
        // database is there but unsuitable. Another collation would order texts differently from a
        // comparison by bytes.
        EXPECT_FALSE(store.Open("s", EOpenMode::createNew, error));
        EXPECT_EQ(error.code, EStoreCode::cantOpen) << error.message;
        EXPECT_TRUE(m_cluster->DropDatabase(name, problem)) << problem;
    }
}

TEST_F(PgStoreTest, ClosedStoresAndEndedTransactionsRefuseWork)
{
    std::unique_ptr<ITransaction> transaction = m_store->Begin(ETransactionKind::read, m_error);
    ASSERT_TRUE(transaction) << m_error.message;
    std::unique_ptr<IStatement> statement = transaction->Prepare("SELECT 1", m_error);
    ASSERT_TRUE(statement);
    // Closing stops new work at once but does not cut off the transaction that is under way, which
    // keeps what it needs until it ends.
    m_store->Close();
    // What is open keeps working until it ends.
    ASSERT_EQ(statement->Step(m_error), EStepResult::row) << m_error.message;
    ASSERT_TRUE(transaction->Commit(m_error)) << m_error.message;
    // A statement is tied to its transaction, so it is refused once that has committed, even
    // though the object still exists.
    EXPECT_EQ(statement->Step(m_error), EStepResult::error);
    EXPECT_EQ(m_error.code, EStoreCode::misuse);
    StoreError error;
    EXPECT_EQ(m_store->Begin(ETransactionKind::read, error), nullptr);
    EXPECT_EQ(error.code, EStoreCode::misuse);
    std::int64_t version = 0;
    EXPECT_FALSE(m_store->ReadDataVersion(version, error));
    // A closed store belongs to no schema, so the name is empty and not the last one used.
    EXPECT_EQ(m_store->Schema(), "");
}

TEST(PgStoreNameTest, NewSchemaNamesAreRandomAndOfOneForm)
{
    const std::string first = PgStore::NewSchemaName();
    const std::string second = PgStore::NewSchemaName();
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        // Four characters of prefix and 32 hexadecimal digits make 36. The search for other
        // characters starts at position 4, since the prefix contains letters that are no
        // hexadecimal digits.
        ASSERT_EQ(name.size(), 36u) << name;
        EXPECT_EQ(name.rfind("kez_", 0), 0u) << name;
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 4), std::string::npos) << name;
    }
}

} // namespace

TEST_F(PgStoreTest, ALargeWriteRefreshesThePlannersStatisticsAtMostOncePerGap)
{
    ASSERT_TRUE(Write("CREATE TABLE t (id bigint PRIMARY KEY, name text)"));
    // A session outside the store looks at the statistics, so the store's own transactions and
    // settings have no influence on what is seen.
    RawConnection raw(m_settings.connection);
    ASSERT_TRUE(raw.IsOpen()) << raw.Problem();
    // analyze_count counts ANALYZE commands that were given explicitly. Runs by autovacuum are
    // counted in a separate column, so they cannot disturb the expected numbers.
    const std::string analyses =
        "SELECT analyze_count FROM pg_stat_user_tables WHERE schemaname = '" + m_schema + "' AND relname = 't'";
    // reltuples is the planner's estimate and not a live count. It tells which state of the table
    // the last refresh saw.
    const std::string rows = "SELECT c.reltuples::bigint FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                             " WHERE n.nspname = '" +
                             m_schema + "' AND c.relname = 't'";
    std::int64_t next = 1;
    // Inserts count rows with the ids from next to next + count - 1 in a single transaction, then
    // moves next on so that the following call does not collide with the primary key.
    const auto insert = [&](ETransactionKind kind, std::int64_t count) {
        std::unique_ptr<ITransaction> transaction = m_store->Begin(kind, m_error);
        ASSERT_TRUE(transaction) << m_error.message;
        ASSERT_TRUE(transaction->Execute("INSERT INTO t SELECT g, 'n' || g FROM generate_series(?1, ?2) g",
                                         {StoreValue::Int64(next), StoreValue::Int64(next + count - 1)}, m_error))
            << m_error.message;
        ASSERT_TRUE(transaction->Commit(m_error)) << m_error.message;
        next += count;
    };
    // A smaller write leaves the statistics to autovacuum.
    insert(ETransactionKind::write, PgConnectionPool::kAnalyzeRows - 1);
    // One row short of the threshold, so nothing is refreshed yet. This fixes the limit as the
    // exact number and not merely something near it.
    EXPECT_EQ(raw.Run(analyses), "0");
    // The first large write, plain or bulk, refreshes them before its commit returns; one right
    // after it, within the gap, does not.
    insert(ETransactionKind::write, PgConnectionPool::kAnalyzeRows);
    insert(ETransactionKind::bulkWrite, PgConnectionPool::kAnalyzeRows);
    EXPECT_EQ(raw.Run(analyses), "1");
    // With N for the threshold, the refresh came after N - 1 and then N rows, which is 2N - 1. The
    // bulk write added another N, but the estimate does not include them, because it fell within
    // the gap.
    EXPECT_EQ(raw.Run(rows), std::to_string(2 * PgConnectionPool::kAnalyzeRows - 1));
}
