/*
 * Rebuilds the list of servers on each query and hands out pointers into it by index. A further
 * query clears that list, so pointers obtained earlier must not be used after it.
 */
#include "base/platform/kezdbi/VDBNameServer.h"

#include "base/platform/kezrpc/EngineConnector.h"

CVDBNameServer::CVDBNameServer(const std::string& namingService, std::uint16_t port, bool queryNow)
    : m_namingService(namingService), m_port(port)
{
    if (queryNow)
        Query();
}

bool CVDBNameServer::Query()
{
    m_servers.clear();
    m_error = CVDBConstants::DBERROR();
    std::vector<std::pair<std::string, std::uint16_t>> entries;
    if (!kez::rpc::EngineConnector::ListServers(m_namingService, m_port, entries, m_error))
        return false;
    // The port is tested again here: with m_port 5000, an entry at 5001 is dropped, and the query
    // still succeeds.
    for (auto& [name, port] : entries) {
        if (port == m_port)
            m_servers.emplace_back(std::move(name), port);
    }
    return true;
}

CVDBServer* CVDBNameServer::operator[](int index) noexcept
{
    return index >= 0 && index < GetNumServer() ? &m_servers[static_cast<std::size_t>(index)] : nullptr;
}

const CVDBServer* CVDBNameServer::operator[](int index) const noexcept
{
    return index >= 0 && index < GetNumServer() ? &m_servers[static_cast<std::size_t>(index)] : nullptr;
}
