#include "gui/preparation/DlgSetAccess.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateSetAccess(CWnd* parent, const UINT* finishedMessage,
                                               const std::wstring& singleItemName, const CAccessRightsTable& current,
                                               CAccessRightsTable* rightsToSet, std::vector<CRowFiles*>* prepared,
                                               bool suppressRecursion)
{
    return CreateSelfDeletingDialog<CDlgSetAccess>(parent, finishedMessage, singleItemName, current, rightsToSet,
                                                   prepared, suppressRecursion);
}

} // namespace kez::preparation
