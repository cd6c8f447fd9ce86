#pragma once

// AD<SSizeAndType>: a file row's size column. Folders and projects show no text and sort
// before files; files show their size in KB, MB, GB or TB and sort by it.

#include "base/abstractdata/AD.h"
#include "base/abstractdata/SizeAndType.h"

template <> struct KezAD::ADValueTraits<SSizeAndType> : KezAD::ADValueTraitsBase<SSizeAndType>
{
    static std::wstring& GetText(std::wstring& out, const SSizeAndType& value);
    static bool IsLess(const SSizeAndType& a, const SSizeAndType& b) { return a < b; }
    // Containers 0, files their size + 1; the largest size has no key.
    static bool OrderKey(const SSizeAndType& value, std::uint64_t& key)
    {
        if (value.IsContainer()) {
            key = 0;
            return true;
        }
        if (value.m_ui64Size == UINT64_MAX)
            return false;
        key = value.m_ui64Size + 1;
        return true;
    }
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
