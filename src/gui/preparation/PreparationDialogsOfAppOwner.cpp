#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateOwner(CWnd*, const UINT*, const std::wstring&, const std::uint16_t*,
                                           std::uint16_t*, std::vector<CRowFiles*>*, bool)
{
    return false;
}

} // namespace kez::preparation
