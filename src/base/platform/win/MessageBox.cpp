#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Text.h"

#include "base/platform/win/Kernel.h"

#include <cstdio>
#include <mutex>
#include <span>
#include <string>

namespace kez::win {

namespace {

constexpr DWORD kHelpContextBase = 0x30000;

std::mutex g_mutex;
std::shared_ptr<IMessageBoxPresenter> g_presenter;
CaptionProvider g_captionProvider;

// The buttons of each MB_TYPEMASK value, left to right.
std::span<const int> Buttons(UINT type)
{
    static constexpr int ok[] = {IDOK};
    static constexpr int okCancel[] = {IDOK, IDCANCEL};
    static constexpr int abortRetryIgnore[] = {IDABORT, IDRETRY, IDIGNORE};
    static constexpr int yesNoCancel[] = {IDYES, IDNO, IDCANCEL};
    static constexpr int yesNo[] = {IDYES, IDNO};
    static constexpr int retryCancel[] = {IDRETRY, IDCANCEL};
    static constexpr int cancelTryContinue[] = {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return ok;
    case MB_OKCANCEL:
        return okCancel;
    case MB_ABORTRETRYIGNORE:
        return abortRetryIgnore;
    case MB_YESNOCANCEL:
        return yesNoCancel;
    case MB_YESNO:
        return yesNo;
    case MB_RETRYCANCEL:
        return retryCancel;
    case MB_CANCELTRYCONTINUE:
        return cancelTryContinue;
    default:
        return {};
    }
}

int Show(MessageBoxRequest request)
{
    const int fallback = DefaultMessageBoxAnswer(request.type);
    if (fallback == 0) {
        ::SetLastError(ERROR_INVALID_MSGBOX_STYLE);
        return 0;
    }
    if (std::shared_ptr<IMessageBoxPresenter> presenter = GetMessageBoxPresenter())
        return presenter->Present(request);

    std::string line = kez::win::WideToUtf8(request.caption) + ": " + kez::win::WideToUtf8(request.text) + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    // A box nobody sees leaves its check box as it was.
    return fallback + (!request.checkBoxText.empty() && request.checkBoxChecked ? XMB_CHECKBOX_CHECKED : 0);
}

} // namespace

std::shared_ptr<IMessageBoxPresenter> SetMessageBoxPresenter(std::shared_ptr<IMessageBoxPresenter> presenter)
{
    std::lock_guard lock(g_mutex);
    std::swap(g_presenter, presenter);
    return presenter;
}

std::shared_ptr<IMessageBoxPresenter> GetMessageBoxPresenter()
{
    std::lock_guard lock(g_mutex);
    return g_presenter;
}

void SetMessageBoxCaptionProvider(CaptionProvider provider)
{
    std::lock_guard lock(g_mutex);
    g_captionProvider = std::move(provider);
}

std::wstring GetApplicationCaption()
{
    CaptionProvider provider;
    {
        std::lock_guard lock(g_mutex);
        provider = g_captionProvider;
    }
    return provider ? provider() : std::wstring(L"Error");
}

std::vector<int> MessageBoxButtons(UINT type)
{
    std::vector<int> buttons;
    const UINT set = type & MB_TYPEMASK;
    const bool extended = set == MB_YESNO || set == MB_YESNOCANCEL;
    for (const int button : Buttons(type)) {
        buttons.push_back(button);
        if (extended && button == IDYES && (type & XMB_YESTOALL))
            buttons.push_back(IDYESTOALL);
        if (extended && button == IDNO && (type & XMB_NOTOALL))
            buttons.push_back(IDNOTOALL);
    }
    return buttons;
}

int DefaultMessageBoxAnswer(UINT type)
{
    const std::vector<int> buttons = MessageBoxButtons(type);
    if (buttons.empty())
        return 0;
    const std::size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons[0];
}

} // namespace kez::win

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    kez::win::MessageBoxRequest request;
    request.owner = owner;
    request.text = text != nullptr ? text : L"";
    request.caption = caption != nullptr ? caption : L"Error";
    request.type = type;
    return kez::win::Show(std::move(request));
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT helpId)
{
    if ((type & MB_ICONMASK) == 0) {
        switch (type & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
            type |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            type |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    kez::win::MessageBoxRequest request;
    request.text = text != nullptr ? text : L"";
    request.caption = kez::win::GetApplicationCaption();
    request.type = type;
    request.helpContext = helpId != 0 ? kez::win::kHelpContextBase + helpId : 0;
    return kez::win::Show(std::move(request));
}

int XMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style, const XMSGBOXPARAMS* params)
{
    kez::win::MessageBoxRequest request;
    request.owner = owner;
    request.text = text != nullptr ? text : L"";
    request.caption = caption != nullptr ? caption : kez::win::GetApplicationCaption();
    request.type = style;
    if (params) {
        request.checkBoxText = params->checkBoxText;
        request.checkBoxChecked = params->checkBoxChecked;
        request.buttonTexts = params->buttonTexts;
        request.helpContext = params->helpId != 0 ? kez::win::kHelpContextBase + params->helpId : 0;
    }
    return kez::win::Show(std::move(request));
}
