#pragma once

// A light-locked holder whose readings work on a copy taken under its lock. ADMT<T>
// assigns in place, so a reader that uses the value after Get returned may see it half
// written; texts, orders, equality and the stream form of this holder never do
// (IsSameValue compares only the stored pointers, as ADMT's does). Values that a worker
// rewrites while a list draws them (connection states, host names) use it.

#include "base/abstractdata/ADMT.h"

#include <memory>
#include <string>

template <class T> class ADMTSnapshot : public ADMT<T>
{
public:
    ADMTSnapshot() = default;
    explicit ADMTSnapshot(const AD<T>& value) : ADMT<T>(value) {}
    ADMTSnapshot(const ADMTSnapshot& other) : ADMT<T>(other) {}
    ADMTSnapshot& operator=(const ADMTSnapshot& other)
    {
        this->Assign(other);
        return *this;
    }

    // A copy of the value as it is now; the shared default for a null holder.
    T GetCopy() const
    {
        const std::unique_ptr<KezAD::ADBase> copy(this->Clone());
        const T* value = static_cast<const AD<T>*>(copy.get())->Get();
        return value ? *value : KezAD::GetSharedDefault<T>();
    }

    KezAD::ADBase* CreateNull() const override { return new ADMTSnapshot<T>(); }
    KezAD::ADBase* CreateDefault() const override
    {
        return new ADMTSnapshot<T>(AD<T>(KezAD::ADValueTraits<T>::MakeDefault()));
    }
    KezAD::ADBase* Clone() const override
    {
        // ADMT's Clone copies under the lock; the copy is nobody else's.
        const std::unique_ptr<KezAD::ADBase> copy(ADMT<T>::Clone());
        return new ADMTSnapshot<T>(static_cast<const AD<T>&>(*copy));
    }

    std::wstring& GetText(std::wstring& out) const override { return Snapshot()->GetText(out); }
    bool IsLess(const KezAD::ADBase& other) const override
    {
        const std::unique_ptr<KezAD::ADBase> theirs(other.Clone());
        return Snapshot()->IsLess(theirs ? *theirs : other);
    }
    bool IsEqual(const KezAD::ADBase& other) const override
    {
        const std::unique_ptr<KezAD::ADBase> theirs(other.Clone());
        return Snapshot()->IsEqual(theirs ? *theirs : other);
    }
    std::wostream& Write(std::wostream& os) const override { return Snapshot()->Write(os); }

private:
    // A plain holder with the value as it is now.
    std::unique_ptr<AD<T>> Snapshot() const
    {
        const std::unique_ptr<KezAD::ADBase> copy(ADMT<T>::Clone());
        return std::make_unique<AD<T>>(static_cast<const AD<T>&>(*copy));
    }
};
