#pragma once

#include "platform/win/WinTypes.h"

#include <string>

namespace kez::win {

struct MessageBoxRequest
{
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    // MB_* flags: buttons, icon, default button, modality.
    UINT type = MB_OK;
    // The help context of the box (0x30000 plus the help id), 0 for none.
    DWORD helpContext = 0;
};

// Shows message boxes; installed by the window layer, or by a test's responder. Called on
// the thread that asks, which may be any thread.
class IMessageBoxPresenter
{
public:
    virtual ~IMessageBoxPresenter() = default;
    // The pressed button (IDOK, IDCANCEL, ...).
    virtual int Present(const MessageBoxRequest& request) = 0;
};

} // namespace kez::win
