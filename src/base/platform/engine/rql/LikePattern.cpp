#include "base/platform/engine/rql/LikePattern.h"

#include "base/platform/win/Text.h"

#include <algorithm>

namespace kez::engine::rql {
namespace {

// The code point at pos and its length in bytes. A byte that does not begin a well-formed sequence
// becomes U+DC80..U+DCFF, a surrogate that no well-formed UTF-8 text can hold, so it matches only
// itself.
char32_t Decode(std::string_view text, std::size_t pos, std::size_t& length) noexcept
{
    return win::DecodeUtf8OrByte(text, pos, length);
}

} // namespace

char32_t LikePattern::FoldCase(char32_t ch) noexcept
{
    return win::CaseFoldChar(ch);
}

std::optional<LikePattern> LikePattern::Compile(std::string_view pattern, Error* error)
{
    return Compile(pattern, ECase::sensitive, error);
}

std::optional<LikePattern> LikePattern::Compile(std::string_view pattern, ECase caseMode, Error* error)
{
    auto fail = [&](std::size_t offset, const char* message) -> std::optional<LikePattern> {
        if (error) {
            error->offset = offset;
            error->message = message;
        }
        return std::nullopt;
    };

    LikePattern result;
    result.m_foldCase = caseMode == ECase::insensitive;
    std::size_t i = 0;
    std::size_t length = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        Element element;
        if (c == '*') {
            ++i;
            if (!result.m_elements.empty() && result.m_elements.back().kind == Element::Kind::AnyRun)
                continue;
            element.kind = Element::Kind::AnyRun;
        } else if (c == '?') {
            ++i;
            element.kind = Element::Kind::AnyOne;
        } else if (c == '\\') {
            if (i + 1 >= pattern.size())
                return fail(i, "pattern ends with an escape");
            element.ch = Decode(pattern, i + 1, length);
            i += 1 + length;
        } else if (c == '[') {
            const std::size_t start = i;
            std::size_t j = i + 1;
            element.kind = Element::Kind::Set;
            if (j < pattern.size() && pattern[j] == '!') {
                element.negated = true;
                ++j;
            }
            // One member character, escaped or not; false at the end of the pattern.
            auto member = [&](char32_t& ch) {
                if (j < pattern.size() && pattern[j] == '\\')
                    ++j;
                if (j >= pattern.size())
                    return false;
                ch = Decode(pattern, j, length);
                j += length;
                return true;
            };
            bool first = true;
            for (;;) {
                if (j >= pattern.size())
                    return fail(start, "unclosed '['");
                if (pattern[j] == ']' && !first) {
                    ++j;
                    break;
                }
                char32_t low = 0;
                if (!member(low))
                    return fail(start, "unclosed '['");
                char32_t high = low;
                if (j + 1 < pattern.size() && pattern[j] == '-' && pattern[j + 1] != ']') {
                    ++j;
                    if (!member(high))
                        return fail(start, "unclosed '['");
                }
                const Range range{std::min(low, high), std::max(low, high)};
                element.ranges.push_back(range);
                // "[A-Z]" must take "q" too: a range whose ends fold by the same distance, as a
                // run of capitals does, also holds its folded run.
                if (result.m_foldCase) {
                    const Range folded{FoldCase(range.low), FoldCase(range.high)};
                    if (folded.low != range.low && folded.high - folded.low == range.high - range.low)
                        element.ranges.push_back(folded);
                }
                first = false;
            }
            i = j;
        } else {
            element.ch = Decode(pattern, i, length);
            i += length;
        }
        if (result.m_foldCase)
            element.ch = FoldCase(element.ch);
        result.m_elements.push_back(std::move(element));
    }
    return result;
}

bool LikePattern::MatchesOne(const Element& element, char32_t ch) const noexcept
{
    switch (element.kind) {
    case Element::Kind::Char:
        return element.ch == (m_foldCase ? FoldCase(ch) : ch);
    case Element::Kind::AnyOne:
        return true;
    case Element::Kind::Set: {
        const auto inSet = [&element](char32_t c) {
            return std::any_of(element.ranges.begin(), element.ranges.end(),
                               [c](const Range& r) { return c >= r.low && c <= r.high; });
        };
        const bool found = inSet(ch) || (m_foldCase && inSet(FoldCase(ch)));
        return found != element.negated;
    }
    case Element::Kind::AnyRun:
        break;
    }
    return false;
}

bool LikePattern::Matches(std::string_view text) const noexcept
{
    // Each '*' stands for a run that is widened one character at a time when the rest fails; only
    // the last '*' needs to be retried, since any earlier one can only give the same runs.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    const std::size_t count = m_elements.size();
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t starElement = none;
    std::size_t starText = 0;
    std::size_t length = 0;
    while (t < text.size()) {
        if (p < count && m_elements[p].kind == Element::Kind::AnyRun) {
            starElement = p++;
            starText = t;
            continue;
        }
        if (p < count) {
            const char32_t ch = Decode(text, t, length);
            if (MatchesOne(m_elements[p], ch)) {
                ++p;
                t += length;
                continue;
            }
        }
        if (starElement == none)
            return false;
        Decode(text, starText, length);
        starText += length;
        t = starText;
        p = starElement + 1;
    }
    while (p < count && m_elements[p].kind == Element::Kind::AnyRun)
        ++p;
    return p == count;
}

} // namespace kez::engine::rql
