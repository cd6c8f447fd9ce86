#include "gui/actionlog/ServerCopyOptions.h"
#include "gui/preparation/DlgPrepareMultiServerCopy.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreatePrepareMultiServerCopy(CWnd* parent, const UINT* finishedMessage,
                                                            std::vector<CRowFiles*>* prepared,
                                                            const std::uint16_t* sourceServerId,
                                                            SServerCopyOptions* options)
{
    return CreateSelfDeletingDialog<CDlgPrepareMultiServerCopy>(parent, finishedMessage, prepared, sourceServerId,
                                                                options);
}

} // namespace kez::preparation
