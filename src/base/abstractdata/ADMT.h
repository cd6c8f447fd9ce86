#pragma once

// Light-locked holders for values that worker threads and the user-interface thread
// share (host names, resolution durations). The lock guards the stored pointer and
// the assignment: Assign (and so SetNull, SetDefault, Set and Read), Get and Clone
// take it; the value read through Get is used after the lock is released. The lock
// is not re-entrant; no operation takes the same holder's lock twice.

#include "base/abstractdata/AD.h"
#include "base/utilities/LightLock.h"

// An owning holder with a lock of its own.
template <class T> class ADMT : public AD<T>
{
public:
    ADMT() = default;
    explicit ADMT(const AD<T>& value) : AD<T>(value) {}
    ADMT(const ADMT& other) : AD<T>(other) {}
    ADMT& operator=(const ADMT& other)
    {
        this->Assign(other);
        return *this;
    }

    T* Get() const override
    {
        CVLightLockGuard guard(m_lock);
        return this->m_p;
    }
    KezAD::ADBase& Assign(const KezAD::ADBase& source, bool* changed = nullptr,
                          KezAD::ADBase* previous = nullptr) override
    {
        CVLightLockGuard guard(m_lock);
        this->AssignOwning(source, changed, previous);
        return *this;
    }
    KezAD::ADBase* CreateNull() const override { return new ADMT<T>(); }
    KezAD::ADBase* CreateDefault() const override { return new ADMT<T>(AD<T>(KezAD::ADValueTraits<T>::MakeDefault())); }
    KezAD::ADBase* Clone() const override
    {
        CVLightLockGuard guard(m_lock);
        return new ADMT<T>(static_cast<const AD<T>&>(*this));
    }
    KezAD::ADBase* CreateReference() const override;

private:
    mutable CVLightLock m_lock;
};

// A reference holder with a lock of its own.
template <class T> class ADpMT : public ADp<T>
{
public:
    ADpMT() = default;
    explicit ADpMT(const T* target) : ADp<T>(target) {}
    ADpMT(const ADpMT& other) : ADp<T>(other.Get()) {}
    // Re-points to other's target (the reference family's Assign).
    ADpMT& operator=(const ADpMT& other)
    {
        this->Assign(other);
        return *this;
    }

    T* Get() const override
    {
        CVLightLockGuard guard(m_lock);
        return this->m_p;
    }
    KezAD::ADBase& Assign(const KezAD::ADBase& source, bool* changed = nullptr,
                          KezAD::ADBase* previous = nullptr) override
    {
        CVLightLockGuard guard(m_lock);
        this->AssignReference(source, changed, previous);
        return *this;
    }
    KezAD::ADBase* CreateNull() const override { return new ADpMT<T>(); }
    KezAD::ADBase* CreateDefault() const override { return new ADpMT<T>(); }
    KezAD::ADBase* Clone() const override
    {
        CVLightLockGuard guard(m_lock);
        return new ADpMT<T>(this->m_p);
    }
    KezAD::ADBase* CreateReference() const override { return new ADpMT<T>(Get()); }

private:
    mutable CVLightLock m_lock;
};

template <class T> KezAD::ADBase* ADMT<T>::CreateReference() const
{
    return new ADpMT<T>(Get());
}
