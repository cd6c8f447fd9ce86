#include "base/options/OptionsRegistryBased.h"

#include "base/utilities/KezDebug.h"

#include <optional>

namespace {

template <class... T> struct TypeList
{
};
using OptionValueTypes =
    TypeList<std::wstring, bool, unsigned char, short, unsigned short, int, unsigned int, long, unsigned long, CUUID>;

// Runs f with the typed holder when the column holds one of the option types sets use;
// false for any other type.
template <class F, class... T> bool VisitOptionHolder(KezAD::ADBase& holder, F&& f, TypeList<T...>)
{
    return ((holder.GetValueTypeId() == KezAD::ADValueTypeId<COption<T>>()
                 ? (f(static_cast<AD<COption<T>>&>(holder)), true)
                 : false) ||
            ...);
}

template <class F> bool VisitOptionHolder(KezAD::ADBase& holder, F&& f)
{
    return VisitOptionHolder(holder, f, OptionValueTypes());
}

} // namespace

COptionsRegistryBased::COptionsRegistryBased(const std::wstring& keyPath, HKEY rootKey)
    : m_pRegistry(std::make_unique<CRegistryUtility>(keyPath, rootKey))
{
}

COptionsRegistryBased::COptionsRegistryBased(const COptionsRegistryBased& other)
    : CRowOptions(other), m_pRegistry(std::make_unique<CRegistryUtility>(other.GetKeyPath(), other.GetRootKey()))
{
}

COptionsRegistryBased& COptionsRegistryBased::operator=(const COptionsRegistryBased& other)
{
    CRow::operator=(other);
    return *this;
}

COptionsRegistryBased& COptionsRegistryBased::operator=(const CRow& other)
{
    CRow::operator=(other);
    return *this;
}

COptionsRegistryBased::~COptionsRegistryBased() = default;

void COptionsRegistryBased::SetRootKey(HKEY rootKey)
{
    if (rootKey != GetRootKey())
        m_pRegistry = std::make_unique<CRegistryUtility>(GetKeyPath(), rootKey);
}

template <class T> void COptionsRegistryBased::LoadOption(AD<COption<T>>& holder)
{
    COption<T> option(*holder.Get());
    // A missing key or value, or any failure to read it, keeps the current value.
    const std::wstring& text = m_pRegistry->GetString(option.GetValueName(), std::wstring(), /*reportErrors=*/false,
                                                      /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/false);
    if (m_pRegistry->GetOpenResult() != ERROR_SUCCESS || m_pRegistry->GetLastResult() != ERROR_SUCCESS)
        return;
    const T* current = option.GetValue().Get();
    T value = current ? *current : KezAD::GetSharedDefault<T>();
    if (!KezOptions::ReadValueText(text, value))
        return;
    option.GetValue().Set(value);
    holder.Assign(AD<COption<T>>(option));
}

bool COptionsRegistryBased::Load()
{
    KEZ_FUNCTION_TRACE(L"COptionsRegistryBased::Load");
    for (const auto [optionId, holder] : *this) {
        if (!holder || holder->IsNull())
            return false;
        if (!VisitOptionHolder(*holder, [this](auto& typed) { LoadOption(typed); }))
            return false;
    }
    return true;
}

bool COptionsRegistryBased::Write(CRow* lastWritten)
{
    KEZ_FUNCTION_TRACE(L"COptionsRegistryBased::Write");
    std::wstring text;
    for (const auto [optionId, holder] : *this) {
        if (!holder || holder->IsNull())
            return false;
        KezAD::ADBase* written = lastWritten ? lastWritten->FindValue(optionId) : nullptr;
        if (written && KezAD::IsEqual(holder, written))
            continue;
        VisitOptionHolder(*holder, [&](auto& typed) {
            typed.GetText(text);
            m_pRegistry->WriteString(typed.Get()->GetValueName(), text, false, false);
        });
        if (written)
            written->Assign(*holder);
    }
    return true;
}

bool COptionsRegistryBased::LockAndLoad()
{
    CVLightLockGuard guard(m_lock);
    return Load();
}

bool COptionsRegistryBased::LockAndWrite(CRow* lastWritten, const std::function<void()>& afterWrite)
{
    CVLightLockGuard guard(m_lock);
    auto* current = dynamic_cast<COptionsRegistryBased*>(lastWritten);
    std::optional<CVLightLockGuard> currentGuard;
    if (current && current != this)
        currentGuard.emplace(current->m_lock);
    const bool written = Write(lastWritten);
    if (afterWrite)
        afterWrite();
    return written;
}
