#pragma once

#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Pane.h"

#include <QPointer>

class CBaseTabbedPane;
class CMFCAutoHideBar;
class CMFCAutoHideButton;
class CMFCBaseTabCtrl;
class CPaneDivider;
class QDockWidget;
class QPropertyAnimation;
class QRect;
class QTimer;

namespace kez::ui {
class PaneDockWidget;
class PaneCaption;
class PaneContentWatcher;
} // namespace kez::ui

// A pane with a caption that the user docks at the frame's edges, floats, tabs together
// with other panes and hides at the edge (auto-hide). Its window is the content of a dock
// widget named "Pane-<id>"; the caption carries the pin and close buttons, and a right
// click on it (only there) opens the docking menu.
class CDockablePane : public CPane
{
    DECLARE_SERIAL(CDockablePane)

public:
    CDockablePane();
    ~CDockablePane() override;

    // Whether a pane in auto-hide mode counts as visible while its bar is shown.
    static BOOL m_bHideInAutoHideMode;
    // Slides without animation.
    static BOOL m_bDisableAnimation;
    // The slide's duration in milliseconds.
    static int m_nSlideDuration;
    // How often a slid-out pane checks whether to slide back, in milliseconds.
    static int m_nAutoHideCheckInterval;

    using CPane::Create;
    virtual BOOL Create(LPCWSTR lpszCaption, CWnd* pParentWnd, const RECT& rect, BOOL bHasGripper, UINT nID,
                        DWORD dwStyle, DWORD dwTabbedStyle = AFX_CBRS_REGULAR_TABS,
                        DWORD dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE);
    virtual BOOL Create(LPCWSTR lpszCaption, CWnd* pParentWnd, CSize sizeDefault, BOOL bHasGripper, UINT nID,
                        DWORD dwStyle, DWORD dwTabbedStyle = AFX_CBRS_REGULAR_TABS,
                        DWORD dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE);

    // The classes the docking engine makes for the pane's floating frame and for a tabbed
    // pane the pane joins; each must derive from CPaneFrameWnd or CBaseTabbedPane.
    void SetMiniFrameRTC(const CRuntimeClass* pRTC) { m_pMiniFrameRTC = pRTC; }
    const CRuntimeClass* GetMiniFrameRTC() const { return m_pMiniFrameRTC; }
    void SetTabbedPaneRTC(const CRuntimeClass* pRTC) { m_pTabbedControlBarRTC = pRTC; }
    const CRuntimeClass* GetTabbedPaneRTC() const { return m_pTabbedControlBarRTC; }
    DWORD GetTabbedStyle() const { return m_dwTabbedStyle; }

    // A pane shown and activated docked on a shown frame takes its room from the other
    // docked panes across the same direction, down to their smallest sizes, before the
    // frame's client gives any.
    void ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate) override;
    BOOL IsVisible() const override;
    BOOL IsAutoHideMode() const override { return m_pAutoHideBar != nullptr; }
    BOOL CanAutoHide() const override;
    BOOL IsTabbed() const override;
    // In auto-hide mode: the side of its bar.
    DWORD GetCurrentAlignment() const override;
    // In auto-hide mode the docked rectangle stays the one it had before.
    void CalcRecentDockedRect() override;
    CPaneFrameWnd* GetParentMiniFrame(BOOL bNoAssert = FALSE) const override;

    BOOL FloatPane(CRect rectFloat, AFX_DOCK_METHOD dockMethod = DM_UNKNOWN, bool bShow = true) override;
    BOOL DockToFrameWindow(DWORD dwAlignment, LPCRECT lpRect = nullptr, DWORD dwDockFlags = DT_DOCK_LAST,
                           CBasePane* pRelativeBar = nullptr, int nRelativeIndex = -1,
                           BOOL bOuterEdge = FALSE) override;
    // Docks the pane beside the target pane on the side (CBRS_ALIGN_*) of it.
    virtual BOOL DockToWindow(CDockablePane* pTargetWindow, DWORD dwAlignment, LPCRECT lpRect = nullptr);
    // Joins the target as a tab: the target's tabbed pane when it is one, else a new
    // tabbed pane of the target's tabbed pane class holding both. Answers the tabbed pane.
    virtual CDockablePane* AttachToTabWnd(CDockablePane* pTabControlBarAttachTo, AFX_DOCK_METHOD dockMethod,
                                          BOOL bSetActive = TRUE, CDockablePane** ppTabbedControlBar = nullptr);
    virtual BOOL CanAcceptPane(const CBasePane* pBar) const;
    // The tabbed pane the pane is a tab of; null when it is none.
    CBaseTabbedPane* GetParentTabbedPane() const { return m_pParentTabbedPane; }
    // The tab strip of the tabbed pane the pane is a tab of, and the pane's window.
    CMFCBaseTabCtrl* GetParentTabWnd(HWND& hWndTab) const;

    // Auto-hide: the pane leaves its dock site for a button on the frame's edge and slides
    // out over the frame when the button is clicked. Answers the bar of the side.
    virtual CMFCAutoHideBar* SetAutoHideMode(BOOL bMode, DWORD dwAlignment, CMFCAutoHideBar* pCurrAutoHideBar = nullptr,
                                             BOOL bUseTimer = TRUE);
    virtual void ToggleAutoHide();
    // The pin button: toggles this pane; with Ctrl (and when the panes allow it) every
    // pane of the pane's side goes to the bar, or every pane of its bar comes back.
    virtual void OnPressPinButton(BOOL bCtrl);
    virtual BOOL CanAutoHideAll() const { return TRUE; }
    // Back from auto-hide mode into the dock site it left.
    virtual void UnSetAutoHideMode(CDockablePane* pFirstBarInGroup);
    // Leaves auto-hide mode where a restored layout has put the pane.
    void LeaveAutoHideInPlace();
    // Called while slid out: slides the pane back when neither the cursor nor the focus
    // is in it or on its button; TRUE when it did.
    virtual BOOL CheckAutoHideCondition();
    // Told before the pane slides out (TRUE) or back (FALSE).
    virtual void OnSlide(BOOL bSlideOut);
    virtual void Slide(BOOL bSlideOut, BOOL bUseTimer = TRUE);
    BOOL IsSlidOut() const { return m_bSlidOut; }
    BOOL IsSliding() const { return m_bIsSliding; }
    BOOL IsHiding() const { return m_bIsHiding; }
    CMFCAutoHideBar* GetAutoHideToolBar() const { return m_pAutoHideBar; }
    CMFCAutoHideButton* GetAutoHideButton() const;
    DWORD GetAutoHideAlignment() const { return m_dwAutoHideAlignment; }
    // The pin state read by LoadState; 1 when the pane was in auto-hide mode.
    int GetLoadedPinState() const { return m_nLoadedPinState; }

    // The divider of the dock site the pane sits in (one per side of the frame).
    virtual CPaneDivider* GetDefaultPaneDivider() const;

    // The caption's close button (after the frame allowed it) hides the pane.
    virtual void OnPressCloseButton();
    // Any other caption button.
    virtual void OnPressButtons(UINT nHit) {}
    virtual int GetCaptionHeight() const;
    // HTCAPTION for a screen point on the caption (with bDetectCaption), HTCLIENT inside
    // the pane, HTNOWHERE elsewhere.
    virtual int HitTest(CPoint point, BOOL bDetectCaption = FALSE);

    // The close request of the caption or of the floating window: the owning frame may
    // refuse it (OnCloseDockingPane docked, OnCloseMiniFrame floating). TRUE when closed.
    BOOL RequestClose();
    // Runs the docking menu's command: "Floating", "Docking", "Auto Hide", "Hide".
    enum class DockingMenuItem
    {
        Floating,
        Docking,
        AutoHide,
        Hide
    };
    void OnDockingMenuCommand(DockingMenuItem item);
    // The docking menu at the screen point; the chosen item runs.
    void ShowDockingMenu(CPoint point);

    QWidget* GetDockingWidget() const override;
    QDockWidget* GetDockWidget() const;
    // For the tabbed pane that takes the pane in or lets it go.
    void SetParentTabbedPane(CBaseTabbedPane* pTabbed) { m_pParentTabbedPane = pTabbed; }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"DockablePane"; }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void SetWindowTextW(LPCWSTR lpszString) override;

    int GetPinState() const override { return IsAutoHideMode() ? 1 : 0; }
    void SetPinState(int nState) override { m_nLoadedPinState = nState; }

    // Shows the docking menu for a right click on the caption.
    void OnContextMenu(CWnd* pWnd, CPoint point);
    LRESULT OnSetIcon(WPARAM wParam, LPARAM lParam);
    // Leaves the tabbed pane, the auto-hide bar, the floating frame and the manager.
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

protected:
    const CRuntimeClass* m_pMiniFrameRTC = nullptr;
    const CRuntimeClass* m_pTabbedControlBarRTC = nullptr;
    DWORD m_dwTabbedStyle = AFX_CBRS_REGULAR_TABS;
    BOOL m_bHasGripper = TRUE;
    CBaseTabbedPane* m_pParentTabbedPane = nullptr;
    CMFCAutoHideBar* m_pAutoHideBar = nullptr;
    DWORD m_dwAutoHideAlignment = 0;
    BOOL m_bSlidOut = FALSE;
    BOOL m_bIsSliding = FALSE;
    BOOL m_bIsHiding = FALSE;
    int m_nLoadedPinState = 0;

private:
    friend class kez::ui::PaneDockWidget;
    friend class CDockingManager;
    friend class CMFCAutoHideBar;

    void OnDockFloatingChanged(bool floating);
    void UpdateCaptionButtons();
    void PlaceSlidePanel(bool slidOut);
    QRect SlideGeometry(bool slidOut) const;
    void RestoreFromSlidePanel();
    void StartAutoHideTimer();
    void DetachFromEngine();

    QPointer<kez::ui::PaneDockWidget> m_dock;
    QPointer<kez::ui::PaneCaption> m_caption;
    QPointer<kez::ui::PaneContentWatcher> m_watcher;
    // The size the pane was made with; a docked pane takes it the first time it shows.
    int m_cxFirstShow = 0;
    int m_cyFirstShow = 0;
    // The size it was made with, for an opening that would leave it too little room.
    int m_cxMade = 0;
    int m_cyMade = 0;
    QPointer<QTimer> m_autoHideTimer;
    QPointer<QPropertyAnimation> m_slide;
    // Guards against a close while the frame is being asked.
    bool m_closing = false;
};
