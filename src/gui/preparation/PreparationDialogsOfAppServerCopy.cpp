#include "gui/preparation/DlgPrepareServerCopy.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreatePrepareServerCopy(CWnd* parent, const UINT* finishedMessage,
                                                       std::vector<CRowFiles*>* prepared,
                                                       const std::uint16_t* sourceServerId, SServerCopyOptions* options,
                                                       const CUUID* targetFolder)
{
    return CreateSelfDeletingDialog<CDlgPrepareServerCopy>(parent, finishedMessage, prepared, sourceServerId, options,
                                                           targetFolder);
}

} // namespace kez::preparation
