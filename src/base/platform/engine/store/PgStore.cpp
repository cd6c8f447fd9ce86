/*
 * Creates, opens, copies and drops stores that each live in one PostgreSQL schema, and starts
 * transactions on the open one. Open does its checks on a single connection and then hands it to a
 * new pool; that pool and the listener are the shared state, guarded by m_mutex and taken away
 * together by Close. Begin and BeginInSnapshot copy the pool pointer under the mutex and start the
 * transaction outside it, while ReadDataVersion keeps the mutex as it asks the listener.
 * ShareSnapshot and ReadEpoch run on the caller's transaction and use no member. DropSchema and
 * CopySchema work on a connection of their own, so they need no open store.
 */
#include "base/platform/engine/store/PgStore.h"

#include "base/platform/engine/store/PgConnection.h"
#include "base/platform/engine/store/PgConnectionPool.h"
#include "base/platform/engine/store/PgListener.h"
#include "base/platform/engine/store/PgTransaction.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace kez::engine {

namespace {
constexpr std::size_t kEpochBytes = 16;

// For messages only: a quote inside the name is not doubled, so names that go into SQL text take
// QuoteSqlIdentifier instead.
std::string Quoted(const std::string& schema)
{
    return "\"" + schema + "\"";
}

// A connection for the store's own work on schema (which need not exist yet). A database that
// is not there fails with notFound.
std::unique_ptr<PgConnection> Connect(const PgStoreSettings& settings, const std::string& schema, StoreError& error)
{
    // Both fragments must match below: 'database "x" does not exist' becomes notFound, while 'role
    // "x" does not exist' has only the first and keeps the code Open gave.
    std::unique_ptr<PgConnection> connection = PgConnection::Open(settings, schema, error);
    // libpq gives no SQLSTATE for a refused connection; the server's text is all there is.
    if (!connection && error.message.find("\" does not exist") != std::string::npos &&
        error.message.find("database \"") != std::string::npos)
        error.code = EStoreCode::notFound;
    return connection;
}

// Undoes whatever transaction is still open on the connection. The rollback gets an error object
// of its own, so the failure that led here stays in the caller's error.
void RollbackQuietly(PgConnection& connection)
{
    if (connection.IsGood() && connection.InTransaction()) {
        StoreError ignored;
        connection.Command("ROLLBACK", "rollback", ignored);
    }
}

// Whether schema exists and holds the store's table.
bool FindSchema(PgConnection& connection, const std::string& schema, bool& schemaExists, bool& storeExists,
                StoreError& error)
{
    // Type 0 lets the server infer the parameter's type; the value is passed as text ending in a
    // null character, so its length of 0 is not used.
    const std::vector<PgConnection::Parameter> parameters = {{0, schema.c_str(), 0, false}};
    PgResult result =
        connection.ExecParams("SELECT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = $1),"
                              " EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                              " WHERE n.nspname = $1 AND c.relname = 'kez_store' AND c.relkind = 'r')",
                              parameters, "schema lookup", error);
    if (!result)
        return false;
    // A SELECT of two EXISTS without FROM gives exactly one row with no nulls, so row 0 is read
    // unchecked. Booleans arrive as the text "t" or "f".
    schemaExists = PQgetvalue(result.get(), 0, 0)[0] == 't';
    storeExists = PQgetvalue(result.get(), 0, 1)[0] == 't';
    return true;
}

// Needs no WHERE, because the table's primary key and CHECK (id = 1) allow one row at most. The
// table is named with its schema, so the result does not depend on the search path, which
// CopySchema changes before it calls this. An empty table counts as success.
bool SetEpoch(PgConnection& connection, const std::string& schema, const std::vector<std::uint8_t>& epoch,
              StoreError& error)
{
    const std::vector<PgConnection::Parameter> parameters = {
        {kByteaOid, reinterpret_cast<const char*>(epoch.data()), static_cast<int>(epoch.size()), true}};
    return connection.ExecParams("UPDATE " + QuoteSqlIdentifier(schema) + ".kez_store SET epoch = $1", parameters,
                                 "new epoch", error) != nullptr;
}
// The first column of the one row sql gives, as kind; missing and missingText when it gives none.
bool ReadSingleValue(ITransaction& transaction, const char* sql, EValueKind kind, EStoreCode missing,
                     const char* missingText, StoreValue& value, StoreError& error)
{
    std::unique_ptr<IStatement> statement = transaction.Prepare(sql, error);
    if (!statement)
        return false;
    // Three outcomes are kept apart: a failed step leaves the error it set, a step without a row
    // reports the caller's missing code, and a row goes on to the column read.
    const EStepResult step = statement->Step(error);
    if (step == EStepResult::error)
        return false;
    if (step != EStepResult::row)
        return error.Set(missing, missingText);
    return statement->Column(0, kind, value, error);
}

} // namespace

PgStore::PgStore(PgStoreSettings settings) : m_settings(std::move(settings)) {}

PgStore::~PgStore()
{
    Close();
}

bool PgStore::Open(const std::string& location, EOpenMode mode, StoreError& error)
{
    // Held to the end, round trips to the server included: two concurrent calls cannot both find
    // the store closed, and the other methods that take the mutex wait until the outcome is
    // settled.
    std::lock_guard lock(m_mutex);
    if (m_pool)
        return error.Set(EStoreCode::misuse, "the store is open already");
    if (location.empty())
        return error.Set(EStoreCode::misuse, "no schema");

    std::unique_ptr<PgConnection> connection = Connect(m_settings, location, error);
    if (!connection)
        return false;
    bool schemaExists = false;
    bool storeExists = false;
    if (!FindSchema(*connection, location, schemaExists, storeExists, error))
        return false;
    const std::string schema = QuoteSqlIdentifier(location);
    if (mode == EOpenMode::createNew) {
        // Another process may still create the schema after this check. CREATE SCHEMA then fails
        // with alreadyExists, and the branch after the rollback gives the same message.
        if (schemaExists)
            return error.Set(EStoreCode::alreadyExists, "the schema " + Quoted(location) + " exists already");
        std::string origin;
        if (!connection->ReadOrigin(origin, error))
            return false;
        const std::vector<std::uint8_t> epoch = PgRandomBytes(kEpochBytes);
        if (epoch.empty())
            return error.Set(EStoreCode::error, "no random bytes for the epoch");
        // The parameters only point into epoch and origin, so both must stay alive and unchanged
        // until the INSERT has run.
        const std::vector<PgConnection::Parameter> parameters = {
            {kByteaOid, reinterpret_cast<const char*>(epoch.data()), static_cast<int>(epoch.size()), true},
            {0, origin.c_str(), 0, false},
        };
        // One transaction spans three calls, since a statement with parameters cannot share its
        // text with others. The && chain stops at the first failure, and the rollback then removes
        // the schema and table too. The version starts at 0, so the first committed write makes it
        // 1.
        const bool created =
            connection->Command("BEGIN; CREATE SCHEMA " + schema + "; CREATE TABLE " + schema +
                                    ".kez_store (id integer PRIMARY KEY CHECK (id = 1), version bigint NOT NULL,"
                                    " epoch bytea NOT NULL, origin text NOT NULL)",
                                "schema creation", error) &&
            connection->ExecParams("INSERT INTO " + schema + ".kez_store VALUES (1, 0, $1, $2)", parameters,
                                   "schema creation", error) &&
            connection->Command("COMMIT", "schema creation", error);
        if (!created) {
            RollbackQuietly(*connection);
            if (error.code == EStoreCode::alreadyExists)
                error.message = "the schema " + Quoted(location) + " exists already";
            return false;
        }
    } else {
        if (!schemaExists)
            return error.Set(EStoreCode::notFound, "there is no schema " + Quoted(location));
        if (!storeExists)
            return error.Set(EStoreCode::notFound, "the schema " + Quoted(location) + " holds no store");
        // Comes before the pool exists, so the store does not count as open until the origin has
        // been dealt with.
        if (!PgConnectionPool::CheckOrigin(*connection, m_settings, error))
            return false;
    }
    // The members are set only after every check has passed, so a failed check leaves the store
    // closed and Open can be called again. The connection used so far goes to the pool rather than
    // being thrown away.
    m_pool = std::make_shared<PgConnectionPool>(m_settings, location);
    m_pool->Release(std::move(connection));
    m_listener = std::make_unique<PgListener>(m_settings, location);
    return true;
}

void PgStore::Close()
{
    // Both are moved out under the mutex but closed after it is released, so other callers see a
    // closed store at once and do not wait for the shutdown. A second Close finds null pointers
    // and does nothing. Transactions still running hold their own reference to the pool object.
    std::shared_ptr<PgConnectionPool> pool;
    std::unique_ptr<PgListener> listener;
    {
        std::lock_guard lock(m_mutex);
        pool.swap(m_pool);
        listener.swap(m_listener);
    }
    if (pool)
        pool->Close();
}

bool PgStore::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_pool != nullptr;
}

std::string PgStore::Schema() const
{
    std::lock_guard lock(m_mutex);
    return m_pool ? m_pool->Schema() : std::string();
}

std::unique_ptr<ITransaction> PgStore::Begin(ETransactionKind kind, StoreError& error)
{
    return BeginOnPool(kind, {}, error);
}

std::unique_ptr<ITransaction> PgStore::BeginInSnapshot(const std::string& snapshot, StoreError& error)
{
    // BeginOnPool takes an empty name to mean a snapshot of the transaction's own, so without this
    // check the caller would silently read a different state than the one it meant to share.
    if (snapshot.empty()) {
        error.Set(EStoreCode::misuse, "no snapshot named");
        return nullptr;
    }
    return BeginOnPool(ETransactionKind::read, snapshot, error);
}

std::unique_ptr<ITransaction> PgStore::BeginOnPool(ETransactionKind kind, std::string_view snapshot, StoreError& error)
{
    // The copied pointer keeps the pool alive if Close runs meanwhile. The mutex is released
    // before the transaction begins, because a write may wait there for the schema's lock up to
    // the busy timeout and would hold up every other call.
    std::shared_ptr<PgConnectionPool> pool;
    {
        std::lock_guard lock(m_mutex);
        pool = m_pool;
    }
    if (!pool) {
        error.Set(EStoreCode::misuse, "the store is not open");
        return nullptr;
    }
    return PgTransaction::Begin(pool, kind, error, snapshot);
}

bool PgStore::ShareSnapshot(ITransaction& transaction, std::string& snapshot, StoreError& error)
{
    // Cleared first, so that a failure cannot leave the name of an earlier snapshot behind.
    snapshot.clear();
    if (transaction.Kind() != ETransactionKind::read)
        return error.Set(EStoreCode::misuse, "only a read transaction shares its snapshot");
    StoreValue value;
    if (!ReadSingleValue(transaction, "SELECT pg_export_snapshot()", EValueKind::text, EStoreCode::error,
                         "the server named no snapshot", value, error))
        return false;
    // The server lets others take the snapshot only while the exporting transaction is open, so
    // the caller must keep this transaction going until BeginInSnapshot has returned.
    snapshot = value.AsText();
    return true;
}

bool PgStore::ReadDataVersion(std::int64_t& version, StoreError& error)
{
    // Held during the read so that Close cannot destroy the listener in use. Open sets the pool
    // before the listener and Close takes both, so a listener implies a pool and m_pool needs no
    // check of its own.
    std::lock_guard lock(m_mutex);
    if (!m_listener)
        return error.Set(EStoreCode::misuse, "the store is not open");
    return m_listener->Read(version, error, m_pool->Commits());
}

bool PgStore::ReadEpoch(ITransaction& transaction, std::string& epoch, StoreError& error)
{
    StoreValue value;
    // The table name is unqualified and found through the connection's search path. The query runs
    // in the caller's transaction, so a read gets the epoch as of its own snapshot.
    if (!ReadSingleValue(transaction, "SELECT epoch FROM kez_store", EValueKind::blob, EStoreCode::damaged,
                         "the store's table \"kez_store\" has no row", value, error))
        return false;
    const StoreValue::Bytes& bytes = value.AsBlob();
    // Two hex digits for each byte: an epoch of 16 bytes gives 32 characters. On failure the
    // caller's string is left as it was.
    epoch = PgHex(bytes.data(), bytes.size());
    return true;
}

bool PgStore::DropSchema(const PgStoreSettings& settings, const std::string& schema, StoreError& error)
{
    if (schema.empty())
        return error.Set(EStoreCode::misuse, "no schema");
    std::unique_ptr<PgConnection> connection = Connect(settings, schema, error);
    if (!connection)
        return false;
    // No BEGIN is needed: a single statement is a transaction of its own, so either everything in
    // the schema goes or nothing does.
    if (connection->Command("DROP SCHEMA " + QuoteSqlIdentifier(schema) + " CASCADE", "schema removal", error))
        return true;
    // 3F000 is PostgreSQL's invalid_schema_name, which DROP SCHEMA gives when the schema does not
    // exist.
    if (error.message.find("SQLSTATE 3F000") != std::string::npos)
        error.code = EStoreCode::notFound;
    return false;
}

bool PgStore::CopySchema(const PgStoreSettings& settings, const std::string& source, const std::string& target,
                         StoreError& error)
{
    if (source.empty() || target.empty())
        return error.Set(EStoreCode::misuse, "no schema");
    std::unique_ptr<PgConnection> connection = Connect(settings, source, error);
    if (!connection)
        return false;
    const std::string from = QuoteSqlIdentifier(source);
    const std::string into = QuoteSqlIdentifier(target);
    const std::vector<PgConnection::Parameter> sourceName = {{0, source.c_str(), 0, false}};
    // Every step runs in one transaction and reports failure by returning false, which leaves the
    // rollback to a single place after the lambda. Creating schemas and tables is transactional in
    // PostgreSQL, so that rollback also removes a half-made target.
    const auto copy = [&]() -> bool {
        // The source's write lock first, so that what is read below is one state of it.
        if (!connection->Command(PgWriteBegin(source, settings.busyTimeout), "schema copy", error))
            return false;
        bool schemaExists = false;
        bool storeExists = false;
        if (!FindSchema(*connection, source, schemaExists, storeExists, error))
            return false;
        if (!schemaExists)
            return error.Set(EStoreCode::notFound, "there is no schema " + Quoted(source));
        if (!connection->Command("CREATE SCHEMA " + into, "schema copy", error)) {
            if (error.code == EStoreCode::alreadyExists)
                error.message = "the schema " + Quoted(target) + " exists already";
            return false;
        }
        PgResult tables =
            connection->ExecParams("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                                   " WHERE n.nspname = $1 AND c.relkind IN ('r', 'p') ORDER BY c.relname",
                                   sourceName, "schema copy", error);
        // With the search path on the source, the definitions name the tables they refer to
        // without a schema, so that they refer to the copies once run in the target.
        PgResult foreignKeys =
            tables ? connection->ExecParams(
                         "SELECT t.relname, k.conname, pg_get_constraintdef(k.oid) FROM pg_constraint k"
                         " JOIN pg_class t ON t.oid = k.conrelid JOIN pg_namespace n ON n.oid = t.relnamespace"
                         " WHERE n.nspname = $1 AND k.contype = 'f' ORDER BY t.relname, k.conname",
                         sourceName, "schema copy", error)
                   : nullptr;
        // Also covers a failed table query, since foreignKeys is null whenever tables is; both
        // results can be used from here on.
        if (!foreignKeys)
            return false;
        // LIKE INCLUDING ALL does not copy foreign keys, so they are added only after all tables
        // are filled. With tables a and b where a refers to b, name order fills a first, and a key
        // already in place would reject its rows.
        for (int row = 0; row < PQntuples(tables.get()); ++row) {
            const std::string table = QuoteSqlIdentifier(PQgetvalue(tables.get(), row, 0));
            if (!connection->Command("CREATE TABLE " + into + "." + table + " (LIKE " + from + "." + table +
                                         " INCLUDING ALL); INSERT INTO " + into + "." + table + " SELECT * FROM " +
                                         from + "." + table,
                                     "schema copy", error))
                return false;
        }
        // The definitions name their tables without a schema, so this makes both the altered table
        // and the one it refers to resolve to the copies. LOCAL ends the setting with the
        // transaction.
        if (!connection->Command("SET LOCAL search_path TO " + into, "schema copy", error))
            return false;
        for (int row = 0; row < PQntuples(foreignKeys.get()); ++row) {
            // The definition is the server's own text of a constraint of the source.
            if (!connection->Command("ALTER TABLE " + QuoteSqlIdentifier(PQgetvalue(foreignKeys.get(), row, 0)) +
                                         " ADD CONSTRAINT " +
                                         QuoteSqlIdentifier(PQgetvalue(foreignKeys.get(), row, 1)) + " " +
                                         PQgetvalue(foreignKeys.get(), row, 2),
                                     "schema copy", error))
                return false;
        }
        const std::vector<std::uint8_t> epoch = PgRandomBytes(kEpochBytes);
        if (epoch.empty())
            return error.Set(EStoreCode::error, "no random bytes for the epoch");
        // The row copy brought the source's epoch along; without a new one the two stores could
        // not be told apart by it. A source schema without the store's table is copied all the
        // same and has no epoch to renew.
        if (storeExists && !SetEpoch(*connection, target, epoch, error))
            return false;
        // Makes the target visible to other connections and, in the same step, releases the
        // source's write lock, which lasts as long as the transaction.
        return connection->Command("COMMIT", "schema copy", error);
    };
    if (copy())
        return true;
    RollbackQuietly(*connection);
    return false;
}

// Only makes up a name; nothing is created or looked up in a database. The result has 4 + 32 = 36
// characters, within PostgreSQL's usual limit of 63 bytes for an identifier, so the server does
// not cut it short.
std::string PgStore::NewSchemaName()
{
    std::vector<std::uint8_t> bytes = PgRandomBytes(16);
    if (bytes.empty()) {
        bytes.resize(16);
        if (FILE* random = std::fopen("/dev/urandom", "rb")) {
            const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), random);
            std::fclose(random);
            static_cast<void>(got);
        }
    }
    return "kez_" + PgHex(bytes.data(), bytes.size());
}

} // namespace kez::engine
