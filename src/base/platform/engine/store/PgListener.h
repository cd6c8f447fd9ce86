#pragma once

#include "base/platform/engine/store/PgConnection.h"
#include "base/platform/engine/store/PgSettings.h"
#include "base/platform/engine/store/StoreError.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kez::engine {

// The store's listening connection: LISTEN on the schema's channel, and the data version read
// only when a notification came since the last read (or the connection was made again, since
// notifications sent meanwhile are lost). Otherwise Read answers the value it read last without
// a round trip. Notifications carry nothing and anyone may send one, so one only makes the next
// Read ask the database.
//
// The value answered is the schema's version plus an offset that moves whenever the epoch
// changed, so that a database restored to an older state reads as a change too: it only grows.
class PgListener
{
public:
    PgListener(PgStoreSettings settings, std::string schema);
    ~PgListener();
    PgListener(const PgListener&) = delete;
    PgListener& operator=(const PgListener&) = delete;

    // localCommits: a count of the commits of this process's own store, which reads them as
    // changes at once, before their notifications come.
    bool Read(std::int64_t& version, StoreError& error, std::uint64_t localCommits = 0);

    // Reads from the database so far, for tests of when it asks.
    std::uint64_t Reads() const;

private:
    bool Connect(StoreError& error);
    bool Query(StoreError& error);

    const PgStoreSettings m_settings;
    const std::string m_schema;
    const std::string m_channel;

    mutable std::mutex m_mutex;
    std::unique_ptr<PgConnection> m_connection;
    bool m_stale = true;
    bool m_haveValue = false;
    std::int64_t m_offset = 0;
    std::int64_t m_value = 0;
    std::string m_epoch;
    std::uint64_t m_reads = 0;
    std::uint64_t m_localCommits = 0;
};

} // namespace kez::engine
