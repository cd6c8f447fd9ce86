#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A server's address: server name, naming-service host and naming-service port, with the
// host's names and addresses as the name resolution knows them. The host is resolved once, on
// construction; "LOCALHOST" and "127.0.0.1" (any letter case) are resolved as "localhost".
class KezQZI_Triplet
{
public:
    static constexpr std::uint16_t kDefaultPort = 19396;

    // No server, no host, port 0.
    KezQZI_Triplet() = default;
    KezQZI_Triplet(const std::string& serverName, const std::string& host, std::uint16_t port);

    const std::string& GetServerName() const noexcept { return m_serverName; }
    const std::string& GetHost() const noexcept { return m_host; }
    std::uint16_t GetNSPort() const noexcept { return m_port; }

    // Whether the host was found.
    bool IsResolved() const noexcept { return !m_addresses.empty(); }
    // The official name when it is no numeric address, then the names the addresses resolve
    // back to, each once (letter case ignored); empty when unresolved.
    const std::vector<std::string>& GetHostNames() const noexcept { return m_hostNames; }
    // Numeric addresses, in the resolver's order; empty when unresolved.
    const std::vector<std::string>& GetHostAddresses() const noexcept { return m_addresses; }
    // The resolver's canonical name (an address resolves to itself); empty when unresolved.
    const std::string& GetOfficialHostName() const noexcept { return m_officialName; }

private:
    void Resolve();

    std::string m_serverName;
    std::string m_host;
    std::uint16_t m_port = 0;
    std::string m_officialName;
    std::vector<std::string> m_hostNames;
    std::vector<std::string> m_addresses;
};
