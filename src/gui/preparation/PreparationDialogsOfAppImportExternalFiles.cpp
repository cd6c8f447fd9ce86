#include "gui/preparation/DlgImportExternalFiles.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateImportExternalFiles(CWnd* parent, const UINT* finishedMessage,
                                                         CActionLogWorkerImportExternalFiles* worker,
                                                         const std::uint16_t& serverId)
{
    return CreateSelfDeletingDialog<CDlgImportExternalFiles>(parent, finishedMessage, worker, serverId);
}

} // namespace kez::preparation
