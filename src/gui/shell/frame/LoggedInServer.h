#pragma once

#include "base/servers/KezDbServers.h"

namespace kez::shell {

// Whether any server, the replication and local ones included, is logged in.
inline bool HasLoggedInServer()
{
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers && servers->GetNumberOfServers(/*skipReplication=*/false, /*administratorsOnly=*/false,
                                                  /*skipLocal=*/false) > 0;
}

} // namespace kez::shell
