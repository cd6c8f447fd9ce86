#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateKezResave(CWnd*, const UINT*, std::vector<CRowFiles*>*, bool, bool*)
{
    return false;
}

} // namespace kez::preparation
