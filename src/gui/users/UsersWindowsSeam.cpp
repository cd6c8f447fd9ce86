#include "gui/users/UsersWindowsSeam.h"

#include "base/abstractdata/RowFiles.h"
#include "gui/actionlog/ActionLogWorkerSetOwnerRowFiles.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/users/ChooseReplUser.h"
#include "gui/users/UsersEdit.h"

#include <new>

namespace kez::users {
namespace {

constexpr int kIdOk = 1;

// The user dialog, the replacement-owner chooser and the set-owner action log.
class CUsersWindows : public IUsersWindows
{
public:
    bool OpenUserDialog(CWnd* view, std::uint16_t serverId, int dialogMode, const SelectionByServer& selection,
                        const CRowDbUser* /*newUser*/, std::uint16_t groupPreset) override
    {
        auto* dialog = new (std::nothrow) CUsersEdit(serverId, static_cast<std::uint32_t>(dialogMode), view);
        if (!dialog)
            return false;
        if (dialogMode == CUsersEdit::kModeNew)
            dialog->AddNewUserRow(groupPreset);
        else
            dialog->SetUsers(selection);
        // The dialog deletes itself once it is open.
        if (dialog->CreateModeless())
            return true;
        delete dialog;
        return false;
    }

    bool ChooseReplacementOwner(CWnd* view, const std::wstring& nickName, bool several,
                                const std::vector<const CRowDbUser*>& candidates, int& ownerId, bool& forAll) override
    {
        CChooseReplUser dialog(view);
        for (const CRowDbUser* candidate : candidates)
            dialog.AddUser(const_cast<CRowDbUser*>(candidate));
        dialog.m_strUserName = nickName;
        dialog.m_bSeveralUsers = several;
        ownerId = CChooseReplUser::kNoChoice;
        forAll = false;
        if (dialog.DoModal() != kIdOk)
            return false;
        ownerId = dialog.m_nChosenUserId;
        forAll = dialog.m_bUseForAll != 0 && ownerId >= 0;
        return true;
    }

    bool OpenSetOwnerActionLog(CWnd* view, std::uint16_t serverId, const std::vector<CRowFiles*>& rows,
                               unsigned owner) override
    {
        if (owner == 0 || owner > 0xFFFF)
            return false;
        const std::vector<CRow*> entries(rows.begin(), rows.end());
        const auto newOwner = static_cast<std::uint16_t>(owner);
        // Each object found is handed over on its own: a folder's owner changes without
        // reaching the objects of other users inside it.
        return CActionLogWorkerSetOwnerRowFiles::OpenActionLog(serverId, entries, view, &newOwner, false,
                                                               view ? view->GetSafeHwnd() : nullptr,
                                                               /*noRecursion=*/true) != nullptr;
    }
};

CUsersWindows g_default;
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
