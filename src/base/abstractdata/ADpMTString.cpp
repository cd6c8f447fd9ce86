#include "base/abstractdata/ADpMTString.h"

#include "base/utilities/KezDebug.h"

std::wstring& KezAD::ADValueTraits<ADpMT<std::wstring>>::GetText(std::wstring& out, const ADpMT<std::wstring>& value)
{
    if (&value == &KezAD::GetSharedDefault<ADpMT<std::wstring>>())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    return KezAD::GetText(&value, out);
}
