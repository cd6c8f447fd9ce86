#pragma once

#include "base/platform/win/RuntimeClass.h"
#include "gui/platform/ui/DockingDefs.h"
#include "gui/platform/ui/GdiDefs.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>
#include <vector>

class CBasePane;
class CDockablePane;
class CMFCAutoHideBar;
class CPane;
class CPaneDivider;
class CPaneFrameWnd;
class CWnd;
class QMainWindow;
class QObject;

// Arranges the panes of one docking frame: which sides they may dock on, the order they
// were docked in, their floating frames, auto-hide bars and saved state. The frame's
// main window does the layout; the manager keeps what the panes' callers ask of it.
class CDockingManager : public CObject
{
    DECLARE_DYNAMIC(CDockingManager)

public:
    CDockingManager();
    ~CDockingManager() override;

    // Sensitivity of the docking test at the sites' edges, in pixels.
    static int m_nDockSensitivity;
    // While set, layout recalculation requests are ignored.
    static BOOL m_bDisableRecalcLayout;
    static BOOL m_bIgnoreEnabledAlignment;
    // Whether caption menus of panes show the docking menu.
    static BOOL m_bDockBarMenu;
    static BOOL m_bHideDockingBarsInContainerMode;

    BOOL Create(CWnd* pParentWnd);
    CWnd* GetDockSiteFrameWnd() const { return m_pParentWnd; }
    QMainWindow* GetMainWindow() const;

    BOOL EnableDocking(DWORD dwDockStyle);
    DWORD GetEnabledDockingAlignment() const { return m_dwEnabledDockingAlignment; }
    BOOL EnableAutoHidePanes(DWORD dwStyle);
    DWORD GetEnabledAutoHideAlignment() const { return m_dwEnabledAutoHideAlignment; }
    BOOL IsAutoHideEnabled(DWORD dwAlignment) const { return (m_dwEnabledAutoHideAlignment & dwAlignment) != 0; }

    static void SetDockingMode(AFX_DOCK_TYPE dockMode);
    static AFX_DOCK_TYPE GetDockingMode() { return m_dockModeGlobal; }

    // Takes the pane in; FALSE when it is null or already there.
    BOOL AddPane(CBasePane* pWnd, BOOL bTail = TRUE, BOOL bAutoHide = FALSE, BOOL bInsertForOuterEdge = FALSE);
    void RemovePaneFromDockManager(CBasePane* pWnd, BOOL bDestroy = TRUE, BOOL bAdjustLayout = FALSE,
                                   BOOL bAutoHide = FALSE, CBasePane* pBarReplacement = nullptr);
    // Docks the pane on the site of the id (AFX_IDW_DOCKBAR_*), or on the side its pane
    // style names when the id is 0. Each pane docked on a side goes nearest the client.
    void DockPane(CBasePane* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    // Docks pBarToDock to the left of (before) pTargetBar on the target's site.
    BOOL DockPaneLeftOf(CPane* pBarToDock, CPane* pTargetBar);
    CBasePane* FindPaneByID(UINT uBarID, BOOL bSearchMiniFrames = FALSE) const;
    // The panes taken in, in the order they came; with a class, only those of it.
    void GetPaneList(std::vector<CBasePane*>& lstBars, BOOL bIncludeAutohide = FALSE,
                     const CRuntimeClass* pRTCFilter = nullptr, BOOL bIncludeTabs = FALSE) const;
    // The panes docked on a side, outer edge first.
    std::vector<CBasePane*> GetDockedPanes(DWORD dwAlignment) const;

    void AdjustDockingLayout(HDWP hdwp = nullptr);
    void RecalcLayout(BOOL bNotify = TRUE);
    void ShowDelayShowMiniFrames(BOOL bShow);

    // Floating frames.
    void AddMiniFrame(CPaneFrameWnd* pWnd);
    BOOL RemoveMiniFrame(CPaneFrameWnd* pWnd);
    const std::vector<CPaneFrameWnd*>& GetMiniFrames() const { return m_miniFrames; }
    // The floating frame object for a pane that floats now, made of the pane's mini frame
    // class; each pane floats in a frame of its own until CMultiPaneFrameWnd::DockPane
    // takes it into another.
    CPaneFrameWnd* CreateMiniFrameFor(CDockablePane* pPane);
    // The pane is docked again (or gone): it leaves its floating frame, which goes when
    // it is left empty.
    void ReleaseMiniFrameOf(CDockablePane* pPane);
    // Destroys and deletes an empty floating frame after the present call (it may be the
    // caller).
    void DiscardMiniFrame(CPaneFrameWnd* pWnd);

    // Auto-hide bars, one per side, made on demand.
    CMFCAutoHideBar* GetAutoHideBar(DWORD dwAlignment, BOOL bCreate);
    // The divider standing for a side's dock site.
    CPaneDivider* GetDefaultDivider(DWORD dwAlignment);

    // Each pane's values under the profile ("Panes", "BasePanes"); loading answers TRUE
    // only when every pane's values read.
    BOOL SaveState(LPCWSTR lpszProfileName = nullptr, UINT uiID = static_cast<UINT>(-1));
    BOOL LoadState(LPCWSTR lpszProfileName = nullptr, UINT uiID = static_cast<UINT>(-1));
    // The main window's layout as bytes; a layout that does not restore leaves the
    // present one and answers FALSE.
    std::vector<BYTE> SaveDockState() const;
    // Panes in auto-hide mode that the restored layout places leave their bars.
    BOOL RestoreDockState(const std::vector<BYTE>& state);

    // For panes: a pane leaves the site lists (floating, tabbed, auto-hidden or removed).
    void ForgetDockedPane(CBasePane* pBar);
    // A tabbed pane takes the place of its first pane.
    void ReplaceDockedPane(CBasePane* pOld, CBasePane* pNew);
    // A tabbed pane the engine made: the manager deletes it when it empties or when the
    // manager goes.
    void AdoptTabbedPane(CBasePane* pTabbed);
    BOOL OwnsTabbedPane(const CBasePane* pTabbed) const;
    // Destroys and deletes an owned tabbed pane after the present call.
    void DiscardTabbedPane(CBasePane* pTabbed);
    // Tabs above or below the panes, as CTabbedPane::m_bTabsAlwaysTop says.
    void ApplyTabPosition();
    // Brings the site lists and tabbed panes in line with the main window's layout (after
    // a restored layout).
    // With bReorder the panes of each side are ordered by where they stand; without, the
    // panes that stay on a side keep their order and newcomers follow.
    void SyncFromMainWindow(BOOL bReorder = FALSE);
    // A sync after the present call, for moves the user made in the main window.
    void ScheduleSync();
    // Panes whose loaded state says they were pinned to the frame's edge go back there.
    void ApplyLoadedPinStates();

private:
    static int SideIndex(DWORD dwAlignment);
    void RebuildSide(int side);
    void DockAtSide(CBasePane* pBar, DWORD side);

    static AFX_DOCK_TYPE m_dockModeGlobal;
    CWnd* m_pParentWnd = nullptr;
    DWORD m_dwEnabledDockingAlignment = 0;
    DWORD m_dwEnabledAutoHideAlignment = 0;
    std::vector<CBasePane*> m_panes;
    // Per side (left, top, right, bottom), outer edge first.
    std::array<std::vector<CBasePane*>, 4> m_sidePanes;
    std::array<CMFCAutoHideBar*, 4> m_autoHideBars{};
    std::array<CPaneDivider*, 4> m_dividers{};
    std::vector<CPaneFrameWnd*> m_miniFrames;
    std::vector<CBasePane*> m_ownedTabbedPanes;
    std::vector<CPaneFrameWnd*> m_discardedMiniFrames;
    // Cancels a scheduled sync when the manager goes.
    std::unique_ptr<QObject> m_syncContext;
    bool m_syncPending = false;
};
