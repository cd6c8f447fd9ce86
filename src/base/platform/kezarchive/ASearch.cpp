#include "base/platform/kezarchive/ASearch.h"

bool CASearch::findPattern(const char* text, const char* pattern)
{
    return findPattern(std::string_view(text ? text : ""), std::string_view(pattern ? pattern : ""));
}

bool CASearch::findPattern(std::string_view text, std::string_view pattern)
{
    // Greedy with one back-track point: the last "*" seen. A later "*" makes every earlier
    // choice final, so the walk stays linear in practice and never recurses.
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
