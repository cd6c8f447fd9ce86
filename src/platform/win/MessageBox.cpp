/*
 * Answers message box calls by handing a request to the installed presenter or, when there is
 * none, by writing caption and text to stderr and returning the default button. MessageBoxW and
 * AfxMessageBox both fill a request and pass it to Show, which checks the style before it looks
 * for a presenter. The presenter and the caption provider are process-wide and share one mutex,
 * which is not held while either of them is called.
 */
#include "platform/win/MessageBox.h"
#include "platform/win/Utf8.h"

#include "platform/win/Kernel.h"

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
    // The arrays are static because the returned span only points at them and is read after this
    // function has ended.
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
        // An empty span marks an unknown button set; DefaultMessageBoxAnswer turns it into 0.
        return {};
    }
}

int Show(MessageBoxRequest request)
{
    // Worked out first because it serves twice: 0 rejects the style before a presenter sees it,
    // any other value is the answer when nobody can be asked.
    const int fallback = DefaultMessageBoxAnswer(request.type);
    if (fallback == 0) {
        ::SetLastError(ERROR_INVALID_MSGBOX_STYLE);
        return 0;
    }
    // The local shared_ptr keeps the presenter alive during Present even if another thread
    // replaces it meanwhile.
    if (std::shared_ptr<IMessageBoxPresenter> presenter = GetMessageBoxPresenter())
        return presenter->Present(request);

    std::string line;
    for (wchar_t c : request.caption)
        kez::win::AppendUtf8(line, static_cast<char32_t>(c));
    line += ": ";
    for (wchar_t c : request.text)
        kez::win::AppendUtf8(line, static_cast<char32_t>(c));
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    return fallback;
}

} // namespace

std::shared_ptr<IMessageBoxPresenter> SetMessageBoxPresenter(std::shared_ptr<IMessageBoxPresenter> presenter)
{
    std::lock_guard lock(g_mutex);
    // After the swap the parameter holds the former presenter, so a caller can put it back later.
    // Null removes the presenter.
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
    // Copied so that the provider runs after the lock is released; a provider that called back
    // into these functions would otherwise lock the same std::mutex twice.
    CaptionProvider provider;
    {
        std::lock_guard lock(g_mutex);
        provider = g_captionProvider;
    }
    return provider ? provider() : std::wstring(L"Error");
}

int DefaultMessageBoxAnswer(UINT type)
{
    const std::span<const int> buttons = Buttons(type);
    if (buttons.empty())
        return 0;
    // MB_YESNO | MB_DEFBUTTON2 is 0x104, which gives index 1 and so IDNO. MB_DEFBUTTON3 with the
    // same two buttons gives index 2, which is out of range, so the first button, IDYES, is taken.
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
    // An icon is added only if the caller chose none; button sets outside these cases stay without
    // one.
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
    // Help id 5 becomes 0x30005, while 0 stays 0 so that it still means no help.
    request.helpContext = helpId != 0 ? kez::win::kHelpContextBase + helpId : 0;
    return kez::win::Show(std::move(request));
}
