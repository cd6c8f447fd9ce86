/*
 * Holds the process's one shell pointer in an atomic, so installing, replacing and reading it need
 * no lock.
 */
#include "base/servers/ManagerProfileShell.h"

#include <atomic>

namespace {

std::atomic<IManagerProfileShell*> g_shell{nullptr};

} // namespace

namespace KezServers {

IManagerProfileShell* SetManagerProfileShell(IManagerProfileShell* shell)
{
    return g_shell.exchange(shell);
}

IManagerProfileShell* GetManagerProfileShell()
{
    return g_shell.load();
}

} // namespace KezServers
