#include "gui/preparation/DlgOwner.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

#include <new>

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateOwner(CWnd* parent, const UINT* finishedMessage,
                                           const std::wstring& singleItemName, const std::uint16_t* currentOwner,
                                           std::uint16_t* ownerOut, std::vector<CRowFiles*>* prepared,
                                           bool suppressRecursion)
{
    // The dialog deletes itself once its window is gone.
    auto* dialog = new (std::nothrow)
        CDlgOwner(parent, finishedMessage, singleItemName, currentOwner, ownerOut, prepared, suppressRecursion);
    if (!dialog)
        return false;
    if (!dialog->IsCreated()) {
        delete dialog;
        return false;
    }
    return true;
}

} // namespace kez::preparation
