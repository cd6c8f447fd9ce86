/*
 * Keeps one process-wide record behind static methods, each of which takes the same mutex for its
 * whole read or write. Values go in by move and come out as copies.
 */
#include "base/platform/engine/store/StoreRegistry.h"

#include <mutex>
#include <utility>

namespace kez::engine {

namespace {
struct Registry
{
    std::mutex mutex;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, PgConnectionValues, std::less<>> entries;
    std::string newServerStore;
};

Registry& TheRegistry()
{
    // Made on first use, so callers during static initialisation find it ready.
    static Registry registry;
    return registry;
}
} // namespace

void StoreRegistry::SetPgEntries(std::map<std::string, PgConnectionValues, std::less<>> entries)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Replaces the whole map: names absent from the new one are gone.
    registry.entries = std::move(entries);
}

std::optional<PgConnectionValues> StoreRegistry::FindPgEntry(std::string_view name)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.entries.find(name);
    if (found == registry.entries.end())
        return std::nullopt;
    return found->second;
}

void StoreRegistry::SetNewServerStore(std::string store)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.newServerStore = std::move(store);
}

std::string StoreRegistry::NewServerStore()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.newServerStore;
}

} // namespace kez::engine
