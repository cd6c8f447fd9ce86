#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kez::engine::rql {

// The pattern language of LIKE and RQLLIKE, shared by the executor and the search so that both
// match alike. The console adds no wildcards of its own (users type RQLLIKE patterns as they are)
// and its keyword patterns use '*' and bracket sets, as its own wildcard match does:
//
//   *        any run of characters, also none
//   ?        exactly one character
//   [...]    one character of the set: single characters and ranges "a-z" (either order, so
//            "[z-a]" is "[a-z]"); "[!...]" one character outside the set. A ']' right after "["
//            or "[!" and a '-' first or last stand for themselves.
//   \c       the character c itself, outside and inside sets
//   other    itself
//
// The pattern matches the whole text, not a part of it ("News" matches only "News", "*News*"
// any text containing it). Matching is case-sensitive and compares Unicode code points of the
// UTF-8 texts, so '?' takes one character of any length; a byte that is not part of a well-formed
// UTF-8 sequence counts as one character of its own and matches only the same byte.
// A pattern with an unclosed '[' or a trailing '\' does not compile.
//
// Compiled case-insensitive, characters compare by FoldCase, the fold under which sibling names
// of the file pool are unique, so a pattern finds a name in whatever case it was written.
class LikePattern
{
public:
    enum class ECase
    {
        sensitive,
        insensitive,
    };
    struct Error
    {
        std::size_t offset = 0; // byte offset into the pattern
        std::string message;
    };

    static std::optional<LikePattern> Compile(std::string_view pattern, Error* error = nullptr);
    static std::optional<LikePattern> Compile(std::string_view pattern, ECase caseMode, Error* error = nullptr);

    // The one case fold of every layer (kez::win::CaseFoldChar), locale-independent: Unicode
    // simple case folding.
    static char32_t FoldCase(char32_t ch) noexcept;

    // Time grows with pattern length times text length at most; no recursion, no allocation.
    bool Matches(std::string_view text) const noexcept;

private:
    struct Range
    {
        char32_t low;
        char32_t high;
    };

    struct Element
    {
        enum class Kind
        {
            Char,
            AnyOne,
            AnyRun,
            Set,
        };
        Kind kind = Kind::Char;
        char32_t ch = 0;
        bool negated = false;
        std::vector<Range> ranges;
    };

    bool MatchesOne(const Element& element, char32_t ch) const noexcept;

    std::vector<Element> m_elements;
    bool m_foldCase = false;
};

} // namespace kez::engine::rql
