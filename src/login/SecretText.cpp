#include "login/SecretText.h"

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

} // namespace kez::login
