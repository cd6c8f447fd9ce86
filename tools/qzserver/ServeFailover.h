#pragma once

#include "base/platform/kezrpc/EngineService.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kez::qzserver {

// The failover of serve's servers kept in PostgreSQL: their clients are told the other serves,
// and a server's connections end once its database stays unwritable, so that its clients go to
// one of them. Shared by the engines, which outlive the service (they are cached for the
// process), and the service, which reaches it only while attached.
class ServeFailover
{
public:
    using Peers = std::vector<std::pair<std::string, std::uint16_t>>;

    explicit ServeFailover(Peers peers) : m_peers(std::move(peers)) {}
    ServeFailover(const ServeFailover&) = delete;
    ServeFailover& operator=(const ServeFailover&) = delete;

    // The peers for a server of the default naming service whose folder holds a PostgreSQL
    // store; none for any other (a server kept in SQLite has no other serve).
    Peers PeersOf(const std::string& server) const;

    // EndConnectionsOf reaches service from Attach until Detach, which waits for a call under way.
    void Attach(kez::rpc::EngineService& service);
    void Detach();
    void EndConnectionsOf(const std::string& server);

private:
    const Peers m_peers;
    std::mutex m_mutex;
    kez::rpc::EngineService* m_service = nullptr;
};

} // namespace kez::qzserver
