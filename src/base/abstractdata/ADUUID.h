#pragma once

// CUUID as a column value: the null UUID by default, shown and streamed in its
// 8-4-4-16 text, ordered by that text, equal by its bytes.

#include "base/abstractdata/AD.h"
#include "base/platform/dbcommon/UUID.h"

template <> struct KezAD::ADValueTraits<CUUID> : KezAD::ADValueTraitsBase<CUUID>
{
    static std::wstring& GetText(std::wstring& out, const CUUID& v);
    static bool IsLess(const CUUID& a, const CUUID& b);
    static bool IsEqual(const CUUID& a, const CUUID& b) { return a == b; }
    static std::wostream& Write(std::wostream& os, const CUUID& v);
    // One word, each character narrowed to 8 bits; assigned whatever the parser makes
    // of it (the null UUID for an empty or unparsable word).
    static std::wistream& Read(std::wistream& is, AD<CUUID>& holder);
};
