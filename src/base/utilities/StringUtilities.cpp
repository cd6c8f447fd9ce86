/*
 * Provides string helpers for narrow and wide text: splitting, trimming, cutting by position,
 * escaping, wildcard matching and number parsing. Most public functions are thin overloads over
 * one template or helper in the unnamed namespace, so a change there reaches the narrow and wide
 * forms together. Functions that take C strings mostly pass them through View, which turns null
 * into empty text. Two notions of blank exist side by side: the four characters of WhiteSpace for
 * trimming and tokenizing, and isspace for the quote-aware splitters. The functions keep no state
 * between calls, and splitters clear their output vector first.
 */
#include "base/utilities/StringUtilities.h"

#include "base/utilities/CaseFold.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cwctype>
#include <string_view>

namespace kez::utils {

namespace {

// Blank, tab, carriage return and line feed only. IsSpace also accepts vertical tab and form feed,
// so the two are not interchangeable.
template <class C> constexpr const C* WhiteSpace();
template <> constexpr const char* WhiteSpace<char>()
{
    return " \t\r\n";
}
template <> constexpr const wchar_t* WhiteSpace<wchar_t>()
{
    return L" \t\r\n";
}

// Every delimiter starts a new token, so n delimiters give n + 1 tokens and empty ones are kept:
// "a,,b" gives "a", "" and "b". Empty text gives no token at all, not one empty token.
template <class C>
std::size_t SplitImpl(const std::basic_string<C>& text, C delimiter, std::vector<std::basic_string<C>>& tokens)
{
    tokens.clear();
    if (text.empty())
        return 0;
    tokens.emplace_back();
    for (C c : text) {
        if (c == delimiter)
            tokens.emplace_back();
        else
            tokens.back().push_back(c);
    }
    return tokens.size();
}

template <class C> bool StartsWithImpl(std::basic_string_view<C> text, std::basic_string_view<C> prefix)
{
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The size test comes first because text.size() - suffix.size() is unsigned and would wrap for a
// suffix longer than the text.
template <class C> bool EndsWithImpl(std::basic_string_view<C> text, std::basic_string_view<C> suffix)
{
    return suffix.size() <= text.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A string_view must not be built from a null pointer, so null becomes an empty view here.
std::string_view View(const char* text)
{
    return text != nullptr ? std::string_view(text) : std::string_view();
}

std::wstring_view View(const wchar_t* text)
{
    return text != nullptr ? std::wstring_view(text) : std::wstring_view();
}

template <class C>
std::size_t ReplaceAllImpl(std::basic_string<C>& text, const std::basic_string<C>& search,
                           const std::basic_string<C>& replacement)
{
    // An empty search text would be found at every position forever.
    if (search.empty())
        return 0;
    std::size_t count = 0;
    std::size_t pos = 0;
    while ((pos = text.find(search, pos)) != std::basic_string<C>::npos) {
        text.replace(pos, search.size(), replacement);
        // Continues behind the inserted text, so a replacement that contains the search text is
        // not replaced again: "a" to "aa" ends after one pass.
        pos += replacement.size();
        ++count;
    }
    return count;
}

// Drops the leading characters that belong to the set: "xxabc" with set "x" gives "abc".
template <class C> std::basic_string<C> FromFirstOfImpl(const std::basic_string<C>& text, std::basic_string_view<C> set)
{
    const std::size_t pos = text.find_first_not_of(set);
    if (pos != std::basic_string<C>::npos)
        return text.substr(pos);
    // Reached when nothing lies outside the set. Text equal to the set gives an empty result,
    // other text comes back unchanged: with set "x", "x" becomes "" but "xx" stays "xx".
    return std::basic_string_view<C>(text) == set ? std::basic_string<C>() : text;
}

// Mirror of FromFirstOfImpl for the end of the text, with the same rule for text made only of set
// characters.
template <class C> std::basic_string<C> UpToLastOfImpl(const std::basic_string<C>& text, std::basic_string_view<C> set)
{
    const std::size_t pos = text.find_last_not_of(set);
    if (pos != std::basic_string<C>::npos)
        return text.substr(0, pos + 1);
    return std::basic_string_view<C>(text) == set ? std::basic_string<C>() : text;
}

// Strips both ends: "--a--" with "-" gives "a". "--" passes both steps unchanged.
template <class C>
std::basic_string<C> FromFirstUpToLastOfImpl(const std::basic_string<C>& text, std::basic_string_view<C> set)
{
    return UpToLastOfImpl(FromFirstOfImpl(text, set), set);
}

// Works in two modes. Without delimiters, runs of white space separate tokens and no empty token
// arises: "  a  b " gives 2. With delimiters, each of their characters splits on its own and empty
// tokens stay: ",a,;" with ",;" gives "", "a", "" and "".
template <class C>
std::size_t TokenizeImpl(const std::basic_string<C>& text, const std::basic_string<C>& delimiters,
                         std::vector<std::basic_string<C>>& tokens)
{
    tokens.clear();
    if (text.empty())
        return 0;
    if (delimiters.empty()) {
        const std::basic_string_view<C> space(WhiteSpace<C>());
        std::size_t pos = text.find_first_not_of(space);
        while (pos != std::basic_string<C>::npos) {
            const std::size_t end = text.find_first_of(space, pos);
            // For the last token end may be npos; substr then takes the rest, and the next search
            // from npos finds nothing, which ends the loop.
            tokens.push_back(text.substr(pos, end - pos));
            pos = text.find_first_not_of(space, end);
        }
        return tokens.size();
    }
    tokens.emplace_back();
    for (C c : text) {
        if (delimiters.find(c) != std::basic_string<C>::npos)
            tokens.emplace_back();
        else
            tokens.back().push_back(c);
    }
    return tokens.size();
}

template <class C> std::basic_string<C>& TrimLeftImpl(std::basic_string<C>& text)
{
    // For text of white space only, the search gives npos, and min turns that into erasing the
    // whole text.
    text.erase(0, std::min(text.find_first_not_of(WhiteSpace<C>()), text.size()));
    return text;
}

template <class C> std::basic_string<C>& TrimRightImpl(std::basic_string<C>& text)
{
    const std::size_t pos = text.find_last_not_of(WhiteSpace<C>());
    // The npos case is handled apart because npos + 1 would only reach 0 by wrapping around.
    text.erase(pos == std::basic_string<C>::npos ? 0 : pos + 1);
    return text;
}

template <class C> std::basic_string<C>& TrimLeftCharImpl(std::basic_string<C>& text, C c)
{
    text.erase(0, std::min(text.find_first_not_of(c), text.size()));
    return text;
}

template <class C> std::basic_string<C>& TrimRightCharImpl(std::basic_string<C>& text, C c)
{
    const std::size_t pos = text.find_last_not_of(c);
    text.erase(pos == std::basic_string<C>::npos ? 0 : pos + 1);
    return text;
}

// Returns what lies strictly between two positions: for "a(bc)d" with 1 and 4 it is "bc".
// Adjacent, equal or reversed positions give empty text.
template <class C>
std::basic_string<C> BetweenImpl(const std::basic_string<C>& text, std::size_t first, std::size_t second)
{
    // Clamped before first + 1 is computed, which would wrap to 0 for npos. An npos as second thus
    // means up to the end of the text.
    first = std::min(first, text.size());
    second = std::min(second, text.size());
    if (second <= first + 1)
        return {};
    return text.substr(first + 1, second - first - 1);
}

// ASCII only and independent of the locale, so the bytes of a non-ASCII UTF-8 character do not
// count as word characters.
bool IsWordChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool IsSpace(char c)
{
    // The cast is needed because isspace is undefined for negative values other than EOF, and char
    // may be signed.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string TrimmedBySpaceTest(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsSpace(text[first]))
        ++first;
    while (last > first && IsSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

bool HasPrefix(const char* text, std::string_view prefix)
{
    return text != nullptr && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// One pattern element at pattern[p] against c; on a match, next is the position after it.
bool MatchElement(std::string_view pattern, std::size_t p, unsigned char c, std::size_t& next)
{
    // Compares bytes as unsigned, so that ranges reaching above 127 keep their order.
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(pattern[i]); };
    if (pattern[p] == '?') {
        next = p + 1;
        return true;
    }
    // A backslash makes the next character literal, so "\*" matches a star. A backslash at the
    // very end has nothing to quote and is matched as itself below.
    if (pattern[p] == '\\' && p + 1 < pattern.size()) {
        next = p + 2;
        return at(p + 1) == c;
    }
    // A set of characters and ranges. There is no negation: "!" and "^" are ordinary members.
    if (pattern[p] == '[') {
        std::size_t i = p + 1;
        bool matched = false;
        bool first = true;
        // A "]" directly after the opening bracket is a member, not the end: "[]a]" matches "]" or
        // "a".
        while (i < pattern.size() && (pattern[i] != ']' || first)) {
            first = false;
            if (pattern[i] == '\\' && i + 1 < pattern.size())
                ++i;
            unsigned char low = at(i);
            unsigned char high = low;
            // A "-" just before the closing bracket is no range, so "[a-]" matches "a" or "-".
            if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
                std::size_t h = i + 2;
                if (pattern[h] == '\\' && h + 1 < pattern.size())
                    ++h;
                high = at(h);
                i = h;
                if (low > high)
                    std::swap(low, high);
            }
            // The scan goes on after a hit, since the closing bracket still has to be found to
            // know where the pattern continues.
            if (c >= low && c <= high)
                matched = true;
            ++i;
        }
        if (i < pattern.size()) {
            next = i + 1;
            return matched;
        }
        // No closing bracket: the "[" stands for itself.
    }
    next = p + 1;
    return at(p) == c;
}

// Matches the whole text, not a part of it. For "abcb" against "a*b", the star first takes nothing
// and "b" matches, but text is left over; the star is then widened until the last "b" matches at
// the end of both.
bool WildcardMatchImpl(std::string_view text, std::string_view pattern)
{
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starText = 0;
    // Backtracking to the last star only is enough: every other element matches exactly
    // one character, so the match never goes exponential.
    while (t < text.size()) {
        std::size_t next = 0;
        // Stars are taken here, so MatchElement never starts on an unescaped one. The star begins
        // by matching nothing; the position behind it and the text position are kept for a retry.
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = ++p;
            starText = t;
        } else if (p < pattern.size() && MatchElement(pattern, p, static_cast<unsigned char>(text[t]), next)) {
            p = next;
            ++t;
        } else if (starPattern != std::string_view::npos) {
            // Mismatch after a star: let the star take one more character and try the rest of the
            // pattern again.
            p = starPattern;
            t = ++starText;
        } else {
            return false;
        }
    }
    // With the text used up, remaining stars match nothing; any other remaining element means no
    // match.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

std::size_t Split(const std::string& text, char delimiter, std::vector<std::string>& tokens)
{
    return SplitImpl(text, delimiter, tokens);
}

std::size_t Split(const std::wstring& text, wchar_t delimiter, std::vector<std::wstring>& tokens)
{
    return SplitImpl(text, delimiter, tokens);
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    // The character type is named because it cannot be deduced through the conversion from string
    // to string_view.
    return StartsWithImpl<wchar_t>(text, prefix);
}

// Null counts as empty, so a null prefix matches every text.
bool StartsWith(const char* text, const char* prefix)
{
    return StartsWithImpl(View(text), View(prefix));
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return StartsWithImpl<char>(text, prefix);
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix)
{
    return EndsWithImpl<wchar_t>(text, suffix);
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return EndsWithImpl<char>(text, suffix);
}

bool EndsWith(const std::string& text, const char* suffix)
{
    return EndsWithImpl<char>(text, View(suffix));
}

bool EndsWith(const char* text, const char* suffix)
{
    return EndsWithImpl(View(text), View(suffix));
}

bool EndsWith(const char* text, const std::string& suffix)
{
    return EndsWithImpl<char>(View(text), suffix);
}

// Both sides are folded before the comparison, so the lengths compared are those after folding.
// The folded temporaries last until the call ends, which keeps the views on them valid.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    return StartsWithImpl<wchar_t>(CaseFold(text), CaseFold(prefix));
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return StartsWithImpl<char>(CaseFoldUtf8(text), CaseFoldUtf8(prefix));
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& suffix)
{
    return EndsWithImpl<wchar_t>(CaseFold(text), CaseFold(suffix));
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    return EndsWithImpl<char>(CaseFoldUtf8(text), CaseFoldUtf8(suffix));
}

std::size_t ReplaceAll(std::string& text, const std::string& search, const std::string& replacement)
{
    return ReplaceAllImpl(text, search, replacement);
}

std::size_t ReplaceAll(std::wstring& text, const std::wstring& search, const std::wstring& replacement)
{
    return ReplaceAllImpl(text, search, replacement);
}

std::wstring FromFirstOf(const std::wstring& text, const wchar_t* set)
{
    return FromFirstOfImpl(text, View(set));
}

std::wstring FromFirstOf(const std::wstring& text, wchar_t set)
{
    // The one-character set is a view of the parameter itself, valid for the duration of the call.
    return FromFirstOfImpl(text, std::wstring_view(&set, 1));
}

std::wstring FromFirstOf(const std::wstring& text, const std::wstring& set)
{
    return FromFirstOfImpl<wchar_t>(text, set);
}

std::string FromFirstOf(const std::string& text, const char* set)
{
    return FromFirstOfImpl(text, View(set));
}

std::string FromFirstOf(const std::string& text, char set)
{
    return FromFirstOfImpl(text, std::string_view(&set, 1));
}

std::string FromFirstOf(const std::string& text, const std::string& set)
{
    return FromFirstOfImpl<char>(text, set);
}

std::wstring UpToLastOf(const std::wstring& text, const wchar_t* set)
{
    return UpToLastOfImpl(text, View(set));
}

std::wstring UpToLastOf(const std::wstring& text, wchar_t set)
{
    return UpToLastOfImpl(text, std::wstring_view(&set, 1));
}

std::wstring UpToLastOf(const std::wstring& text, const std::wstring& set)
{
    return UpToLastOfImpl<wchar_t>(text, set);
}

std::string UpToLastOf(const std::string& text, const char* set)
{
    return UpToLastOfImpl(text, View(set));
}

std::string UpToLastOf(const std::string& text, char set)
{
    return UpToLastOfImpl(text, std::string_view(&set, 1));
}

std::string UpToLastOf(const std::string& text, const std::string& set)
{
    return UpToLastOfImpl<char>(text, set);
}

std::wstring FromFirstUpToLastOf(const std::wstring& text, const wchar_t* set)
{
    return FromFirstUpToLastOfImpl(text, View(set));
}

std::wstring FromFirstUpToLastOf(const std::wstring& text, wchar_t set)
{
    return FromFirstUpToLastOfImpl(text, std::wstring_view(&set, 1));
}

std::wstring FromFirstUpToLastOf(const std::wstring& text, const std::wstring& set)
{
    return FromFirstUpToLastOfImpl<wchar_t>(text, set);
}

std::string FromFirstUpToLastOf(const std::string& text, const char* set)
{
    return FromFirstUpToLastOfImpl(text, View(set));
}

std::string FromFirstUpToLastOf(const std::string& text, char set)
{
    return FromFirstUpToLastOfImpl(text, std::string_view(&set, 1));
}

std::string FromFirstUpToLastOf(const std::string& text, const std::string& set)
{
    return FromFirstUpToLastOfImpl<char>(text, set);
}

std::size_t Tokenize(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens)
{
    return TokenizeImpl(text, delimiters, tokens);
}

std::size_t Tokenize(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& tokens)
{
    return TokenizeImpl(text, delimiters, tokens);
}

// Splits a command line at white space outside double quotes and removes the quotes. A quoted part
// may sit inside a token: x"y z"w becomes the one token "xy zw". A quote left open runs to the end
// of the text.
std::size_t SplitArguments(const std::string& source, bool escape, std::vector<std::string>& tokens)
{
    tokens.clear();
    const std::string text = TrimmedBySpaceTest(source);
    std::string token;
    // Tells an empty quoted argument from no argument: a "" b gives three tokens, while several
    // blanks in a row add none.
    bool haveToken = false;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!quoted && IsSpace(c)) {
            if (haveToken)
                tokens.push_back(token);
            token.clear();
            haveToken = false;
            continue;
        }
        haveToken = true;
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        // Outside quotes only \" is an escape, so the backslashes of a path stay as they are. A
        // backslash at the end of the text is literal.
        if (escape && c == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (!quoted && next == '"') {
                token.push_back('"');
                ++i;
                continue;
            }
            if (quoted) {
                // The two lists correspond by index: "n" at 0 becomes a line feed, "t" at 2 a tab.
                // For a character not listed, the backslash is kept and the character follows in
                // the next round.
                const char* const from = "nrt\\\"";
                const char* const to = "\n\r\t\\\"";
                if (const char* hit = std::char_traits<char>::find(from, 5, next); hit != nullptr) {
                    token.push_back(to[hit - from]);
                    ++i;
                    continue;
                }
            }
        }
        token.push_back(c);
    }
    if (haveToken)
        tokens.push_back(token);
    return tokens.size();
}

// Splits at runs of the delimiter but not inside a token that starts with a quote; the quotes stay
// in the token. With ",", the text a,"b,c"d, gives a, then "b,c"d, then an empty token.
std::size_t SplitQuoted(const std::string& text, char delimiter, std::vector<std::string>& tokens, bool escape)
{
    tokens.clear();
    std::size_t i = 0;
    // Leading delimiters produce no token, so text made only of delimiters gives 0.
    while (i < text.size() && text[i] == delimiter)
        ++i;
    while (i < text.size()) {
        std::string token;
        const bool plainQuote = text[i] == '"';
        const bool escapedQuote = escape && text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"';
        if (plainQuote || escapedQuote) {
            const std::size_t open = i + (escapedQuote ? 2 : 1);
            std::size_t close = open;
            // Inside a plain quoted token an escaped quote does not close it; a token
            // opened by \" is closed by the next \".
            while (close < text.size()) {
                const bool isQuote = text[close] == '"';
                const bool afterBackslash = close > open && text[close - 1] == '\\';
                if (isQuote && (escapedQuote ? afterBackslash : !(escape && afterBackslash)))
                    break;
                ++close;
            }
            // Without a closing quote, close equals the text size; min keeps the end inside the
            // text.
            const std::size_t end = std::min(close + 1, text.size());
            token = text.substr(i, end - i);
            i = end;
        }
        // Characters directly behind the closing quote still belong to the token, up to the next
        // delimiter.
        while (i < text.size() && text[i] != delimiter)
            token.push_back(text[i++]);
        tokens.push_back(token);
        const std::size_t runStart = i;
        while (i < text.size() && text[i] == delimiter)
            ++i;
        // A run of delimiters at the end adds exactly one empty token, however long it is.
        if (i > runStart && i == text.size())
            tokens.emplace_back();
    }
    return tokens.size();
}

// Splits a list whose elements are bare words, quoted texts or braced groups. The text a {b {c d}}
// "x y" gives "a", "b {c d}" and "x y": only the outer braces are removed, so a nested group can
// be split by another call.
std::size_t SplitList(const std::string& source, std::vector<std::string>& tokens)
{
    tokens.clear();
    const std::string text = TrimmedBySpaceTest(source);
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i >= text.size())
            break;
        std::string element;
        if (text[i] == '"') {
            ++i;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < text.size()) {
                    const char next = text[i + 1];
                    // Inside quotes n, r and t become control characters; any other escaped
                    // character stands for itself, including the quote.
                    element.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next);
                    i += 2;
                } else {
                    element.push_back(text[i++]);
                }
            }
            // Skips the closing quote. If there was none, i passes the end, which the loop
            // conditions allow for.
            ++i;
        } else if (text[i] == '{') {
            int depth = 1;
            ++i;
            while (i < text.size()) {
                const char c = text[i];
                // Escaped braces do not change the depth. The backslash is dropped at the
                // outermost level but kept deeper down, where a later split of the nested group
                // still needs it.
                if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}')) {
                    if (depth > 1)
                        element.push_back('\\');
                    element.push_back(text[i + 1]);
                    i += 2;
                    continue;
                }
                if (c == '{') {
                    ++depth;
                } else if (c == '}' && --depth == 0) {
                    ++i;
                    break;
                }
                element.push_back(c);
                ++i;
            }
        } else {
            while (i < text.size() && !IsSpace(text[i]))
                element.push_back(text[i++]);
        }
        tokens.push_back(element);
    }
    return tokens.size();
}

// Cuts at the first "=", so "a = b=c" gives "a" and "b=c". Without one, the whole text is the key
// and the value is empty. The text must be a different object from key, because key is written
// before value is cut from it.
void SplitKeyValue(const std::string& text, std::string& key, std::string& value)
{
    const std::size_t pos = text.find('=');
    if (pos == std::string::npos) {
        key = Trimmed(text);
        value.clear();
        return;
    }
    key = Trimmed(text.substr(0, pos));
    value = Trimmed(text.substr(pos + 1));
}

// Each token goes through std::stoi, which throws on an empty or non-numeric token and on a number
// outside int. "1..2" with "." therefore throws; empty text gives 0 numbers.
std::size_t SplitToInts(std::vector<int>& numbers, const std::string& text, char separator)
{
    numbers.clear();
    std::vector<std::string> tokens;
    Split(text, separator, tokens);
    for (const std::string& token : tokens)
        numbers.push_back(std::stoi(token));
    return numbers.size();
}

// Compares part by part as numbers, so "1.10" is greater than "1.9". If all common parts are
// equal, the shorter version is the smaller: "1.2" comes before "1.2.0". Parts that are not
// numbers throw as in SplitToInts, except when both texts are identical.
int CompareVersions(const std::string& a, const std::string& b, char separator)
{
    if (a == b)
        return 0;
    std::vector<int> first;
    std::vector<int> second;
    SplitToInts(first, a, separator);
    SplitToInts(second, b, separator);
    return std::lexicographical_compare(first.begin(), first.end(), second.begin(), second.end()) ? -1 : 1;
}

std::string Join(const std::vector<std::string>& tokens, const std::string& separator)
{
    return Join(tokens.begin(), tokens.end(), separator);
}

std::wstring Join(const std::vector<std::wstring>& tokens, const std::wstring& separator)
{
    return Join(tokens.begin(), tokens.end(), separator);
}

std::string& TrimLeft(std::string& text)
{
    return TrimLeftImpl(text);
}

std::wstring& TrimLeft(std::wstring& text)
{
    return TrimLeftImpl(text);
}

std::string& TrimRight(std::string& text)
{
    return TrimRightImpl(text);
}

std::wstring& TrimRight(std::wstring& text)
{
    return TrimRightImpl(text);
}

// The right side goes first, so that the erase on the left has fewer characters to move.
std::string& Trim(std::string& text)
{
    return TrimLeftImpl(TrimRightImpl(text));
}

std::wstring& Trim(std::wstring& text)
{
    return TrimLeftImpl(TrimRightImpl(text));
}

std::string Trimmed(const std::string& text)
{
    std::string copy = text;
    return Trim(copy);
}

std::wstring Trimmed(const std::wstring& text)
{
    std::wstring copy = text;
    return Trim(copy);
}

void TrimAll(std::vector<std::string>& texts)
{
    for (std::string& text : texts)
        Trim(text);
}

void TrimAll(std::vector<std::wstring>& texts)
{
    for (std::wstring& text : texts)
        Trim(text);
}

std::string& TrimLeftChar(std::string& text, char c)
{
    return TrimLeftCharImpl(text, c);
}

std::wstring& TrimLeftChar(std::wstring& text, wchar_t c)
{
    return TrimLeftCharImpl(text, c);
}

std::string& TrimRightChar(std::string& text, char c)
{
    return TrimRightCharImpl(text, c);
}

std::wstring& TrimRightChar(std::wstring& text, wchar_t c)
{
    return TrimRightCharImpl(text, c);
}

// The count is limited to the length, so asking for 5 from "abc" leaves empty text.
std::string& RemoveLast(std::string& text, std::size_t count)
{
    text.erase(text.size() - std::min(count, text.size()));
    return text;
}

std::wstring& RemoveLast(std::wstring& text, std::size_t count)
{
    text.erase(text.size() - std::min(count, text.size()));
    return text;
}

// "7" with width 3 and fill "0" becomes "007". Longer text is never cut, and the test also keeps
// the unsigned difference from wrapping.
std::string& PadLeft(std::string& text, std::size_t width, char fill)
{
    if (width > text.size())
        text.insert(0, width - text.size(), fill);
    return text;
}

std::wstring& PadLeft(std::wstring& text, std::size_t width, wchar_t fill)
{
    if (width > text.size())
        text.insert(0, width - text.size(), fill);
    return text;
}

std::string& PadRight(std::string& text, std::size_t width, char fill)
{
    if (width > text.size())
        text.append(width - text.size(), fill);
    return text;
}

std::wstring& PadRight(std::wstring& text, std::size_t width, wchar_t fill)
{
    if (width > text.size())
        text.append(width - text.size(), fill);
    return text;
}

std::string Left(const std::string& text, std::size_t count)
{
    return text.substr(0, count);
}

std::wstring Left(const std::wstring& text, std::size_t count)
{
    return text.substr(0, count);
}

// Gives the last count characters, or the whole text if it has no more than that.
std::string Right(const std::string& text, std::size_t count)
{
    return count < text.size() ? text.substr(text.size() - count) : text;
}

std::wstring Right(const std::wstring& text, std::size_t count)
{
    return count < text.size() ? text.substr(text.size() - count) : text;
}

// Excludes the character at pos: "a=b" with 1 gives "a". A position past the end, such as npos
// from a failed find, gives the whole text, so a search result can be passed in untested.
std::string BeforePos(const std::string& text, std::size_t pos)
{
    return pos < text.size() ? text.substr(0, pos) : text;
}

std::wstring BeforePos(const std::wstring& text, std::size_t pos)
{
    return pos < text.size() ? text.substr(0, pos) : text;
}

// Like BeforePos but keeps the character at pos: "a=b" with 1 gives "a=".
std::string UpToPos(const std::string& text, std::size_t pos)
{
    return pos < text.size() ? text.substr(0, pos + 1) : text;
}

std::wstring UpToPos(const std::wstring& text, std::size_t pos)
{
    return pos < text.size() ? text.substr(0, pos + 1) : text;
}

// The counterpart of BeforePos: "a=b" with 1 gives "=b", and an npos gives empty text.
std::string FromPos(const std::string& text, std::size_t pos)
{
    return pos < text.size() ? text.substr(pos) : std::string();
}

std::wstring FromPos(const std::wstring& text, std::size_t pos)
{
    return pos < text.size() ? text.substr(pos) : std::wstring();
}

// Leaves out the character at pos: "a=b" with 1 gives "b". For the last position, substr starts at
// the size, which is allowed and gives empty text.
std::string AfterPos(const std::string& text, std::size_t pos)
{
    return pos < text.size() ? text.substr(pos + 1) : std::string();
}

std::wstring AfterPos(const std::wstring& text, std::size_t pos)
{
    return pos < text.size() ? text.substr(pos + 1) : std::wstring();
}

// The test avoids the exception substr throws for a start beyond the end. A count that is too
// large is cut by substr.
std::string Mid(const std::string& text, std::size_t pos, std::size_t count)
{
    return pos <= text.size() ? text.substr(pos, count) : std::string();
}

std::wstring Mid(const std::wstring& text, std::size_t pos, std::size_t count)
{
    return pos <= text.size() ? text.substr(pos, count) : std::wstring();
}

std::string Between(const std::string& text, std::size_t first, std::size_t second)
{
    return BetweenImpl(text, first, second);
}

std::wstring Between(const std::wstring& text, std::size_t first, std::size_t second)
{
    return BetweenImpl(text, first, second);
}

// "set x" starts with the word "set", "setter" does not. The character behind the word is read
// only when the text is longer than the word.
bool StartsWithWord(const std::string& text, const std::string& word)
{
    return StartsWith(text, word) && (text.size() == word.size() || !IsWordChar(text[word.size()]));
}

bool StartsWithWord(const std::string& text, const char* word)
{
    // Building a std::string selects the other overload; passing the pointer on would call this
    // one again.
    return StartsWithWord(text, std::string(View(word)));
}

bool StartsWithChar(const std::string& text, char c)
{
    return !text.empty() && text.front() == c;
}

bool EndsWithChar(const std::string& text, char c)
{
    return !text.empty() && text.back() == c;
}

void ReplaceAnyOf(std::string& text, const std::string& set, char replacement)
{
    for (char& c : text) {
        if (set.find(c) != std::string::npos)
            c = replacement;
    }
}

// Works on the bytes that ispunct accepts, which in the C locale include "_", "-" and "." as well.
void ReplacePunctuation(std::string& text, char replacement)
{
    for (char& c : text) {
        if (std::ispunct(static_cast<unsigned char>(c)) != 0)
            c = replacement;
    }
}

void ReplaceBracesAndQuotes(std::string& text, bool backslashes)
{
    for (char& c : text) {
        if (c == '{' || c == '}' || c == '"' || (backslashes && c == '\\'))
            c = '_';
    }
}

// Without replace, a forbidden character makes it return false and leaves the text untouched.
// Otherwise forbidden characters, blanks, braces, quotes and backslashes all become "_": "a b{1}"
// turns into "a_b_1_". The length never changes.
bool MakeSafeName(std::string& text, const std::string& forbidden, bool replace)
{
    if (!replace && text.find_first_of(forbidden) != std::string::npos)
        return false;
    ReplaceAnyOf(text, forbidden, '_');
    ReplaceAnyOf(text, " ", '_');
    ReplaceBracesAndQuotes(text, true);
    return true;
}

char* ToForwardSlashes(char* buffer)
{
    // Null input yields this static buffer, shared by all such calls, so the caller always gets a
    // terminated string. It has room for the terminator only.
    static char empty[1] = "";
    if (buffer == nullptr)
        return empty;
    for (char* p = buffer; *p != '\0'; ++p) {
        if (*p == '\\')
            *p = '/';
    }
    return buffer;
}

void TrailingBackslashToSlash(char* buffer)
{
    if (buffer == nullptr || *buffer == '\0')
        return;
    char* last = buffer + std::char_traits<char>::length(buffer) - 1;
    if (*last == '\\')
        *last = '/';
}

// Puts a backslash before each quote, dollar sign, bracket, brace and backslash: "a[1]" becomes
// "a\[1\]". With escape off, the text is copied as it is.
std::string EscapeSpecialChars(const char* text, bool escape)
{
    const std::string_view in = View(text);
    if (!escape)
        return std::string(in);
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        if (std::string_view("\"$'[\\]{}").find(c) != std::string_view::npos)
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Keeps the brace structure of a marked message and escapes only what its braces enclose: "{ INFO
// {a[1]} }" becomes "{ INFO {a\[1\]} }". Text without a marker at its start is escaped in full.
std::string EscapeMessageText(const char* text, bool escape)
{
    static constexpr std::string_view kMarkers[] = {"{ INFO {", "{ ERROR {", "{ WARNING {"};
    const std::string_view in = View(text);
    std::string_view marker;
    for (std::string_view m : kMarkers) {
        if (in.substr(0, m.size()) == m)
            marker = m;
    }
    if (!escape || marker.empty())
        return EscapeSpecialChars(text, escape);
    std::string out(marker);
    // Starts as true because the marker already ends with an opening brace.
    bool braced = true;
    for (char c : in.substr(marker.size())) {
        if (braced) {
            // The first "}" ends the section and stays bare, whereas a further "{" inside the
            // section is escaped. Outside, characters are copied unchanged until a "{" opens the
            // next section.
            if (c == '}')
                braced = false;
            else if (std::string_view("\"$'[\\]{").find(c) != std::string_view::npos)
                out.push_back('\\');
        } else if (c == '{') {
            braced = true;
        }
        out.push_back(c);
    }
    return out;
}

// Tests for the markers of EscapeMessageText as they look behind their first brace, hence the
// leading blank; a closing brace at the start counts too. Null gives false.
bool IsMessageMarker(const char* text)
{
    return HasPrefix(text, " INFO {") || HasPrefix(text, " ERROR {") || HasPrefix(text, " WARNING {") ||
           HasPrefix(text, "}");
}

// Matching works on bytes, so "?" covers one byte, not one whole UTF-8 character. Null text or
// pattern is treated as empty.
bool WildcardMatch(const char* text, const char* pattern)
{
    return WildcardMatchImpl(View(text), View(pattern));
}

bool WildcardMatch(const std::string& text, const std::string& pattern)
{
    return WildcardMatchImpl(text, pattern);
}

// Joins two patterns with exactly one star between them: "a*" and "*b" give "a*b". The stars are
// trimmed on copies, so when one side has nothing else, the other is returned as it was passed.
std::string JoinWildcards(const std::string& first, const std::string& second)
{
    std::string head = first;
    std::string tail = second;
    TrimRightChar(head, '*');
    TrimLeftChar(tail, '*');
    if (head.empty())
        return second;
    if (tail.empty())
        return first;
    return head + "*" + tail;
}

// Two quotes make one field, and an unpaired last quote is dropped by the division. Text that does
// not begin with a quote, or is shorter than a one-character field, gives 0.
int CountQuotedFields(const std::string& text)
{
    if (text.size() < 3 || text.front() != '"')
        return 0;
    return static_cast<int>(std::count(text.begin(), text.end(), '"') / 2);
}

// Fields count from 1. The opening quote of field n is quote number 2 * (n - 1) + 1, so for n = 2
// the loop stops at the third one. Too few quotes give empty text; a missing closing quote gives
// the rest of the text.
std::string GetQuotedField(const std::string& text, int n)
{
    if (n < 1)
        return {};
    std::size_t open = std::string::npos;
    std::size_t from = 0;
    for (int quote = 0; quote < 2 * (n - 1) + 1; ++quote) {
        open = text.find('"', from);
        if (open == std::string::npos)
            return {};
        from = open + 1;
    }
    const std::size_t close = text.find('"', open + 1);
    return text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Removes the last number from a path-like text, so repeated calls read it from the end: "3/12"
// gives 12, then 3, then 0xFFFFFFFF for the emptied text. A part that is not a number gives 0.
std::uint32_t PopNumberAfterSlash(std::string& text)
{
    if (text.empty())
        return 0xFFFFFFFF;
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos) {
        const int value = std::atoi(text.c_str());
        text.clear();
        return static_cast<std::uint32_t>(value);
    }
    // Parsed before the erase, which removes the digits together with the slash.
    const int value = std::atoi(text.c_str() + slash + 1);
    text.erase(slash);
    return static_cast<std::uint32_t>(value);
}

// Reads like atoi but with a fixed result on overflow: " -12x" gives -12, and text without digits
// gives 0.
int WToI(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Checked after each digit, so value stays far below the long long limit. Too large
        // numbers stop at the int limits; -2147483648 also leaves here, with its exact value.
        if (value > 0x7FFFFFFFLL)
            return negative ? static_cast<int>(0x80000000u) : 0x7FFFFFFF;
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace kez::utils
