#pragma once

#include "base/platform/engine/store/SqliteConnection.h"
#include "base/platform/engine/store/SqliteStoreSettings.h"
#include "base/platform/engine/store/StoreError.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace kez::engine {

// The connections of one open SQLite store and the state its transactions share: which
// threads have one open, and whether this process's writer turn is taken. Transactions hold
// it by shared pointer, so one that outlives the store's Close still ends cleanly.
class SqliteConnectionPool
{
public:
    SqliteConnectionPool(std::string path, const SqliteStoreSettings& settings);
    ~SqliteConnectionPool();
    SqliteConnectionPool(const SqliteConnectionPool&) = delete;
    SqliteConnectionPool& operator=(const SqliteConnectionPool&) = delete;

    const std::string& Path() const noexcept { return m_path; }
    const SqliteStoreSettings& Settings() const noexcept { return m_settings; }

    // An idle connection, or a new one; fails once the pool is closed.
    std::unique_ptr<SqliteConnection> Acquire(StoreError& error);
    void Release(std::unique_ptr<SqliteConnection> connection);

    // One transaction per thread: fails with nested when thread already has one.
    bool EnterThread(std::thread::id thread, StoreError& error);
    void LeaveThread(std::thread::id thread);

    // Takes the process's writer turn, waiting at most timeout; waited tells how long it took.
    bool AcquireWriter(std::chrono::milliseconds timeout, std::chrono::milliseconds& waited, StoreError& error);
    void ReleaseWriter();

    // Closes the idle connections; those in use close when released.
    void Close();

private:
    const std::string m_path;
    const SqliteStoreSettings m_settings;

    std::mutex m_mutex;
    std::condition_variable m_writerReleased;
    bool m_writerActive = false;
    bool m_closed = false;
    std::vector<std::unique_ptr<SqliteConnection>> m_idle;
    std::unordered_set<std::thread::id> m_threads;
};

} // namespace kez::engine
