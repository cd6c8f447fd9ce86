/*
 * Supplies the runtime class data of the toolbars.
 */
#include "gui/controls/FMFCToolBar.h"

// The third argument must name the direct base, because IsKindOf follows this chain.
IMPLEMENT_SERIAL(CFMFCToolBar, "CFMFCToolBar", CMFCToolBarEx, 1)
IMPLEMENT_SERIAL(CFMFCToolBarWithDynInsertBefore, "CFMFCToolBarWithDynInsertBefore", CFMFCToolBar, 1)
IMPLEMENT_SERIAL(CMFCToolBarWithDynInsertBefore, "CMFCToolBarWithDynInsertBefore", CMFCToolBarEx, 1)
IMPLEMENT_SERIAL(CFMFCToolBarNonFloatable, "CFMFCToolBarNonFloatable", CFMFCToolBar, 1)
