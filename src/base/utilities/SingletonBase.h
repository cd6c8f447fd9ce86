#pragma once

#include <string>

namespace kez::utils::detail {

// Base of every process-wide singleton. Instances register at a destruction level
// (0..9) when they are created; DestroyAllInstances destroys them at exit, level 9
// first, and within a level in the order they registered.
class CSingletonBase
{
public:
    static constexpr int kLevelCount = 10;

    virtual ~CSingletonBase() = default;

    // An instance that answers false is dropped from the registry but stays alive.
    virtual bool CanDestroy() { return true; }
    virtual void Destroy() = 0;
    // The undecorated class name of the singleton.
    virtual std::string GetName() const = 0;

    // False (nothing registered) for a null instance or a level outside 0..9.
    static bool RegisterInstance(CSingletonBase* instance, int level);
    // Drops an instance that was destroyed before exit; false when it was not registered.
    static bool UnregisterInstance(CSingletonBase* instance);
    // Runs with the registry mutex held: a destructor must not create, register or
    // unregister a singleton (the mutex is not recursive).
    static void DestroyAllInstances();

    // The names of the registered instances, lowest level first (for diagnostics).
    static std::string GetRegisteredNames();

protected:
    CSingletonBase() = default;
    CSingletonBase(const CSingletonBase&) = delete;
    CSingletonBase& operator=(const CSingletonBase&) = delete;
};

// Demangled form of a type_info name.
std::string UndecoratedTypeName(const char* mangled);

} // namespace kez::utils::detail
