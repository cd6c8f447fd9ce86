#include "gui/preparation/DlgPrepKezResave.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateKezResave(CWnd* parent, const UINT* finishedMessage,
                                               std::vector<CRowFiles*>* prepared, bool suppressRecursion,
                                               bool* forceResave)
{
    return CreateSelfDeletingDialog<CDlgPrepKezResave>(parent, finishedMessage, prepared, suppressRecursion,
                                                       forceResave);
}

} // namespace kez::preparation
