#include "gui/preparation/DlgOwner.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateOwner(CWnd* parent, const UINT* finishedMessage,
                                           const std::wstring& singleItemName, const std::uint16_t* currentOwner,
                                           std::uint16_t* ownerOut, std::vector<CRowFiles*>* prepared,
                                           bool suppressRecursion)
{
    return CreateSelfDeletingDialog<CDlgOwner>(parent, finishedMessage, singleItemName, currentOwner, ownerOut,
                                               prepared, suppressRecursion);
}

} // namespace kez::preparation
