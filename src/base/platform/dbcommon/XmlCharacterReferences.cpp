/*
 * Finds numeric character references that name NUL, a surrogate half or a number past U+10FFFF,
 * either in raw document text or in a parsed tree whose references were left undecoded. Both
 * searches hand the "&#" they meet to IsRefusedReferenceAt, which reads the number, and
 * IsRefusedReferencedCharacter holds the one test on it. The text search has to step over markup
 * itself, while the tree search goes by node types.
 */
#include "base/platform/dbcommon/XmlCharacterReferences.h"

#include <cstring>
#include <string_view>

namespace kez::xml {

namespace {

// The first number past Unicode. A value that reaches it is held near it, so the sum cannot
// overflow and stays refused.
constexpr std::uint64_t kBeyond = 0x110000;

int DigitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether a reference starts at text[at] ("&#"), naming a refused character; the parser takes
// lower-case "x" only, and needs at least one digit and the closing ';'.
bool IsRefusedReferenceAt(std::string_view text, std::size_t at)
{
    std::size_t pos = at + 2;
    const bool hex = pos < text.size() && text[pos] == 'x';
    if (hex)
        ++pos;
    const std::size_t first = pos;
    std::uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = DigitValue(text[pos], hex);
        if (digit < 0)
            break;
        // Saturates beyond the largest code point, however many digits follow.
        value = value >= kBeyond ? kBeyond : value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    }
    // "&#;", "&#x;", "&#12" at the end of the text and "&#12a;" all leave here: an incomplete
    // reference is plain text and names no character.
    if (pos == first || pos == text.size() || text[pos] != ';')
        return false;
    return IsRefusedReferencedCharacter(value);
}

std::size_t FindInValue(std::string_view text)
{
    for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2))
        if (IsRefusedReferenceAt(text, at))
            return at;
    return std::string_view::npos;
}

} // namespace

// Control characters such as 1 pass, as do 0xD7FF and 0xE000, the neighbours of the surrogate
// range.
bool IsRefusedReferencedCharacter(std::uint64_t codePoint)
{
    return codePoint == 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint >= kBeyond;
}

std::size_t FindRefusedCharacterReference(std::string_view text)
{
    // Markup that holds no references, and where it ends.
    static constexpr std::pair<std::string_view, std::string_view> kPassedOver[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t next = text.find_first_of("&<", pos);
        if (next == std::string_view::npos)
            return std::string_view::npos;
        if (text[next] == '&') {
            if (next + 1 < text.size() && text[next + 1] == '#' && IsRefusedReferenceAt(text, next))
                return next;
            // Only the '&' itself is stepped over, so in "&&#0;" the second '&' is still examined.
            pos = next + 1;
            continue;
        }
        pos = next + 1;
        for (const auto& [open, close] : kPassedOver) {
            if (text.substr(next, open.size()) == open) {
                // The search starts behind the opening mark, so "<!-->" does not count as a closed
                // comment. An unclosed section runs to the end of the text.
                const std::size_t end = text.find(close, next + open.size());
                if (end == std::string_view::npos)
                    return std::string_view::npos;
                pos = end + close.size();
                break;
            }
        }
    }
    return std::string_view::npos;
}

bool HoldsRefusedCharacterReference(const pugi::xml_node& node)
{
    const auto holds = [](const pugi::xml_node& at) {
        for (pugi::xml_attribute attribute : at.attributes())
            if (FindInValue(attribute.value()) != std::string_view::npos)
                return true;
        return at.type() == pugi::node_pcdata && FindInValue(at.value()) != std::string_view::npos;
    };
    if (holds(node))
        return true;
    // Without recursion: documents may nest as deep as their size allows.
    pugi::xml_node at = node.first_child();
    while (at) {
        if (holds(at))
            return true;
        if (at.first_child()) {
            at = at.first_child();
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling, stopping at node so that the
        // siblings of node itself are not searched.
        while (at && at != node && !at.next_sibling())
            at = at.parent();
        if (!at || at == node)
            break;
        at = at.next_sibling();
    }
    return false;
}

} // namespace kez::xml
