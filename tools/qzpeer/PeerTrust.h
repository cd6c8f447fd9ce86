#pragma once

// How a peer the console starts trusts the naming services it logs in to: the console hands its
// trust of each as "--trust HOST=sha256:<hex>" or "--trust HOST=ca:<file>"; a naming service it
// gave none for is trusted through the system's authorities.

#include "base/options/NamingServiceTrust.h"

#include <map>
#include <string>

namespace kez::qzpeer {

// By upper-cased host.
using TrustTable = std::map<std::string, KezOptions::SNamingServiceTrust>;

// Adds one "HOST=<trust>" text; false, with problem, for a malformed one.
bool AddTrust(const std::string& text, TrustTable& table, std::string& problem);
// Makes the table the client library's trust of this process.
void InstallTrust(const TrustTable& table);

} // namespace kez::qzpeer
