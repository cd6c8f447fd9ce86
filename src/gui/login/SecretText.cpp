/*
 * Overwrites and empties secret strings, and compares two texts without stopping at the first
 * difference. The wide and narrow overloads share one template each, and the header's scope guard
 * wipes through WipeText.
 */
#include "gui/login/SecretText.h"

namespace kez::login {

namespace {

// Through a volatile pointer, so the stores are not dropped as dead.
template <class Char> void Wipe(std::basic_string<Char>& text) noexcept
{
    volatile Char* data = text.data();
    for (std::size_t i = 0; i < text.capacity(); ++i)
        data[i] = Char();
    text.clear();
}

} // namespace

void WipeText(std::wstring& text) noexcept
{
    Wipe(text);
}

void WipeText(std::string& text) noexcept
{
    Wipe(text);
}

namespace {

template <class Char> bool Equal(std::basic_string_view<Char> left, std::basic_string_view<Char> right) noexcept
{
    if (left.size() != right.size())
        return false;
    // Gathers the differing bits of all positions, so the loop has no early exit: "ab" against
    // "ac" leaves 1 here, and the result is false.
    Char difference = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        difference |= static_cast<Char>(left[i] ^ right[i]);
    return difference == 0;
}

} // namespace

bool EqualTexts(std::wstring_view left, std::wstring_view right) noexcept
{
    return Equal(left, right);
}

bool EqualTexts(std::string_view left, std::string_view right) noexcept
{
    return Equal(left, right);
}

} // namespace kez::login
