/*
 * Formats the referenced counter through the default number texter, after checking for the shared
 * default.
 */
#include "base/abstractdata/ADUInt64Reference.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/utilities/KezDebug.h"

std::wstring& KezAD::ADValueTraits<ADpMT<unsigned long>>::GetText(std::wstring& out, const ADpMT<unsigned long>& value)
{
    // Compares addresses, not values, because a reference to no counter is a valid value with a
    // text of its own.
    if (&value == &KezAD::GetSharedDefault<ADpMT<unsigned long>>())
        KezDebug::ReportError(CVSourceLoc(L"ADTypesMT", 79), 1, KezDebug::eFailedAssertion, L"", true);
    return ADTexter<unsigned long, KezAD::ADTexterDataDefault>().GetText(out, &value);
}
