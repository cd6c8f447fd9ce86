#include "gui/preparation/DlgImageCompressPrep.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateImageCompress(CWnd* parent, const UINT* finishedMessage,
                                                   const std::wstring& singleItemName,
                                                   std::vector<CRowFiles*>* prepared, bool suppressRecursion)
{
    return CreateSelfDeletingDialog<CDlgImgComprPrep>(parent, finishedMessage, singleItemName, prepared,
                                                      suppressRecursion);
}

} // namespace kez::preparation
