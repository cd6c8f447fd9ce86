#pragma once

#include "base/utilities/SingletonBase.h"

#include <atomic>
#include <mutex>
#include <typeinfo>

namespace kez::utils {

// Process-wide singleton: T derives from TSingleton<T, Level, T>. Creation is race-free:
// threads asking at the same time get the same object, and once it exists Instance costs
// one atomic load. Deleting (eDelete, Destroy) is not synchronised with users of the
// instance; it happens at exit or in tests.
template <class T, int Level, class Creator = T> class TSingleton : public detail::CSingletonBase
{
    static_assert(Level >= 0 && Level < kLevelCount, "singleton levels are 0..9");

public:
    enum EAction
    {
        eGet = 0,
        eDelete = 1,
    };

    // Creates and registers the instance. An instance that exists already is returned
    // as it is: a second one would leave the registry holding an object the static
    // pointer no longer designates.
    static T* CreateInstance()
    {
        std::lock_guard<std::mutex> guard(s_createMutex);
        if (T* existing = s_pInstance.load(std::memory_order_acquire))
            return existing;
        T* instance = new Creator();
        RegisterInstance(instance, Level);
        s_pInstance.store(instance, std::memory_order_release);
        return instance;
    }

    // eGet: the instance, created on first use; eDelete: deletes it (and drops it from
    // the registry, so exit does not touch it again) and returns null; any other
    // action returns the pointer as it is.
    static T* Instance(int action = eGet)
    {
        switch (action) {
        case eGet:
            if (T* instance = s_pInstance.load(std::memory_order_acquire))
                return instance;
            return CreateInstance();
        case eDelete:
            if (T* instance = s_pInstance.exchange(nullptr)) {
                UnregisterInstance(instance);
                delete instance;
            }
            return nullptr;
        default:
            return s_pInstance.load(std::memory_order_acquire);
        }
    }

    static T* GetInstance() { return Instance(eGet); }

    // The instance if it exists, without creating it.
    static T* PeekInstance() { return s_pInstance.load(std::memory_order_acquire); }

    void Destroy() override
    {
        OnBeforeDestroy();
        T* self = static_cast<T*>(this);
        T* expected = self;
        s_pInstance.compare_exchange_strong(expected, nullptr);
        delete self;
    }

    std::string GetName() const override { return detail::UndecoratedTypeName(typeid(T).name()); }

protected:
    TSingleton() = default;

    virtual void OnBeforeDestroy() {}

private:
    static inline std::atomic<T*> s_pInstance{nullptr};
    static inline std::mutex s_createMutex;
};

} // namespace kez::utils
