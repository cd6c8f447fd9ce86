#include "preferences/LoginDialogServers.h"

namespace kez::preferences {

CAutoLoginServers* GetLoginDialogServers()
{
    return nullptr;
}

} // namespace kez::preferences
