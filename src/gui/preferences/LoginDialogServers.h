#pragma once

class CAutoLoginServers;

namespace kez::preferences {

// The auto-login servers of the application's login dialog; null while there is no login
// dialog.
CAutoLoginServers* GetLoginDialogServers();

} // namespace kez::preferences
