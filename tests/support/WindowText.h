#pragma once

#include "gui/platform/ui/Wnd.h"

#include <string>

namespace kez::test {

// The window's text.
inline std::wstring WindowText(const CWnd& wnd)
{
    std::wstring text;
    wnd.GetWindowText(text);
    return text;
}

} // namespace kez::test
