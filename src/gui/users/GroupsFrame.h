#pragma once

#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/MinMaxInfo.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/shell/panes/PanesManager.h"
#include "gui/users/GroupsToolBar.h"
#include "gui/users/GroupsView.h"

#include <string>

// The groups window's bars: the toolbar (571, resource 725) and the status bar (570).
class CVGroupsDockablePanesManagerToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CVGroupsToolBar, CFMFCStatusBar>
{
public:
    static constexpr unsigned kStatusBarId = 570;

    unsigned GetToolBarId() override { return CVGroupsToolBar::kToolBarId; }
    unsigned GetToolBarResourceId() override { return CVGroupsToolBar::kToolBarResourceId; }
    unsigned GetStatusBarId() override { return kStatusBarId; }
};

// The groups window: a popup frame with its own taskbar button, owned by the main window,
// that exists at most once (managed window 717). Its client is the groups list; the
// toolbar's buttons and the keys reach the list's operations. The list is filled and
// follows the servers' changes only while the window is live (shown); hidden or closed it
// is emptied.
class CGroupsFrame : public CVFrameWndEx<CGroupsView, CVGroupsDockablePanesManagerToolBarAndStatusBar>,
                     public IVWindowManaged
{
public:
    static constexpr const wchar_t* kSection = L"settings\\groups";
    static constexpr const wchar_t* kLayoutKey = L"settings\\groups\\layout";
    static constexpr int kDefaultWidth = 800;
    static constexpr int kDefaultHeight = 600;
    static constexpr int kMinimumWidth = 532;
    static constexpr int kMinimumHeight = 148;
    static constexpr UINT kStatusPaneId1 = 141;
    static constexpr int kStatusPaneWidth2 = 140;

    CGroupsFrame();
    ~CGroupsFrame() override;

    // Opens the window, or brings the open one forward. A null parent is the main window.
    static void Display(CWnd* pParent);
    // The open groups window; null when there is none.
    static CGroupsFrame* FindOpen();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;

    // IVWindowManaged
    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;
    void OnMainFrameActivated() override;
    bool CanCloseOnExit() override { return true; }
    bool IsOpenForCommand(const unsigned* /*commandId*/) override { return true; }

    bool IsLive() const { return m_bLive; }
    CVGroupsToolBar* GetGroupsToolBar() const;
    CFMFCStatusBar* GetGroupsStatusBar() const;

    // The toolbar's commands.
    void OnSelchangeCbServer();
    void OnClickedPbNewGroup();
    void OnClickedPbEdit();
    void OnClickedPbDelete();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnClose();

    void OnUpdateCbServer(CCmdUI* pCmdUI);
    void OnUpdatePbNewGroup(CCmdUI* pCmdUI);
    void OnUpdatePbEdit(CCmdUI* pCmdUI);
    void OnUpdatePbDelete(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    // SelChangeServer, and the after-change hook when nothing changed, so that every
    // selection reads the list anew.
    void RefreshThroughCombo();

    bool m_bLive = false;
};
