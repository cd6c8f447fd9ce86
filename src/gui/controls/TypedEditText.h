#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <string>

// The rules that read the value of a typed edit's text. Each answers whether the text
// is valid; an empty text answers emptyIsValid. The value is 0 (a null UUID) unless the
// text is valid.
namespace KezControls::TypedEditText {

// The text must be exactly the plain decimal text of the value it reads as.
bool ReadShort(const std::wstring& text, bool emptyIsValid, short* value);
// As ReadShort, 32 bits; a text beyond the 32-bit range never matches.
bool ReadLong(const std::wstring& text, bool emptyIsValid, long* value);
// A decimal number, ',' read as '.', that is finite in the type; zero only from a text of
// '0', '.' and '-'.
bool ReadFloat(const std::wstring& text, bool emptyIsValid, float* value);
bool ReadDouble(const std::wstring& text, bool emptyIsValid, double* value);
// 35 or 36 characters with '-' at 8, 13 and 18 (and 23 for 36) that the UUID parser takes.
bool ReadUUID(const std::wstring& text, bool emptyIsValid, CUUID* value);

// The leading integer of the text, as the C library's integer readers take it: blanks,
// a sign, digits; 0 without digits; saturated at the 32-bit limits.
long LeadingInteger(const std::wstring& text);

} // namespace KezControls::TypedEditText
