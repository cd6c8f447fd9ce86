#include "gui/users/UsersWindowsSeam.h"

#include "base/platform/win/MessageBox.h"
#include "gui/platform/ui/Wnd.h"

namespace kez::users {
namespace {

void TellNotAvailable(CWnd* view, const wchar_t* text)
{
    ::MessageBoxW(view ? view->GetSafeHwnd() : nullptr, text, L"Users", MB_OK | MB_ICONINFORMATION);
}

class CNoUsersWindows : public IUsersWindows
{
public:
    bool OpenUserDialog(CWnd* view, std::uint16_t, int, const SelectionByServer&, const CRowDbUser*,
                        std::uint16_t) override
    {
        TellNotAvailable(view, L"The user properties are not available in this version.");
        return false;
    }
    bool ChooseReplacementOwner(CWnd* view, const std::wstring&, bool, const std::vector<const CRowDbUser*>&,
                                int& ownerId, bool& forAll) override
    {
        ownerId = -1;
        forAll = false;
        TellNotAvailable(view, L"Choosing the new owner of a user's objects is not available in this version.");
        return false;
    }
    bool OpenSetOwnerActionLog(CWnd*, std::uint16_t, std::vector<CRowFiles*>&, unsigned) override { return false; }
};

CNoUsersWindows g_default;
IUsersWindows* g_installed = nullptr;

} // namespace

IUsersWindows* SetUsersWindows(IUsersWindows* windows)
{
    IUsersWindows* previous = g_installed;
    g_installed = windows;
    return previous;
}

IUsersWindows& GetUsersWindows()
{
    return g_installed ? *g_installed : g_default;
}

} // namespace kez::users
