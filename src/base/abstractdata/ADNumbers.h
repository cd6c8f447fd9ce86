#pragma once

// Value instances of the small scalar types: unsigned int (counts, ids, levels),
// unsigned char (codes), the unsigned 64-bit type (counts, sizes, ticks; unsigned long
// on this platform), wchar_t (single characters) and bool.
//
// Texts are the user's grouped number format, except wchar_t (its code, grouped) and
// bool ("Yes"/"No"). A read assigns only when the stream has not failed; reaching the
// end of the stream while reading the value is no failure, so a value streamed into a
// string of its own reads back.

#include "base/abstractdata/AD.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace KezAD {

template <> struct ADValueTraits<unsigned int> : ADValueTraitsArithmetic<unsigned int>
{
};

template <> struct ADValueTraits<unsigned long> : ADValueTraitsArithmetic<unsigned long>
{
};

// Written as a decimal number and read back in the same form (0 to 255); a number out
// of range fails the stream and changes nothing.
template <> struct ADValueTraits<unsigned char> : ADValueTraitsArithmetic<unsigned char>
{
    static std::wostream& Write(std::wostream& os, const unsigned char& v)
    {
        return os << static_cast<unsigned int>(v);
    }
    static std::wistream& Read(std::wistream& is, AD<unsigned char>& holder);
};

// Characters order by their code as an unsigned number (wchar_t is signed here).
template <> struct ADValueTraits<wchar_t> : ADValueTraitsBase<wchar_t>
{
    static std::wstring& GetText(std::wstring& out, const wchar_t& v)
    {
        return detail::FormatIntegerText(out, static_cast<long long>(static_cast<std::uint32_t>(v)));
    }
    static bool IsLess(const wchar_t& a, const wchar_t& b)
    {
        return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b);
    }
    static bool IsEqual(const wchar_t& a, const wchar_t& b) { return a == b; }
    static std::wostream& Write(std::wostream& os, const wchar_t& v) { return os << v; }
    static std::wistream& Read(std::wistream& is, AD<wchar_t>& holder);
};

// Written in the stream's form of a bool (1/0 unless the stream writes words).
template <> struct ADValueTraits<bool> : ADValueTraitsBase<bool>
{
    static std::wstring& GetText(std::wstring& out, const bool& v)
    {
        out = v ? L"Yes" : L"No";
        return out;
    }
    static bool IsLess(const bool& a, const bool& b) { return !a && b; }
    static bool IsEqual(const bool& a, const bool& b) { return a == b; }
    static std::wostream& Write(std::wostream& os, const bool& v) { return os << v; }
    static std::wistream& Read(std::wistream& is, AD<bool>& holder);
};

} // namespace KezAD
