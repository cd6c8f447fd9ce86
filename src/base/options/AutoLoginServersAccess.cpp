#include "base/options/AutoLoginServersAccess.h"

#include <atomic>

namespace {

std::atomic<CAutoLoginServersAccess*> g_pInstalled{nullptr};

} // namespace

CAutoLoginServersAccess* CAutoLoginServersAccess::GetInstalled()
{
    return g_pInstalled.load(std::memory_order_acquire);
}

void CAutoLoginServersAccess::Install(CAutoLoginServersAccess* access)
{
    g_pInstalled.store(access, std::memory_order_release);
}
