#pragma once

#include "gui/platform/ui/DockablePane.h"

#include <QMetaObject>
#include <QPointer>

#include <vector>

class QTabBar;

// The tab strip of a group of panes: the tab bar the main window shows for the group.
// Tab numbers follow the strip's order; the strip may not exist while the group has a
// single visible tab.
class CMFCBaseTabCtrl : public CObject
{
    DECLARE_DYNAMIC(CMFCBaseTabCtrl)

public:
    explicit CMFCBaseTabCtrl(CBaseTabbedPane* pOwner = nullptr);
    ~CMFCBaseTabCtrl() override;

    virtual int GetTabsNum() const;
    virtual int GetVisibleTabsNum() const;
    // -1 when the group shows no tab.
    virtual int GetActiveTab() const;
    virtual BOOL SetActiveTab(int iTab);
    // The pane window of the tab; null for a number out of range.
    virtual CWnd* GetTabWnd(int iTab) const;
    virtual CWnd* GetActiveWnd() const;
    // -1 when no tab shows the window.
    virtual int GetTabFromHwnd(HWND hwnd) const;
    virtual BOOL GetTabLabel(int iTab, std::wstring& strLabel) const;
    virtual BOOL IsTabVisible(int iTab) const;
    virtual BOOL ShowTab(int iTab, BOOL bShow = TRUE, BOOL bRecalcLayout = TRUE, BOOL bActivate = FALSE);
    // Colours each tab from the visual manager's tab colours.
    virtual void EnableAutoColor(BOOL bEnable = TRUE) { m_bIsAutoColor = bEnable; }
    BOOL IsAutoColor() const { return m_bIsAutoColor; }
    virtual void SetLocation(AFX_TAB_LOCATION location);
    AFX_TAB_LOCATION GetLocation() const { return m_location; }

    // The main window's tab bar for the group; null while there is none.
    QTabBar* GetTabBar() const;
    CBaseTabbedPane* GetOwner() const { return m_pOwner; }

protected:
    CBaseTabbedPane* m_pOwner = nullptr;
    BOOL m_bIsAutoColor = FALSE;
    AFX_TAB_LOCATION m_location = LOCATION_BOTTOM;
};

// The strip with the look chosen by the tabbed panes' style.
class CMFCTabCtrl : public CMFCBaseTabCtrl
{
    DECLARE_DYNAMIC(CMFCTabCtrl)

public:
    using CMFCBaseTabCtrl::CMFCBaseTabCtrl;
    AFX_TAB_STYLE GetStyle() const { return m_style; }
    void ModifyTabStyle(AFX_TAB_STYLE style) { m_style = style; }

private:
    AFX_TAB_STYLE m_style = STYLE_3D;
};

// A group of panes shown as tabs in one place. The group's panes keep their own dock
// widgets, tabified in the main window; the tabbed pane is their common window and the
// place the group docks, floats and hides as one.
class CBaseTabbedPane : public CDockablePane
{
    DECLARE_DYNAMIC(CBaseTabbedPane)

public:
    explicit CBaseTabbedPane(BOOL bAutoDestroy = FALSE);
    ~CBaseTabbedPane() override;

    // Creates the group's window under the frame.
    virtual BOOL CreateGroup(CWnd* pParentWnd, UINT nID, DWORD dwStyle);

    virtual BOOL AddTab(CWnd* pNewBar, BOOL bVisible = TRUE, BOOL bSetActive = TRUE, BOOL bDetachable = TRUE);
    // The pane leaves the group; a group left with one pane keeps it.
    virtual BOOL RemovePane(CWnd* pBar);
    virtual BOOL ShowTab(CWnd* pBar, BOOL bShow, BOOL bDelay, BOOL bActivate);
    virtual int GetTabsNum() const;
    virtual int GetVisibleTabsNum() const;
    // The pane of a tab in the group's own order; null when out of range.
    virtual CWnd* GetTabWnd(int nTab) const;
    virtual CWnd* FindPaneByID(UINT uBarID) const;
    virtual CMFCBaseTabCtrl* GetUnderlyingWindow() const { return m_pTabWnd; }
    // The first pane of the group (the tab order's start); null for an empty group.
    CDockablePane* GetFirstPane() const;
    // Told when tab wParam became the active tab.
    virtual LRESULT OnChangeActiveTab(WPARAM wParam, LPARAM lParam);
    // The panes' ids in tab order, for the saved state.
    std::vector<UINT> GetPaneIds() const;
    BOOL IsAutoDestroy() const { return m_bAutoDestroy; }

    void ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate) override;
    BOOL IsVisible() const override;
    BOOL FloatPane(CRect rectFloat, AFX_DOCK_METHOD dockMethod = DM_UNKNOWN, bool bShow = true) override;
    BOOL DockToFrameWindow(DWORD dwAlignment, LPCRECT lpRect = nullptr, DWORD dwDockFlags = DT_DOCK_LAST,
                           CBasePane* pRelativeBar = nullptr, int nRelativeIndex = -1,
                           BOOL bOuterEdge = FALSE) override;
    BOOL IsTabbed() const override { return FALSE; }
    QWidget* GetDockingWidget() const override;
    BOOL CanAcceptPane(const CBasePane* pBar) const override;

    // For the strip.
    const std::vector<CDockablePane*>& GetPanes() const { return m_panes; }
    void OnTabBarCurrentChanged(int index);
    // Counts a pane the main window already shows in the group as one of its tabs.
    void AdoptTab(CDockablePane* pPane);

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"TabbedPane"; }
    void ConnectTabBar();

    std::vector<CDockablePane*> m_panes;
    CMFCBaseTabCtrl* m_pTabWnd = nullptr;
    BOOL m_bAutoDestroy = FALSE;
    QMetaObject::Connection m_tabBarConnection;
    QPointer<QTabBar> m_connectedTabBar;
};

// The tabbed pane the docking engine makes when panes are tabbed together.
class CTabbedPane : public CBaseTabbedPane
{
    DECLARE_SERIAL(CTabbedPane)

public:
    explicit CTabbedPane(BOOL bAutoDestroy = FALSE);
    ~CTabbedPane() override;

    // Tabs of every tabbed pane sit above the panes.
    static BOOL m_bTabsAlwaysTop;
    // The look of the tabs of tabbed panes made from now on (and of all after ResetTabs).
    static AFX_TAB_STYLE m_StyleTabWnd;

    // Gives every tabbed pane the present style and location.
    static void ResetTabs();
    static void EnableTabAutoColor(BOOL bEnable = TRUE);
    static BOOL IsTabAutoColor() { return m_bTabAutoColor; }

private:
    static BOOL m_bTabAutoColor;
};
