/*
 * Names the host for process records and tells whether a process id has ended.
 */
#include "base/platform/engine/core/ProcessIdentity.h"

#include <cerrno>
#include <climits>
#include <signal.h>
#include <unistd.h>

namespace kez::engine {

std::string ProcessIdentity::HostName(const EngineSettings& settings)
{
    if (!settings.hostName.empty())
        return settings.hostName;
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}

bool ProcessIdentity::IsGone(std::int64_t pid)
{
    if (pid <= 0 || pid > INT_MAX)
        return true;
    // Signal 0 delivers nothing and just tests the target. EPERM means the process exists but
    // belongs to someone else, so ESRCH alone counts as gone.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace kez::engine
