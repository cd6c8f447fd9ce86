/*
 * Words the notice for a command that this build cannot carry out, and shows it in a modal box.
 */
#include "gui/shell/frame/NotAvailable.h"

#include "base/platform/win/MessageBox.h"

namespace kez::shell {

std::wstring GetNotAvailableText(const std::wstring& name)
{
    return L"'" + name + L"' is not available in this version.";
}

void ReportNotAvailable(const std::wstring& name)
{
    AfxMessageBox(GetNotAvailableText(name).c_str(), MB_OK | MB_ICONINFORMATION);
}

} // namespace kez::shell
