/*
 * Checks the SQL that the PostgreSQL dialect writes, first as plain text and then by running it on
 * a real server. The database tests share one cluster, but each gets a database of its own, which
 * the fixture creates, connects to and drops. Statements go through Query, which gives the rows as
 * text, or nothing and the server's message in m_problem. Run is the same for statements of which
 * only the success matters. Without an installed PostgreSQL these tests are skipped, and the plain
 * ones still run.
 */
#include "base/platform/engine/store/PgDialect.h"
#include "base/platform/engine/rql/LikePattern.h"
#include "base/platform/engine/store/PgConnection.h"
#include "base/platform/win/Text.h"
#include "support/PgCluster.h"
#include "support/PgConnect.h"
#include "support/RqlPatternCases.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kez::engine;

namespace {

constexpr Oid kTextOid = 25;

// One parameter of a query: a text in text format, or bytes in binary format.
struct SParam
{
    // With 0 the server works out the type from where the parameter stands.
    Oid type = 0;
    std::string value;
    bool binary = false;
    // When set, a null pointer is passed and value is ignored.
    bool null = false;
};

SParam Text(std::string value)
{
    return {kTextOid, std::move(value), false};
}

// Leaves the type to the server, so the same helper can fill a BIGINT column with "1" and a TEXT
// column with "x".
SParam Untyped(std::string value)
{
    return {0, std::move(value), false};
}

// Binary format passes the bytes as they are, zeros included, with no escaping.
SParam Bytes(std::string value)
{
    return {kByteaOid, std::move(value), true};
}

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// The cluster of the program's PostgreSQL run when there is one, else one made the first time a
// test needs it and stopped when the program ends.
const kez::test::PgCluster* SharedCluster(std::string& problem)
{
    // With this cluster, problem is left as the caller passed it.
    if (const kez::test::PgCluster* engineCluster = kez::test::PgEngineCluster())
        return engineCluster;
    // Statics, so the cluster outlives the single tests that borrow the returned pointer.
    static kez::test::PgCluster cluster;
    static std::string startProblem;
    // The initializer runs once. A failed start is not tried again: later calls get null and the
    // message kept in startProblem.
    static const bool started = [] {
        // The process id keeps test programs that run at the same time out of each other's folder.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("kez-pgdialect-" + std::to_string(getpid()));
        return cluster.Start(folder, startProblem);
    }();
    problem = startProblem;
    return started ? &cluster : nullptr;
}

class PgDialectDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp at once and the test body does not run, but TearDown does. It then
        // finds no connection and m_created still false.
        if (!kez::test::PgCluster::BinDir())
            GTEST_SKIP() << "PostgreSQL is not installed";
        std::string problem;
        m_cluster = SharedCluster(problem);
        ASSERT_TRUE(m_cluster) << problem;
        static std::atomic<int> counter{0};
        // The process id and the counter make the name unique, such as kez_pgdialect_4242_0 and
        // then kez_pgdialect_4242_1.
        m_database = "kez_pgdialect_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        ASSERT_TRUE(m_cluster->CreateDatabase(m_database, problem)) << problem;
        // Set only after the creation succeeded, so TearDown does not try to drop a database that
        // was never made.
        m_created = true;
        const PgConnectionValues values = m_cluster->Connection(m_database);
        m_connection = kez::test::ConnectPg(values);
        ASSERT_EQ(PQstatus(m_connection), CONNECTION_OK) << PQerrorMessage(m_connection);
        // Keeps notices out of the test output, such as the one DROP TABLE IF EXISTS gives when
        // there is no table. Errors still arrive through the results.
        PQsetNoticeProcessor(
            m_connection, [](void*, const char*) {}, nullptr);
    }

    void TearDown() override
    {
        // Must come before the drop, because PostgreSQL refuses to drop a database that still has
        // a session. A connection that failed to open needs PQfinish as well.
        if (m_connection)
            PQfinish(m_connection);
        std::string problem;
        if (m_created) {
            EXPECT_TRUE(m_cluster->DropDatabase(m_database, problem)) << problem;
        }
    }

    // Runs sql with params; the rows in text format, or nothing with the server's message in
    // m_problem.
    std::optional<Rows> Query(const std::string& sql, const std::vector<SParam>& params = {})
    {
        // libpq wants the parameters as parallel arrays. The pointers lead into params, which
        // stays alive until the call has returned.
        std::vector<Oid> types;
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const SParam& param : params) {
            types.push_back(param.type);
            values.push_back(param.null ? nullptr : param.value.data());
            // libpq uses the length for binary values only. A text value is read up to its
            // terminating zero, which std::string supplies.
            lengths.push_back(static_cast<int>(param.value.size()));
            formats.push_back(param.binary ? 1 : 0);
        }
        // Without parameters, sql may hold several statements.
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(
            params.empty() ? PQexec(m_connection, sql.c_str())
                           : PQexecParams(m_connection, sql.c_str(), static_cast<int>(params.size()), types.data(),
                                          values.data(), lengths.data(), formats.data(), 0),
            &PQclear);
        // A null result counts as a fatal error here, so it takes the failure path below.
        const ExecStatusType status = PQresultStatus(result.get());
        // A statement without a result set, such as CREATE TABLE, succeeds with no rows. For
        // several statements in one string PQexec returns the result of the last one, or of the
        // one that failed.
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            m_problem = PQresultErrorMessage(result.get());
            return std::nullopt;
        }
        Rows rows;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            rows.emplace_back();
            for (int column = 0; column < PQnfields(result.get()); ++column) {
                // PQgetvalue gives an empty string for NULL, so only this check tells NULL from an
                // empty text.
                if (PQgetisnull(result.get(), row, column))
                    rows.back().emplace_back();
                else
                    rows.back().emplace_back(PQgetvalue(result.get(), row, column));
            }
        }
        return rows;
    }

    // An empty set of rows is a success too. Only a failed statement gives false.
    bool Run(const std::string& sql, const std::vector<SParam>& params = {}) { return Query(sql, params).has_value(); }

    PgDialect m_dialect;
    const kez::test::PgCluster* m_cluster = nullptr;
    std::string m_database;
    bool m_created = false;
    PGconn* m_connection = nullptr;
    // Written only when a query fails, so after a success it can still hold an earlier message.
    std::string m_problem;
};

TEST(PgDialectTest, NamesTypesAndStatementsHaveTheirPostgreSqlForm)
{
    const PgDialect d;
    EXPECT_EQ(d.QuoteIdentifier("sys_Journal"), "\"sys_Journal\"");
    // A quote inside the name is doubled so that it does not end the identifier. The bracket and
    // semicolon of the next name need no escape within the quotes.
    EXPECT_EQ(d.QuoteIdentifier("we\"ird"), "\"we\"\"ird\"");
    EXPECT_EQ(d.QuoteIdentifier("a] b; DROP"), "\"a] b; DROP\"");
    EXPECT_EQ(d.Placeholder(1), "$1");
    EXPECT_EQ(d.Placeholder(12), "$12");

    struct SType
    {
        KezDbDB::EDataType type;
        const char* column;
    };
    // The integer and time types share one column type, and so do the two floating point types.
    // The null type has no column type and gives an empty string.
    const std::vector<SType> types = {
        {KezDbDB::eDataTypeShort, "BIGINT"},
        {KezDbDB::eDataTypeLong, "BIGINT"},
        {KezDbDB::eDataTypeInt64, "BIGINT"},
        {KezDbDB::eDataTypeTime, "BIGINT"},
        {KezDbDB::eDataTypeFloat, "DOUBLE PRECISION"},
        {KezDbDB::eDataTypeDouble, "DOUBLE PRECISION"},
        {KezDbDB::eDataTypeText, "TEXT"},
        {KezDbDB::eDataTypeText2, "TEXT"},
        {KezDbDB::eDataTypeUUID, "BYTEA"},
        {KezDbDB::eDataTypeNull, ""},
    };
    for (const SType& t : types)
        EXPECT_EQ(d.ColumnType(t.type), t.column) << static_cast<int>(t.type);

    // The key is always $1 and the columns follow in the given order, so a caller binds key, a, b.
    // EXCLUDED is the row that could not be inserted.
    EXPECT_EQ(d.Upsert("r", "k", {"a", "b"}),
              "INSERT INTO \"r\" (\"k\", \"a\", \"b\") VALUES ($1, $2, $3) ON CONFLICT (\"k\") DO UPDATE SET "
              "\"a\" = EXCLUDED.\"a\", \"b\" = EXCLUDED.\"b\"");
    // Without columns there is nothing to set, and an existing row is left alone.
    EXPECT_EQ(d.Upsert("r", "k", {}), "INSERT INTO \"r\" (\"k\") VALUES ($1) ON CONFLICT (\"k\") DO NOTHING");
    // The cast is needed for columns that are not text, because string_agg does not take a BIGINT.
    EXPECT_EQ(d.GroupConcat("w", "pos"), "string_agg(CAST(w AS TEXT), ',' ORDER BY pos)");
    EXPECT_EQ(d.PatternMatch("x", "$2", false), "(x ~ $2)");
    EXPECT_EQ(d.PatternMatch("x", "$2", true), "NOT (x ~ $2)");
    EXPECT_FALSE(d.IntegrityCheckQuery());
    EXPECT_EQ(d.OrderedJoin(), "JOIN");

    // The explicit length keeps the zero byte in the string; otherwise it would end after "a".
    // PostgreSQL text cannot hold that byte, so there is no literal for it.
    EXPECT_FALSE(d.DefaultLiteral(StoreValue::Text(std::string("a\0b", 3))));
    EXPECT_FALSE(d.DefaultLiteral(StoreValue::Real(std::numeric_limits<double>::infinity())));
    EXPECT_FALSE(d.DefaultLiteral(StoreValue::Real(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(d.DefaultLiteral(StoreValue::Blob({1, 2})));
    // NULL does have a literal, unlike the values above, for which the result is empty.
    EXPECT_EQ(d.DefaultLiteral(StoreValue::Null()), "NULL");
}

TEST(PgDialectTest, PatternsTranslateToAnchoredRegularExpressions)
{
    const PgDialect dialect;
    struct SCase
    {
        const char* pattern;
        const char* regex; // nullptr: the pattern does not compile
    };
    // The operator ~ finds a match anywhere, hence the anchors: "*News?" becomes "^.*News.$". A
    // run of stars shrinks to one ".*". An escaped plain letter loses its backslash, since "\a"
    // means something else in a regular expression. Reversed ends are swapped, as PostgreSQL
    // rejects "[z-a]". A "]" straight after "[" is a member, so "[]" is never closed and does not
    // compile. "$." asks for a character after the end and so matches nothing.
    const std::vector<SCase> cases = {
        {"", "^$"},
        {"*News?", "^.*News.$"},
        {"**a***", "^.*a.*$"},
        {"\\*", "^\\*$"},
        {"a.c", "^a\\.c$"},
        {"(x|y)+{1}$", "^\\(x\\|y\\)\\+\\{1\\}\\$$"},
        {"[!a-c]", "^[^a-c]$"},
        {"[z-a]", "^[a-z]$"},
        {"[]^\\\\-]", "^[\\]\\^\\\\\\-]$"},
        {"\\a\\\\", "^a\\\\$"},
        {"x\ny", "^x\\u000Ay$"},
        {"é[à-ü]", "^é[à-ü]$"},
        // A byte that is not UTF-8 is in no PostgreSQL text.
        {"a\xFF", "$."},
        {"*[\xFF]", "$."},
        {"[!\xFF]", "^.$"},
        {"[a\xFF]", "^[a]$"},
        {"[", nullptr},
        {"x[", nullptr},
        {"[]", nullptr},
        {"a\\", nullptr},
        {"[a-\\", nullptr},
        {"\xFF[", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::optional<std::string> regex = dialect.TranslatePattern(c.pattern);
        // Checked before the texts, so a pattern that should be refused but is not fails here and
        // not in a comparison with nullptr.
        ASSERT_EQ(regex.has_value(), c.regex != nullptr);
        if (regex) {
            EXPECT_EQ(*regex, c.regex);
        }
    }
}

// The database must match a translated pattern exactly as the engine's own matcher does.
TEST_F(PgDialectDatabaseTest, TranslatedPatternsMatchAsRqlPatternsDo)
{
    std::vector<std::string> patterns = kez::test::RqlPatternCasePatterns();
    // Bytes that are not UTF-8 stand for themselves, which no text of the database holds.
    for (const char* pattern :
         {"\xFF", "x\xFF", "\\\xFF", "[\xFF]", "[!\xFF]", "[a-\xFF]", "[\xFF-a]x", "[\xED\xA0\x80]", "*\xC3"})
        patterns.emplace_back(pattern);
    // Both forms are asked in one query: column 0 is the match and column 1 its negation. Each
    // parameter is used twice but bound once.
    const std::string sql =
        "SELECT " + m_dialect.PatternMatch("$1", "$2", false) + ", " + m_dialect.PatternMatch("$1", "$2", true);
    for (const std::string& pattern : patterns) {
        // The engine's own matcher supplies the expected answers, so the test needs no table of
        // results.
        const std::optional<rql::LikePattern> expected = rql::LikePattern::Compile(pattern);
        const std::optional<std::string> regex = m_dialect.TranslatePattern(pattern);
        // Both sides must refuse the same patterns. Those have nothing to run and are passed over.
        ASSERT_EQ(regex.has_value(), expected.has_value()) << pattern;
        if (!regex)
            continue;
        for (const std::string& text : kez::test::RqlPatternCaseTexts()) {
            // The server rejects malformed UTF-8 in a text, which would show up as a failed query
            // and not as a wrong match.
            ASSERT_TRUE(kez::win::IsWellFormedUtf8(text));
            SCOPED_TRACE("pattern \"" + pattern + "\" (" + *regex + "), text \"" + text + "\"");
            const std::optional<Rows> rows = Query(sql, {Text(text), Untyped(*regex)});
            ASSERT_TRUE(rows) << m_problem;
            ASSERT_EQ(rows->size(), 1u);
            const bool matches = expected->Matches(text);
            // PostgreSQL writes a boolean as t or f in text format.
            EXPECT_EQ(rows->front()[0], matches ? "t" : "f");
            EXPECT_EQ(rows->front()[1], matches ? "f" : "t");
        }
    }
    // NULL matches nothing and fails nothing, as with every comparison.
    const std::optional<Rows> rows = Query(sql, {{kTextOid, {}, false, true}, Untyped("^.*$")});
    ASSERT_TRUE(rows) << m_problem;
    const std::optional<std::string> null;
    EXPECT_EQ(rows->front()[0], null);
    // NOT of NULL is NULL again, so a row without a value is not found by the negated pattern
    // either.
    EXPECT_EQ(rows->front()[1], null);
}

TEST_F(PgDialectDatabaseTest, UpsertReplacesTheRowOfTheSameKey)
{
    ASSERT_TRUE(Run("CREATE TABLE r (k BYTEA PRIMARY KEY NOT NULL, a BIGINT, b TEXT, c TEXT)")) << m_problem;
    const SParam key = Bytes(std::string("\x49\xDE\xE5\x33\xC6\xFB\x48\x37\x98\x41\xB0\xBF\x40\x3E\x0C\x89", 16));
    const SParam otherKey = Bytes(std::string("\x2E\x79\xC5\xCD\xD4\xBE\x47\xF9\xB4\x79\xE3\x8C\x2C\x52\x95\x87", 16));
    // Creates the row with c alone. The upserts below do not name c, so they have to leave it as
    // it is.
    ASSERT_TRUE(Run("INSERT INTO r (k, c) VALUES ($1, 'kept')", {key})) << m_problem;

    const std::string upsert = m_dialect.Upsert("r", "k", {"a", "b"});
    // The first upsert already meets an existing row and fills a and b. The second must replace
    // them with 2 and y, and the third goes to another key and must not touch this row.
    ASSERT_TRUE(Run(upsert, {key, Untyped("1"), Untyped("x")})) << m_problem;
    ASSERT_TRUE(Run(upsert, {key, Untyped("2"), Untyped("y")})) << m_problem;
    ASSERT_TRUE(Run(upsert, {otherKey, Untyped("3"), Untyped("z")})) << m_problem;
    // On an existing key the form without columns must neither fail nor change anything. On the
    // new key of the next line it must insert.
    ASSERT_TRUE(Run(m_dialect.Upsert("r", "k", {}), {key})) << m_problem;
    ASSERT_TRUE(Run(m_dialect.Upsert("r", "k", {}), {Bytes(std::string(16, '\0'))})) << m_problem;

    const std::optional<Rows> rows = Query("SELECT a, b, c FROM r WHERE k = $1", {key});
    ASSERT_TRUE(rows) << m_problem;
    // Deleting and inserting anew would have lost the value in c.
    EXPECT_EQ(*rows, (Rows{{"2", "y", "kept"}}));
    // The two keys from above and the one that the upsert without columns added.
    EXPECT_EQ(Query("SELECT count(*) FROM r"), (Rows{{"3"}}));
}

// A DEFAULT clause gives back exactly the value it was written from.
TEST_F(PgDialectDatabaseTest, DefaultLiteralsReadBackAsTheirValues)
{
    // Values that are easily lost on the way through decimal text: fractions with no exact binary
    // form, both ends of the range, the smallest subnormal 5e-324 and a negative zero, which
    // compares equal to 0.0 and differs only in its sign bit.
    const std::vector<double> reals = {0.0,     -0.0,     0.1,     -2.5,   1.0 / 3.0, 123456789.125,     1e300, -1e-300,
                                       DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, 1e22,      9007199254740993.0};
    for (const double real : reals) {
        SCOPED_TRACE(real);
        const std::optional<std::string> literal = m_dialect.DefaultLiteral(StoreValue::Real(real));
        ASSERT_TRUE(literal);
        ASSERT_TRUE(
            Run("DROP TABLE IF EXISTS d; CREATE TABLE d (id BIGINT, v DOUBLE PRECISION DEFAULT " + *literal + ")"))
            << m_problem;
        // Leaves out v, so the stored value can only come from the DEFAULT clause.
        ASSERT_TRUE(Run("INSERT INTO d (id) VALUES (1)")) << m_problem;
        // float8send gives the stored bits, whatever extra_float_digits says.
        const std::optional<Rows> rows = Query("SELECT encode(float8send(v), 'hex') FROM d");
        ASSERT_TRUE(rows && rows->size() == 1 && rows->front()[0]) << m_problem;
        // Sixteen digits for the eight bytes, and the terminating zero.
        char hex[17];
        // float8send puts the highest byte first, which is the order %016llx prints: -2.5 is
        // c004000000000000 on both sides. Comparing bits also tells -0.0 from 0.0.
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(real)));
        EXPECT_EQ(*rows->front()[0], hex) << *literal;
    }

    // The minimum is the delicate one. PostgreSQL reads the minus as an operator on
    // 9223372036854775808, which is one more than a BIGINT can hold.
    const std::vector<std::int64_t> integers = {0, -1, 42, std::numeric_limits<std::int64_t>::max(),
                                                std::numeric_limits<std::int64_t>::min()};
    for (const std::int64_t integer : integers) {
        const std::optional<std::string> literal = m_dialect.DefaultLiteral(StoreValue::Int64(integer));
        ASSERT_TRUE(literal);
        ASSERT_TRUE(Run("DROP TABLE IF EXISTS d; CREATE TABLE d (id BIGINT, v BIGINT DEFAULT " + *literal + ")"))
            << m_problem;
        ASSERT_TRUE(Run("INSERT INTO d (id) VALUES (1)")) << m_problem;
        EXPECT_EQ(Query("SELECT v FROM d"), (Rows{{std::to_string(integer)}})) << *literal;
    }

    // Quotes and backslashes, alone and at the end, are where a literal could end too early or
    // swallow its closing quote. The last text would close the literal and run a statement of its
    // own if its quote were not escaped.
    const std::vector<std::string> texts = {
        "", "plain", "it's", "''", "back\\slash\\", "\\'", "é日😀", "line\nbreak\ttab", "'); DROP TABLE d; --"};
    for (const std::string& text : texts) {
        const std::optional<std::string> literal = m_dialect.DefaultLiteral(StoreValue::Text(text));
        ASSERT_TRUE(literal) << text;
        ASSERT_TRUE(Run("DROP TABLE IF EXISTS d; CREATE TABLE d (id BIGINT, v TEXT DEFAULT " + *literal + ")"))
            << m_problem;
        ASSERT_TRUE(Run("INSERT INTO d (id) VALUES (1)")) << m_problem;
        EXPECT_EQ(Query("SELECT v FROM d"), (Rows{{text}})) << *literal;
    }

    ASSERT_TRUE(Run("DROP TABLE d; CREATE TABLE d (id BIGINT, v TEXT DEFAULT " +
                    *m_dialect.DefaultLiteral(StoreValue::Null()) + ")"))
        << m_problem;
    ASSERT_TRUE(Run("INSERT INTO d (id) VALUES (1)")) << m_problem;
    // A real NULL, which Query keeps apart from the empty text tested above.
    EXPECT_EQ(Query("SELECT v FROM d"), (Rows{{std::nullopt}}));
}

// The exists queries see tables, indexes and columns of the current schema only, by exact name.
TEST_F(PgDialectDatabaseTest, ExistsQueriesLookInTheCurrentSchema)
{
    // PostgreSQL lists tables, indexes, views and sequences in one catalog, so each query has to
    // pick out its own kind.
    ASSERT_TRUE(Run("CREATE TABLE t (a BIGINT); CREATE INDEX i ON t (a); CREATE VIEW v AS SELECT a FROM t; "
                    "CREATE SEQUENCE s; CREATE TABLE p (a BIGINT) PARTITION BY RANGE (a); "
                    "CREATE SCHEMA other; CREATE TABLE other.elsewhere (a BIGINT); "
                    "CREATE INDEX elsewhere_i ON other.elsewhere (a)"))
        << m_problem;
    // A row means that the name exists. The name is bound as a parameter, so a quote in it is only
    // part of the name. A failed query is recorded and counts as not found.
    const auto tableExists = [this](const std::string& name) {
        const std::optional<Rows> rows = Query(m_dialect.TableExistsQuery(), {Untyped(name)});
        EXPECT_TRUE(rows) << m_problem;
        return rows && !rows->empty();
    };
    const auto indexExists = [this](const std::string& name) {
        const std::optional<Rows> rows = Query(m_dialect.IndexExistsQuery(), {Untyped(name)});
        EXPECT_TRUE(rows) << m_problem;
        return rows && !rows->empty();
    };
    struct SCase
    {
        const char* name;
        bool table;
        bool index;
    };
    // A partitioned table counts as a table, while a view and a sequence are neither table nor
    // index. "T" differs from t by case. pg_class can be reached without naming its schema, but
    // that schema is not the current one.
    const std::vector<SCase> publicCases = {
        {"t", true, false},          {"p", true, false},
        {"i", false, true},          {"v", false, false},
        {"s", false, false},         {"T", false, false},
        {"elsewhere", false, false}, {"elsewhere_i", false, false},
        {"pg_class", false, false},  {"t' OR '1'='1", false, false},
    };
    for (const SCase& c : publicCases) {
        EXPECT_EQ(tableExists(c.name), c.table) << c.name;
        EXPECT_EQ(indexExists(c.name), c.index) << c.name;
    }

    const auto columnExists = [this](const std::string& table, const std::string& column) {
        const std::optional<Rows> rows = Query(m_dialect.ColumnExistsQuery(), {Untyped(table), Untyped(column)});
        EXPECT_TRUE(rows) << m_problem;
        return rows && !rows->empty();
    };
    // PostgreSQL folds unquoted names to lower case and keeps "Mixed" as written. A dropped column
    // stays in the catalog, marked as dropped, so the query has to leave it out.
    ASSERT_TRUE(Run("CREATE TABLE c (kept BIGINT, \"Mixed\" TEXT, gone BIGINT); ALTER TABLE c DROP COLUMN gone"))
        << m_problem;
    struct SColumn
    {
        const char* table;
        const char* column;
        bool exists;
    };
    // ctid is a system column that every table has, and it must not pass for a declared one. The
    // column of the view v does not count either.
    const std::vector<SColumn> columns = {
        {"c", "kept", true},     {"c", "Mixed", true},       {"c", "mixed", false}, {"c", "gone", false},
        {"c", "ctid", false},    {"t", "a", true},           {"v", "a", false},     {"elsewhere", "a", false},
        {"c", "missing", false}, {"missing", "kept", false},
    };
    for (const SColumn& c : columns)
        EXPECT_EQ(columnExists(c.table, c.column), c.exists) << c.table << "." << c.column;

    // The current schema is the first one on the path that exists, now other. The tables in public
    // can still be reached by name, yet the queries must no longer report them.
    ASSERT_TRUE(Run("SET search_path TO other, public")) << m_problem;
    EXPECT_TRUE(columnExists("elsewhere", "a"));
    EXPECT_FALSE(columnExists("c", "kept"));
    EXPECT_TRUE(tableExists("elsewhere"));
    EXPECT_TRUE(indexExists("elsewhere_i"));
    EXPECT_FALSE(tableExists("t"));
    EXPECT_FALSE(indexExists("i"));
}

TEST_F(PgDialectDatabaseTest, GroupConcatJoinsInTheGivenOrder)
{
    // The rows go in out of order, so the order of the result has to come from the aggregate. One
    // value contains the separator itself.
    ASSERT_TRUE(Run("CREATE TABLE g (grp BIGINT, pos BIGINT, w TEXT); "
                    "INSERT INTO g VALUES (1, 3, 'c'), (1, 1, 'a'), (2, 5, 'z'), (1, 2, 'b,b')"))
        << m_problem;
    // The comma within "b,b" is not escaped, so three values read like four.
    EXPECT_EQ(Query("SELECT " + m_dialect.GroupConcat("w", "pos") + " FROM g WHERE grp = 1"), (Rows{{"a,b,b,c"}}));
    // The order can carry a direction, and the values here are integers that the cast turns into
    // text.
    EXPECT_EQ(Query("SELECT " + m_dialect.GroupConcat("pos", "pos DESC") + " FROM g WHERE grp = 1"), (Rows{{"3,2,1"}}));
    EXPECT_EQ(Query("SELECT grp, " + m_dialect.GroupConcat("w", "pos") + " FROM g GROUP BY grp ORDER BY grp"),
              (Rows{{"1", "a,b,b,c"}, {"2", "z"}}));
    // An aggregate over no rows still gives one row, and its value is NULL, not an empty text.
    EXPECT_EQ(Query("SELECT " + m_dialect.GroupConcat("w", "pos") + " FROM g WHERE grp = 3"), (Rows{{std::nullopt}}));
}

// The size counts the tables of the current schema with their indexes and grows with them.
TEST_F(PgDialectDatabaseTest, StoreSizeCountsTheTablesOfTheCurrentSchema)
{
    const std::optional<std::string> query = m_dialect.StoreSizeQuery();
    ASSERT_TRUE(query);
    // A failed query, no row or a NULL gives -1, which no comparison below takes for a proper
    // size.
    const auto size = [&] {
        const std::optional<Rows> rows = Query(*query);
        EXPECT_TRUE(rows && rows->size() == 1 && rows->front()[0]) << m_problem;
        return rows && !rows->empty() && rows->front()[0] ? std::stoll(*rows->front()[0]) : -1;
    };
    // An empty schema has to give 0. A plain sum over no tables would be NULL.
    EXPECT_EQ(size(), 0);
    ASSERT_TRUE(Run("CREATE SCHEMA other; CREATE TABLE other.big (a BIGINT PRIMARY KEY, b TEXT); "
                    "INSERT INTO other.big SELECT g, repeat('x', 100) FROM generate_series(1, 2000) g"))
        << m_problem;
    // The 2000 rows just written lie in the other schema and must not show.
    EXPECT_EQ(size(), 0);
    ASSERT_TRUE(Run("CREATE TABLE t (a BIGINT PRIMARY KEY, b TEXT)")) << m_problem;
    // Can be above 0 already, through the index of the primary key, so the growth is measured from
    // here.
    const long long empty = size();
    ASSERT_TRUE(Run("INSERT INTO t SELECT g, repeat('x', 100) FROM generate_series(1, 2000) g")) << m_problem;
    const long long filled = size();
    // The texts alone are 2000 times 100, or 200000 bytes. Rows this short are stored without
    // compression, so the table must grow by more than that.
    EXPECT_GT(filled, empty + 2000 * 100);
    ASSERT_TRUE(Run("CREATE INDEX t_b ON t (b)")) << m_problem;
    // No row was added since the last measurement, so only the new index can account for the
    // growth.
    EXPECT_GT(size(), filled);
}

// The ordered join is an inner join with its condition.
TEST_F(PgDialectDatabaseTest, OrderedJoinJoinsOnItsCondition)
{
    // The 2 occurs twice on the left and must give two rows. The 3 has no partner, and an inner
    // join leaves it out.
    ASSERT_TRUE(Run("CREATE TABLE l (o BIGINT, p BIGINT); CREATE TABLE r (o BIGINT, n TEXT); "
                    "INSERT INTO l VALUES (1, 0), (2, 0), (2, 1), (3, 0); INSERT INTO r VALUES (2, 'b'), (1, 'a')"))
        << m_problem;
    // A join promises no order of its own, so the query sorts its rows for the comparison.
    EXPECT_EQ(Query("SELECT l.o, l.p, r.n FROM l " + std::string(m_dialect.OrderedJoin()) +
                    " r ON r.o = l.o ORDER BY l.o, l.p"),
              (Rows{{"1", "0", "a"}, {"2", "0", "b"}, {"2", "1", "b"}}));
}

} // namespace
