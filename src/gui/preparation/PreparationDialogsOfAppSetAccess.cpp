#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateSetAccess(CWnd*, const UINT*, const std::wstring&, const CAccessRightsTable&,
                                               CAccessRightsTable*, std::vector<CRowFiles*>*, bool)
{
    return false;
}

} // namespace kez::preparation
