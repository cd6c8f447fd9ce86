#pragma once

// The agent's credentials file: how it logs in to the servers it serves and how it trusts their
// naming services. Mode 0600 or refused. One entry per line, '#' starts a comment line:
//
//   server <naming service> <server> <user> <password>   the password is the rest of the line
//   trust <naming service> sha256:<hex> | ca:<file>
//
// Naming services compare without case; server names as written.

#include "base/options/NamingServiceTrust.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace kez::qzagent {

struct SServerCredentials
{
    std::string user;
    std::string password;
};

class CCredentials
{
public:
    static constexpr std::size_t kMaxFileBytes = 256 * 1024;

    // False, with problem (naming no password), for a file that is not private or not well formed.
    bool Read(const std::string& path, std::string& problem);

    std::optional<SServerCredentials> Find(const std::string& namingService, const std::string& server) const;
    std::optional<KezOptions::SNamingServiceTrust> Trust(const std::string& namingService) const;

    std::size_t ServerCount() const { return m_servers.size(); }
    std::size_t TrustCount() const { return m_trust.size(); }

private:
    std::map<std::pair<std::string, std::string>, SServerCredentials> m_servers;
    std::map<std::string, KezOptions::SNamingServiceTrust> m_trust;
};

// The naming service's key: upper case.
std::string NamingServiceKey(const std::string& namingService);

} // namespace kez::qzagent
