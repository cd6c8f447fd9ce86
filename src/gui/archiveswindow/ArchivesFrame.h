#pragma once

#include "gui/controls/FMFCStatusBar.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/shell/panes/DockablePanesManagerStandard.h"
#include "gui/shell/panes/FrameWndExStandard.h"
#include "gui/shell/panes/PanesManager.h"

#include <deque>
#include <string>

class CVArchivesFrameInner;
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

    ~CVArchivesDockablePanesManager() override;
    bool DoCreateDockablePanes(CFrameWndEx* frame) override;
};

// The inner frame's main toolbar (631), the object-type toolbar (632) and the status bar (630).
class CVArchivesDockablePanesManagerToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CVExploreToolBarsBase, CFMFCStatusBar>
{
public:
    ~CVArchivesDockablePanesManagerToolBarAndStatusBar() override;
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
    CVArchivesFrameInner* GetArchivesInnerFrame();
    CVArchivesView* GetContentView();
    CVArchivesToolBarObjectTypesAndViewType* GetObjectTypeToolBar();
    CFMFCStatusBar* GetContentStatusBar();

    // Switched on while the main frame's archives pane is visible.
    void SetActive(bool active);
    bool IsActive() const { return m_bActive; }

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

    std::deque<std::wstring> m_dequeSearchHistory;
    bool m_bActive = false;
};

// The inner frame: the content list with the two toolbars and the status bar.
class CVArchivesFrameInner : public CVFrameWndExInnerStandard<CVArchivesView, CVArchivesFrame,
                                                              CVArchivesDockablePanesManagerToolBarAndStatusBar>
{
    DECLARE_DYNCREATE(CVArchivesFrameInner)

public:
    ~CVArchivesFrameInner() override;

    CVArchivesDockablePanesManagerToolBarAndStatusBar* GetBarsManager();
};
