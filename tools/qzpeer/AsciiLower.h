#pragma once

#include <algorithm>
#include <string>

namespace kez::qzpeer {

// text with A-Z made a-z; other bytes, UTF-8 sequences included, unchanged.
inline std::string AsciiLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

} // namespace kez::qzpeer
