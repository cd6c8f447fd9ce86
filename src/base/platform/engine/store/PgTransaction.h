#pragma once

#include "base/platform/engine/store/PgConnection.h"
#include "base/platform/engine/store/PgConnectionPool.h"
#include "base/platform/engine/store/Transaction.h"

#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace kez::engine {

class PgStatement;

// A transaction on a connection of the pool, held from Begin to its end. A read is REPEATABLE
// READ READ ONLY, in the snapshot another read exported when Begin is given its name; a write
// is READ COMMITTED and first takes the schema's advisory lock, waiting at most the busy
// timeout; its commit adds one to the data version and notifies the schema's channel in the
// same round trip as COMMIT. A failed statement aborts a PostgreSQL transaction, so the first
// failure ends this one: it is rolled back and every later call fails.
class PgTransaction final : public ITransaction
{
public:
    static std::unique_ptr<ITransaction> Begin(const std::shared_ptr<PgConnectionPool>& pool, ETransactionKind kind,
                                               StoreError& error, std::string_view snapshot = {});
    ~PgTransaction() override;
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;

    ETransactionKind Kind() const override { return m_kind; }
    bool IsActive() const override { return m_active; }
    std::unique_ptr<IStatement> Prepare(std::string_view sql, StoreError& error) override;
    bool Commit(StoreError& error) override;
    void Rollback() override;
    // PostgreSQL has no row numbers of its own; the engine keys its rows itself.
    std::int64_t LastInsertId() const override { return 0; }

    // For the statements of this transaction.
    PgConnection* Connection() const noexcept { return m_connection.get(); }
    PgConnectionPool& Pool() const noexcept { return *m_pool; }
    void Forget(PgStatement* statement) noexcept;
    // Rows a statement of this transaction inserted, updated or deleted.
    void CountChanged(std::int64_t rows) noexcept { m_changedRows += rows; }
    // A statement failed: the server has aborted the transaction, so it ends here.
    void Abort() noexcept;

private:
    PgTransaction(std::shared_ptr<PgConnectionPool> pool, ETransactionKind kind, std::thread::id thread);

    // Hands everything back: the statements, the connection, the thread slot.
    // ANALYZE of the schema's tables, after the commit of a large write.
    void RefreshStatistics();
    void End();

    std::shared_ptr<PgConnectionPool> m_pool;
    const ETransactionKind m_kind;
    const std::thread::id m_thread;
    std::unique_ptr<PgConnection> m_connection;
    bool m_enteredThread = false;
    bool m_active = false;
    std::int64_t m_changedRows = 0;
    std::vector<PgStatement*> m_statements;
};

} // namespace kez::engine
