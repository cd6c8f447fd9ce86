#pragma once

// The one case fold of the console: Unicode simple case folding, independent of any
// locale, so every case-insensitive comparison (registry names, file extensions,
// server names, the engine's names) agrees on "É" and "é" whatever the user's locale
// is. The fold itself is kez::win::CaseFold (platform/win/Text.h), which the layers
// below this one use.

#include <string>
#include <string_view>

namespace kez::utils {

// The folded form of one code point; code points without a folding map to themselves.
wchar_t CaseFoldChar(wchar_t c);

// Folds every element of a wide text; the length never changes.
std::wstring CaseFold(std::wstring_view text);

// Folds every well-formed UTF-8 sequence; ill-formed bytes pass unchanged, so two
// different byte strings never fold to the same text by losing bytes.
std::string CaseFoldUtf8(std::string_view text);

// <0, 0 or >0 as the folded texts compare by code point.
int CompareNoCase(std::wstring_view a, std::wstring_view b);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

int CompareNoCaseUtf8(std::string_view a, std::string_view b);
bool EqualsNoCaseUtf8(std::string_view a, std::string_view b);

} // namespace kez::utils
