#pragma once

// AD<SSizeAndType>: a file row's size column. Folders and projects show no text and sort
// before files; files show their size in KB, MB, GB or TB and sort by it.

#include "abstractdata/AD.h"
#include "abstractdata/SizeAndType.h"

template <> struct KezAD::ADValueTraits<SSizeAndType> : KezAD::ADValueTraitsBase<SSizeAndType>
{
    static std::wstring& GetText(std::wstring& out, const SSizeAndType& value);
    static bool IsLess(const SSizeAndType& a, const SSizeAndType& b) { return a < b; }
    static bool IsEqual(const SSizeAndType& a, const SSizeAndType& b) { return a == b; }
    static std::wostream& Write(std::wostream& os, const SSizeAndType& value) { return value.Write(os); }
    static std::wistream& Read(std::wistream& is, AD<SSizeAndType>& holder)
    {
        SSizeAndType value;
        if (!value.Read(is).fail())
            holder.Set(value);
        return is;
    }
};
