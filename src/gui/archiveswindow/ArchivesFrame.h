#pragma once

#include "gui/archiveswindow/search/FreeTextSearchHistory.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/shell/panes/DockablePanesManagerStandard.h"
#include "gui/shell/panes/FrameWndExStandard.h"
#include "gui/shell/panes/PanesManager.h"

#include <cstddef>
#include <deque>
#include <string>

class CVArchivesDockablePaneSearchResultMain;
class CVArchivesFrameInner;
class CVArchivesFrameSearch;
class CVArchivesViewSearch;
class CVArchivesToolBarObjectTypesAndViewType;
class CVArchivesView;
class CVArchivesViewDetails;
class CVArchivesViewFilter;
class CVDockablePaneBase;

// The four panes docked around the archives window's content list, kept by id.
class CVArchivesDockablePanesManager : public CVDockablePanesManagerStandard
{
public:
    enum EPane : unsigned
    {
        ePaneFilter = 1,
        ePaneDetails = 2,
        ePaneSearch = 3,
        ePaneSearchResult = 4,
    };

    // The panes' window ids.
    static constexpr UINT kIdPaneFilter = 623;
    static constexpr UINT kIdPaneSearch = 624;
    static constexpr UINT kIdPaneDetails = 622;
    static constexpr UINT kIdPaneSearchResult = 625;

    ~CVArchivesDockablePanesManager() override;
    // The archive tree (left) with the search pane as a tab behind it, the details (right)
    // and the hidden search result (bottom); false as soon as one cannot be made.
    bool DoCreateDockablePanes(CFrameWndEx* frame) override;
};

// The inner frame's main toolbar (631), the object-type toolbar (632) and the status bar (630).
class CVArchivesDockablePanesManagerToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CVExploreToolBarsBase, CFMFCStatusBar>
{
public:
    static constexpr UINT kIdObjectTypeToolBar = 632;
    static constexpr UINT kObjectTypeToolBarResourceId = 618;
    // The status bar's panes: the list's text, and its progress bar.
    static constexpr int kProgressPaneWidth = 160;

    ~CVArchivesDockablePanesManagerToolBarAndStatusBar() override;
    // The main toolbar and the status bar, then the object-type toolbar left of the main
    // toolbar; false when one of them cannot be made.
    bool DoCreateDockablePanes(CFrameWndEx* frame) override;
    bool SetStatusBarIndicators() override;
    unsigned GetToolBarId() override { return 631; }
    unsigned GetToolBarResourceId() override { return 909; }
    unsigned GetStatusBarId() override { return 630; }

    // Null before the bars exist.
    CVArchivesToolBarObjectTypesAndViewType* GetObjectTypeToolBar() const { return m_pObjectTypeToolBar; }

private:
    CVArchivesToolBarObjectTypesAndViewType* m_pObjectTypeToolBar = nullptr;
};

// The archives window inside the main frame's archives pane: its client holds the inner frame
// with the content list; the archive tree, search, details and search-result panes dock around
// it. Every link below answers null when one step is missing. UI thread only.
class CVArchivesFrame : public CVFrameWndExStandard<CVArchivesView, CVArchivesDockablePanesManager,
                                                    CVArchivesDockablePanesManagerToolBarAndStatusBar>
{
    DECLARE_DYNCREATE(CVArchivesFrame)

public:
    CVArchivesFrame();
    ~CVArchivesFrame() override;

    // The frame of a window inside the archives window (itself, a pane's view, the content list).
    static CVArchivesFrame* FindFrameOf(CWnd* window);

    CVDockablePaneBase* GetArchivesPane(unsigned id);
    // The view of pane id when it is a CVFrameWnd's view.
    CWnd* GetPaneView(unsigned id);
    CVArchivesViewFilter* GetViewFilter();
    CVArchivesViewDetails* GetViewDetails();
    CVArchivesFrameSearch* GetSearchFrame();
    CVArchivesViewSearch* GetSearchView();
    CVArchivesDockablePaneSearchResultMain* GetSearchResultPane();
    CVArchivesFrameInner* GetArchivesInnerFrame();
    CVArchivesView* GetContentView();
    CVArchivesToolBarObjectTypesAndViewType* GetObjectTypeToolBar();
    CFMFCStatusBar* GetContentStatusBar();

    // Switched on while the main frame's archives pane is visible: on fills the archive
    // tree (and loads the search history), off stops every archive job thread and empties
    // the tree (and saves the history). A call that changes nothing does nothing.
    void SetActive(bool active);
    bool IsActive() const { return m_bActive; }

    // Shows the search pane in front when it is not visible, hides it otherwise.
    void ToggleSearchPane();
    bool IsSearchPaneVisible();
    // Opens the search for the archive tree's selection, or for all archives.
    void SearchIn(bool allArchives);
    // Opens the search for the archive or folder item, or for all archives; nothing for no
    // item without allArchives.
    void PrepareSearchIn(HTREEITEM item, bool allArchives);

    // Shift+Ctrl+E, Ctrl+S and F3 (with Shift: all archives) first, then the keys of the base.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The search-result pane keeps its caption across a load of the docking state.
    void OnBeforeLoadState();
    void OnAfterLoadState();

    SFreeTextSearchHistory& GetSearchHistory() { return m_searchHistory; }
    const SFreeTextSearchHistory& GetSearchHistory() const { return m_searchHistory; }

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void OnDestroy();

    // The switch's work on the archive tree: switched on, the history is loaded and the
    // tree fills itself; switched off, the history is saved and the tree is emptied.
    virtual void OnSwitchedOn(CVArchivesViewFilter& tree);
    virtual void OnSwitchedOff(CVArchivesViewFilter& tree);

    SFreeTextSearchHistory m_searchHistory;
    bool m_bActive = false;

    DECLARE_MESSAGE_MAP()
};

// The inner frame: the content list with the two toolbars and the status bar.
class CVArchivesFrameInner : public CVFrameWndExInnerStandard<CVArchivesView, CVArchivesFrame,
                                                              CVArchivesDockablePanesManagerToolBarAndStatusBar>
{
    DECLARE_DYNCREATE(CVArchivesFrameInner)

public:
    using InnerBase =
        CVFrameWndExInnerStandard<CVArchivesView, CVArchivesFrame, CVArchivesDockablePanesManagerToolBarAndStatusBar>;

    ~CVArchivesFrameInner() override;

    CVArchivesDockablePanesManagerToolBarAndStatusBar* GetBarsManager();
    // The outer frame; null while the inner frame sits in none.
    CVArchivesFrame* GetArchivesFrame();

    // The archive tree and search panes' tips, those of the object-type toolbar, then the base's.
    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;

protected:
    void OnToggleSearchPane();
    void OnUpdateToggleSearchPane(CCmdUI* pCmdUI);
    void OnObjectTypeSelected();
    void OnProjectsAndFolders();
    void OnViewType();
    void OnUpdateObjectTypeChoice(CCmdUI* pCmdUI);
    void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};

namespace kez::archiveswindow {

// The commands of the archives window beyond the standard toggles.
inline constexpr UINT kIdToggleSearchPane = 33395;
inline constexpr UINT kIdObjectTypeLabel = 33418;
inline constexpr UINT kIdObjectType = 33419;
inline constexpr UINT kIdProjectsAndFolders = 33420;
inline constexpr UINT kIdViewType = 33421;
inline constexpr UINT kMainToolBarResourceId = 909;

// The search-result pane's caption.
extern const wchar_t* const kSearchResultCaption;

// The archives window in the application's main frame; null when a link is missing.
CVArchivesFrame* GetArchivesFrameOfApp();

} // namespace kez::archiveswindow
