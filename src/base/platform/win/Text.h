#pragma once

// The text rules every layer shares: UTF-8 decoding and encoding, the case fold under which
// names compare without regard to case, and upper-casing. None depends on the C locale.
// Wide texts hold one code point per element (wchar_t is 32 bits here).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kez::win {

constexpr char32_t kReplacementChar = 0xFFFD;

// One UTF-8 sequence at pos (pos < text.size()): advances pos past it, sets codePoint and
// returns true. An ill-formed sequence advances pos past its maximal subpart (at least one
// byte), sets U+FFFD and returns false, so "ED A0 80" gives three replacements and "E2 82"
// one.
bool DecodeUtf8Char(std::string_view text, std::size_t& pos, char32_t& codePoint) noexcept;

// Byte-preserving reading for texts that must keep ill-formed bytes: the code point of the
// well-formed sequence at pos, or the byte there as U+DC80..U+DCFF, a value no well-formed
// text holds; length gets the bytes taken. AppendUtf8OrByte writes either form back.
constexpr char32_t kRawByteBase = 0xDC00;
char32_t DecodeUtf8OrByte(std::string_view text, std::size_t pos, std::size_t& length) noexcept;
void AppendUtf8OrByte(std::string& out, char32_t c);

bool IsWellFormedUtf8(std::string_view text) noexcept;

// Appends one code point as UTF-8; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

// Whole texts. Decoding replaces as DecodeUtf8Char does; encoding joins surrogate pairs
// (wide text that came from UTF-16) and writes unpaired surrogates and values above
// U+10FFFF as U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// Unicode simple case folding (status C and S): "Ÿ" and "ÿ", "µ" and "μ", "ſ" and "s" fold
// alike; "İ" has no simple folding and "ß" stays "ß". Code points without a folding map to
// themselves.
char32_t CaseFoldChar(char32_t c) noexcept;
// Folds every element; the length never changes.
std::wstring CaseFold(std::wstring_view text);
// Folds every well-formed UTF-8 sequence; ill-formed bytes pass unchanged, so two different
// byte strings never fold to the same text by losing bytes.
std::string CaseFoldUtf8(std::string_view text);

// Unicode simple upper-case mapping: "ÿ" gives "Ÿ", "µ" gives "Μ", "ſ" gives "S", "ı" gives
// "I"; "ß" and "İ" stay.
char32_t UpperCaseChar(char32_t c) noexcept;
std::wstring UpperCase(std::wstring_view text);

// A store that recomputes its stored folds (after the fold changed) reports each pair of
// sibling names that have come to share one fold: both rows stay, the later one under a fold
// no look-up reaches. The report goes to standard error unless a hook is set; an empty hook
// restores that.
using FoldCollisionHook = std::function<void(std::string_view store, std::string_view kept, std::string_view other)>;
void SetFoldCollisionHook(FoldCollisionHook hook);
void ReportFoldCollision(std::string_view store, std::string_view kept, std::string_view other);

} // namespace kez::win
