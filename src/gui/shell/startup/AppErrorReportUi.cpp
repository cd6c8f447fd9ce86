/*
 * Connects the reporting of failed checks to the application: it logs the report's header, shows
 * the boxes, runs the abort hook and closes the main window. The order of these steps lies with
 * the caller.
 */
#include "gui/shell/startup/AppErrorReportUi.h"

#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/Text.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/MessageBoxNonBlocking.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/startup/AbortHook.h"

#include <ace/Log_Msg.h>

namespace kez::shell {

bool CAppErrorReportUi::HasApplication()
{
    return AfxGetApp() != nullptr;
}

std::wstring CAppErrorReportUi::GetApplicationName()
{
    return ::GetApplicationName(false);
}

void CAppErrorReportUi::OnAbort()
{
    CallAbortHook();
}

void CAppErrorReportUi::OnReport(const KezDebug::SErrorReport& report)
{
    // The header only: the message may quote data, the call stack is in the box.
    const std::string header = kez::win::WideToUtf8(report.header);
    // The header is an argument to a fixed format, so a percent sign in it is not read as a
    // directive.
    ACE_ERROR((LM_ERROR, ACE_TEXT("%C\n"), header.c_str()));
}

int CAppErrorReportUi::MessageBox(const KezDebug::SErrorReport&, const std::wstring& text, const std::wstring& caption,
                                  UINT type)
{
    return ::MessageBoxW(nullptr, text.c_str(), caption.c_str(), type | MB_TOPMOST | MB_TASKMODAL);
}

void CAppErrorReportUi::MessageBoxNonBlocking(const KezDebug::SErrorReport&, const std::wstring& text, int type,
                                              const std::wstring& caption)
{
    ::AfxMessageBoxNonBlocking(text, static_cast<UINT>(type), caption);
}

bool CAppErrorReportUi::CloseMainWindow()
{
    CWnd* main = AfxGetMainWnd();
    const HWND window = main ? main->GetSafeHwnd() : nullptr;
    // Covers both a missing main window object and one whose window does not exist yet or any
    // more.
    if (!window)
        return false;
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    // SendMessage returns after the close was handled, so true means delivered, not that the
    // window is gone.
    return true;
}

} // namespace kez::shell
