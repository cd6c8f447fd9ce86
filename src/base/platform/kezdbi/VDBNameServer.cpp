#include "base/platform/kezdbi/VDBNameServer.h"

#include "base/platform/engine/core/NamingDirectory.h"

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
    std::vector<kez::engine::NamingDirectory::SServerEntry> entries;
    if (!kez::engine::NamingDirectory::ListServers(m_namingService, entries, m_error))
        return false;
    for (auto& entry : entries) {
        if (entry.port == m_port)
            m_servers.emplace_back(std::move(entry.name), entry.port);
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
