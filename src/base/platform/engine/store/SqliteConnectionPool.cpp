/*
 * Keeps idle SQLite connections for reuse and tracks which threads hold a transaction and whether
 * the writer turn is taken, all under one mutex. Opening and closing connections happens outside
 * that mutex, so slow file work does not hold up other threads. EnterThread pairs with
 * LeaveThread, and AcquireWriter with ReleaseWriter.
 */
#include "base/platform/engine/store/SqliteConnectionPool.h"

#include <utility>

namespace kez::engine {

SqliteConnectionPool::SqliteConnectionPool(std::string path, const SqliteStoreSettings& settings)
    : m_path(std::move(path)), m_settings(settings)
{
}

SqliteConnectionPool::~SqliteConnectionPool() = default;

std::unique_ptr<SqliteConnection> SqliteConnectionPool::Acquire(StoreError& error)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            error.Set(EStoreCode::misuse, "the store is closed");
            return nullptr;
        }
        if (!m_idle.empty()) {
            std::unique_ptr<SqliteConnection> connection = std::move(m_idle.back());
            m_idle.pop_back();
            return connection;
        }
    }
    // The pool may be closed while this runs; the connection still works, and Release then closes
    // it.
    return SqliteConnection::Open(m_path, m_settings, error);
}

void SqliteConnectionPool::Release(std::unique_ptr<SqliteConnection> connection)
{
    if (!connection)
        return;
    // A connection must not go idle with a transaction open, as its next user's BEGIN would fail.
    if (connection->InTransaction()) {
        StoreError ignored;
        connection->Run(SqliteConnection::ETransactionStatement::rollback, ignored);
    }
    std::unique_lock lock(m_mutex);
    if (m_closed || m_idle.size() >= m_settings.maxIdleConnections) {
        lock.unlock();
        connection.reset();
        return;
    }
    m_idle.push_back(std::move(connection));
}

bool SqliteConnectionPool::EnterThread(std::thread::id thread, StoreError& error)
{
    std::lock_guard lock(m_mutex);
    if (!m_threads.insert(thread).second)
        return error.Set(EStoreCode::nested, "this thread already has a transaction open on the store");
    return true;
}

// Takes the same id that was given to EnterThread; an unknown id changes nothing.
void SqliteConnectionPool::LeaveThread(std::thread::id thread)
{
    std::lock_guard lock(m_mutex);
    m_threads.erase(thread);
}

bool SqliteConnectionPool::AcquireWriter(std::chrono::milliseconds timeout, std::chrono::milliseconds& waited,
                                         StoreError& error)
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(m_mutex);
    if (!m_writerReleased.wait_for(lock, timeout, [this] { return !m_writerActive; }))
        return error.Set(EStoreCode::busy, "another write transaction of this process did not end within the "
                                           "busy timeout");
    m_writerActive = true;
    // Measured from before the lock was taken and cut to whole milliseconds, so 1.9 ms counts as
    // 1. On a timeout waited is left as it was.
    waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return true;
}

void SqliteConnectionPool::ReleaseWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_writerActive = false;
    }
    // Notified after unlocking, so the woken thread does not run straight into a held mutex. One
    // is enough, since only one can take the turn.
    m_writerReleased.notify_one();
}

void SqliteConnectionPool::Close()
{
    // Declared outside the locked block, so the connections are destroyed after the mutex is
    // released.
    std::vector<std::unique_ptr<SqliteConnection>> idle;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        idle.swap(m_idle);
    }
}

} // namespace kez::engine
