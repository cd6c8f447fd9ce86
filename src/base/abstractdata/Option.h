#pragma once

// An option of type T: its registry value name and its current value (null until set).

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/OptionBase.h"
#include "base/abstractdata/OptionTextForm.h"

#include <ostream>
#include <string>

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

// Options as column values of an option set: a holder's text is the text of the
// option's value (the registry text form), holders compare by value only, never by
// name, and a holder's default is the shared empty option "Parameter" without a value.
// Because equal values report no change, assigning an option of another name but the
// same value with a change flag keeps the target's name.
namespace KezOptions {

// The name that stands in for an option a holder does not hold.
inline constexpr wchar_t g_szEmptyOptionName[] = L"Parameter";

template <class T> struct OptionValueTraits : KezAD::ADValueTraitsBase<COption<T>>
{
    static COption<T> MakeDefault() { return COption<T>(g_szEmptyOptionName, AD<T>()); }
    static std::wstring& GetText(std::wstring& out, const COption<T>& option)
    {
        const T* value = option.GetValue().Get();
        if (!value) {
            out = KezAD::GetGlobalNullText();
            return out;
        }
        return GetValueText(out, *value);
    }
    static bool IsLess(const COption<T>& a, const COption<T>& b)
    {
        return KezAD::IsLess(&a.GetValue(), &b.GetValue(), KezAD::GetPlainLesser(),
                             KezAD::GetGlobalDefaultNullLesser());
    }
    static bool IsEqual(const COption<T>& a, const COption<T>& b)
    {
        return KezAD::IsEqual(&a.GetValue(), &b.GetValue(), KezAD::GetPlainEqualizer());
    }
    static std::wostream& Write(std::wostream& os, const COption<T>& option)
    {
        std::wstring text;
        return os << GetText(text, option);
    }
    // Options are read from the registry only; a stream changes nothing.
};

} // namespace KezOptions

template <class T> struct KezAD::ADValueTraits<COption<T>> : KezOptions::OptionValueTraits<T>
{
};

// The name alone: shown, ordered (by code unit, case-sensitively) and compared by name.
template <> struct KezAD::ADValueTraits<COptionBase> : KezAD::ADValueTraitsBase<COptionBase>
{
    static COptionBase MakeDefault() { return COptionBase(KezOptions::g_szEmptyOptionName); }
    static std::wstring& GetText(std::wstring& out, const COptionBase& option)
    {
        out = option.GetValueName();
        return out;
    }
    static bool IsLess(const COptionBase& a, const COptionBase& b) { return a.GetValueName() < b.GetValueName(); }
    static bool IsEqual(const COptionBase& a, const COptionBase& b) { return a.GetValueName() == b.GetValueName(); }
    static std::wostream& Write(std::wostream& os, const COptionBase& option) { return os << option.GetValueName(); }
};
