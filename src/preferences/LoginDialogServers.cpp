/*
 * Forwards to the login dialog for the application's auto-login servers.
 */
#include "preferences/LoginDialogServers.h"

#include "login/DlgLogin.h"

namespace kez::preferences {

CAutoLoginServers* GetLoginDialogServers()
{
    return CDlgLogin::GetAutoLoginServersOfApp();
}

} // namespace kez::preferences
