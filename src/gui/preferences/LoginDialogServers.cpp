/*
 * Forwards to CDlgLogin, so that callers need not include the dialog's header.
 */
#include "gui/preferences/LoginDialogServers.h"

#include "gui/login/DlgLogin.h"

namespace kez::preferences {

CAutoLoginServers* GetLoginDialogServers()
{
    return CDlgLogin::GetAutoLoginServersOfApp();
}

} // namespace kez::preferences
