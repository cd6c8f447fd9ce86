#pragma once

// The windows the users list opens: the user properties dialog, the chooser of the new owner
// of a deleted user's objects and the set-owner action log. The default opens them; tests
// install their own.

#include "base/abstractdata/RowDbUser.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CRowFiles;
class CWnd;

namespace kez::users {

class IUsersWindows
{
public:
    using SelectionByServer = std::map<std::uint16_t, std::vector<CRowDbUser*>>;

    virtual ~IUsersWindows() = default;
    // Opens the user dialog modeless; dialogMode 0 edit, 1 new (newUser given), 2 view.
    virtual bool OpenUserDialog(CWnd* view, std::uint16_t serverId, int dialogMode, const SelectionByServer& selection,
                                const CRowDbUser* newUser, std::uint16_t groupPreset) = 0;
    // The new owner among the candidates: true with the user id (-1 none) and whether it is
    // for every later user; false for Cancel.
    virtual bool ChooseReplacementOwner(CWnd* view, const std::wstring& nickName, bool several,
                                        const std::vector<const CRowDbUser*>& candidates, int& ownerId,
                                        bool& forAll) = 0;
    // Opens the set-owner action log for the rows, which stay the caller's; the log posts
    // "ActionLogDone" to the view when it ends.
    virtual bool OpenSetOwnerActionLog(CWnd* view, std::uint16_t serverId, const std::vector<CRowFiles*>& rows,
                                       unsigned owner) = 0;
};

// Null restores the default; returns the one replaced.
IUsersWindows* SetUsersWindows(IUsersWindows* windows);
IUsersWindows& GetUsersWindows();

} // namespace kez::users
