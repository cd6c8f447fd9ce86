#pragma once

// The option sets' view of the login dialog's auto-login server list. The login dialog
// installs its implementation while it exists and removes it before it goes; with none
// installed there is no dialog, and so no list to check server names against.

#include "base/abstractdata/RowServer.h"

#include <functional>

class CAutoLoginServersAccess
{
public:
    virtual ~CAutoLoginServersAccess() = default;

    // Calls visit with every row of the list, in the list's order, under the list's
    // lock; visit must not call back into the list.
    virtual void ForEachServer(const std::function<void(const CRowServer&)>& visit) const = 0;

    // The installed access, or null when there is no login dialog.
    static CAutoLoginServersAccess* GetInstalled();
    // Null removes it. The caller keeps ownership and uninstalls before destroying it.
    static void Install(CAutoLoginServersAccess* access);
};
