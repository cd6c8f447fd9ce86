#include "gui/preparation/DlgPrepareRecursiveStuff.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreatePrepareRecursive(CWnd* parent, const UINT* finishedMessage,
                                                      std::vector<CRowFiles*>* prepared, const std::uint16_t* serverId)
{
    return CreateSelfDeletingDialog<CDlgPrepareRecursiveStuff>(parent, finishedMessage, prepared, serverId);
}

} // namespace kez::preparation
