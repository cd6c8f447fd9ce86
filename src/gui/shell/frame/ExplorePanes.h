#pragma once

#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/FMFCToolBar.h"

#include "gui/shell/panes/PaneNoticeView.h"
#include "gui/shell/panes/PaneTemplates.h"
#include "gui/shell/seams/ShellSeams.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>

using kez::shell::EExploreView;

class CRowFiles;

// The explore frame's panes by key, and the key base of the per-server result panes.
constexpr unsigned IDP_EXPLORE_SERVERS_AND_FOLDERS = 1;
constexpr unsigned IDP_EXPLORE_SEARCH = 2;
constexpr unsigned IDP_EXPLORE_SEARCH_RESULT_MAIN = 3;
constexpr unsigned IDP_EXPLORE_ADDONS = 4;
constexpr unsigned IDP_EXPLORE_SEARCH_RESULT_SERVER_BASE = 1000;

// The explore toolbars by key.
constexpr UINT IDT_EXPLORE_MAIN = 33700;
constexpr UINT IDT_EXPLORE_SERVERS_AND_FOLDERS = 33701;
constexpr UINT IDT_EXPLORE_FOLDERS_AND_FILES = 33702;
constexpr UINT IDT_EXPLORE_QUICK_SEARCH = 33703;
constexpr UINT IDT_EXPLORE_LAYOUT = 33704;

// The buttons of the main toolbar that show and hide panes 1, 2 and 4.
constexpr UINT ID_EXPLORE_TOGGLE_SERVERS_AND_FOLDERS = 33413;
constexpr UINT ID_EXPLORE_TOGGLE_SEARCH = 33524;
constexpr UINT ID_EXPLORE_TOGGLE_ADDONS = 33525;

// The buttons of the servers-and-folders (address), folders-and-files, layout and
// quick-search toolbars.
constexpr UINT ID_EXPLORE_ONE_LEVEL_UP = 33414;
constexpr UINT ID_EXPLORE_ADDRESS_LABEL = 33415;
constexpr UINT ID_EXPLORE_ADDRESS = 33416;
constexpr UINT ID_EXPLORE_GO_TO_ADDRESS = 33417;
constexpr UINT ID_EXPLORE_OBJECT_TYPE_LABEL = 33418;
constexpr UINT ID_EXPLORE_OBJECT_TYPE = 33419;
constexpr UINT ID_EXPLORE_PROJECTS_AND_FOLDERS = 33420;
constexpr UINT ID_EXPLORE_VIEW_TYPE = 33421;
constexpr UINT ID_EXPLORE_LAYOUT_LABEL = 33422;
constexpr UINT ID_EXPLORE_LAYOUT = 33423;
constexpr UINT ID_EXPLORE_SAVE_LAYOUT = 33424;
constexpr UINT ID_EXPLORE_SAVE_LAYOUT_AS = 33425;
constexpr UINT ID_EXPLORE_QUICK_SEARCH_LABEL = 33676;
constexpr UINT ID_EXPLORE_QUICK_SEARCH_SERVER = 33677;
constexpr UINT ID_EXPLORE_QUICK_SEARCH_TEXT = 33678;
constexpr UINT ID_EXPLORE_QUICK_SEARCH_START = 33679;

namespace kez::shell {
// The combined search-result pane's caption.
extern const wchar_t* const kSearchResultAllServersCaption;
// The add-ons pane's caption.
extern const wchar_t* const kAddOnsCaption;
// Creates the view the explore windows give for the kind, else an empty one.
CWnd* CreateExploreView(CFrameWnd* frame, EExploreView kind);
} // namespace kez::shell

// A plain frame with one explore view.
template <EExploreView Kind> class CVExploreViewFrame : public CVFrameWnd<CVPaneNoticeView>
{
protected:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override
    {
        m_viewManager.view = kez::shell::CreateExploreView(this, Kind);
        return m_viewManager.view ? TRUE : FALSE;
    }
};

// The search-result panes' inner frames: a status bar (213), no toolbar.
class CVExploreDockablePanesManagerSearchResultToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CFMFCToolBarNonFloatable, CFMFCStatusBar>
{
public:
    unsigned GetStatusBarId() override { return 213; }
};

// An inner frame with its status bar and one explore view.
template <EExploreView Kind>
class CVExploreInnerFrame
    : public CVFrameWndEx<CVPaneNoticeView, CVExploreDockablePanesManagerSearchResultToolBarAndStatusBar>,
      public CVFrameWndExInnerBase
{
public:
    CFMFCStatusBar* GetStatusBar() override
    {
        auto* manager = dynamic_cast<CVExploreDockablePanesManagerSearchResultToolBarAndStatusBar*>(GetPanesManager());
        return manager ? manager->GetStatusBarPane() : nullptr;
    }
    CMFCToolBar* GetToolBar() override
    {
        auto* manager = dynamic_cast<CVExploreDockablePanesManagerSearchResultToolBarAndStatusBar*>(GetPanesManager());
        return manager ? manager->GetToolBarPane() : nullptr;
    }

protected:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override
    {
        if (!m_pViewManager)
            return FALSE;
        m_pViewManager->view = kez::shell::CreateExploreView(this, Kind);
        return m_pViewManager->view ? TRUE : FALSE;
    }
};

// A pane whose caption survives the loading of a layout's docking state.
template <class Base> class TCaptionKeepingPane : public Base
{
public:
    explicit TCaptionKeepingPane(const wchar_t* defaultCaption) : m_defaultCaption(defaultCaption) {}

    void OnBeforeLoadState()
    {
        std::wstring caption;
        this->GetWindowText(caption);
        m_strCaption = caption.empty() ? (m_strCaption.empty() ? m_defaultCaption : m_strCaption) : caption;
    }
    void OnAfterLoadState()
    {
        if (!m_strCaption.empty())
            this->SetWindowText(m_strCaption.c_str());
    }

private:
    const wchar_t* m_defaultCaption;
    std::wstring m_strCaption;
};

class CVExploreDockablePaneServersAndFolders : public CVDockablePaneSimple<CVExploreViewFrame<EExploreView::eTree>>
{
public:
    ~CVExploreDockablePaneServersAndFolders() override = default;
};

class CVExploreDockablePaneSearch : public CVDockablePaneSimple<CVExploreViewFrame<EExploreView::eSearch>>
{
public:
    CVExploreDockablePaneSearch();
    ~CVExploreDockablePaneSearch() override;
    // From now on, each time the pane's window is shown and the user sees the pane (the
    // active tab, slid out or floating), the search form is told it is shown, and so made.
    void WatchShowing();
    // The search form is made when it is first shown or asked for, not at start-up.
    bool IsInnerWindowDeferred() const override { return true; }
    // The visibility hook: keeps whether the pane is visible; once shown, the search form
    // catches up.
    void OnVisibility(bool visible)
    {
        const bool shown = visible && !m_bVisible;
        m_bVisible = visible;
        if (shown)
            kez::shell::GetExploreSearch().OnSearchPaneShown();
    }
    bool IsMarkedVisible() const { return m_bVisible; }

private:
    bool m_bVisible = false;
    std::unique_ptr<QObject> m_showWatch;
};

class CVExploreDockablePaneSearchResultMain
    : public TCaptionKeepingPane<CVDockablePaneSimple<CVExploreInnerFrame<EExploreView::eSearchResultMain>>>
{
public:
    CVExploreDockablePaneSearchResultMain() : TCaptionKeepingPane(kez::shell::kSearchResultAllServersCaption) {}
    ~CVExploreDockablePaneSearchResultMain() override = default;
};

namespace kez::shell {
// The view of the add-ons pane, as far as the pane drives it.
class IAssignedAddOnsPaneView
{
public:
    virtual ~IAssignedAddOnsPaneView() = default;
    // The pane became visible (it shows objects at once from now on and catches up on the one
    // selected meanwhile) or hidden (selections are only remembered).
    virtual void OnPaneShown(bool shown) = 0;
    // The explorer's single selection; caption gets the server's name when the server changes.
    virtual void ShowObject(const CRowFiles& row, const std::wstring& search, CWnd* caption) = 0;
};
} // namespace kez::shell

class CVAssignedAddOnsDockablePane
    : public TCaptionKeepingPane<CVDockablePane<CVExploreViewFrame<EExploreView::eAddOns>>>
{
public:
    CVAssignedAddOnsDockablePane() : TCaptionKeepingPane(kez::shell::kAddOnsCaption) {}
    ~CVAssignedAddOnsDockablePane() override = default;

    // The main frame's idle pass: tells the view when the pane becomes visible or hidden.
    void OnVisibility(bool visible)
    {
        if (visible == m_bShown)
            return;
        kez::shell::IAssignedAddOnsPaneView* view = GetPaneView();
        if (visible && !view)
            return;
        m_bShown = visible;
        if (view)
            view->OnPaneShown(visible);
    }
    bool IsMarkedShown() const { return m_bShown; }
    // Shows the object in the pane's view now, or keeps it pending while the pane is hidden.
    void ShowObject(const CRowFiles& row, const std::wstring& search)
    {
        if (kez::shell::IAssignedAddOnsPaneView* view = GetPaneView())
            view->ShowObject(row, search, this);
    }
    // The view in the pane's frame; null while there is none.
    kez::shell::IAssignedAddOnsPaneView* GetPaneView() const
    {
        auto* frame = GetInnerFrame();
        return frame ? dynamic_cast<kez::shell::IAssignedAddOnsPaneView*>(frame->GetViewWnd()) : nullptr;
    }

private:
    bool m_bShown = false;
};

// The result of one server's search; it never takes part in saved docking state.
class CVExploreDockablePaneSearchResultServer
    : public CVDockablePaneSimple<CVExploreInnerFrame<EExploreView::eSearchResultServer>>
{
public:
    ~CVExploreDockablePaneSearchResultServer() override = default;
    BOOL SaveState(LPCWSTR = nullptr, int = -1, UINT = static_cast<UINT>(-1)) override { return TRUE; }
    BOOL LoadState(LPCWSTR = nullptr, int = -1, UINT = static_cast<UINT>(-1)) override { return TRUE; }
};

// The explore frame's manager: five toolbars in one top row and the four fixed panes.
// It owns the toolbars.
class CVExploreDockablePanesManager : public CVDockablePanesManagerBase
{
public:
    ~CVExploreDockablePanesManager() override;

    bool DoCreateDockablePanes(CFrameWndEx* frame) override;

    // The toolbar of the key; null for a null manager or a key without one.
    static CMFCToolBar* GetToolBar(const CVExploreDockablePanesManager* manager, UINT key);
    static CMFCToolBar* GetToolBarMain(const CVExploreDockablePanesManager* manager);
    static CMFCToolBar* GetToolBarServersAndFolders(const CVExploreDockablePanesManager* manager);
    static CMFCToolBar* GetToolBarFoldersAndFiles(const CVExploreDockablePanesManager* manager);
    static CMFCToolBar* GetToolBarQuickSearch(const CVExploreDockablePanesManager* manager);
    static CMFCToolBar* GetToolBarLayout(const CVExploreDockablePanesManager* manager);

    const std::map<UINT, CMFCToolBar*>& GetToolBars() const { return m_toolBars; }

private:
    bool CreateToolBars(CFrameWndEx* frame);
    template <class Pane>
    Pane* CreatePane(CFrameWndEx* frame, unsigned key, const wchar_t* caption, CSize size, UINT id, DWORD style,
                     UINT icon, CSize minSize);

    std::map<UINT, CMFCToolBar*> m_toolBars;
};

// The per-server search-result panes, made on request while a search over several
// servers runs.
class CVExploreDockablePanesManagerForSearchResultsServer : public CVDockablePanesManagerBase
{
public:
    ~CVExploreDockablePanesManagerForSearchResultsServer() override = default;

    // A new pane, neither docked nor shown, under the key server id + 1000; null when it
    // cannot be made.
    CVExploreDockablePaneSearchResultServer* CreateDockablePaneSearchResultServer(CFrameWndEx* parent,
                                                                                  const unsigned short& serverId,
                                                                                  const std::wstring& serverName,
                                                                                  bool iconView);
};
