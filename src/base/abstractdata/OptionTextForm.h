#pragma once

// The registry text forms of option values. Every option is stored as a REG_SZ text;
// numbers keep the widths and signs the settings of earlier versions were written with,
// so values written by either version read back the same.

#include "base/abstractdata/AD.h"
#include "base/platform/dbcommon/UUID.h"

#include <string>

namespace KezOptions {

// Leading white space, an optional sign, then decimal digits up to the first other
// character; no digits give 0; saturates at the 32-bit limits.
int ParseDecimal(const std::wstring& text);

// The text an option value is written as: "Yes"/"No"; the narrow integers and int
// widened to a signed 32-bit number; unsigned int as its 32 bits read as signed (above
// 2147483647 negative); long signed, unsigned long unsigned; texts as they are; a UUID
// in the client library's text form.
std::wstring& GetValueText(std::wstring& out, const std::wstring& value);
std::wstring& GetValueText(std::wstring& out, const bool& value);
std::wstring& GetValueText(std::wstring& out, const unsigned char& value);
std::wstring& GetValueText(std::wstring& out, const short& value);
std::wstring& GetValueText(std::wstring& out, const unsigned short& value);
std::wstring& GetValueText(std::wstring& out, const int& value);
std::wstring& GetValueText(std::wstring& out, const unsigned int& value);
std::wstring& GetValueText(std::wstring& out, const long& value);
std::wstring& GetValueText(std::wstring& out, const unsigned long& value);
std::wstring& GetValueText(std::wstring& out, const CUUID& value);
// A type without a registry form (no option set stores one) shows its own text.
template <class T> std::wstring& GetValueText(std::wstring& out, const T& value)
{
    return KezAD::ADValueTraits<T>::GetText(out, value);
}

// Reads a stored text into value; false, with value untouched, when the text is not a
// value of the type: an empty text for bools and numbers, a word other than
// "1"/"true"/"yes"/"0"/"false"/"no" (any letter case) for bools, a text the UUID parser
// refuses. Numbers are parsed with ParseDecimal and cut to the type's width; unsigned
// long is 32 bits wide in the stored form, so it reads back at most 2147483647.
bool ReadValueText(const std::wstring& text, std::wstring& value);
bool ReadValueText(const std::wstring& text, bool& value);
bool ReadValueText(const std::wstring& text, unsigned char& value);
bool ReadValueText(const std::wstring& text, short& value);
bool ReadValueText(const std::wstring& text, unsigned short& value);
bool ReadValueText(const std::wstring& text, int& value);
bool ReadValueText(const std::wstring& text, unsigned int& value);
bool ReadValueText(const std::wstring& text, long& value);
bool ReadValueText(const std::wstring& text, unsigned long& value);
bool ReadValueText(const std::wstring& text, CUUID& value);

} // namespace KezOptions
