#pragma once

// AD<CVOFChecksum>: the original-file checksum column of file rows. Shown as the
// upper-case digest ("N/A" when empty) and ordered by that text; streamed as the
// lower-case digest (nothing when empty) and read back from one word.

#include "base/abstractdata/AD.h"
#include "base/platform/dbcommon/VOFChecksum.h"

template <> struct KezAD::ADValueTraits<CVOFChecksum> : KezAD::ADValueTraitsBase<CVOFChecksum>
{
    static std::wstring& GetText(std::wstring& out, const CVOFChecksum& value);
    static bool IsLess(const CVOFChecksum& a, const CVOFChecksum& b);
    static bool IsEqual(const CVOFChecksum& a, const CVOFChecksum& b) { return a == b; }
    static std::wostream& Write(std::wostream& os, const CVOFChecksum& value);
    // Assigned whatever the text makes of the word: an empty checksum for none.
    static std::wistream& Read(std::wistream& is, AD<CVOFChecksum>& holder);
};
