#include "gui/preparation/DlgSetAccess.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

#include <new>

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateSetAccess(CWnd* parent, const UINT* finishedMessage,
                                               const std::wstring& singleItemName, const CAccessRightsTable& current,
                                               CAccessRightsTable* rightsToSet, std::vector<CRowFiles*>* prepared,
                                               bool suppressRecursion)
{
    // The dialog deletes itself once its window is gone.
    auto* dialog = new (std::nothrow)
        CDlgSetAccess(parent, finishedMessage, singleItemName, current, rightsToSet, prepared, suppressRecursion);
    if (!dialog)
        return false;
    if (!dialog->IsCreated()) {
        delete dialog;
        return false;
    }
    return true;
}

} // namespace kez::preparation
