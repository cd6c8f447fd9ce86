#pragma once

// An option of type T: its registry value name and its current value (null until set).

#include "abstractdata/AD.h"
#include "abstractdata/OptionBase.h"

template <class T> class COption : public COptionBase
{
public:
    COption() = default;
    COption(std::wstring valueName, const AD<T>& value) : COptionBase(std::move(valueName)), m_value(value) {}
    COption(const COption&) = default;
    COption& operator=(const COption&) = default;
    ~COption() override = default;

    const AD<T>& GetValue() const { return m_value; }
    AD<T>& GetValue() { return m_value; }

    bool operator==(const COption& other) const
    {
        return m_strValueName == other.m_strValueName && KezAD::IsEqual(&m_value, &other.m_value);
    }

private:
    AD<T> m_value;
};

// Options as column values: equal by name and value; no text, order or stream form.
template <class T> struct KezAD::ADValueTraits<COption<T>> : KezAD::ADValueTraitsBase<COption<T>>
{
};
