#include "gui/actionlog/ServerCopyOptions.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreatePrepareMultiServerCopy(CWnd*, const UINT*, std::vector<CRowFiles*>*,
                                                            const std::uint16_t*, SServerCopyOptions*)
{
    return false;
}

} // namespace kez::preparation
