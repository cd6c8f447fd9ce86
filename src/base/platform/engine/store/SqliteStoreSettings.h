#pragma once

#include <chrono>
#include <cstddef>

namespace kez::engine {

struct SqliteStoreSettings
{
    // How long a writer waits for another writer (of this or another process) to finish
    // before its Begin fails with EStoreCode::busy.
    std::chrono::milliseconds busyTimeout{5000};
    // Connections kept open between transactions; more are opened while more threads need one.
    std::size_t maxIdleConnections = 4;
    // Prepared statements kept per connection for reuse.
    std::size_t maxCachedStatements = 64;
};

} // namespace kez::engine
