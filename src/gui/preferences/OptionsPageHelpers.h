#pragma once

// What the options pages and dialogs share.

#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Edit.h"

#include <string>

// Shown for a value that an agent did not answer.
inline const wchar_t kNotAnswering[] = L"<N/A>";
// The style of the pages' check boxes.
inline constexpr DWORD kCheck = WS_TABSTOP;

// The edit control's text.
inline std::wstring TextOf(const CEdit& edit)
{
    std::wstring text;
    edit.GetWindowText(text);
    return text;
}

// Whether the key of a key message is held down.
inline bool IsKeyDown(WPARAM key)
{
    return (GetKeyState(static_cast<int>(key)) & 0x8000) != 0;
}
