#include "gui/preparation/DlgCreateDatePrep.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateCreateDate(CWnd* parent, const UINT* finishedMessage,
                                                SCreateDateSettings* settings, std::vector<CRowFiles*>* prepared,
                                                bool suppressRecursion)
{
    return CreateSelfDeletingDialog<CDlgCreateDatePrep>(parent, finishedMessage, settings, prepared, suppressRecursion);
}

} // namespace kez::preparation
