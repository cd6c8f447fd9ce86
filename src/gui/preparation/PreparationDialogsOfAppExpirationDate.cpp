#include "gui/preparation/DlgSetExpDate.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

#include <new>

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateExpirationDate(CWnd* parent, const UINT* finishedMessage,
                                                    const std::wstring& singleItemName, std::int64_t* expirationDate,
                                                    std::vector<CRowFiles*>* prepared, bool suppressRecursion)
{
    // The dialog deletes itself once its window is gone.
    auto* dialog = new (std::nothrow)
        CDlgSetExpDate(parent, finishedMessage, singleItemName, expirationDate, prepared, suppressRecursion);
    if (!dialog)
        return false;
    if (!dialog->IsCreated()) {
        delete dialog;
        return false;
    }
    return true;
}

} // namespace kez::preparation
