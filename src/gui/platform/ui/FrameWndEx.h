#pragma once

#include "gui/platform/ui/DockingManager.h"
#include "gui/platform/ui/FrameWnd.h"

class CBasePane;
class CDockablePane;
class CMFCPopupMenu;
class CPane;
class CPaneFrameWnd;

// A frame whose panes dock, float, tab and auto-hide: a frame window with a docking
// manager. The frame is asked before a pane or a floating frame of its panes closes.
class CFrameWndEx : public CFrameWnd
{
    DECLARE_DYNCREATE(CFrameWndEx)

public:
    CFrameWndEx();
    ~CFrameWndEx() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;

    BOOL EnableDocking(DWORD dwDockStyle);
    BOOL EnableAutoHidePanes(DWORD dwDockStyle);
    // Docks the pane on the site of the id (AFX_IDW_DOCKBAR_TOP, _LEFT, _RIGHT, _BOTTOM),
    // or on the side its pane style names when the id is 0.
    void DockPane(CBasePane* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    BOOL DockPaneLeftOf(CPane* pBar, CPane* pLeftOf);
    BOOL AddPane(CBasePane* pControlBar, BOOL bTail = TRUE);
    BOOL InsertPane(CBasePane* pControlBar, CBasePane* pTarget, BOOL bAfter = TRUE);
    void RemovePaneFromDockManager(CBasePane* pControlBar, BOOL bDestroy = TRUE, BOOL bAdjustLayout = FALSE,
                                   BOOL bAutoHide = FALSE, CBasePane* pBarReplacement = nullptr);
    CBasePane* GetPane(UINT nID);
    void ShowPane(CBasePane* pBar, BOOL bShow, BOOL bDelay, BOOL bActivate);
    CDockingManager* GetDockingManager() { return &m_dockManager; }
    const CDockingManager* GetDockingManager() const { return &m_dockManager; }
    void AdjustDockingLayout(HDWP hdwp = nullptr);
    void RecalcLayout(BOOL bNotify = TRUE) override;

    // Asked before a docked pane closes; FALSE keeps it.
    virtual BOOL OnCloseDockingPane(CDockablePane* pWnd) { return TRUE; }
    // Asked before a floating frame closes; FALSE keeps it.
    virtual BOOL OnCloseMiniFrame(CPaneFrameWnd* pWnd) { return TRUE; }
    // Told when a pop-up menu of the frame closes.
    virtual void OnClosePopupMenu(CMFCPopupMenu* pMenuPopup) {}

    // Under the registry path: the main window's layout ("DockingState") and placement
    // ("Placement") as binary values, and each pane's values under "Panes" and
    // "BasePanes". Loading needs both binary values to read; otherwise the present
    // layout stays and the answer is FALSE.
    BOOL SaveFrameState(const std::wstring& regPath) override;
    BOOL LoadFrameState(const std::wstring& regPath) override;

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

protected:
    CDockingManager m_dockManager;
};
