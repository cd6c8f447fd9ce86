#pragma once

#include "base/platform/win/MessageBoxPresenter.h"
#include "base/platform/win/WinTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Returns the pressed button, or 0 with last error ERROR_INVALID_MSGBOX_STYLE for a
// button set the platform does not have. A null caption is "Error".
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// A box captioned with the application's name; without an icon flag OK and OK-Cancel
// boxes get the exclamation icon and Yes-No(-Cancel) boxes the question icon.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);

// What the extended box takes beyond its style: a check box and its first state, button
// texts by answer, and a help id (0 none).
struct XMSGBOXPARAMS
{
    std::wstring checkBoxText;
    bool checkBoxChecked = false;
    std::map<int, std::wstring> buttonTexts;
    UINT helpId = 0;
};

// A message box with the extra buttons of XMB_YESTOALL and XMB_NOTOALL, custom button
// texts and a check box; answers as MessageBoxW, plus XMB_CHECKBOX_CHECKED when the check
// box ended checked. A null caption is the application's name.
int XMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style, const XMSGBOXPARAMS* params = nullptr);

namespace kez::win {

// Installs the presenter (null: none) and returns the previous one. Without a presenter a
// box answers its default button and writes caption and text to standard error.
std::shared_ptr<IMessageBoxPresenter> SetMessageBoxPresenter(std::shared_ptr<IMessageBoxPresenter> presenter);
std::shared_ptr<IMessageBoxPresenter> GetMessageBoxPresenter();

// The application's name for AfxMessageBox, set at start-up by the layer that knows it.
// Without a provider the caption is "Error", as for a box without caption.
using CaptionProvider = std::function<std::wstring()>;
void SetMessageBoxCaptionProvider(CaptionProvider provider);
std::wstring GetApplicationCaption();

// The answer of the box's default button (MB_DEFBUTTON1..4 among the buttons of
// MB_TYPEMASK; the first button when the default names none); 0 for an unknown set.
int DefaultMessageBoxAnswer(UINT type);
// The box's buttons left to right, as answers, with the extended box's extra buttons;
// empty for a button set the platform does not have.
std::vector<int> MessageBoxButtons(UINT type);

} // namespace kez::win
