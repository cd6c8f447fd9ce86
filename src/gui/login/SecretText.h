#pragma once

// Plain passwords are wiped before their memory is given back, so no copy outlives its use.

#include <string>
#include <string_view>

namespace kez::login {

void WipeText(std::wstring& text) noexcept;
void WipeText(std::string& text) noexcept;

// Wipes the text it guards when it goes.
template <class Text> class CWipeOnScopeExit
{
public:
    explicit CWipeOnScopeExit(Text& text) : m_text(text) {}
    ~CWipeOnScopeExit() { WipeText(m_text); }
    CWipeOnScopeExit(const CWipeOnScopeExit&) = delete;
    CWipeOnScopeExit& operator=(const CWipeOnScopeExit&) = delete;

private:
    Text& m_text;
};

// Whether both texts are equal, in a time that depends on their lengths only.
bool EqualTexts(std::wstring_view left, std::wstring_view right) noexcept;
bool EqualTexts(std::string_view left, std::string_view right) noexcept;

} // namespace kez::login
