/*
 * Turns a server data message into a CRowLog row for the application object to pass on; without a
 * CKezDbManagerApp the message is dropped.
 */
#include "gui/shell/frame/ServerDataLogToMainFrame.h"

#include "base/abstractdata/RowLog.h"
#include "gui/controls/KezDbManagerApp.h"

namespace kez::shell {

void CServerDataLogToMainFrame::LogMessage(unsigned int kind, const std::wstring& text)
{
    CKezDbManagerApp* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    if (!app)
        return;
    app->SendLogRowToMainFrame(new CRowLog(text, CTimeVQZA(), 0, kind, L"", 0, ::GetApplicationName(false)));
}

} // namespace kez::shell
