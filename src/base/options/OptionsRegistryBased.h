#pragma once

// An option set: a row whose columns are options (AD<COption<T>> under the option's
// id), stored as REG_SZ values of one registry key, with a light lock of its own.
// Concrete sets only define their options in the constructor (AddOption) and, where
// they must, override Load or Write.
//
// Load and Write expect the caller to hold the set's lock; LockAndLoad and LockAndWrite
// take it. The lock is not re-entrant. Registry failures are never shown: a value that
// is missing or unreadable leaves the option as it is, and a failed write is skipped.

#include "base/abstractdata/RowOptions.h"
#include "base/options/OptionValueTraits.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/RegistryUtility.h"

#include <functional>
#include <memory>
#include <string>

class COptionsRegistryBased : public CRowOptions
{
public:
    // keyPath is the full path below rootKey; no key is opened yet. A null root is
    // reported as a failed precondition.
    COptionsRegistryBased(const std::wstring& keyPath, HKEY rootKey);
    // Clones every option and binds to the same key; the lock is a new one.
    COptionsRegistryBased(const COptionsRegistryBased& other);
    // Takes the other row's options; the key binding and the lock stay.
    COptionsRegistryBased& operator=(const COptionsRegistryBased& other);
    COptionsRegistryBased& operator=(const CRow& other);
    ~COptionsRegistryBased() override;

    // Reads every option, in id order, from its value. False, at the first such column,
    // for a column without holder, a holder without option or an option of a type no
    // set uses; the options after it keep their values.
    virtual bool Load();
    // Writes every option whose value differs from the one under its id in lastWritten
    // (all of them without it) and updates lastWritten's options to what was written;
    // ids lastWritten lacks are written but not added. False as for Load.
    virtual bool Write(CRow* lastWritten);

    bool LockAndLoad();
    // Write under this set's lock and, when lastWritten is another option set, under
    // that set's lock too (taken second), so a reader that copies from lastWritten under
    // its lock never meets a value in the middle of its assignment. afterWrite, when
    // given, runs before the locks are left.
    bool LockAndWrite(CRow* lastWritten, const std::function<void()>& afterWrite = {});

    // CRow's generic GetValue stays reachable beside the typed one.
    using CRow::GetValue;
    // The option's value; the zero value of T for a missing id, an option of another
    // type or a null value. Valid until the option next changes, so only for the thread
    // that stores into the set.
    template <class T> const T& GetValue(const unsigned int& optionId) const { return GetOptionValue<T>(optionId); }
    // A copy of the option's value taken under the set's lock: the read for threads
    // other than the one that stores into the set. Must not be called with the lock held.
    template <class T> T CopyValue(const unsigned int& optionId) const
    {
        CVLightLockGuard guard(m_lock);
        return GetOptionValue<T>(optionId);
    }
    // Replaces the value and keeps the option's name; false, with nothing changed, when
    // the set has no option of type T under the id. Writes nothing.
    template <class T> bool SetOptionValue(const unsigned int& optionId, const T& value)
    {
        AD<COption<T>>* holder = GetColumnHolder<COption<T>>(optionId);
        if (!holder)
            return false;
        if (COption<T>* option = holder->Get())
            option->GetValue().Set(value);
        else
            holder->Set(COption<T>(KezOptions::g_szEmptyOptionName, AD<T>(value)));
        return true;
    }

    const std::wstring& GetKeyPath() const { return m_pRegistry->GetSubKey(); }
    HKEY GetRootKey() const { return m_pRegistry->GetRootKey(); }
    // Binds the set to another root (closing the open key): settings loaded from the
    // local machine are written to the current user's tree.
    void SetRootKey(HKEY rootKey);

protected:
    // The constructors' step for each option, in the set's fixed order: an id already
    // present keeps its first option.
    template <class T> void AddOption(unsigned int optionId, const wchar_t* valueName, const T& defaultValue)
    {
        AD<COption<T>> holder(COption<T>(valueName, AD<T>(defaultValue)));
        SetOrAddValue(optionId, holder, nullptr, false);
    }

    CRegistryUtility& GetRegistry() { return *m_pRegistry; }

private:
    template <class T> void LoadOption(AD<COption<T>>& holder);

    mutable CVLightLock m_lock;
    std::unique_ptr<CRegistryUtility> m_pRegistry;
};
