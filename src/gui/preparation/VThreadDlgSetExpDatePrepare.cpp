/*
 * Binds the base walk to the expiration-date dialog under its own thread name prefix.
 */
#include "gui/preparation/VThreadDlgSetExpDatePrepare.h"

#include "base/platform/win/Messages.h"
#include "gui/preparation/DlgSetExpDate.h"

const UINT CVThreadDlgSetExpDatePrepare::m_iMsg = ::RegisterWindowMessageW(L"CVThreadDlgSetExpDatePrepare::m_iMsg");

CVThreadDlgSetExpDatePrepare::CVThreadDlgSetExpDatePrepare(CDlgSetExpDate* dialog)
    : CVThreadDlgPreparationBase(dialog, "DlgSetExpDatePrepare-")
{
}

CVThreadDlgSetExpDatePrepare::~CVThreadDlgSetExpDatePrepare()
{
    // The thread must end before this class's overrides are gone.
    StopAndWait();
}
