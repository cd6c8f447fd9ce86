/*
 * Builds the texts of both reference columns through one helper that joins a count and its noun.
 */
#include "base/abstractdata/ADTexterDataReferenceCounts.h"

namespace {

std::wstring& CountWithNoun(std::wstring& out, unsigned int count, const wchar_t* noun)
{
    out = std::to_wstring(count) + L" " + noun;
    // Only 1 takes the singular: "0 objects", "1 object", "2 objects".
    if (count != 1)
        out += L"s";
    return out;
}

} // namespace

std::wstring& ADTexterDataReferencedBy::GetText(std::wstring& out, const unsigned int& count) const
{
    return CountWithNoun(out, count, L"object");
}

std::wstring& ADTexterDataLinksInto::GetText(std::wstring& out, const unsigned int& count) const
{
    return CountWithNoun(out, count, L"folder");
}
