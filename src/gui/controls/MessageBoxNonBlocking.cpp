/*
 * Checks the icon type, packs copies of the texts into a heap block and starts a thread that shows
 * the box and then frees the block. Ownership passes to that thread only once it has started.
 */
#include "gui/controls/MessageBoxNonBlocking.h"

#include "base/platform/win/MessageBox.h"
#include "base/platform/win/ThreadNames.h"
#include "base/utilities/ErrorReportUi.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/WinThread.h"

#include <new>

namespace {

// Owned by the box thread from its start; the caller never touches it again.
struct SNonBlockingBox
{
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
};

UINT CallAfxMessageBoxNonBlocking(LPVOID pParam)
{
    kez::win::SetCurrentThreadName("CallAfxMessageBoxNonBlocking");
    auto* pBox = static_cast<SNonBlockingBox*>(pParam);
    ::MessageBoxW(nullptr, pBox->text.c_str(), pBox->caption.c_str(), pBox->type | MB_SETFOREGROUND | MB_TOPMOST);
    delete pBox;
    return 0;
}

} // namespace

void AfxMessageBoxNonBlocking(const std::wstring& strText, UINT nType, const std::wstring& strCaption)
{
    // The comparison is exact, so an icon combined with button flags, such as MB_ICONERROR |
    // MB_YESNO, is refused too.
    if (nType != MB_ICONERROR && nType != MB_ICONWARNING && nType != MB_ICONINFORMATION) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The message box type must be 16, 48 or 64.", false);
        return;
    }
    auto* pBox = new (std::nothrow)
        SNonBlockingBox{strText, KezDebug::NonBlockingCaption(static_cast<int>(nType), strCaption), nType};
    if (!pBox) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", false);
        return;
    }
    // Without a thread nobody else would free the block, so it is deleted here.
    if (!AfxBeginThread(&CallAfxMessageBoxNonBlocking, pBox))
        delete pBox;
}
