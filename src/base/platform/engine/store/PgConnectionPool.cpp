/*
 * Lends out connections to one schema of a store and keeps a limited number of idle ones for
 * reuse. Acquire takes an idle connection or opens a new one, and Release cleans it up and either
 * keeps or closes it. The mutex guards the idle list, the closed flag and the set of threads in a
 * transaction; work that may talk to the server is done outside it.
 */
#include "base/platform/engine/store/PgConnectionPool.h"

#include <algorithm>
#include <utility>

namespace kez::engine {

PgConnectionPool::PgConnectionPool(PgStoreSettings settings, std::string schema)
    : m_settings(std::move(settings)), m_schema(std::move(schema))
{
}

PgConnectionPool::~PgConnectionPool() = default;

std::unique_ptr<PgConnection> PgConnectionPool::Acquire(StoreError& error)
{
    for (;;) {
        // Declared outside the locked block, so that a connection found dead is closed at the end
        // of the round without holding the mutex.
        std::unique_ptr<PgConnection> connection;
        {
            std::lock_guard lock(m_mutex);
            if (m_closed) {
                error.Set(EStoreCode::misuse, "the store is closed");
                return nullptr;
            }
            if (m_idle.empty())
                break;
            // The most recently released one first.
            connection = std::move(m_idle.back());
            m_idle.pop_back();
        }
        // A connection the server closed while it was idle shows it once its input is read.
        if (connection->IsGood() && PQconsumeInput(connection->Handle()) != 0 && connection->IsGood()) {
            // Tables may have changed while it lay idle; its prepared statements are dropped now
            // if so.
            connection->AfterTransaction(m_tablesChanged.load());
            return connection;
        }
    }
    std::unique_ptr<PgConnection> connection = PgConnection::Open(m_settings, m_schema, error);
    // Idle connections are not checked again here, only newly opened ones.
    if (!connection || !CheckOrigin(*connection, m_settings, error))
        return nullptr;
    connection->AfterTransaction(m_tablesChanged.load());
    return connection;
}

void PgConnectionPool::Release(std::unique_ptr<PgConnection> connection)
{
    if (!connection)
        return;
    // An open transaction would keep its locks, the writer's advisory lock among them, for as long
    // as the connection lay idle.
    if (connection->IsGood() && connection->InTransaction()) {
        StoreError ignored;
        connection->Command("ROLLBACK", "rollback", ignored);
    }
    // Returning destroys the connection, which also ends whatever the rollback could not.
    if (!connection->IsGood() || connection->InTransaction())
        return;
    // Before the lock, since it may send DEALLOCATE ALL.
    connection->AfterTransaction(m_tablesChanged.load());
    std::unique_lock lock(m_mutex);
    if (m_closed || m_idle.size() >= m_settings.maxIdleConnections) {
        // Unlocked first, so that closing the connection does not hold up other threads.
        lock.unlock();
        connection.reset();
        return;
    }
    m_idle.push_back(std::move(connection));
}

// Compares the origin stored in the database with the one the connection sees, and gives the store
// a new epoch when they differ, as when "16384/1" has become "16384/2" after a recovery onto a new
// timeline.
bool PgConnectionPool::CheckOrigin(PgConnection& connection, const PgStoreSettings& settings, StoreError& error)
{
    std::string origin;
    if (!connection.ReadOrigin(origin, error))
        return false;
    PgResult row = connection.Exec("SELECT origin FROM kez_store", "origin check", error);
    if (!row)
        return false;
    if (PQntuples(row.get()) == 1 && origin == PQgetvalue(row.get(), 0, 0))
        return true;

    const std::vector<std::uint8_t> epoch = PgRandomBytes(16);
    if (epoch.empty())
        return error.Set(EStoreCode::error, "no random bytes for a new epoch");
    // Takes the schema's writer lock, so renewals from several connections run one after another.
    bool renewed = connection.Command(PgWriteBegin(connection.Schema(), settings.busyTimeout), "epoch renewal", error);
    if (renewed) {
        const std::vector<PgConnection::Parameter> parameters = {
            {17, reinterpret_cast<const char*>(epoch.data()), static_cast<int>(epoch.size()), true},
            {0, origin.c_str(), 0, false},
        };
        // Another connection may have renewed it meanwhile; the row then has this origin.
        renewed = connection.ExecParams("UPDATE kez_store SET epoch = $1, origin = $2, version = version + 1"
                                        " WHERE origin <> $2",
                                        parameters, "epoch renewal", error) != nullptr &&
                  connection.Command("SELECT pg_notify('" + PgChannel(connection.Schema()) + "', ''); COMMIT",
                                     "epoch renewal", error);
    }
    // After a failed statement the transaction is still open and has to be ended here.
    if (!renewed && connection.IsGood() && connection.InTransaction()) {
        StoreError ignored;
        connection.Command("ROLLBACK", "rollback", ignored);
    }
    return renewed;
}

bool PgConnectionPool::TakeAnalyzeTurn() noexcept
{
    const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::int64_t gap = std::chrono::duration_cast<std::chrono::steady_clock::duration>(kAnalyzeGap).count();
    std::int64_t last = m_lastAnalyze.load();
    // 0 stands for no turn taken yet. When several threads read the same last value, the exchange
    // succeeds for one of them, and the others get false.
    return (last == 0 || now - last >= gap) && m_lastAnalyze.compare_exchange_strong(last, now);
}

bool PgConnectionPool::EnterThread(std::thread::id thread, StoreError& error)
{
    std::lock_guard lock(m_mutex);
    // insert reports false for a thread already in the set, so each successful call needs a
    // LeaveThread before that thread can enter again.
    if (!m_threads.insert(thread).second)
        return error.Set(EStoreCode::nested, "this thread already has a transaction open on the store");
    return true;
}

void PgConnectionPool::LeaveThread(std::thread::id thread)
{
    std::lock_guard lock(m_mutex);
    m_threads.erase(thread);
}

void PgConnectionPool::Close()
{
    // Takes the connections out under the lock and closes them after it is released. Those still
    // lent out are closed by Release, which sees m_closed.
    std::vector<std::unique_ptr<PgConnection>> idle;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        idle.swap(m_idle);
    }
}

} // namespace kez::engine
