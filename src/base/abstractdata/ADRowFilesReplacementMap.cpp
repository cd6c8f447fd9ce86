/*
 * Turns a map of row pairs into text and gives such maps an order and an equality. Write goes
 * through GetText, which builds each pair with GetPairText. IsLess and IsEqual walk the pairs in
 * map order and compare rows by CRowFilesPrimaryKey, not by the text shown.
 */
#include "base/abstractdata/ADRowFilesReplacementMap.h"

#include "base/abstractdata/ADPolicies.h"

#include <algorithm>

namespace {

std::wstring NameOf(const CRowFiles& row)
{
    // A row that lacks the name column counts as having an empty name, so the pair still gets its
    // arrow.
    return row.HasColumn(CRowFiles::eColName) ? row.GetName().GetText() : std::wstring();
}

bool IsLessRow(const CRowFiles& a, const CRowFiles& b)
{
    return a.IsLessInKey(b, CRowFilesPrimaryKey::GetKey());
}

bool IsEqualRow(const CRowFiles& a, const CRowFiles& b)
{
    return a.IsEqualInKey(b, CRowFilesPrimaryKey::GetKey());
}

} // namespace

std::wstring KezAD::ADValueTraits<CRowFilesReplacementMap>::GetPairText(const CRowFiles& original,
                                                                        const CRowFiles& replacement)
{
    std::wstring type;
    // If the original lacks the type column, type stays empty and the result starts with the
    // space, as in " a -> b".
    if (original.HasColumn(CRowFiles::eColType))
        ADTexterDataTypeNameFromId(original.GetServerIndex()).GetText(type, original.GetType());
    return type + L' ' + NameOf(original) + L" -> " + NameOf(replacement);
}

std::wstring& KezAD::ADValueTraits<CRowFilesReplacementMap>::GetText(std::wstring& out,
                                                                     const CRowFilesReplacementMap& value)
{
    out.clear();
    bool first = true;
    for (const auto& [original, replacement] : value) {
        if (!first)
            out += L"; ";
        first = false;
        out += GetPairText(original, replacement);
    }
    return out;
}

bool KezAD::ADValueTraits<CRowFilesReplacementMap>::IsLess(const CRowFilesReplacementMap& a,
                                                           const CRowFilesReplacementMap& b)
{
    // Replacements decide only when neither original is less than the other. If one map runs out
    // with all pairs so far equivalent, the shorter map is less.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        if (IsLessRow(x.first, y.first))
            return true;
        if (IsLessRow(y.first, x.first))
            return false;
        return IsLessRow(x.second, y.second);
    });
}

bool KezAD::ADValueTraits<CRowFilesReplacementMap>::IsEqual(const CRowFilesReplacementMap& a,
                                                            const CRowFilesReplacementMap& b)
{
    // The size test must come first: this form of std::equal takes no end for b and would read
    // past it if a had more pairs.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return IsEqualRow(x.first, y.first) && IsEqualRow(x.second, y.second);
           });
}

std::wostream& KezAD::ADValueTraits<CRowFilesReplacementMap>::Write(std::wostream& os,
                                                                    const CRowFilesReplacementMap& value)
{
    std::wstring text;
    return os << GetText(text, value);
}
