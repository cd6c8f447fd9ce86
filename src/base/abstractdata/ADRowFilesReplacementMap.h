#pragma once

// AD<CRowFilesReplacementMap>: an entry's own copy of the references to replace, from the
// referenced object to the object that replaces it. Null is no map, which readers take as
// an empty one. Shown as "<type name> <original> -> <replacement>" per pair in map order,
// joined by "; " (the type being the original's on its server); ordered lexicographically
// over the pairs, a pair by its original and then its replacement, rows by their UUIDs;
// equal when both maps have as many pairs and every pair is equal by UUIDs. Written as its
// text; reading leaves the value as it is.

#include "base/abstractdata/AD.h"
#include "base/abstractdata/RowFilesReplacementMap.h"

#include <string>

template <> struct KezAD::ADValueTraits<CRowFilesReplacementMap> : KezAD::ADValueTraitsBase<CRowFilesReplacementMap>
{
    static std::wstring& GetText(std::wstring& out, const CRowFilesReplacementMap& value);
    static bool IsLess(const CRowFilesReplacementMap& a, const CRowFilesReplacementMap& b);
    static bool IsEqual(const CRowFilesReplacementMap& a, const CRowFilesReplacementMap& b);
    static std::wostream& Write(std::wostream& os, const CRowFilesReplacementMap& value);

    // One pair's text: the original's type name, a space, its name, " -> " and the
    // replacement's name.
    static std::wstring GetPairText(const CRowFiles& original, const CRowFiles& replacement);
};

using ADRowFilesReplacementMap = AD<CRowFilesReplacementMap>;
using ADpRowFilesReplacementMap = ADp<CRowFilesReplacementMap>;
