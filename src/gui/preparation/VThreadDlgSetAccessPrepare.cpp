/*
 * Sets up the base walk with the set-access dialog and a thread name prefix, and ends the thread
 * on destruction.
 */
#include "gui/preparation/VThreadDlgSetAccessPrepare.h"

#include "base/platform/win/Messages.h"
#include "gui/preparation/DlgSetAccess.h"

const UINT CVThreadDlgSetAccessPrepare::m_stcuiMessage =
    ::RegisterWindowMessageW(L"CVThreadDlgSetAccessPrepare::m_stcuiMessage");

CVThreadDlgSetAccessPrepare::CVThreadDlgSetAccessPrepare(CDlgSetAccess* dialog)
    : CVThreadDlgPreparationBase(dialog, "DlgSetAccessPrepare-")
{
}

CVThreadDlgSetAccessPrepare::~CVThreadDlgSetAccessPrepare()
{
    // Must run here, while this class's overrides can still be called by the thread.
    StopAndWait();
}
