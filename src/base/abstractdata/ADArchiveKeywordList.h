#pragma once

// AD<CArchiveKeywordList>: the keywords column (19) of archive rows, a list of references to
// shared keyword texts. The holder owns the list, never the texts. A null entry is skipped;
// an entry without a text counts as "null". Shown as the texts sorted by code unit without
// duplicates and joined by ", "; ordered by that text without regard to case; equal when
// both lists have as many entries and the same text. Written as its text; reading leaves
// the value as it is.

#include "base/abstractdata/ADMT.h"

#include <list>
#include <string>

using CArchiveKeywordList = std::list<const ADpMT<std::wstring>*>;

template <> struct KezAD::ADValueTraits<CArchiveKeywordList> : KezAD::ADValueTraitsBase<CArchiveKeywordList>
{
    static std::wstring& GetText(std::wstring& out, const CArchiveKeywordList& value);
    static bool IsLess(const CArchiveKeywordList& a, const CArchiveKeywordList& b);
    static bool IsEqual(const CArchiveKeywordList& a, const CArchiveKeywordList& b);
    static std::wostream& Write(std::wostream& os, const CArchiveKeywordList& value);
};

namespace KezAD {

// The one shared text object of a keyword name, for the keyword lists of archive rows. It
// lives as long as the process; equal names give the same object. Thread-safe.
const ADpMT<std::wstring>* GetSharedArchiveKeyword(const std::wstring& name);

} // namespace KezAD
