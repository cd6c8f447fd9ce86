#pragma once

#include "base/platform/win/WinTypes.h"

#include <string>

class CMFCToolBar;

namespace kez::users {

// Replaces the toolbar's button of the command by one that shows the text and no picture;
// false when the toolbar has no such button.
bool ReplaceByTextButton(CMFCToolBar& toolBar, UINT id, const std::wstring& text);

} // namespace kez::users
