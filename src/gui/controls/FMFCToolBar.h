#pragma once

#include "gui/controls/ToolBarEx.h"

// The base of every toolbar of the console.
class CFMFCToolBar : public CMFCToolBarEx
{
    DECLARE_SERIAL(CFMFCToolBar)

public:
    CFMFCToolBar() = default;
};

// Panes docked beside these toolbars may be inserted in front of them.
class CFMFCToolBarWithDynInsertBefore : public CFMFCToolBar
{
    DECLARE_SERIAL(CFMFCToolBarWithDynInsertBefore)

public:
    CFMFCToolBarWithDynInsertBefore() = default;

    BOOL DoesAllowDynInsertBefore() const override { return TRUE; }
};

class CMFCToolBarWithDynInsertBefore : public CMFCToolBarEx
{
    DECLARE_SERIAL(CMFCToolBarWithDynInsertBefore)

public:
    CMFCToolBarWithDynInsertBefore() = default;

    BOOL DoesAllowDynInsertBefore() const override { return TRUE; }
};

// A toolbar that cannot float, for the inner frames of panes.
class CFMFCToolBarNonFloatable : public CFMFCToolBar
{
    DECLARE_SERIAL(CFMFCToolBarNonFloatable)

public:
    CFMFCToolBarNonFloatable() = default;

    BOOL CanFloat() const override { return FALSE; }
};
