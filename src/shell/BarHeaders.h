#pragma once

// The frame and bar headers both define the toolbar and status bar ids with the same
// values; until they share one definition, the bar headers' copies take other names here.
// Include this before any bar header.
#include "platform/ui/FrameDefs.h"

#define AFX_IDW_TOOLBAR KEZ_BAR_HEADERS_AFX_IDW_TOOLBAR
#define AFX_IDW_STATUS_BAR KEZ_BAR_HEADERS_AFX_IDW_STATUS_BAR
#include "controls/FMFCStatusBar.h"
#include "controls/FMFCToolBar.h"
#undef AFX_IDW_TOOLBAR
#undef AFX_IDW_STATUS_BAR
