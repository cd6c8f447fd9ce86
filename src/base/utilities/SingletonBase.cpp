#include "base/utilities/SingletonBase.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <vector>

namespace kez::utils::detail {

namespace {

struct SRegistry
{
    std::mutex mutex;
    std::vector<CSingletonBase*> levels[CSingletonBase::kLevelCount];
};

// Lives as long as the process: a worker thread that outlives main may still make its
// first instance while the exit handlers run.
SRegistry& Registry()
{
    static auto* registry = new SRegistry;
    return *registry;
}

} // namespace

bool CSingletonBase::RegisterInstance(CSingletonBase* instance, int level)
{
    if (!instance || level < 0 || level >= kLevelCount)
        return false;
    SRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.levels[level].push_back(instance);
    return true;
}

bool CSingletonBase::UnregisterInstance(CSingletonBase* instance)
{
    SRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (auto& level : registry.levels) {
        auto it = std::find(level.begin(), level.end(), instance);
        if (it != level.end()) {
            level.erase(it);
            return true;
        }
    }
    return false;
}

void CSingletonBase::DestroyAllInstances()
{
    SRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (int level = kLevelCount - 1; level >= 0; --level) {
        for (CSingletonBase* instance : registry.levels[level]) {
            if (instance && instance->CanDestroy())
                instance->Destroy();
        }
        registry.levels[level].clear();
    }
}

std::string CSingletonBase::GetRegisteredNames()
{
    SRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::string names;
    for (const auto& level : registry.levels) {
        for (const CSingletonBase* instance : level) {
            if (!names.empty())
                names += ", ";
            names += instance->GetName();
        }
    }
    return names;
}

std::string UndecoratedTypeName(const char* mangled)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return (status == 0 && demangled) ? std::string(demangled.get()) : std::string(mangled ? mangled : "");
}

} // namespace kez::utils::detail
