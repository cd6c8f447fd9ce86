#pragma once

// An option set: each option is a column holding an AD<COption<T>> under the option's id.

#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/Option.h"
#include "base/abstractdata/Row.h"

#include <string>

class CRowOptions : public CRow
{
public:
    CRowOptions() = default;
    CRowOptions(const CRowOptions&) = default;
    CRowOptions& operator=(const CRowOptions&) = default;
    ~CRowOptions() override = default;

    CRow* CreateNew() const override { return new CRowOptions(); }
    CRow* Clone() const override { return new CRowOptions(*this); }

    // The option's current value; the shared default when the option is missing, of
    // another type, or has no value.
    const std::wstring& GetOptionString(unsigned int optionId) const { return GetOptionValue<std::wstring>(optionId); }
    const unsigned short& GetOptionUShort(unsigned int optionId) const
    {
        return GetOptionValue<unsigned short>(optionId);
    }

    template <class T> const T& GetOptionValue(unsigned int optionId) const
    {
        const COption<T>& option = GetColumn<COption<T>>(optionId);
        const T* value = option.GetValue().Get();
        return value ? *value : KezAD::GetSharedDefault<T>();
    }
};
