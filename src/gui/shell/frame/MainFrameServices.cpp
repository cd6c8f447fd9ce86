/*
 * Answers two questions for the shell: who runs the program, and which child of a window can take
 * the focus. The first answer is read from the password database once and cached, the second is
 * worked out afresh on every call.
 */
#include "gui/shell/frame/MainFrameServices.h"

#include "base/platform/win/Text.h"
#include "gui/platform/ui/Wnd.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace kez::shell {

namespace {

// The length the user name is cut to, as a name buffer of 257 characters would.
constexpr std::size_t kMaxUserName = 256;

std::wstring ReadUserName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // A missing limit is reported as -1, so that and sizes above 1048576 get a fixed 16384 bytes.
    if (size <= 0 || size > 1 << 20)
        size = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return std::wstring();
    // The name points into buffer, so it is converted while buffer still lives.
    std::wstring name = kez::win::Utf8ToWide(found->pw_name);
    if (name.size() > kMaxUserName)
        name.resize(kMaxUserName);
    return name;
}

bool IsFocusable(const CWnd& wnd)
{
    if (!wnd.GetSafeHwnd() || !wnd.IsWindowVisible() || !wnd.IsWindowEnabled())
        return false;
    // Folded, so "Static" matches as well.
    return kez::win::CaseFold(wnd.GetWindowClassName()) != L"static";
}

} // namespace

const std::wstring& GetWindowsUserName()
{
    static const std::wstring name = ReadUserName();
    return name;
}

CWnd* FindFocusableChild(const CWnd* pParent, bool last)
{
    if (!pParent || !pParent->GetSafeHwnd())
        return nullptr;
    CWnd* found = nullptr;
    for (CWnd* child : pParent->GetChildren()) {
        if (!child || !IsFocusable(*child))
            continue;
        if (!last)
            return child;
        found = child;
    }
    return found;
}

} // namespace kez::shell
