#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateImportExternalFiles(CWnd*, const UINT*, CActionLogWorkerImportExternalFiles*,
                                                         const std::uint16_t&)
{
    return false;
}

} // namespace kez::preparation
