#pragma once

// Conversions between narrow and wide text. Narrow texts are UTF-8 unless a function
// names another encoding; wide texts hold one code point per element (wchar_t is 32
// bits here). Pointer forms stop at the first NUL and take null as the empty text;
// string forms also stop at the first NUL, except ToWide and ToNarrow, which convert
// every element.

#include <cstddef>
#include <string>
#include <string_view>

namespace kez::utils {

// Ill-formed UTF-8 yields U+FFFD, one per maximal ill-formed part.
std::wstring Utf8ToWide(const char* text);
std::wstring Utf8ToWide(const std::string& text);
// Surrogate pairs (wide text that came from UTF-16) are joined into one code point;
// unpaired surrogates and values beyond U+10FFFF are written as U+FFFD (EF BF BD).
std::string WideToUtf8(const wchar_t* text);
std::string WideToUtf8(const std::wstring& text);

// Plain per-character conversions: ToWide sign-extends each byte to 16 bits
// (0x80..0xFF give 0xFF80..0xFFFF); ToNarrow keeps the low 8 bits.
std::wstring ToWide(const std::string& text);
std::wstring ToWide(const char* text);
std::string ToNarrow(const std::wstring& text);

// True when every element is below 0x80; an empty text and null give true.
bool IsAscii(const char* text);
bool IsAscii(const wchar_t* text);
bool IsAscii(const std::wstring& text);

// Same rule as FromUtf8 (plain widening for pure ASCII or with the flag, else UTF-8).
std::wstring NarrowToWide(const std::string& text, bool plain = false);
// Same rule as ToUtf8 (plain narrowing for pure ASCII or with the flag, else UTF-8).
std::string WideToNarrow(const std::wstring& text, bool plain = false);

// The boundary pair: ASCII texts are copied element by element without a decoder call.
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

// The ANSI code page is CP1252. Bytes it leaves undefined (81, 8D, 8F, 90, 9D) decode
// to the code point of the same value; characters it cannot represent encode as "?".
std::wstring AnsiToWide(const std::string& text);
std::wstring AnsiToWide(const char* text);
std::string WideToAnsi(const std::wstring& text);

// The C library's conversions in its current locale; a text the locale cannot
// convert gives the empty string.
std::wstring LocaleToWide(const std::string& text);
std::string WideToLocale(const std::wstring& text);
// As WideToLocale into a new array of wcslen(text) + 1 bytes (cut before a character
// that does not fit), released by the caller with delete[]; null gives an empty text.
char* WideToLocaleCopy(const wchar_t* text);

// Shift-JIS is CP932; ill-formed input decodes to U+FFFD, characters it cannot
// represent encode as "?".
std::wstring ShiftJisToWide(const char* text);
std::string WideToShiftJis(const wchar_t* text);
std::string WideToShiftJis(const std::wstring& text);
std::string AnsiToShiftJis(const char* text);
std::string ShiftJisToAnsi(const char* text);
std::string ShiftJisToUtf8(const char* text);
std::string Utf8ToShiftJis(const char* text);
std::string AnsiToUtf8(const char* text);
std::string Utf8ToAnsi(const char* text);

// UTF-16 for byte layouts that peers and files define in 16-bit units. Unpaired
// surrogates pass through unchanged in both directions, so such texts survive a round
// trip; values beyond U+10FFFF become U+FFFD.
std::u16string WideToUtf16(const std::wstring& text);
std::wstring Utf16ToWide(const std::u16string& text);

// RFC 3986: bytes outside the reserved and unreserved sets become "%XX" (upper-case
// hex). Both return a new NUL-terminated text the caller releases with free(); null
// gives an empty text, and null is returned only when memory is exhausted.
char* PercentEncode(const char* text);
// "%XX" with two hex digits gives one byte; any other "%" is copied as it is.
char* PercentDecode(const char* text);

// One UTF-8 sequence at pos: advances pos past it, or past its maximal ill-formed part
// (at least one byte), and sets codePoint (U+FFFD when ill-formed). Returns true when
// the sequence is well-formed. pos must be below text.size().
bool DecodeUtf8Char(std::string_view text, std::size_t& pos, char32_t& codePoint);
// Appends the UTF-8 form of a code point; surrogates and values beyond U+10FFFF append
// EF BF BD.
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace kez::utils
