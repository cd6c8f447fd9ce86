#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kez::engine {

// The connection values of one PostgreSQL database, as libpq keywords and values ("host",
// "port", "dbname", "user", "password", "sslmode", "sslrootcert", "connect_timeout",
// "target_session_attrs", ...). They come from serve's own configuration file (mode 0600) or,
// in tests, from the throwaway cluster; no client of the engine ever sees them.
struct PgConnectionValues
{
    std::vector<std::pair<std::string, std::string>> keywords;

    // The value of keyword; empty when it is not given.
    std::string Find(const std::string& keyword) const
    {
        for (const auto& [name, value] : keywords) {
            if (name == keyword)
                return value;
        }
        return {};
    }
    void Set(const std::string& keyword, std::string value)
    {
        for (auto& [name, old] : keywords) {
            if (name == keyword) {
                old = std::move(value);
                return;
            }
        }
        keywords.emplace_back(keyword, std::move(value));
    }
};

struct PgStoreSettings
{
    PgConnectionValues connection;
    // How long a writer waits for the server's write lock (another writer of this or another
    // process) before its Begin fails with EStoreCode::busy.
    std::chrono::milliseconds busyTimeout{5000};
    // Connections kept open between transactions; more are opened while more threads need one.
    std::size_t maxIdleConnections = 4;
    // Prepared statements kept per connection for reuse.
    std::size_t maxCachedStatements = 128;
    // Connections on which the listing of a large folder reads its pages at once: the server's
    // part of a page (an index look-up for each object, a text for each value) takes more than
    // half again what decoding the page takes here, so on one connection the listing waits for
    // the server.
    std::size_t listingReaders = 2;
};

} // namespace kez::engine
