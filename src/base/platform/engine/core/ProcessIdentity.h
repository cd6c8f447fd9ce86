#pragma once

#include "base/platform/engine/core/EngineSettings.h"

#include <cstdint>
#include <string>

namespace kez::engine {

// Who a record of a process names: the host and the process id. Such records (session rows,
// the owners of servers being built) outlive a process that was killed; a reader on the same
// host tells that the process has ended.
class ProcessIdentity
{
public:
    // settings.hostName, or this machine's name.
    static std::string HostName(const EngineSettings& settings);
    // Whether the process pid of this host has ended (kill(pid, 0) answers ESRCH); an id that
    // cannot name a process counts as ended.
    static bool IsGone(std::int64_t pid);
};

} // namespace kez::engine
