#pragma once

// AD<CCRC64>: content checksums. Shown as the two halves in upper-case hexadecimal
// without leading zeros (half 0 first) and ordered by that text, not by number.
// Streamed as "half0 half1" in decimal; a read builds the checksum from whatever the
// two number reads left (0 for a failed one), so a word that is no number gives the
// zero checksum.

#include "base/abstractdata/AD.h"
#include "base/platform/dbcommon/CRC64.h"

#include <istream>
#include <ostream>
#include <string>

template <> struct KezAD::ADValueTraits<CCRC64> : KezAD::ADValueTraitsBase<CCRC64>
{
    static std::wstring& GetText(std::wstring& out, const CCRC64& v);
    static bool IsLess(const CCRC64& a, const CCRC64& b);
    static bool IsEqual(const CCRC64& a, const CCRC64& b) { return a == b; }
    static std::wostream& Write(std::wostream& os, const CCRC64& v) { return os << v[0] << L' ' << v[1]; }
    static std::wistream& Read(std::wistream& is, AD<CCRC64>& holder);
};
