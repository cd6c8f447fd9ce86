#pragma once

#include "base/platform/engine/store/SqliteConnection.h"
#include "base/platform/engine/store/SqliteConnectionPool.h"
#include "base/platform/engine/store/Transaction.h"

#include <memory>
#include <thread>
#include <vector>

namespace kez::engine {

class SqliteStatement;

// A transaction on a connection of the pool, held from Begin to its end. A write transaction
// also holds the process's writer turn and begins IMMEDIATE, so it has the database's write
// lock from the start and never fails half-way for a writer of another process. A bulk write
// runs with the connection's bulk settings (SqliteConnection::BeginBulk) until it has ended.
class SqliteTransaction final : public ITransaction
{
public:
    static std::unique_ptr<ITransaction> Begin(const std::shared_ptr<SqliteConnectionPool>& pool, ETransactionKind kind,
                                               StoreError& error);
    ~SqliteTransaction() override;
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    ETransactionKind Kind() const override { return m_kind; }
    bool IsActive() const override { return m_active; }
    std::unique_ptr<IStatement> Prepare(std::string_view sql, StoreError& error) override;
    bool Commit(StoreError& error) override;
    void Rollback() override;
    std::int64_t LastInsertId() const override;

    // For the statements of this transaction.
    SqliteConnection* Connection() const noexcept { return m_connection.get(); }
    void Forget(SqliteStatement* statement) noexcept;

private:
    SqliteTransaction(std::shared_ptr<SqliteConnectionPool> pool, ETransactionKind kind, std::thread::id thread);

    void ResetStatements();
    // Hands everything back: the statements, the connection, the writer turn, the thread slot.
    void End();

    std::shared_ptr<SqliteConnectionPool> m_pool;
    const ETransactionKind m_kind;
    const std::thread::id m_thread;
    std::unique_ptr<SqliteConnection> m_connection;
    bool m_enteredThread = false;
    bool m_holdsWriter = false;
    bool m_bulk = false;
    bool m_active = false;
    std::vector<SqliteStatement*> m_statements;
};

} // namespace kez::engine
