#pragma once

// AD<CLongWithText>: shown by its text, ordered and compared by its number. The stream
// form is "number/text"; the text is read back as one word, so a text with blanks
// loses everything after its first blank and an empty text cannot be read back.

#include "base/abstractdata/AD.h"
#include "base/abstractdata/LongWithText.h"

#include <istream>
#include <ostream>
#include <string>

template <> struct KezAD::ADValueTraits<CLongWithText> : KezAD::ADValueTraitsBase<CLongWithText>
{
    static std::wstring& GetText(std::wstring& out, const CLongWithText& v)
    {
        out = v.GetText();
        return out;
    }
    static bool IsLess(const CLongWithText& a, const CLongWithText& b) { return a.GetNumber() < b.GetNumber(); }
    static bool IsEqual(const CLongWithText& a, const CLongWithText& b) { return a.GetNumber() == b.GetNumber(); }
    static std::wostream& Write(std::wostream& os, const CLongWithText& v);
    static std::wistream& Read(std::wistream& is, AD<CLongWithText>& holder);
};
