#pragma once

// Conversions between narrow (UTF-8 unless stated) and wide text.

#include <string>

namespace kez::utils {

std::wstring Utf8ToWide(const char* text);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const wchar_t* text);
std::string WideToUtf8(const std::wstring& text);

// Plain per-character conversions: ToWide sign-extends each byte to 16 bits
// (0x80..0xFF give 0xFF80..0xFFFF); ToNarrow keeps the low 8 bits.
std::wstring ToWide(const std::string& text);
std::wstring ToWide(const char* text);
std::string ToNarrow(const std::wstring& text);

// True when every element is below 0x80.
bool IsAscii(const char* text);
bool IsAscii(const wchar_t* text);

// Same rule as FromUtf8 (plain widening for pure ASCII or with the flag, else UTF-8).
std::wstring NarrowToWide(const std::string& text, bool plain = false);

inline std::wstring FromUtf8(const char* text, bool plain = false)
{
    if (text == nullptr)
        return {};
    if (plain || IsAscii(text))
        return ToWide(text);
    return Utf8ToWide(text);
}
inline std::wstring FromUtf8(const std::string& text, bool plain = false)
{
    return FromUtf8(text.c_str(), plain);
}

inline std::string ToUtf8(const wchar_t* text, bool plain = false)
{
    if (text == nullptr)
        return {};
    if (plain || IsAscii(text))
        return ToNarrow(std::wstring(text));
    return WideToUtf8(text);
}
inline std::string ToUtf8(const std::wstring& text, bool plain = false)
{
    return ToUtf8(text.c_str(), plain);
}

std::wstring AnsiToWide(const std::string& text);
std::wstring AnsiToWide(const char* text);
std::string WideToAnsi(const std::wstring& text);
std::wstring LocaleToWide(const std::string& text);
std::string WideToLocale(const std::wstring& text);

} // namespace kez::utils
