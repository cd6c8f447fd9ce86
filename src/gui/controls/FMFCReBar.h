#pragma once

#include "gui/platform/ui/ReBar.h"

// The console's rebar: it never floats, cannot be closed and is not resized by the user;
// its floating frame is found by the walk up its parents that the console's panes share.
class CFMFCReBar : public CMFCReBar
{
    DECLARE_SERIAL(CFMFCReBar)

public:
    CFMFCReBar() = default;

    BOOL CanFloat() const override { return FALSE; }
    BOOL CanBeClosed() const override { return FALSE; }
    BOOL CanBeResized() const override { return FALSE; }
    CPaneFrameWnd* GetParentMiniFrame(BOOL bNoAssert = FALSE) const override;
};

// Panes docked beside these rebars may be inserted in front of them.
class CFMFCReBarWithDynInsertBefore : public CFMFCReBar
{
    DECLARE_SERIAL(CFMFCReBarWithDynInsertBefore)

public:
    CFMFCReBarWithDynInsertBefore() = default;

    BOOL DoesAllowDynInsertBefore() const override { return TRUE; }
};

class CMFCReBarWithDynInsertBefore : public CMFCReBar
{
    DECLARE_SERIAL(CMFCReBarWithDynInsertBefore)

public:
    CMFCReBarWithDynInsertBefore() = default;

    BOOL DoesAllowDynInsertBefore() const override { return TRUE; }
};
