/*
 * Runs one transaction on a pooled connection and returns everything it took when it ends. Begin
 * collects the resources in order: thread entry, writer slot for writing kinds, connection, then
 * the SQL BEGIN. Flags record what is held, so End can undo a complete or a partial start. Commit
 * and Rollback both finish through End, which also detaches the statements that Prepare handed
 * out.
 */
#include "base/platform/engine/store/SqliteTransaction.h"

#include "base/platform/engine/store/SqliteStatement.h"

#include <sqlite3.h>

#include <algorithm>

namespace kez::engine {

std::unique_ptr<ITransaction> SqliteTransaction::Begin(const std::shared_ptr<SqliteConnectionPool>& pool,
                                                       ETransactionKind kind, StoreError& error)
{
    // The object exists from the first step, so that whatever a failure leaves taken is
    // handed back by its destructor.
    std::unique_ptr<SqliteTransaction> transaction(new SqliteTransaction(pool, kind, std::this_thread::get_id()));
    // Each flag is set only after its step succeeded, so End does not give back something that was
    // not taken. On an early return m_active is still false, so the destructor's Rollback does
    // nothing and End releases the rest.
    if (!pool->EnterThread(transaction->m_thread, error))
        return nullptr;
    transaction->m_enteredThread = true;

    const std::chrono::milliseconds timeout = pool->Settings().busyTimeout;
    std::chrono::milliseconds waited{0};
    if (IsWrite(kind)) {
        if (!pool->AcquireWriter(timeout, waited, error))
            return nullptr;
        transaction->m_holdsWriter = true;
    }

    transaction->m_connection = pool->Acquire(error);
    if (!transaction->m_connection)
        return nullptr;
    SqliteConnection& connection = *transaction->m_connection;
    if (kind == ETransactionKind::bulkWrite) {
        if (!connection.BeginBulk(error))
            return nullptr;
        transaction->m_bulk = true;
    }
    if (IsWrite(kind)) {
        // The wait for the writer slot and SQLite's own wait share one budget. With a timeout of
        // 5000 ms and 1200 ms already waited, SQLite gets 3800 ms; the floor of 0 covers a wait
        // that overran.
        connection.SetBusyTimeout(std::max(timeout - waited, std::chrono::milliseconds(0)));
        // Taking the write lock at the start makes a conflict with another process show up here,
        // not at a later write.
        const bool begun = connection.Run(SqliteConnection::ETransactionStatement::beginImmediate, error);
        // Restored before the result is checked, so a failed begin does not return a connection
        // with a shortened timeout to the pool.
        connection.RestoreBusyTimeout();
        if (!begun)
            return nullptr;
    } else if (!connection.Run(SqliteConnection::ETransactionStatement::begin, error)) {
        return nullptr;
    }
    transaction->m_active = true;
    return transaction;
}

SqliteTransaction::SqliteTransaction(std::shared_ptr<SqliteConnectionPool> pool, ETransactionKind kind,
                                     std::thread::id thread)
    : m_pool(std::move(pool)), m_kind(kind), m_thread(thread)
{
}

// Abandoning a transaction without Commit rolls it back. The extra End serves a start that failed
// before m_active was set; after a finished transaction it finds nothing left to release.
SqliteTransaction::~SqliteTransaction()
{
    Rollback();
    End();
}

std::unique_ptr<IStatement> SqliteTransaction::Prepare(std::string_view sql, StoreError& error)
{
    if (!m_active) {
        error.Set(EStoreCode::misuse, "the transaction has ended");
        return nullptr;
    }
    sqlite3_stmt* statement = m_connection->Take(sql, error);
    if (statement == nullptr)
        return nullptr;
    std::string text(sql);
    // SQLite can tell whether a statement writes only once it is compiled, so the check follows
    // Take and a refused statement must be given back.
    if (m_kind == ETransactionKind::read && sqlite3_stmt_readonly(statement) == 0) {
        m_connection->GiveBack(text, statement);
        error.Set(EStoreCode::readOnly, "a read transaction cannot run a statement that changes the database");
        return nullptr;
    }
    auto wrapped = std::make_unique<SqliteStatement>(*this, std::move(text), statement);
    // The caller owns the statement and this list holds a plain pointer, which the statement's
    // destructor removes through Forget.
    m_statements.push_back(wrapped.get());
    return wrapped;
}

bool SqliteTransaction::Commit(StoreError& error)
{
    if (!m_active)
        return error.Set(EStoreCode::misuse, "the transaction has ended");
    // A SELECT that has not been stepped to its end would keep its read transaction open past the
    // COMMIT, and the connection would go back to the pool in that state.
    ResetStatements();
    // SQLite rolls a transaction back by itself after some failures (a full disk, an I/O
    // error); committing then would report changes as kept that are gone.
    if (!m_connection->InTransaction()) {
        End();
        return error.Set(EStoreCode::error, "the transaction was rolled back after an earlier failure");
    }
    if (!m_connection->Run(SqliteConnection::ETransactionStatement::commit, error)) {
        // A failed COMMIT, for example a busy one, can leave the transaction open. It is rolled
        // back before the connection is reused, and the separate error object preserves the
        // commit's own error for the caller.
        if (m_connection->InTransaction()) {
            StoreError ignored;
            m_connection->Run(SqliteConnection::ETransactionStatement::rollback, ignored);
        }
        End();
        return false;
    }
    End();
    return true;
}

void SqliteTransaction::Rollback()
{
    if (!m_active)
        return;
    ResetStatements();
    if (m_connection->InTransaction()) {
        StoreError ignored;
        m_connection->Run(SqliteConnection::ETransactionStatement::rollback, ignored);
    }
    End();
}

// Read this before Commit or Rollback: both give the connection up, after which the result is 0.
std::int64_t SqliteTransaction::LastInsertId() const
{
    return m_connection ? sqlite3_last_insert_rowid(m_connection->Handle()) : 0;
}

void SqliteTransaction::Forget(SqliteStatement* statement) noexcept
{
    const auto found = std::find(m_statements.begin(), m_statements.end(), statement);
    if (found != m_statements.end())
        m_statements.erase(found);
}

void SqliteTransaction::ResetStatements()
{
    for (SqliteStatement* statement : m_statements)
        statement->Reset();
}

// The order matters: statements detach while the connection is still here, and the connection is
// released before the writer slot, so the next writer starts after this one has let go. Each step
// clears its own mark, which makes repeated calls harmless.
void SqliteTransaction::End()
{
    m_active = false;
    std::vector<SqliteStatement*> statements;
    statements.swap(m_statements);
    for (SqliteStatement* statement : statements)
        statement->Detach();
    // A connection whose bulk settings did not come back is not used again.
    if (m_bulk && m_connection && !m_connection->EndBulk())
        m_connection.reset();
    m_bulk = false;
    if (m_connection)
        m_pool->Release(std::move(m_connection));
    if (m_holdsWriter) {
        m_pool->ReleaseWriter();
        m_holdsWriter = false;
    }
    if (m_enteredThread) {
        // Uses the thread recorded at the start, so the right entry is removed even if the
        // transaction ends on another thread.
        m_pool->LeaveThread(m_thread);
        m_enteredThread = false;
    }
}

} // namespace kez::engine
