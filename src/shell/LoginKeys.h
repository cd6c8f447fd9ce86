#pragma once

#include "platform/win/WinTypes.h"

namespace kez::shell {

// The login and logout keys of the main frame: Ctrl+G and F7 give the Login command, Ctrl+O
// and F8 the Logout command; 0 for any other key, a held Alt, Ctrl with Shift, a held Shift
// alone and any message but WM_KEYDOWN.
UINT GetLoginKeyCommand(UINT message, WPARAM key, bool alt, bool ctrl, bool shift);

} // namespace kez::shell
