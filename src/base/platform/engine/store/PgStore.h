#pragma once

#include "base/platform/engine/store/PgDialect.h"
#include "base/platform/engine/store/PgSettings.h"
#include "base/platform/engine/store/RelationalStore.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace kez::engine {

class PgConnectionPool;
class PgListener;

// The PostgreSQL backend. One server is one schema of a database; the location given to Open
// is the schema's name, and every connection of the store sets its search path to that schema
// alone, so the engine's statements name tables unqualified as on SQLite. The database must be
// created with UTF-8 encoding and the "C" collation (byte order, as SQLite compares texts).
//
// Reads run in REPEATABLE READ READ ONLY transactions: one snapshot for the transaction's life,
// which a read shares with reads on other connections by exporting it (pg_export_snapshot) for
// them to take as the first thing they do (SET TRANSACTION SNAPSHOT).
// Writes run in READ COMMITTED transactions that first take the schema's transaction-level
// advisory lock (pg_advisory_xact_lock), so that there is one writer per server across every
// process and host: the notification log gets its entries in commit order and counters read
// then updated stay safe. A writer waits at most the busy timeout for the lock. A bulk write
// commits without waiting for the disk (synchronous_commit off).
//
// Each schema has a table of the store's own, "kez_store" (one row: the data version, the
// epoch and the origin of the database it was last seen in). Every write transaction adds one
// to the data version and sends a NOTIFY on the schema's channel before it commits; the store's
// listening connection wakes on it and ReadDataVersion then reads the counter. A NOTIFY carries
// nothing and anyone may send one: it only makes the next ReadDataVersion read the counter.
//
// The origin is the identity of the database's history as a connection sees it (the
// database's oid and, where the role may read it, the cluster's timeline). A connection that
// finds another origin than the row holds (the database was restored, or a standby was
// promoted) renews the epoch, and ReadEpoch tells every reader so.
class PgStore final : public IRelationalStore
{
public:
    explicit PgStore(PgStoreSettings settings);
    ~PgStore() override;
    PgStore(const PgStore&) = delete;
    PgStore& operator=(const PgStore&) = delete;

    // location: the schema. createNew makes the schema (fails with alreadyExists when it is
    // there) and the store's table in it; openExisting fails with notFound when the schema
    // or the store's table is missing. A database that cannot be reached fails with cantOpen.
    bool Open(const std::string& location, EOpenMode mode, StoreError& error) override;
    void Close() override;
    bool IsOpen() const override;

    const Dialect& GetDialect() const override { return m_dialect; }

    std::unique_ptr<ITransaction> Begin(ETransactionKind kind, StoreError& error) override;
    bool ShareSnapshot(ITransaction& transaction, std::string& snapshot, StoreError& error) override;
    std::unique_ptr<ITransaction> BeginInSnapshot(const std::string& snapshot, StoreError& error) override;
    std::size_t ListingReaders() const override { return m_settings.listingReaders; }

    // The data version of the schema: read from the database only after a notification came
    // on the listening connection (or the listening connection was made again), else the value
    // read last. Changes whenever a write transaction of any process committed.
    bool ReadDataVersion(std::int64_t& version, StoreError& error) override;
    bool ReadEpoch(ITransaction& transaction, std::string& epoch, StoreError& error) override;

    // The schema; empty while closed.
    std::string Schema() const;

    // Removes the schema and everything in it. The store need not be open; nothing may use the
    // schema meanwhile.
    static bool DropSchema(const PgStoreSettings& settings, const std::string& schema, StoreError& error);
    // Makes schema target a copy of schema source in the same database, tables with their rows,
    // indexes and constraints, as one consistent state (the copy holds source's write lock while
    // it reads, so writers of source wait for it). Fails with alreadyExists when target exists;
    // a failed copy leaves no target.
    static bool CopySchema(const PgStoreSettings& settings, const std::string& source, const std::string& target,
                           StoreError& error);
    // A schema name of the store's own making for a new server: "kez_" and 32 lower-case hex
    // digits of random bytes.
    static std::string NewSchemaName();

private:
    // A transaction of kind; a read one in snapshot when one is named.
    std::unique_ptr<ITransaction> BeginOnPool(ETransactionKind kind, std::string_view snapshot, StoreError& error);

    const PgStoreSettings m_settings;
    const PgDialect m_dialect;

    mutable std::mutex m_mutex;
    std::shared_ptr<PgConnectionPool> m_pool;
    std::unique_ptr<PgListener> m_listener;
};

} // namespace kez::engine
