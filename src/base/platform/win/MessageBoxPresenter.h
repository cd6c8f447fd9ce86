#pragma once

#include "base/platform/win/WinTypes.h"

#include <map>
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
    // The extended box: a check box below the text when its caption is not empty, and
    // button texts that replace the standard ones, by answer.
    std::wstring checkBoxText;
    bool checkBoxChecked = false;
    std::map<int, std::wstring> buttonTexts;
};

// Shows message boxes; installed by the window layer, or by a test's responder. Called on
// the thread that asks, which may be any thread.
class IMessageBoxPresenter
{
public:
    virtual ~IMessageBoxPresenter() = default;
    // The pressed button (IDOK, IDCANCEL, ...), plus XMB_CHECKBOX_CHECKED when the
    // request has a check box and it ended checked.
    virtual int Present(const MessageBoxRequest& request) = 0;
};

} // namespace kez::win
