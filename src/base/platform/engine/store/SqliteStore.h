#pragma once

#include "base/platform/engine/store/RelationalStore.h"
#include "base/platform/engine/store/SqliteConnection.h"
#include "base/platform/engine/store/SqliteConnectionPool.h"
#include "base/platform/engine/store/SqliteDialect.h"
#include "base/platform/engine/store/SqliteStoreSettings.h"

#include <memory>
#include <mutex>
#include <string>

namespace kez::engine {

// The SQLite backend: one database file in WAL mode, so that readers run beside the writer
// and other processes can share the file. Each transaction takes a connection of a small pool
// for its life; foreign keys are on in every connection. A new database file is created with
// mode 0600 and the folders that are missing on its way with mode 0700, since a server
// database holds users and settings of the people who share it. Databases made earlier keep
// their page size.
class SqliteStore final : public IRelationalStore
{
public:
    // The page size of a database this store creates.
    static constexpr int kNewPageSize = 16384;

    explicit SqliteStore(const SqliteStoreSettings& settings = {});
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // location is the path of the database file. createNew also refuses a path that still
    // has a journal of an earlier database beside it: SQLite would replay it into the new one.
    bool Open(const std::string& location, EOpenMode mode, StoreError& error) override;
    void Close() override;
    bool IsOpen() const override;

    const Dialect& GetDialect() const override { return m_dialect; }

    std::unique_ptr<ITransaction> Begin(ETransactionKind kind, StoreError& error) override;

    // From a connection of its own that never writes, so that every commit of any other
    // connection, this store's included, changes the value.
    bool ReadDataVersion(std::int64_t& version, StoreError& error) override;

    // The database file; empty while closed.
    std::string Path() const;

    // Copies the database file source, page by page, into a new file target (mode 0600; refused
    // when target or a journal beside it exists) as one consistent snapshot: the copy reads in a
    // single read transaction, so other connections and processes may keep writing to source. A
    // failed copy removes what it wrote.
    static bool Snapshot(const std::string& source, const std::string& target, const SqliteStoreSettings& settings,
                         StoreError& error);

private:
    const SqliteStoreSettings m_settings;
    const SqliteDialect m_dialect;

    mutable std::mutex m_mutex;
    std::shared_ptr<SqliteConnectionPool> m_pool;

    std::mutex m_watchMutex;
    std::unique_ptr<SqliteConnection> m_watch;
};

} // namespace kez::engine
