#include "base/platform/engine/store/StoreRegistry.h"

#include <mutex>
#include <utility>

namespace kez::engine {

namespace {
std::mutex g_mutex;
std::map<std::string, PgConnectionValues, std::less<>> g_entries;
std::string g_newServerStore;
} // namespace

void StoreRegistry::SetPgEntries(std::map<std::string, PgConnectionValues, std::less<>> entries)
{
    std::lock_guard lock(g_mutex);
    g_entries = std::move(entries);
}

std::optional<PgConnectionValues> StoreRegistry::FindPgEntry(std::string_view name)
{
    std::lock_guard lock(g_mutex);
    const auto found = g_entries.find(name);
    if (found == g_entries.end())
        return std::nullopt;
    return found->second;
}

void StoreRegistry::SetNewServerStore(std::string store)
{
    std::lock_guard lock(g_mutex);
    g_newServerStore = std::move(store);
}

std::string StoreRegistry::NewServerStore()
{
    std::lock_guard lock(g_mutex);
    return g_newServerStore;
}

} // namespace kez::engine
