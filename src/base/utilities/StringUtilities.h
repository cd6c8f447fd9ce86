#pragma once

// Splitting, comparing, trimming, cutting and rewriting of narrow and wide strings.
// Narrow strings hold bytes, wide strings one code point per element. White space is
// " \t\r\n". Positions outside a text never fail: each function clamps them or gives
// its fallback. Splitting functions clear the output vector first and return the
// number of tokens it holds afterwards.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kez::utils {

// n delimiters give n + 1 tokens (empty tokens kept); an empty text gives none.
std::size_t Split(const std::string& text, char delimiter, std::vector<std::string>& tokens);
std::size_t Split(const std::wstring& text, wchar_t delimiter, std::vector<std::wstring>& tokens);

// An empty prefix or suffix always matches; a longer one never does. Null pointers
// count as empty texts.
bool StartsWith(const std::wstring& text, const std::wstring& prefix);
bool StartsWith(const char* text, const char* prefix);
bool StartsWith(const std::string& text, const std::string& prefix);
bool EndsWith(const std::wstring& text, const std::wstring& suffix);
bool EndsWith(const std::string& text, const std::string& suffix);
bool EndsWith(const std::string& text, const char* suffix);
bool EndsWith(const char* text, const char* suffix);
bool EndsWith(const char* text, const std::string& suffix);

// Compare the case-folded texts (CaseFold.h); narrow texts are folded as UTF-8.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix);
bool StartsWithNoCase(const std::string& text, const std::string& prefix);
bool EndsWithNoCase(const std::wstring& text, const std::wstring& suffix);
bool EndsWithNoCase(const std::string& text, const std::string& suffix);

// Replaces every occurrence, searching on after each inserted replacement, so a
// replacement that contains the search text is never replaced again. Returns the
// number of replacements; an empty search text replaces nothing.
std::size_t ReplaceAll(std::string& text, const std::string& search, const std::string& replacement);
std::size_t ReplaceAll(std::wstring& text, const std::wstring& search, const std::wstring& replacement);

// The text without its leading (FromFirstOf) or trailing (UpToLastOf) characters of
// the set. A text made only of characters of the set comes back unchanged, unless it
// equals the set exactly (the one character, for the character forms): then it is
// emptied. A null set is the empty set.
std::wstring FromFirstOf(const std::wstring& text, const wchar_t* set);
std::wstring FromFirstOf(const std::wstring& text, wchar_t set);
std::wstring FromFirstOf(const std::wstring& text, const std::wstring& set);
std::string FromFirstOf(const std::string& text, const char* set);
std::string FromFirstOf(const std::string& text, char set);
std::string FromFirstOf(const std::string& text, const std::string& set);
std::wstring UpToLastOf(const std::wstring& text, const wchar_t* set);
std::wstring UpToLastOf(const std::wstring& text, wchar_t set);
std::wstring UpToLastOf(const std::wstring& text, const std::wstring& set);
std::string UpToLastOf(const std::string& text, const char* set);
std::string UpToLastOf(const std::string& text, char set);
std::string UpToLastOf(const std::string& text, const std::string& set);
// UpToLastOf of FromFirstOf with the same set.
std::wstring FromFirstUpToLastOf(const std::wstring& text, const wchar_t* set);
std::wstring FromFirstUpToLastOf(const std::wstring& text, wchar_t set);
std::wstring FromFirstUpToLastOf(const std::wstring& text, const std::wstring& set);
std::string FromFirstUpToLastOf(const std::string& text, const char* set);
std::string FromFirstUpToLastOf(const std::string& text, char set);
std::string FromFirstUpToLastOf(const std::string& text, const std::string& set);

// Splits at every character of the set, keeping empty tokens; an empty set splits at
// runs of white space instead and keeps no empty token.
std::size_t Tokenize(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens);
std::size_t Tokenize(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& tokens);

// Command-line style: tokens at runs of white space, double quotes group and are
// dropped; with escape, \" outside quotes and \n \r \t \\ \" inside them are unescaped.
std::size_t SplitArguments(const std::string& text, bool escape, std::vector<std::string>& tokens);
// Runs of delimiters count as one, leading ones are skipped; a quoted token runs to its
// closing quote and keeps its quotes; a trailing run of delimiters adds one empty token.
std::size_t SplitQuoted(const std::string& text, char delimiter, std::vector<std::string>& tokens, bool escape);
// A list in Tcl's brace-and-quote notation.
std::size_t SplitList(const std::string& text, std::vector<std::string>& tokens);
// Cut at the first "="; both parts trimmed.
void SplitKeyValue(const std::string& text, std::string& key, std::string& value);
// Split, then std::stoi of each token: throws std::invalid_argument or std::out_of_range.
std::size_t SplitToInts(std::vector<int>& numbers, const std::string& text, char separator);
// 0 when the texts are equal, else -1 or 1 as their SplitToInts sequences compare.
int CompareVersions(const std::string& a, const std::string& b, char separator);

std::string Join(const std::vector<std::string>& tokens, const std::string& separator);
std::wstring Join(const std::vector<std::wstring>& tokens, const std::wstring& separator);
template <class It, class S> S Join(It first, It last, const S& separator)
{
    S out;
    for (It it = first; it != last; ++it) {
        if (it != first)
            out += separator;
        out += *it;
    }
    return out;
}

std::string& TrimLeft(std::string& text);
std::wstring& TrimLeft(std::wstring& text);
std::string& TrimRight(std::string& text);
std::wstring& TrimRight(std::wstring& text);
std::string& Trim(std::string& text);
std::wstring& Trim(std::wstring& text);
std::string Trimmed(const std::string& text);
std::wstring Trimmed(const std::wstring& text);
void TrimAll(std::vector<std::string>& texts);
void TrimAll(std::vector<std::wstring>& texts);
std::string& TrimLeftChar(std::string& text, char c);
std::wstring& TrimLeftChar(std::wstring& text, wchar_t c);
std::string& TrimRightChar(std::string& text, char c);
std::wstring& TrimRightChar(std::wstring& text, wchar_t c);

std::string& RemoveLast(std::string& text, std::size_t count);
std::wstring& RemoveLast(std::wstring& text, std::size_t count);
std::string& PadLeft(std::string& text, std::size_t width, char fill);
std::wstring& PadLeft(std::wstring& text, std::size_t width, wchar_t fill);
std::string& PadRight(std::string& text, std::size_t width, char fill);
std::wstring& PadRight(std::wstring& text, std::size_t width, wchar_t fill);

std::string Left(const std::string& text, std::size_t count);
std::wstring Left(const std::wstring& text, std::size_t count);
std::string Right(const std::string& text, std::size_t count);
std::wstring Right(const std::wstring& text, std::size_t count);
// Before or up to and including pos; the whole text when pos is not inside it.
std::string BeforePos(const std::string& text, std::size_t pos);
std::wstring BeforePos(const std::wstring& text, std::size_t pos);
std::string UpToPos(const std::string& text, std::size_t pos);
std::wstring UpToPos(const std::wstring& text, std::size_t pos);
// From or after pos to the end; empty when pos is not inside the text.
std::string FromPos(const std::string& text, std::size_t pos);
std::wstring FromPos(const std::wstring& text, std::size_t pos);
std::string AfterPos(const std::string& text, std::size_t pos);
std::wstring AfterPos(const std::wstring& text, std::size_t pos);
std::string Mid(const std::string& text, std::size_t pos, std::size_t count = std::string::npos);
std::wstring Mid(const std::wstring& text, std::size_t pos, std::size_t count = std::wstring::npos);
// Strictly between the two positions, both clamped to the text.
std::string Between(const std::string& text, std::size_t first, std::size_t second);
std::wstring Between(const std::wstring& text, std::size_t first, std::size_t second);

// The word followed by the end or by a character that is no letter, digit or "_".
bool StartsWithWord(const std::string& text, const std::string& word);
bool StartsWithWord(const std::string& text, const char* word);
bool StartsWithChar(const std::string& text, char c);
bool EndsWithChar(const std::string& text, char c);

void ReplaceAnyOf(std::string& text, const std::string& set, char replacement);
void ReplacePunctuation(std::string& text, char replacement);
// "{", "}" and '"' become "_"; with backslashes set, "\" too.
void ReplaceBracesAndQuotes(std::string& text, bool backslashes);
// Forbidden characters become "_" (replace) or refuse the text (false, unchanged);
// then spaces become "_" and ReplaceBracesAndQuotes(text, true) runs.
bool MakeSafeName(std::string& text, const std::string& forbidden, bool replace);

// In place; returns the buffer (an empty text for null).
char* ToForwardSlashes(char* buffer);
void TrailingBackslashToSlash(char* buffer);

// With escape, each of " $ ' [ \ ] { } gets a backslash before it.
std::string EscapeSpecialChars(const char* text, bool escape);
// As EscapeSpecialChars, but a message "{ INFO {...} ...{...}" ("ERROR", "WARNING")
// keeps its marker and the texts between braced parts, and escapes only inside them.
std::string EscapeMessageText(const char* text, bool escape);
bool IsMessageMarker(const char* text);

// Case-sensitive: * any run, ? one character, [a-z] a set with ranges in either order,
// \ makes the next pattern character literal.
bool WildcardMatch(const char* text, const char* pattern);
bool WildcardMatch(const std::string& text, const std::string& pattern);
// The first without trailing and the second without leading "*", joined by one "*".
std::string JoinWildcards(const std::string& first, const std::string& second);

int CountQuotedFields(const std::string& text);
// The n-th (from 1) double-quoted field; a missing closing quote runs to the end.
std::string GetQuotedField(const std::string& text, int n);
// The number after the last "/" (atoi), cutting the text before that slash; without a
// slash the whole text's number, emptying it; an empty text gives 0xFFFFFFFF.
std::uint32_t PopNumberAfterSlash(std::string& text);

// The platform's _wtoi: leading blanks, an optional sign, decimal digits up to the first
// other character; 0 without digits; clamped to the int range.
int WToI(const std::wstring& text);

} // namespace kez::utils
