#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateExpirationDate(CWnd*, const UINT*, const std::wstring&, std::int64_t*,
                                                    std::vector<CRowFiles*>*, bool)
{
    return false;
}

} // namespace kez::preparation
