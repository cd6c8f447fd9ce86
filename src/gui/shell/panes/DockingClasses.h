#pragma once

#include "gui/platform/ui/DockablePane.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/PaneDialog.h"
#include "gui/platform/ui/PaneDivider.h"
#include "gui/platform/ui/PaneFrameWnd.h"
#include "gui/platform/ui/TabbedPane.h"

class CDockingManager;
class CFrameWnd;

namespace kez::shell {
// The docking manager that arranges a window: a docking frame's own; a floating frame's
// remembered one, else its owning frame's; none for other windows.
CDockingManager* GetDockingManagerOf(const CWnd* wnd);
// The floating frame of a pane: the first floating frame above it, none once a frame
// window is reached.
CPaneFrameWnd* FindParentMiniFrame(const CWnd* wnd);
// Asks the frame that owns the floating frame whether it may close; without such a frame
// it may.
bool CanCloseMiniFrame(CPaneFrameWnd* miniFrame);
// The side (CBRS_ALIGN_*) a point docks on against a rectangle: strips of the given
// width along the enabled edges, tested top, left, bottom, right; outside the rectangle
// for the outer edge, straddling it (the top strip deepened by the caption) otherwise.
// A highlighted marker decides when markerHighlighted is set: 0 to 3 left, right, top,
// bottom for the outer edge, 4 to 7 for the inner one. 0 for no side.
DWORD AlignmentAtPoint(CPoint point, const CRect& rect, int sensitivity, bool outerEdge, DWORD enabledAlignment,
                       int captionHeight, bool markerHighlighted, int marker);
} // namespace kez::shell

// The console's dockable pane: the engine floats it in the console's floating frames and
// tabs it in the console's tabbed panes.
class CFDockablePane : public CDockablePane
{
    DECLARE_SERIAL(CFDockablePane)

public:
    CFDockablePane();

    // In auto-hide mode the pane is visible while its auto-hide bar is.
    BOOL IsVisible() const override;
    BOOL CanAutoHide() const override;
    CPaneFrameWnd* GetParentMiniFrame(BOOL bNoAssert = FALSE) const override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

// The console's group of tabbed panes; the engine does not destroy it on its own.
class CFTabbedPane : public CTabbedPane
{
    DECLARE_SERIAL(CFTabbedPane)

public:
    CFTabbedPane();

    BOOL CanAutoHide() const override;
    CPaneFrameWnd* GetParentMiniFrame(BOOL bNoAssert = FALSE) const override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

class CFPaneDialog : public CPaneDialog
{
    DECLARE_SERIAL(CFPaneDialog)

public:
    CFPaneDialog();

    // The pane is owned by the frame that holds it, so that the dialog's commands reach it.
    BOOL Create(LPCWSTR lpszWindowName, CWnd* pParentWnd, BOOL bHasGripper, UINT nIDTemplate, UINT nStyle, UINT nID,
                DWORD dwTabbedStyle = AFX_CBRS_REGULAR_TABS,
                DWORD dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE) override;
    using CPaneDialog::Create;
    CPaneFrameWnd* GetParentMiniFrame(BOOL bNoAssert = FALSE) const override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

// A divider is in no floating frame and is never docked, floated or laid out itself.
class CFPaneDivider : public CPaneDivider
{
    DECLARE_DYNCREATE(CFPaneDivider)

public:
    CFPaneDivider() = default;

    CPaneFrameWnd* GetParentMiniFrame(BOOL /*bNoAssert*/ = FALSE) const override { return nullptr; }
    BOOL CanFloat() const override { return FALSE; }
    BOOL IsFloating() const override { return FALSE; }
    BOOL IsDocked() const override { return FALSE; }
    BOOL CanBeDocked(CBasePane* /*pDockBar*/) const override { return FALSE; }
    BOOL DockToFrameWindow(DWORD /*dwAlignment*/, LPCRECT /*lpRect*/ = nullptr, DWORD /*dwDockFlags*/ = DT_DOCK_LAST,
                           CBasePane* /*pRelativeBar*/ = nullptr, int /*nRelativeIndex*/ = -1,
                           BOOL /*bOuterEdge*/ = FALSE) override
    {
        return FALSE;
    }
    BOOL FloatPane(CRect /*rectFloat*/, AFX_DOCK_METHOD /*dockMethod*/ = DM_UNKNOWN, bool /*bShow*/ = true) override
    {
        return FALSE;
    }
    void UndockPane(BOOL /*bDelay*/ = FALSE) override {}
    void AdjustLayout() override {}
    void RecalcLayout() override {}
    void OnUpdateCmdUI(CWnd* /*pTarget*/, BOOL /*bDisableIfNoHndler*/) override {}
    void OnChangeParent() override {}
    CPaneFrameWnd* CreateDefaultMiniframe(CRect /*rectInitial*/) override { return nullptr; }
};

// A floating frame with one pane.
class CFPaneFrameWnd : public CPaneFrameWnd
{
    DECLARE_SERIAL(CFPaneFrameWnd)

public:
    CFPaneFrameWnd() = default;

    // 1 while the pane's window exists (and, for the visible count, is shown).
    int GetPaneCount() const override;
    int GetVisiblePaneCount() const override;
    // Nothing docks into a floating frame of one pane.
    void CalcExpectedDockedRect(CWnd* pWndToDock, CPoint ptMouse, CRect& rectResult, BOOL& bDrawTab,
                                CDockablePane** ppTargetBar) override;
    void CheckGripperVisibility() override {}
    void OnShowPane(CDockablePane* /*pBar*/, BOOL /*bShow*/) override {}
    void AdjustPaneFrames() override {}
    // The frame that owns this one decides.
    BOOL CanCloseMiniFrame() override;
};

// A floating frame with several panes. Restoring a saved group leaves out the panes that
// no longer exist.
class CFMultiPaneFrameWnd : public CMultiPaneFrameWnd
{
    DECLARE_SERIAL(CFMultiPaneFrameWnd)

public:
    CFMultiPaneFrameWnd() = default;

    void Serialize(CArchive& ar) override;
    BOOL CanCloseMiniFrame() override;
    void AdjustLayout() override {}
};
