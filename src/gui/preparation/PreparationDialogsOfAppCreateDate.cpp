#include "gui/preparation/DlgCreateDatePrep.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

#include <new>

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateCreateDate(CWnd* parent, const UINT* finishedMessage,
                                                SCreateDateSettings* settings, std::vector<CRowFiles*>* prepared,
                                                bool suppressRecursion)
{
    // The dialog deletes itself once its window is gone.
    auto* dialog =
        new (std::nothrow) CDlgCreateDatePrep(parent, finishedMessage, settings, prepared, suppressRecursion);
    if (!dialog)
        return false;
    if (!dialog->IsCreated()) {
        delete dialog;
        return false;
    }
    return true;
}

} // namespace kez::preparation
