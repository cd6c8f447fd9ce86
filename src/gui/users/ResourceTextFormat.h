#pragma once

// printf-style formatting of the string table's texts, whose "%s" stand for wide texts.

#include <string>

namespace kez::users {

// The format with "%s" read as a wide text and "%d" as an int; other directives are
// written as they stand.
std::wstring FormatResourceText(const std::wstring& format, const std::wstring& first);
std::wstring FormatResourceText(const std::wstring& format, const std::wstring& first, const std::wstring& second);
std::wstring FormatResourceText(const std::wstring& format, int first);
std::wstring FormatResourceText(const std::wstring& format, int first, const std::wstring& second);

} // namespace kez::users
