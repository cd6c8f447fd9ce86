#include "gui/preparation/VThreadDlgOwnerPrepare.h"

#include "base/platform/win/Messages.h"
#include "gui/preparation/DlgOwner.h"

const UINT CVThreadDlgOwnerPrepare::m_stcuiMessage =
    ::RegisterWindowMessageW(L"CVThreadDlgOwnerPrepare::m_stcuiMessage");

CVThreadDlgOwnerPrepare::CVThreadDlgOwnerPrepare(CDlgOwner* dialog)
    : CVThreadDlgPreparationBase(dialog, "DlgOwnerPrepare-")
{
}

CVThreadDlgOwnerPrepare::~CVThreadDlgOwnerPrepare()
{
    StopAndWait();
}
