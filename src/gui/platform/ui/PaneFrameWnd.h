#pragma once

#include "gui/platform/ui/DockablePane.h"

#include <QMetaObject>

#include <vector>

class CArchive;
class CMultiPaneFrameWnd;

// What a floating frame dragged over a pane would do when dropped.
enum AFX_PREDOCK_STATE
{
    PDS_NOTHING,
    PDS_DOCK_REGULAR,
    PDS_DOCK_TO_TAB
};

// The panes of a floating frame that holds several, in the order they joined.
class CPaneContainerManager : public CObject
{
    DECLARE_SERIAL(CPaneContainerManager)

public:
    CPaneContainerManager();
    ~CPaneContainerManager() override;

    BOOL Create(CWnd* pParentWnd, CPaneDivider* pDefaultSlider = nullptr, const CRuntimeClass* pContainerRTC = nullptr);
    CWnd* GetDockSite() const { return m_pDockSite; }

    virtual void AddPane(CDockablePane* pControlBarToAdd);
    virtual BOOL RemovePane(CDockablePane* pBar);
    virtual int GetPaneCount() const;
    virtual int GetVisiblePaneCount() const;
    virtual CWnd* GetFirstVisiblePane() const;
    virtual CWnd* GetFirstPane() const;
    // The tabbed pane with the id among the panes; null when none has it.
    virtual CBaseTabbedPane* FindTabbedPane(UINT nID) const;
    virtual void HideAll();
    BOOL IsEmpty() const { return m_panes.empty(); }
    const std::vector<CDockablePane*>& GetPanes() const { return m_panes; }
    // Drops the panes whose windows are gone.
    void RemoveDestroyedPanes();

    // The class made for the container managers of floating frames.
    static const CRuntimeClass* m_pContainerManagerRTC;

private:
    CWnd* m_pDockSite = nullptr;
    std::vector<CDockablePane*> m_panes;
};

// A floating frame: the window a pane floats in. The pane's dock widget is the window the
// user sees; the frame object follows its geometry and decides what closing it does.
class CPaneFrameWnd : public CWnd, public CObject
{
    DECLARE_SERIAL(CPaneFrameWnd)

public:
    CPaneFrameWnd();
    ~CPaneFrameWnd() override;

    using CWnd::Create;
    // Creates the frame's window for panes of the frame pParentWnd.
    virtual BOOL Create(LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd);

    virtual void AddPane(CBasePane* pWnd);
    virtual void RemovePane(CBasePane* pBar, BOOL bDestroy = FALSE, BOOL bNoDelayedDestroy = FALSE);
    // The one pane of the frame; null when its window is gone.
    virtual CWnd* GetPane() const;
    virtual CWnd* GetFirstVisiblePane() const;
    virtual int GetPaneCount() const;
    virtual int GetVisiblePaneCount() const;
    // Hides the frame and its panes.
    virtual void CloseMiniFrame();
    // Whether the frame that owns this one allows closing it (its OnCloseMiniFrame).
    virtual BOOL CanCloseMiniFrame();
    virtual void SetDockState(CDockingManager* pDockManager);
    virtual CDockingManager* GetDockingManager() const { return m_pDockManager; }
    void SetDockingManager(CDockingManager* pManager) { m_pDockManager = pManager; }
    // The frame the floating frame belongs to.
    CWnd* GetParentFrameWnd() const { return m_pParentFrame; }

    virtual void CalcExpectedDockedRect(CWnd* pWndToDock, CPoint ptMouse, CRect& rectResult, BOOL& bDrawTab,
                                        CDockablePane** ppTargetBar);
    virtual void CheckGripperVisibility() {}
    virtual void OnShowPane(CDockablePane* pBar, BOOL bShow) {}
    virtual void AdjustPaneFrames() {}
    virtual void AdjustLayout() {}
    virtual void EnterDragMode(HWND hWndToDestroyOnEscape = nullptr);
    // The end of a drag: docks the frame where it was dropped.
    virtual BOOL DockPane(BOOL& bWasDocked);
    virtual CBasePane* PaneFromPoint(CPoint point, int nSensitivity, BOOL bCheckVisibility);
    virtual void OnPressButtons(UINT nHit) {}
    BOOL GetPinState() const { return m_bPinned; }
    void SetPinState(BOOL bPinned) { m_bPinned = bPinned; }

    // Follows the geometry of the pane's floating window.
    void SyncGeometry();

protected:
    LPCWSTR GetDefaultClassName() const override { return L"PaneFrameWnd"; }
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LRESULT OnCheckEmptyMiniFrame(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

protected:
    CDockingManager* m_pDockManager = nullptr;
    CWnd* m_pParentFrame = nullptr;
    CBasePane* m_pPane = nullptr;
    BOOL m_bPinned = FALSE;
    BOOL m_bCaptured = FALSE;
    HWND m_hWndToDestroyOnEscape = nullptr;
    AFX_PREDOCK_STATE m_preDockState = PDS_NOTHING;
};

// A floating frame of several panes, kept by its pane container manager.
class CMultiPaneFrameWnd : public CPaneFrameWnd
{
    DECLARE_SERIAL(CMultiPaneFrameWnd)

public:
    CMultiPaneFrameWnd();
    ~CMultiPaneFrameWnd() override;

    void AddPane(CBasePane* pWnd) override;
    void RemovePane(CBasePane* pBar, BOOL bDestroy = FALSE, BOOL bNoDelayedDestroy = FALSE) override;
    CWnd* GetPane() const override;
    CWnd* GetFirstVisiblePane() const override;
    int GetPaneCount() const override;
    int GetVisiblePaneCount() const override;
    void CloseMiniFrame() override;
    void SetDockState(CDockingManager* pDockManager) override;
    virtual void SetPreDockState(AFX_PREDOCK_STATE preDockState, CBasePane* pBarToDock,
                                 AFX_DOCK_METHOD dockMethod = DM_MOUSE);
    virtual void OnDockToRecentPos();
    // Docks another floating frame into this one; TRUE when it did.
    virtual BOOL DockFrame(CPaneFrameWnd* pDockedFrame, AFX_DOCK_METHOD dockMethod);
    // Takes a single pane into this frame.
    virtual BOOL DockPane(CDockablePane* pDockedBar);
    BOOL DockPane(BOOL& bWasDocked) override { return CPaneFrameWnd::DockPane(bWasDocked); }
    CBasePane* PaneFromPoint(CPoint point, int nSensitivity, BOOL bCheckVisibility) override;
    void AdjustLayout() override {}
    void CalcExpectedDockedRect(CWnd* pWndToDock, CPoint ptMouse, CRect& rectResult, BOOL& bDrawTab,
                                CDockablePane** ppTargetBar) override;
    void Serialize(CArchive& ar) override;

    CPaneContainerManager& GetPaneContainerManager() { return *m_pContainerManager; }
    const CPaneContainerManager& GetPaneContainerManager() const { return *m_pContainerManager; }

protected:
    CPaneContainerManager* m_pContainerManager = nullptr;
};

namespace kez::ui {
// The floating frame a window sits in: the walk up from the window's parent (a pane's
// parent being its floating frame while it floats) stops at the first floating frame, or
// with none at the first frame window.
CPaneFrameWnd* FindParentMiniFrame(const CWnd* pWnd);
// The docking manager that arranges a window: a docking frame's own; a floating frame's
// remembered one, else its owning frame's; none from a dialog or a property sheet.
CDockingManager* FindDockingManager(const CWnd* pWnd);
// The frame that owns a pane or floating frame: the nearest frame window above it (a
// floating frame counts as standing in the frame it belongs to).
CWnd* FindOwnerFrame(const CWnd* pWnd);
// The window itself when it is a frame window, else its owner frame.
CWnd* FindOwnerFrameOrSelf(CWnd* pWnd);
} // namespace kez::ui
