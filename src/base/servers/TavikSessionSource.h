#pragma once

// The Tavik importer's way to the console's servers: a session of the execute pool of a
// connected server whose host and name match the destination (without regard to case) and
// whose logged-in user is the destination's user, borrowed for the lease's life.

#include "base/platform/tavik/TavikSessions.h"

#include <cstdint>

namespace KezServers {

class CTavikSessionSource : public kez::tavik::ISessionSource
{
public:
    std::unique_ptr<kez::tavik::ISessionLease> Acquire(const kez::tavik::SServerConnectionValues& values,
                                                       const std::wstring& purpose) override;

    // The id of the connected server the values name, 0 when none.
    static std::uint16_t FindServer(const kez::tavik::SServerConnectionValues& values);

    // Installs the process's source.
    static void Install();
    static void Remove();
};

} // namespace KezServers
