#pragma once

// ASCII text between wide and narrow strings, a character for a character.

#include <string>

namespace kez::test {

inline std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

inline std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

} // namespace kez::test
