#include "base/servers/RegisteredServerLookup.h"

#include <atomic>

namespace {
std::atomic<IRegisteredServerLookup*> g_pLookup{nullptr};
}

namespace KezServers {

IRegisteredServerLookup* SetRegisteredServerLookup(IRegisteredServerLookup* lookup)
{
    return g_pLookup.exchange(lookup);
}

CKezDbServer* GetRegisteredServerByName(const std::wstring& fullName)
{
    IRegisteredServerLookup* lookup = g_pLookup.load();
    return lookup != nullptr ? lookup->GetRegisteredServerByName(fullName) : nullptr;
}

} // namespace KezServers
