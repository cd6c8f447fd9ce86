#pragma once

#include "gui/platform/ui/StatusBar.h"

// Every status bar of the console's frames.
class CFMFCStatusBar : public CMFCStatusBar
{
    DECLARE_SERIAL(CFMFCStatusBar)

public:
    CFMFCStatusBar() = default;
};

// Panes docked beside these status bars may be inserted in front of them.
class CFMFCStatusBarWithDynInsertBefore : public CFMFCStatusBar
{
    DECLARE_SERIAL(CFMFCStatusBarWithDynInsertBefore)

public:
    CFMFCStatusBarWithDynInsertBefore() = default;

    BOOL DoesAllowDynInsertBefore() const override { return TRUE; }
};

class CMFCStatusBarWithDynInsertBefore : public CMFCStatusBar
{
    DECLARE_SERIAL(CMFCStatusBarWithDynInsertBefore)

public:
    CMFCStatusBarWithDynInsertBefore() = default;

    BOOL DoesAllowDynInsertBefore() const override { return TRUE; }
};
