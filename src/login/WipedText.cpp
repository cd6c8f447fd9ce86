#include "login/WipedText.h"

#include <string.h>

namespace kez::login {

void WipeText(std::wstring& text) noexcept
{
    if (!text.empty())
        ::explicit_bzero(text.data(), text.size() * sizeof(wchar_t));
    text.clear();
}

void WipeText(std::string& text) noexcept
{
    if (!text.empty())
        ::explicit_bzero(text.data(), text.size());
    text.clear();
}

bool EqualTexts(std::wstring_view left, std::wstring_view right) noexcept
{
    if (left.size() != right.size())
        return false;
    wchar_t difference = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        difference |= static_cast<wchar_t>(left[i] ^ right[i]);
    return difference == 0;
}

} // namespace kez::login
