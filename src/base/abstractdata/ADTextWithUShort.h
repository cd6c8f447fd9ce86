#pragma once

// AD<CTextWithUShort>: a file row's name with its object type id. Text, equality and
// order are those of the text alone; the stream form is "tag/text".

#include "base/abstractdata/AD.h"
#include "base/abstractdata/TextWithUShort.h"

template <> struct KezAD::ADValueTraits<CTextWithUShort> : KezAD::ADValueTraitsBase<CTextWithUShort>
{
    static std::wstring& GetText(std::wstring& out, const CTextWithUShort& value)
    {
        out = value.GetText();
        return out;
    }
    static bool IsLess(const CTextWithUShort& a, const CTextWithUShort& b) { return a < b; }
    static bool IsEqual(const CTextWithUShort& a, const CTextWithUShort& b) { return a == b; }
    static std::wostream& Write(std::wostream& os, const CTextWithUShort& value) { return value.Write(os); }
    static std::wistream& Read(std::wistream& is, AD<CTextWithUShort>& holder)
    {
        CTextWithUShort value;
        if (!value.Read(is).fail())
            holder.Set(value);
        return is;
    }
};
