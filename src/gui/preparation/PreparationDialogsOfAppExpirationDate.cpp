#include "gui/preparation/DlgSetExpDate.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {

bool CPreparationDialogsOfApp::CreateExpirationDate(CWnd* parent, const UINT* finishedMessage,
                                                    const std::wstring& singleItemName, std::int64_t* expirationDate,
                                                    std::vector<CRowFiles*>* prepared, bool suppressRecursion)
{
    return CreateSelfDeletingDialog<CDlgSetExpDate>(parent, finishedMessage, singleItemName, expirationDate, prepared,
                                                    suppressRecursion);
}

} // namespace kez::preparation
