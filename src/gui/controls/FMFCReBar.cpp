/*
 * Supplies the runtime class data of the rebars and passes the mini-frame search to a shared
 * helper, whatever the caller's no-assert argument.
 */
#include "gui/controls/FMFCReBar.h"

#include "gui/platform/ui/PaneFrameWnd.h"

IMPLEMENT_SERIAL(CFMFCReBar, "CFMFCReBar", CMFCReBar, 1)
IMPLEMENT_SERIAL(CFMFCReBarWithDynInsertBefore, "CFMFCReBarWithDynInsertBefore", CFMFCReBar, 1)
IMPLEMENT_SERIAL(CMFCReBarWithDynInsertBefore, "CMFCReBarWithDynInsertBefore", CMFCReBar, 1)

CPaneFrameWnd* CFMFCReBar::GetParentMiniFrame(BOOL) const
{
    return kez::ui::FindParentMiniFrame(this);
}
