#pragma once

#include "gui/platform/ui/Wnd.h"

#include <algorithm>
#include <cwctype>
#include <string>

// The window's text.
inline std::wstring TextOf(const CWnd& window)
{
    std::wstring text;
    window.GetWindowText(text);
    return text;
}

// Whether a and b are equal but for case, character by character.
inline bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}
