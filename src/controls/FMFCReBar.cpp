#include "controls/FMFCReBar.h"

IMPLEMENT_SERIAL(CFMFCReBar, "CFMFCReBar", CMFCReBar, 1)
IMPLEMENT_SERIAL(CFMFCReBarWithDynInsertBefore, "CFMFCReBarWithDynInsertBefore", CFMFCReBar, 1)
IMPLEMENT_SERIAL(CMFCReBarWithDynInsertBefore, "CMFCReBarWithDynInsertBefore", CMFCReBar, 1)
