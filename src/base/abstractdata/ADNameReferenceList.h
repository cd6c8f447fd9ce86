#pragma once

// AD<std::vector<const ADpMT<std::wstring>*>>: a list of references to names kept by a
// server-data cache (the keywords of a file row), one entry per id, null for an id the
// cache does not know. The holder owns the vector, never the names. Shown as the known
// names in list order joined by ";", ordered by that text, equal when the entries
// refer to equal names; no stream form, so references never travel.

#include "base/abstractdata/ADMT.h"

#include <string>
#include <vector>

using CNameReferenceList = std::vector<const ADpMT<std::wstring>*>;

template <> struct KezAD::ADValueTraits<CNameReferenceList> : KezAD::ADValueTraitsBase<CNameReferenceList>
{
    static std::wstring& GetText(std::wstring& out, const CNameReferenceList& value);
    static bool IsLess(const CNameReferenceList& a, const CNameReferenceList& b);
    static bool IsEqual(const CNameReferenceList& a, const CNameReferenceList& b);
};
