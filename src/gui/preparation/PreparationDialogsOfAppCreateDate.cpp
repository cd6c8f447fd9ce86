#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateCreateDate(CWnd*, const UINT*, SCreateDateSettings*, std::vector<CRowFiles*>*,
                                                bool)
{
    return false;
}

} // namespace kez::preparation
