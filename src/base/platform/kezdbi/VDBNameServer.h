#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/kezdbi/VDBServer.h"

#include <cstdint>
#include <string>
#include <vector>

// The servers one naming service offers at one port. A naming service reached at a port lists
// only the servers that answer on it, since opening a server at another port fails.
class CVDBNameServer
{
public:
    // With queryNow the servers are listed at once; otherwise Query does it.
    CVDBNameServer(const std::string& namingService, std::uint16_t port, bool queryNow);

    // Lists the servers afresh; false, with no servers and GetLastError telling why, when the
    // naming service cannot be read or does not exist.
    bool Query();

    int GetNumServer() const noexcept { return static_cast<int>(m_servers.size()); }
    // Null for an index outside 0 .. GetNumServer() - 1.
    CVDBServer* operator[](int index) noexcept;
    const CVDBServer* operator[](int index) const noexcept;

    const std::string& GetNamingService() const noexcept { return m_namingService; }
    std::uint16_t Port() const noexcept { return m_port; }
    const CVDBConstants::DBERROR& GetLastError() const noexcept { return m_error; }

private:
    std::string m_namingService;
    std::uint16_t m_port = 0;
    std::vector<CVDBServer> m_servers;
    CVDBConstants::DBERROR m_error;
};
