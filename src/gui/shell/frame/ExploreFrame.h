#pragma once

#include "gui/shell/frame/ExplorePanes.h"

// The main frame's client: the explorer. Its view is the folders-and-files list, its
// panes manager makes five toolbars and the tree, search, add-ons and combined result
// panes, a second manager keeps the per-server result panes, and it has a three-part
// status bar. Other windows reach its panes through the static accessors, which accept a
// missing frame.
class CVExploreFrame : public CVFrameWndEx<CVPaneNoticeView, CVExploreDockablePanesManager>
{
    DECLARE_DYNCREATE(CVExploreFrame)

public:
    static constexpr UINT kStatusBarId = 210;

    CVExploreFrame();
    ~CVExploreFrame() override;

    static CVExploreDockablePaneServersAndFolders* GetPaneServersAndFolders(CVExploreFrame* frame);
    // The tree inside pane 1; null when a link is missing.
    static CWnd* GetViewServersAndFolders(CVExploreFrame* frame);
    static CVExploreDockablePaneSearch* GetDockablePaneSearch(CVExploreFrame* frame);
    static CVExploreDockablePaneSearchResultMain* GetSearchResultMainPane(CVExploreFrame* frame);
    static CVAssignedAddOnsDockablePane* GetAssignedAddOnsPane(CVExploreFrame* frame);
    static CVExploreDockablePaneSearchResultServer* GetPaneSearchResultServer(CVExploreFrame* frame,
                                                                              unsigned short serverId);
    static CVExploreDockablePanesManager* GetExplorePanesManager(CVExploreFrame* frame);

    // Whether commands that create deploy tasks are offered for the server: not for the
    // local host, and only with more than one logged-in server that counts.
    static bool CanAnyKindOfDeployTaskBeCreated(const unsigned short& serverId, bool requireConnected);

    // Reloads the list, the tree and the search form.
    void RefreshExplorer();
    // Around loading a layout's docking state: panes 3 and 4 keep their captions.
    void OnBeforeLoadState();
    void OnAfterLoadState();
    // Tells the search pane whether it is visible now; a running search stops when the search
    // pane went while no result pane shows.
    // Tells the add-ons pane whether it is visible now.
    void NotifyAddOnsPaneVisibility();
    void NotifySearchPaneVisibility();
    // Whether the combined or a per-server search-result pane is visible.
    bool IsAnySearchResultPaneVisible() const;

    // Shows pane 1, 2 or 4 when hidden and hides it when visible, then sets the main
    // toolbar's button of the pane to the new state.
    void TogglePane(unsigned key);

    CVExploreDockablePanesManagerForSearchResultsServer& GetSearchResultsServerManager()
    {
        return m_managerSearchResultsServer;
    }
    CFMFCStatusBar& GetStatusBar() { return m_wndStatusBar; }

    // The tips of the five toolbars' buttons for the current state of the panes, the
    // folders-and-files toolbar, the layout and the search; FALSE for ids without one.
    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;

    // The view, the frame and the application first; then each of the five toolbars, which
    // carry out and update their own buttons' commands and combo notifications.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);

    void OnTogglePaneServersAndFolders();
    void OnTogglePaneSearch();
    void OnTogglePaneAddOns();
    void OnUpdateTogglePaneServersAndFolders(CCmdUI* pCmdUI);
    void OnUpdateTogglePaneSearch(CCmdUI* pCmdUI);
    void OnUpdateTogglePaneAddOns(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    CVDockablePaneBase* GetPaneWithWindow(unsigned key) const;
    bool IsPaneVisible(unsigned key) const;
    // The checked state of the button on the folders-and-files toolbar; whenMissing
    // without the toolbar or the button.
    bool IsFoldersAndFilesButtonChecked(UINT buttonId, bool whenMissing) const;
    void UpdateToggle(CCmdUI* pCmdUI, unsigned key, UINT buttonId);

    CVExploreDockablePanesManagerForSearchResultsServer m_managerSearchResultsServer;
    CFMFCStatusBar m_wndStatusBar;
};
