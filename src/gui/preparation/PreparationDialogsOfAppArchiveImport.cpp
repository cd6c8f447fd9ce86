#include "gui/preparation/DlgPrepareArchiveImport.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreatePrepareArchiveImport(
    CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared, const std::uint16_t* targetServerId,
    const SFilePathParts* archivePath, SArchiveImportOptions* options, const CUUID* targetFolder, bool optionsEditable)
{
    return CreateSelfDeletingDialog<CVDlgPrepareArchiveImport>(parent, finishedMessage, prepared, targetServerId,
                                                               archivePath, options, targetFolder, optionsEditable);
}

} // namespace kez::preparation
