#pragma once

#include <cstddef>
#include <set>
#include <string>

// Checks of what a user typed before it reaches a server. All share one calling form:
// the text, then optionally the corrected copy (each offending character replaced by
// `replacement`, or dropped when `replacement` is '0'), the index of the first offending
// character (kNoPosition when none) and the set of offending characters. When neither the
// copy nor the set is asked for, the scan stops at the first offending character. The
// sense of each result is part of the function's contract.
namespace kez::utils {

inline constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

// True when the text holds at least one of the characters a message may not carry
// (" $ ' ; [ ] ` { | } § ° ´); false for an empty text.
bool IsValidMessageText(const std::wstring& text, std::wstring* corrected = nullptr,
                        std::size_t* firstOffending = nullptr, std::set<wchar_t>* offending = nullptr,
                        wchar_t replacement = L'_');

// True when every character is accepted for an object name in `mode` (the client library's
// validation mode) and no separator ('\' or '/') directly follows another one. A doubled
// separator is dropped from the copy and counted as offending, but not put into the set.
bool IsValidDbName(const std::wstring& text, int mode, std::wstring* corrected = nullptr,
                   std::size_t* firstOffending = nullptr, std::set<wchar_t>* offending = nullptr,
                   wchar_t replacement = L'_');

// True when every character is a decimal digit; true for an empty text.
bool IsDigitsOnly(const std::wstring& text, std::wstring* corrected = nullptr, std::size_t* firstOffending = nullptr,
                  std::set<wchar_t>* offending = nullptr, wchar_t replacement = L'0');

// Brings a UUID text into its canonical form (8-4-4-4-12 hexadecimal digits, case kept):
// hyphens are put in place, blanks, stray hyphens and enclosing braces or brackets are
// dropped, other characters are offending, and the output is cut to 36 characters. True when
// the text was not already canonical and had to be changed; false for an empty text.
bool IsHexDigitsOnly(const std::wstring& text, std::wstring* corrected = nullptr, std::size_t* firstOffending = nullptr,
                     std::set<wchar_t>* offending = nullptr, wchar_t replacement = L'?');

} // namespace kez::utils
