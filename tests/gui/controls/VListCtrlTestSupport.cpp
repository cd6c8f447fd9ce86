/*
 * Routes the WM_NOTIFY messages sent to the recording parent into its handler.
 */
#include "VListCtrlTestSupport.h"

namespace kez::controls::test {

BEGIN_MESSAGE_MAP(CRecordingParent, CWnd)
ON_MESSAGE(WM_NOTIFY, &CRecordingParent::OnNotify)
END_MESSAGE_MAP()

} // namespace kez::controls::test
