#pragma once

#include "base/platform/engine/store/PgSettings.h"
#include "base/platform/engine/store/SqlText.h"
#include "base/platform/engine/store/StoreError.h"

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <libpq-fe.h>

namespace kez::engine {

// The server's type of binary parameters and columns.
inline constexpr Oid kByteaOid = 17;

struct PgResultDeleter
{
    void operator()(PGresult* result) const noexcept { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// A statement's text as the server takes it: the engine's "?N" placeholders as "$N", the
// highest N, and whether it is a query that changes nothing.
struct SPgStatementText
{
    std::string sql;
    int parameterCount = 0;
    bool queryOnly = false;
};

// The 32-bit FNV-1a hash of a schema's name: the key of its advisory lock and of its channel.
std::uint32_t PgSchemaHash(std::string_view schema) noexcept;
// The class of the store's advisory locks (the first key of pg_advisory_xact_lock).
constexpr std::int32_t kPgLockClass = 0x4B455A01;
// The begin of a write of schema: READ COMMITTED, waiting at most busyTimeout for any lock, and
// schema's advisory lock (pg_advisory_xact_lock(class, key)) first, so that there is one writer.
std::string PgWriteBegin(std::string_view schema, std::chrono::milliseconds busyTimeout);
// The channel of schema's notifications: "kez_" and the hash in hex.
std::string PgChannel(std::string_view schema);
// count random bytes (OpenSSL's generator); empty when it fails.
std::vector<std::uint8_t> PgRandomBytes(std::size_t count);
std::string PgHex(const std::uint8_t* data, std::size_t size);

// One libpq connection of a store: UTF-8 client encoding, the search path set to the store's
// schema alone, checked to be a UTF-8 database with the "C" collation. It keeps the statements
// it prepared by text and parameter types, at most the settings' number, the least recently
// used one deallocated first, and the texts it read for them. Used by one thread at a time.
class PgConnection
{
public:
    static std::unique_ptr<PgConnection> Open(const PgStoreSettings& settings, const std::string& schema,
                                              StoreError& error);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PGconn* Handle() const noexcept { return m_connection; }
    const std::string& Schema() const noexcept { return m_schema; }
    // False once the server went away or the connection broke.
    bool IsGood() const noexcept;
    // True while a transaction is open (or failed and not yet rolled back).
    bool InTransaction() const noexcept;

    // Runs text of the store's own (one or more statements, no values from outside); the last
    // result when every statement succeeded.
    PgResult Exec(const std::string& sql, std::string_view what, StoreError& error);
    bool Command(const std::string& sql, std::string_view what, StoreError& error)
    {
        return Exec(sql, what, error) != nullptr;
    }
    // Runs one statement with text parameters (nullptr for NULL) and binary bytea ones.
    struct Parameter
    {
        Oid type = 0;
        const char* data = nullptr;
        int size = 0;
        bool binary = false;
    };
    PgResult ExecParams(const std::string& sql, const std::vector<Parameter>& parameters, std::string_view what,
                        StoreError& error);

    // The engine's text sql as the server takes it (ReadPgStatementText), read once for the
    // texts the connection keeps: at most kMaxTexts, the least recently used forgotten first.
    // Valid until the next call.
    const SPgStatementText* StatementText(std::string_view sql, StoreError& error);

    // The name of the prepared statement of sql with these parameter types, prepared now when
    // the connection has none yet.
    const std::string* Prepared(const std::string& sql, const std::vector<Oid>& types, StoreError& error);
    // Changes whenever a prepared statement is deallocated, so that a name kept since is known
    // to be stale.
    std::uint64_t Generation() const noexcept { return m_generation; }

    // Deallocates every prepared statement: after a change of a table's columns, a statement
    // that reads all of them could no longer run.
    void ForgetPrepared();
    // After the transaction ended: forgets the prepared statements when one failed because a
    // table it reads changed under it (another connection changed the table's columns), or
    // when the tables changed since generation seen, so that the next run prepares anew.
    void AfterTransaction(std::uint64_t tablesChanged);

    // The database's identity as this connection sees it: its oid and, where the role may
    // read it, "/" and the cluster's timeline.
    bool ReadOrigin(std::string& origin, StoreError& error);

    // What reads the results of a statement one row at a time (SendPrepared). Before the
    // connection sends anything else it has the reader take the rows still coming; false, error
    // telling why, when they ended in a failure.
    class IRowReader
    {
    public:
        virtual bool TakeRest(StoreError& error) = 0;

    protected:
        ~IRowReader() = default;
    };

    // Sends the prepared statement name with these parameters, its results to be read one row
    // at a time (NextResult) by reader until it calls EndRows. Rows of another reader still
    // coming are handed to that reader first.
    bool SendPrepared(const std::string& name, int count, const char* const* values, const int* lengths,
                      const int* formats, IRowReader& reader, StoreError& error);
    // The next result of what was sent, waiting for it as Await does: a row
    // (PGRES_SINGLE_TUPLE), the statement's end, or its failure; null after the last.
    PgResult NextResult();
    // reader read its results to the last, or leaves the rest to be passed over.
    void EndRows(const IRowReader& reader) noexcept;
    // Has the reader whose rows are still coming take them, as before anything else is sent;
    // false when they ended in a failure.
    bool Settle(StoreError& error);
    // PQdescribePrepared of name.
    PgResult Describe(const std::string& name, StoreError& error);
    // Fills error from a failed result (or the connection's failure when there is none).
    bool Fail(const PGresult* result, std::string_view what, StoreError& error) const;
    static EStoreCode MapSqlState(std::string_view state) noexcept;

private:
    PgConnection(PGconn* connection, std::string schema, std::size_t maxCached);

    // The result of what was sent, as PQexec gives it.
    // While the answer comes the thread looks for more of it without sleeping for up to
    // kAwaitSpin after the last chunk: a large result comes in chunks of 8 KB some 40
    // microseconds apart, and putting the thread to sleep and waking it for each costs the
    // database server more than sending the chunk (a listing a tenth of its time).
    PgResult Await();
    // Returns once a result is ready, waiting as Await does.
    void WaitReady();
    static constexpr std::chrono::microseconds kAwaitSpin{100};

    static constexpr std::size_t kMaxTexts = 256;
    struct SCachedText
    {
        std::string key;
        SPgStatementText text;
    };

    struct CachedStatement
    {
        std::string name;
        std::list<std::string>::iterator use;
    };

    PGconn* m_connection = nullptr;
    const std::string m_schema;
    IRowReader* m_reader = nullptr;
    const std::size_t m_maxCached;
    std::uint64_t m_nextName = 0;
    std::uint64_t m_generation = 0;
    std::uint64_t m_tablesChanged = 0;
    mutable bool m_stalePlans = false;
    std::unordered_map<std::string, CachedStatement> m_prepared;
    // Keys of m_prepared, the most recently used first.
    std::list<std::string> m_uses;
    // The texts read, the most recently used first, and where each is by its key.
    std::list<SCachedText> m_texts;
    std::unordered_map<std::string_view, std::list<SCachedText>::iterator> m_textIndex;
};

} // namespace kez::engine
