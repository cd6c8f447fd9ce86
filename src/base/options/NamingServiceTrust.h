#pragma once

// Which certificates the console trusts the servers of a naming service on the network
// through: the PEM file named by the value "CAFile" of the key
// <settings root>\NamingServices\<HOST> (the host upper-cased). Without one, the system's
// certificate authorities.

#include <string>

namespace KezOptions {

// The certificates for host, or empty for the system's; false with problem when the file is
// named but missing, unreadable or holds no certificate.
bool ReadNamingServiceTrust(const std::string& host, std::string& pem, std::string& problem);

// The settings key of host's naming service, below HKEY_CURRENT_USER.
std::wstring NamingServiceTrustKey(const std::string& host);

} // namespace KezOptions
