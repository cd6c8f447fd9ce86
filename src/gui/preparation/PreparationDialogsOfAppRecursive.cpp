#include "gui/actionlog/ServerCopyOptions.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreatePrepareRecursive(CWnd*, const UINT*, std::vector<CRowFiles*>*,
                                                      const std::uint16_t*)
{
    return false;
}

} // namespace kez::preparation
