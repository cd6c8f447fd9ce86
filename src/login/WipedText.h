#pragma once

// Plain copies of secrets are overwritten before their memory is given back.

#include <string>
#include <string_view>

namespace kez::login {

// Overwrites the text's characters with zeros (the compiler keeps the writes) and empties it.
void WipeText(std::wstring& text) noexcept;
void WipeText(std::string& text) noexcept;

// Wipes the text it holds when it goes.
template <class TText> class CWipeOnExit
{
public:
    explicit CWipeOnExit(TText& text) noexcept : m_text(text) {}
    ~CWipeOnExit() { WipeText(m_text); }
    CWipeOnExit(const CWipeOnExit&) = delete;
    CWipeOnExit& operator=(const CWipeOnExit&) = delete;

private:
    TText& m_text;
};

// Whether both texts are equal, in a time that depends on their lengths only.
bool EqualTexts(std::wstring_view left, std::wstring_view right) noexcept;

} // namespace kez::login
