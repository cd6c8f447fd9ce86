#pragma once

#include <string>

class CWnd;

namespace kez::shell {

// The name of the user the program runs as, at most 256 characters; read on first use
// and kept for the rest of the run. Empty when the system does not know the user.
const std::wstring& GetWindowsUserName();

// The first (with last, the last) of the parent's child windows, in creation order, that
// is visible, enabled and no static control; null when there is none.
CWnd* FindFocusableChild(const CWnd* pParent, bool last);

} // namespace kez::shell
