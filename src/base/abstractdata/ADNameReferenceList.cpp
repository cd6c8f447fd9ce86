/*
 * Builds the text, order and equality of a list of name references by reading the names through
 * their holders at each call. Ordering compares the joined texts, while equality goes entry by
 * entry.
 */
#include "base/abstractdata/ADNameReferenceList.h"

#include "base/abstractdata/ADpMTString.h"

std::wstring& KezAD::ADValueTraits<CNameReferenceList>::GetText(std::wstring& out, const CNameReferenceList& value)
{
    out.clear();
    for (const ADpMT<std::wstring>* name : value) {
        const std::wstring* text = name ? name->Get() : nullptr;
        if (!text)
            continue;
        // Tested on the text so far, so skipped entries leave no stray separator: "a", null, "b"
        // gives "a;b".
        if (!out.empty())
            out += L';';
        out += *text;
    }
    return out;
}

bool KezAD::ADValueTraits<CNameReferenceList>::IsLess(const CNameReferenceList& a, const CNameReferenceList& b)
{
    std::wstring textA;
    std::wstring textB;
    return GetText(textA, a) < GetText(textB, b);
}

bool KezAD::ADValueTraits<CNameReferenceList>::IsEqual(const CNameReferenceList& a, const CNameReferenceList& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The same pointer, or null on both sides, is equal without reading a name.
        if (a[i] == b[i])
            continue;
        if (!a[i] || !b[i] || !KezAD::IsEqual(a[i], b[i]))
            return false;
    }
    return true;
}
