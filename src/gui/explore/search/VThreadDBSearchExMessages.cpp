/*
 * Registers the search messages during static initialisation and states for each whether its
 * lParam carries an object to be freed. Row batches need a deleter of their own, because freeing
 * the message alone would leave its rows allocated.
 */
#include "gui/explore/search/VThreadDBSearchExMessages.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/win/Messages.h"

namespace {

void DeleteRowsMessage(void* object)
{
    auto* message = static_cast<CVMessageDBSearchExRowFiles*>(object);
    // The rows go first: the message's destructor frees only the vector of pointers.
    message->DeleteRows();
    delete message;
}

} // namespace

const UINT SDBSearchExMessages::m_stcuiProgress = kez::win::RegisterWindowMessageOwned<CVMessageDBSearchExProgressInfo>(
    L"CVThreadDBSearchEx::m_stcuiProgress", kez::win::EParamOwner::LParam);
const UINT SDBSearchExMessages::m_stcuiAddRowFiles = kez::win::RegisterWindowMessageOwned(
    L"CVThreadDBSearchEx::m_stcuiAddRowFiles", kez::win::EParamOwner::LParam, &DeleteRowsMessage);
const UINT SDBSearchExMessages::m_stcuiDone = kez::win::RegisterWindowMessageOwned<CVMessageDBSearchExProgressInfo>(
    L"CVThreadDBSearchEx::m_stcuiDone", kez::win::EParamOwner::LParam);
const UINT SDBSearchExMessages::m_stcuiFinished =
    kez::win::RegisterWindowMessageOwned(L"CVThreadDBSearchEx::m_stcuiFinished", kez::win::EParamOwner::None, nullptr);

void CVMessageDBSearchExRowFiles::DeleteRows()
{
    for (CRowFilesForVListCtrlIIS* row : m_vecRows)
        delete row;
    // Emptied so that no deleted pointers remain and a second call deletes nothing.
    m_vecRows.clear();
}
