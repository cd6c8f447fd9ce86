/*
 * Answers a store's data version from a cached value that is refreshed over one listening
 * connection. Read holds the mutex throughout, collects pending notifications and calls Query only
 * when the value is stale; Connect and Query count on that lock. Only a completed Query clears
 * m_stale, so after a failure the next Read asks again.
 */
#include "base/platform/engine/store/PgListener.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace kez::engine {

// m_channel is built from the member m_schema, since the parameter has been moved from; m_schema
// must therefore stay declared before m_channel.
PgListener::PgListener(PgStoreSettings settings, std::string schema)
    : m_settings(std::move(settings)), m_schema(std::move(schema)), m_channel(PgChannel(m_schema))
{
}

PgListener::~PgListener() = default;

std::uint64_t PgListener::Reads() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}

bool PgListener::Connect(StoreError& error)
{
    m_connection = PgConnection::Open(m_settings, m_schema, error);
    if (!m_connection)
        return false;
    if (!m_connection->Command("LISTEN " + QuoteSqlIdentifier(m_channel), "listen", error)) {
        m_connection.reset();
        return false;
    }
    // What was sent while no connection listened is lost.
    m_stale = true;
    return true;
}

bool PgListener::Query(StoreError& error)
{
    PgResult result = m_connection->Exec("SELECT version, epoch FROM kez_store", "data version", error);
    if (!result)
        return false;
    ++m_reads;
    if (PQntuples(result.get()) != 1)
        return error.Set(EStoreCode::damaged, "the store's table \"kez_store\" does not hold one row");
    const char* text = PQgetvalue(result.get(), 0, 0);
    std::int64_t version = 0;
    std::from_chars(text, text + std::strlen(text), version);
    std::string epoch = PQgetvalue(result.get(), 0, 1);
    // A new epoch always moves the answer on by one: with 40 answered last and a restored version
    // of 12, the offset becomes 29 and the answer 41.
    if (m_haveValue && epoch != m_epoch)
        m_offset = m_value + 1 - version;
    else if (m_haveValue && version + m_offset < m_value)
        m_offset = m_value + 1 - version;
    m_epoch = std::move(epoch);
    m_value = version + m_offset;
    m_haveValue = true;
    m_stale = false;
    return true;
}

bool PgListener::Read(std::int64_t& version, StoreError& error, std::uint64_t localCommits)
{
    std::lock_guard lock(m_mutex);
    if (localCommits != m_localCommits) {
        m_localCommits = localCommits;
        m_stale = true;
    }
    // PQnotifies does not read the socket itself, so input is consumed first; this also reveals a
    // closed connection.
    if (m_connection && (!m_connection->IsGood() || PQconsumeInput(m_connection->Handle()) == 0))
        m_connection.reset();
    if (!m_connection && !Connect(error))
        return false;
    while (PGnotify* notification = PQnotifies(m_connection->Handle())) {
        if (m_channel == notification->relname)
            m_stale = true;
        PQfreemem(notification);
    }
    if (m_stale && !Query(error)) {
        if (m_connection->IsGood())
            return false;
        // The connection broke unseen: once more on a new one.
        m_connection.reset();
        if (!Connect(error) || !Query(error)) {
            m_connection.reset();
            return false;
        }
    }
    version = m_value;
    return true;
}

} // namespace kez::engine
