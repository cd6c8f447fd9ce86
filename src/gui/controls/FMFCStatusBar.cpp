/*
 * Supplies the runtime class data through which the framework identifies, creates and serializes
 * these status bars.
 */
#include "gui/controls/FMFCStatusBar.h"

IMPLEMENT_SERIAL(CFMFCStatusBar, "CFMFCStatusBar", CMFCStatusBar, 1)
IMPLEMENT_SERIAL(CFMFCStatusBarWithDynInsertBefore, "CFMFCStatusBarWithDynInsertBefore", CFMFCStatusBar, 1)
IMPLEMENT_SERIAL(CMFCStatusBarWithDynInsertBefore, "CMFCStatusBarWithDynInsertBefore", CMFCStatusBar, 1)
