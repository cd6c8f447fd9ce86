#pragma once

// A row of named, typed properties: each column is one property, keyed by a number, holding
// an AD<COption<V>> whose option name is the property's internal name. Every derived class T
// keeps one map from key to display text, shared by all its instances; the first text
// registered for a key stays for the life of the process.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/Option.h"
#include "base/abstractdata/Row.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/utilities/KezDebug.h"

#include <cstdint>
#include <map>
#include <string>

template <class T> class CProperties : public CRow
{
public:
    CProperties() = default;
    CProperties(const CProperties&) = default;
    CProperties& operator=(const CProperties&) = default;
    ~CProperties() override = default;

    // The display text registered for the key; an unknown key is reported and gives an
    // empty text.
    static std::wstring GetDisplayText(unsigned key)
    {
        const auto& texts = DisplayTexts();
        const auto found = texts.find(key);
        if (found == texts.end()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            return {};
        }
        return found->second;
    }

    // Replace the value under the key, keeping its internal name; false, and no change, when
    // the key holds no property of the value's type.
    bool SetValue(unsigned key, const std::wstring& value) { return SetTyped(key, value); }
    bool SetValue(unsigned key, const wchar_t* value) { return SetTyped(key, std::wstring(value ? value : L"")); }
    bool SetValue(unsigned key, bool value) { return SetTyped(key, value); }
    bool SetValue(unsigned key, std::int32_t value) { return SetTyped(key, static_cast<int>(value)); }
    bool SetValue(unsigned key, const CUUID& value) { return SetTyped(key, value); }

    // The wide-text value under the key; empty when the key is missing or of another type.
    std::wstring GetText(unsigned key) const
    {
        const AD<COption<std::wstring>>* holder = GetColumnHolder<COption<std::wstring>>(key);
        const COption<std::wstring>* option = holder ? holder->Get() : nullptr;
        const std::wstring* value = option ? option->GetValue().Get() : nullptr;
        return value ? *value : std::wstring();
    }

    // The value's own text (texts as they are, "Yes"/"No", decimal numbers, the UUID's
    // standard text); empty for a missing key.
    std::wstring GetValueText(unsigned key) const
    {
        std::wstring text;
        if (ValueTextOf<std::wstring>(key, text) || ValueTextOf<bool>(key, text) || ValueTextOf<int>(key, text) ||
            ValueTextOf<CUUID>(key, text))
            return text;
        return {};
    }

    // The internal name of the property of value type V under the key; empty when there is none.
    template <class V> std::wstring GetInternalName(unsigned key) const
    {
        const AD<COption<V>>* holder = GetColumnHolder<COption<V>>(key);
        const COption<V>* option = holder ? holder->Get() : nullptr;
        return option ? option->GetValueName() : std::wstring();
    }

protected:
    static void RegisterDisplayText(unsigned key, const std::wstring& text) { DisplayTexts().emplace(key, text); }

    template <class V> void AddProperty(unsigned key, const wchar_t* name, const V& value)
    {
        AddColumn<COption<V>>(key, COption<V>(name, AD<V>(value)));
    }

private:
    template <class V> bool ValueTextOf(unsigned key, std::wstring& text) const
    {
        const AD<COption<V>>* holder = GetColumnHolder<COption<V>>(key);
        const COption<V>* option = holder ? holder->Get() : nullptr;
        if (!option)
            return false;
        KezAD::GetText(&option->GetValue(), text);
        return true;
    }

    static std::map<unsigned, std::wstring>& DisplayTexts()
    {
        static std::map<unsigned, std::wstring> texts;
        return texts;
    }

    template <class V> bool SetTyped(unsigned key, const V& value)
    {
        AD<COption<V>>* holder = GetColumnHolder<COption<V>>(key);
        const COption<V>* stored = holder ? holder->Get() : nullptr;
        if (!stored)
            return false;
        holder->Set(COption<V>(stored->GetValueName(), AD<V>(value)));
        return true;
    }
};
