#include "gui/preparation/DlgPrepareArchiveExport.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreatePrepareArchiveExport(CWnd* parent, const UINT* finishedMessage,
                                                          std::vector<CRowFiles*>* prepared,
                                                          const std::uint16_t* sourceServerId,
                                                          const SFilePathParts* archivePath, bool* allLinkNames,
                                                          std::map<CUUID, bool>* entryPoints)
{
    return CreateSelfDeletingDialog<CVDlgPrepareArchiveExport>(parent, finishedMessage, prepared, sourceServerId,
                                                               archivePath, allLinkNames, entryPoints);
}

} // namespace kez::preparation
