#include "gui/controls/ToolBarEx.h"

IMPLEMENT_SERIAL(CMFCToolBarEx, "CMFCToolBarEx", CMFCToolBar, 1)
