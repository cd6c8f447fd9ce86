#pragma once

#include "base/platform/win/RuntimeClass.h"
#include "gui/platform/ui/DockingDefs.h"
#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QPointer>

#include <string>

class CDockingManager;
class CFrameWnd;
class CPaneFrameWnd;
class QMainWindow;

// Where a pane was docked and floated last, so that it can go back there.
struct CRecentDockSiteInfo
{
    CRect m_rectRecentFloatingRect;
    CRect m_rectRecentDockedRect;
    DWORD m_dwRecentAlignmentToFrame = CBRS_ALIGN_LEFT;
    int m_nRecentRowIndex = 0;
    BOOL m_bRecentFloating = FALSE;
};

// A window the docking engine arranges around a frame's client: toolbars, status bars
// and dockable panes. The pane style (CBRS_*) is kept apart from the window style; the
// control-bar style (AFX_CBRS_*) says what the user may do with the pane.
class CBasePane : public CWnd, public CObject
{
    DECLARE_DYNAMIC(CBasePane)

public:
    CBasePane();
    ~CBasePane() override;

    // The CBRS_* bits of dwStyle become the pane style.
    BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr) override;

    virtual DWORD GetControlBarStyle() const { return m_dwControlBarStyle; }
    virtual void SetControlBarStyle(DWORD dwNewStyle) { m_dwControlBarStyle = dwNewStyle; }
    DWORD GetPaneStyle() const { return m_dwStyle; }
    virtual void SetPaneStyle(DWORD dwNewStyle) { m_dwStyle = dwNewStyle; }

    virtual DWORD GetEnabledAlignment() const { return m_dwEnabledAlignment; }
    // The sides (CBRS_ALIGN_*) the pane may dock on.
    virtual void EnableDocking(DWORD dwAlignment);
    // The side the pane is docked on now, or the recent one while it floats.
    virtual DWORD GetCurrentAlignment() const;
    BOOL IsHorizontal() const;

    // Shown, docked or floating; a hidden pane is not visible.
    virtual BOOL IsVisible() const;
    virtual BOOL IsFloating() const;
    virtual BOOL IsDocked() const;
    virtual BOOL IsAutoHideMode() const { return FALSE; }
    virtual BOOL IsTabbed() const { return FALSE; }
    virtual BOOL CanFloat() const;
    virtual BOOL CanAutoHide() const { return FALSE; }
    virtual BOOL CanBeClosed() const { return (m_dwControlBarStyle & AFX_CBRS_CLOSE) != 0; }
    virtual BOOL CanBeResized() const { return (m_dwControlBarStyle & AFX_CBRS_RESIZE) != 0; }
    virtual BOOL CanBeDocked(CBasePane* pDockBar) const;
    virtual BOOL CanBeTabbedDocument() const { return FALSE; }
    virtual BOOL DoesAllowDynInsertBefore() const { return TRUE; }
    virtual BOOL HideInPrintPreviewMode() const { return TRUE; }

    // The floating frame the pane sits in; null when it is docked.
    virtual CPaneFrameWnd* GetParentMiniFrame(BOOL bNoAssert = FALSE) const;
    // The frame whose docking manager arranges the pane.
    CWnd* GetDockSiteFrameWnd() const;
    CDockingManager* GetDockingManager() const { return m_pDockingManager; }

    // Shows or hides the pane where it is; bActivate brings its tab to the front.
    virtual void ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate);
    // The pane's own shown flag, whatever its frame's visibility.
    virtual BOOL IsPaneVisible() const;
    BOOL GetRecentVisibleState() const { return m_bRecentVisibleState; }
    void SetRecentVisibleState(BOOL bState) { m_bRecentVisibleState = bState; }
    BOOL IsRestoredFromRegistry() const { return m_bIsRestoredFromRegistry; }
    void SetRestoredFromRegistry(BOOL bFromRegistry) { m_bIsRestoredFromRegistry = bFromRegistry; }

    // Values under "%sBasePane-%d" of the "BasePanes" section of the profile.
    virtual BOOL SaveState(LPCWSTR lpszProfileName = nullptr, int nIndex = -1, UINT uiID = static_cast<UINT>(-1));
    virtual BOOL LoadState(LPCWSTR lpszProfileName = nullptr, int nIndex = -1, UINT uiID = static_cast<UINT>(-1));

    virtual AFX_DOCK_TYPE GetDockingMode() const;
    virtual void RecalcLayout();
    virtual void AdjustLayout() {}

    // The widget the docking engine places in the main window (the pane's own widget
    // unless the pane lives in a holder such as a dock widget).
    virtual QWidget* GetDockingWidget() const { return GetWidget(); }
    // Places the pane's docking widget in the main window on the side (CBRS_ALIGN_*);
    // FALSE when the widget is of no kind a main window arranges.
    virtual BOOL PlaceInMainWindow(QMainWindow* mainWindow, DWORD dwAlignment);

    // For the docking manager that takes the pane in.
    void SetDockingManager(CDockingManager* pManager) { m_pDockingManager = pManager; }
    // The floating frame object the engine made for the pane; null while docked.
    void SetParentMiniFrame(CPaneFrameWnd* pMiniFrame) { m_pMiniFrame = pMiniFrame; }
    CPaneFrameWnd* GetMiniFrameObject() const { return m_pMiniFrame; }

protected:
    DWORD m_dwStyle = 0;
    DWORD m_dwControlBarStyle = 0;
    DWORD m_dwEnabledAlignment = 0;
    BOOL m_bRecentVisibleState = TRUE;
    BOOL m_bIsRestoredFromRegistry = FALSE;
    CDockingManager* m_pDockingManager = nullptr;
    CPaneFrameWnd* m_pMiniFrame = nullptr;
};

// A pane that can be docked, floated and sized: the base of toolbars, status bars and
// dockable panes.
class CPane : public CBasePane
{
    DECLARE_DYNAMIC(CPane)

public:
    CPane();
    ~CPane() override;

    // Whether panes keep their minimum size when the frame shrinks.
    static BOOL m_bHandleMinSize;

    void SetMinSize(const CSize& size);
    void GetMinSize(CSize& size) const { size = m_sizeMin; }

    // Floats the pane at the rectangle (screen coordinates).
    virtual BOOL FloatPane(CRect rectFloat, AFX_DOCK_METHOD dockMethod = DM_UNKNOWN, bool bShow = true);
    // Docks the pane on the site pDockBar stands for (a pane docked there, or null for
    // the pane's recent side).
    virtual BOOL DockPane(CBasePane* pDockBar, LPCRECT lpRect, AFX_DOCK_METHOD dockMethod);
    // Docks the pane at the frame's edge on the side (CBRS_ALIGN_*).
    virtual BOOL DockToFrameWindow(DWORD dwAlignment, LPCRECT lpRect = nullptr, DWORD dwDockFlags = DT_DOCK_LAST,
                                   CBasePane* pRelativeBar = nullptr, int nRelativeIndex = -1, BOOL bOuterEdge = FALSE);
    // Back to the side it was docked on last.
    virtual BOOL DockToRecentPos();
    // Notes the pane's place before it moves.
    virtual void StoreRecentDockSiteInfo();
    virtual void EnterDragMode(BOOL bChangeHotPoint);
    BOOL IsInDragMode() const { return m_bDragMode; }
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);

    virtual void OnBeforeFloat(CRect& rectFloat, AFX_DOCK_METHOD dockMethod) {}
    virtual void OnAfterFloat() {}
    virtual void OnBeforeDock(CBasePane** ppDockBar, LPCRECT lpRect, AFX_DOCK_METHOD dockMethod) {}
    virtual void OnAfterDock(CBasePane* pBar, LPCRECT lpRect, AFX_DOCK_METHOD dockMethod) {}

    int GetMRUWidth() const { return m_nMRUWidth; }
    void SetMRUWidth(int nWidth) { m_nMRUWidth = nWidth; }
    CRecentDockSiteInfo& GetRecentDockSiteInfo() { return m_recentDockInfo; }
    const CRecentDockSiteInfo& GetRecentDockSiteInfo() const { return m_recentDockInfo; }
    // Recomputes the recent docked rectangle from where the pane is now.
    virtual void CalcRecentDockedRect();

    // Values under "%sPane-%d" of the "Panes" section, then the base pane's.
    BOOL SaveState(LPCWSTR lpszProfileName = nullptr, int nIndex = -1, UINT uiID = static_cast<UINT>(-1)) override;
    BOOL LoadState(LPCWSTR lpszProfileName = nullptr, int nIndex = -1, UINT uiID = static_cast<UINT>(-1)) override;

protected:
    // Written as "PinState": the pane was hidden at its frame's edge.
    virtual int GetPinState() const { return 0; }
    virtual void SetPinState(int nState) {}

    CSize m_sizeMin;
    CRecentDockSiteInfo m_recentDockInfo;
    int m_nMRUWidth = 32767;
    BOOL m_bDragMode = FALSE;
};

namespace kez::ui {
// The registry path of a state section: the profile (or the application's registry
// base when none is given) and the postfix, ending in a backslash.
std::wstring GetPaneRegPath(const std::wstring& postfix, LPCWSTR lpszProfileName);
// Maps one CBRS_ALIGN_* side to a main window's dock area; 0 for none.
int DockAreaFromAlignment(DWORD dwAlignment);
DWORD AlignmentFromDockArea(int area);
// The registry key of one pane's values below the profile's postfix section:
// "<stem>-<index>", or "<stem>-<index><id in hex>" when the id is not -1.
std::wstring PaneSectionPath(LPCWSTR lpszProfileName, LPCWSTR postfix, LPCWSTR stem, int index, UINT id);
// The nearest main window above the widget.
QMainWindow* FindMainWindowOf(const QWidget* widget);
} // namespace kez::ui
