#include "gui/actionlog/ServerCopyOptions.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreatePrepareServerCopy(CWnd*, const UINT*, std::vector<CRowFiles*>*,
                                                       const std::uint16_t*, SServerCopyOptions*, const CUUID*)
{
    return false;
}

} // namespace kez::preparation
