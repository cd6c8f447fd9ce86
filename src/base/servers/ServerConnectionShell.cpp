#include "base/servers/ServerConnectionShell.h"

#include "base/abstractdata/RowLog.h"

#include <atomic>

namespace {
std::atomic<IServerConnectionShell*> g_pShell{nullptr};
}

namespace KezServers {

IServerConnectionShell* SetServerConnectionShell(IServerConnectionShell* shell)
{
    return g_pShell.exchange(shell);
}

IServerConnectionShell* GetServerConnectionShell()
{
    return g_pShell.load();
}

bool SendLogRowToMainFrame(CRowLog* row)
{
    IServerConnectionShell* shell = g_pShell.load();
    if (shell == nullptr) {
        delete row;
        return false;
    }
    return shell->SendLogRowToMainFrame(row);
}

} // namespace KezServers
