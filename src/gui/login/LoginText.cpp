/*
 * Small helpers that clean, check and split login entries and move the keyboard focus.
 */
#include "gui/login/LoginText.h"

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/win/Text.h"
#include "base/utilities/TextValidators.h"
#include "gui/platform/ui/Wnd.h"

namespace kez::login {

std::wstring TrimBlanks(const std::wstring& text)
{
    const std::size_t first = text.find_first_not_of(L" \t");
    // A text of blanks alone has no first character to keep; substr with npos would throw. Past
    // this test the search from the end must succeed.
    if (first == std::wstring::npos)
        return std::wstring();
    const std::size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

bool IsListableName(const std::wstring& name)
{
    return !name.empty() && kez::utils::IsValidDbName(name, CVDBConstants::eValidateName);
}

bool SplitServerText(const std::wstring& text, std::wstring& server, std::wstring& namingService)
{
    const std::size_t at = text.find(L'@');
    // "db1@main" gives "db1" and "MAIN", while "db1@" is refused with both outputs untouched.
    // "@main" passes with an empty server name.
    if (at == std::wstring::npos || at + 1 == text.size())
        return false;
    server = text.substr(0, at);
    namingService = kez::win::UpperCase(std::wstring_view(text).substr(at + 1));
    return true;
}

void FocusWindow(CWnd& window)
{
    if (QWidget* widget = window.GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
}

} // namespace kez::login
