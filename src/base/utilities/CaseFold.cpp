/*
 * Leaves the folding to kez::win and builds the comparisons on it, with results reduced to -1, 0
 * or 1. Wide texts are compared element by element without folded copies, UTF-8 texts through two
 * folded strings.
 */
#include "base/utilities/CaseFold.h"

#include "base/platform/win/Text.h"

#include <algorithm>
#include <cstdint>

namespace kez::utils {

wchar_t CaseFoldChar(wchar_t c)
{
    return static_cast<wchar_t>(win::CaseFoldChar(static_cast<char32_t>(c)));
}

std::wstring CaseFold(std::wstring_view text)
{
    return win::CaseFold(text);
}

std::string CaseFoldUtf8(std::string_view text)
{
    return win::CaseFoldUtf8(text);
}

int CompareNoCase(std::wstring_view a, std::wstring_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto fa = static_cast<std::uint32_t>(CaseFoldChar(a[i]));
        const auto fb = static_cast<std::uint32_t>(CaseFoldChar(b[i]));
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    // Reached when the common prefix folds alike; the shorter text then sorts first, so "ab"
    // against "ABC" gives -1.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

int CompareNoCaseUtf8(std::string_view a, std::string_view b)
{
    // std::string compares bytes as unsigned, which for well-formed UTF-8 is also code point
    // order.
    const int result = CaseFoldUtf8(a).compare(CaseFoldUtf8(b));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool EqualsNoCaseUtf8(std::string_view a, std::string_view b)
{
    return CompareNoCaseUtf8(a, b) == 0;
}

} // namespace kez::utils
