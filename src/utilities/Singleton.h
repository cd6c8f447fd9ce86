#pragma once

#include "utilities/SingletonBase.h"

#include <typeinfo>

namespace kez::utils {

// Process-wide singleton: T derives from TSingleton<T, Level, T>. Creation through
// CreateInstance/Instance/GetInstance is not synchronised; each singleton is first
// requested where only one thread can ask for it.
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
        if (s_pInstance)
            return s_pInstance;
        T* instance = new Creator();
        s_pInstance = instance;
        RegisterInstance(instance, Level);
        return instance;
    }

    // eGet: the instance, created on first use; eDelete: deletes it (and drops it from
    // the registry, so exit does not touch it again) and returns null; any other
    // action returns the pointer as it is.
    static T* Instance(int action = eGet)
    {
        switch (action) {
        case eGet:
            return s_pInstance ? s_pInstance : CreateInstance();
        case eDelete:
            if (T* instance = s_pInstance) {
                UnregisterInstance(instance);
                s_pInstance = nullptr;
                delete instance;
            }
            return nullptr;
        default:
            return s_pInstance;
        }
    }

    static T* GetInstance() { return Instance(eGet); }

    // The instance if it exists, without creating it.
    static T* PeekInstance() { return s_pInstance; }

    void Destroy() override
    {
        OnBeforeDestroy();
        T* self = static_cast<T*>(this);
        if (s_pInstance == self)
            s_pInstance = nullptr;
        delete self;
    }

    std::string GetName() const override { return detail::UndecoratedTypeName(typeid(T).name()); }

protected:
    TSingleton() = default;

    virtual void OnBeforeDestroy() {}

private:
    static inline T* s_pInstance = nullptr;
};

} // namespace kez::utils
