#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateImageCompress(CWnd*, const UINT*, const std::wstring&, std::vector<CRowFiles*>*,
                                                   bool)
{
    return false;
}

} // namespace kez::preparation
