/*
 * Builds what surrounds the explorer's view: DoCreateDockablePanes makes the toolbars and then the
 * fixed panes, while per-server result panes are made one at a time on request. The order of
 * creation matters, because toolbars and panes are placed relative to ones already docked.
 * Toolbars are held as raw pointers in m_toolBars and deleted with the manager; panes are
 * registered by key through AddPane. A small Qt watcher on the search pane reports when the user
 * really sees it, so that the search form can be made late.
 */
#include "gui/shell/frame/ExplorePanes.h"

#include <QDockWidget>
#include <QEvent>
#include <QWidget>

#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/TabbedPane.h"
#include "gui/platform/ui/ToolBarTemplate.h"

#include <memory>

namespace kez::shell {

// Used both when the panes are created and as the defaults of TCaptionKeepingPane, so a pane that
// has no caption when a layout is loaded falls back to its first one.
const wchar_t* const kSearchResultAllServersCaption = L"Search result (All servers)";
const wchar_t* const kAddOnsCaption = L"Add-ons";

CWnd* CreateExploreView(CFrameWnd* frame, EExploreView kind)
{
    // Without a class for the kind, the notice view takes its place, so the frame still gets a
    // view.
    const CRuntimeClass* viewClass = GetExploreWindows().GetViewClass(kind);
    return CreateViewOfClass(frame, viewClass ? viewClass : RUNTIME_CLASS(CVPaneNoticeView));
}

} // namespace kez::shell

namespace {

// TBSTYLE_FLAT with 0x0010; child, visible, top bar, dynamic size.
constexpr DWORD kToolBarControlStyle = 0x0810;
constexpr DWORD kToolBarStyle = 0x50002804;
constexpr DWORD kToolBarDocking = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr DWORD kPaneTabbedStyle = 0x20;
constexpr DWORD kPaneControlBarStyle = 0x0F;

// The key is the toolbar's place in m_toolBars, windowId its control id, and resourceId has to
// match one of the template registrars below, from which the buttons come.
struct SToolBarRow
{
    UINT key;
    UINT windowId;
    UINT resourceId;
    const wchar_t* text;
};

// In the order they are made; the top row reads the same from the left.
constexpr SToolBarRow kToolBars[] = {
    {IDT_EXPLORE_MAIN, 216, 623, L"Main"},
    {IDT_EXPLORE_SERVERS_AND_FOLDERS, 211, 617, L"Servers and folders"},
    {IDT_EXPLORE_FOLDERS_AND_FILES, 212, 618, L"Folders and files"},
    {IDT_EXPLORE_QUICK_SEARCH, 214, 730, L"Quick search"},
    {IDT_EXPLORE_LAYOUT, 217, 624, L"Layout"},
};

// The buttons of the explore toolbars' resources (0: a separator); the quick-search strip
// ends in the start button's cancel face.
const kez::ui::CToolBarTemplateRegistrar g_toolBarMain(623, {{33413, 33524, 0, 33525, 33526}});
// The numbers repeat the ID_EXPLORE_ constants of the header, here 33414 for one level up, a
// separator, then 33415 to 33417 for the address controls. A changed constant has to be changed
// here too.
const kez::ui::CToolBarTemplateRegistrar g_toolBarServersAndFolders(617, {{33414, 0, 33415, 33416, 33417}});
const kez::ui::CToolBarTemplateRegistrar g_toolBarFoldersAndFiles(618, {{33418, 33419, 0, 33420, 0, 33421}});
const kez::ui::CToolBarTemplateRegistrar g_toolBarQuickSearch(730, {{33676, 33677, 33678, 33679}, 0, 1});
const kez::ui::CToolBarTemplateRegistrar g_toolBarLayout(624, {{33422, 33423, 33424, 33425}});

// Needs a pane whose window exists, since the icon is set by a message; callers therefore use it
// after Create.
void SetSmallIcon(CWnd& pane, UINT iconId)
{
    const HICON icon = LoadImageIcon(iconId, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    pane.SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

} // namespace

// Also frees toolbars whose creation failed halfway, because they enter the map before their
// windows are made.
CVExploreDockablePanesManager::~CVExploreDockablePanesManager()
{
    for (auto& [key, toolBar] : m_toolBars)
        delete toolBar;
    m_toolBars.clear();
}

bool CVExploreDockablePanesManager::CreateToolBars(CFrameWndEx* frame)
{
    for (const SToolBarRow& row : kToolBars) {
        // The explore windows may supply a toolbar with behaviour of its own for the key;
        // otherwise a plain one is used.
        CMFCToolBar* toolBar = kez::shell::GetExploreWindows().NewToolBar(row.key);
        if (!toolBar)
            toolBar = new (std::nothrow) CFMFCToolBar;
        if (!toolBar)
            return false;
        // From here the map owns the toolbar, so the failure returns below need no delete. A key
        // already taken leaves the new toolbar outside the map, and it has to be deleted here.
        if (!m_toolBars.emplace(row.key, toolBar).second) {
            delete toolBar;
            return false;
        }
        if (!toolBar->CreateEx(frame, kToolBarControlStyle, kToolBarStyle, CRect(1, 1, 1, 1), row.windowId) ||
            !toolBar->LoadToolBar(row.resourceId, 0, 0, TRUE))
            return false;
        toolBar->SetWindowText(row.text);
        toolBar->EnableDocking(kToolBarDocking);
    }
    // The row is built from right to left, as each toolbar is docked to the left of one already in
    // place. Layout goes first and Main last, which gives Main, Servers and folders, Folders and
    // files, Quick search, Layout.
    CMFCToolBar* layout = m_toolBars[IDT_EXPLORE_LAYOUT];
    frame->DockPane(layout, AFX_IDW_DOCKBAR_TOP);
    frame->DockPaneLeftOf(m_toolBars[IDT_EXPLORE_QUICK_SEARCH], layout);
    frame->DockPaneLeftOf(m_toolBars[IDT_EXPLORE_FOLDERS_AND_FILES], m_toolBars[IDT_EXPLORE_QUICK_SEARCH]);
    frame->DockPaneLeftOf(m_toolBars[IDT_EXPLORE_SERVERS_AND_FOLDERS], m_toolBars[IDT_EXPLORE_FOLDERS_AND_FILES]);
    frame->DockPaneLeftOf(m_toolBars[IDT_EXPLORE_MAIN], m_toolBars[IDT_EXPLORE_SERVERS_AND_FOLDERS]);
    return true;
}

// Makes, registers and returns one fixed pane, or returns null. The unique_ptr deletes the pane on
// every failure path, including a refused AddPane, and lets go only once the manager has taken it.
template <class Pane>
Pane* CVExploreDockablePanesManager::CreatePane(CFrameWndEx* frame, unsigned key, const wchar_t* caption, CSize size,
                                                UINT id, DWORD style, UINT icon, CSize minSize)
{
    auto pane = std::unique_ptr<Pane>(new (std::nothrow) Pane);
    if (!pane)
        return nullptr;
    if (!pane->Create(caption, frame, size, TRUE, id, style, kPaneTabbedStyle, kPaneControlBarStyle))
        return nullptr;
    SetSmallIcon(*pane, icon);
    pane->EnableDocking(CBRS_ALIGN_ANY);
    pane->SetMinSize(minSize);
    Pane* created = pane.get();
    if (!AddPane(key, created))
        return nullptr;
    pane.release();
    return created;
}

namespace {

// Tells the search pane, after its window was shown, whether the user sees it now.
class CShowWatch : public QObject
{
public:
    // The reference stays valid because the pane owns its watcher through m_showWatch.
    explicit CShowWatch(CVExploreDockablePaneSearch& pane) : m_pane(pane) {}

    // After the present call, when the pane is seen then.
    void Queue()
    {
        // Queued so that the check runs after the present show or tab change has finished. Qt
        // drops the call if the watcher is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Tested at the time of the call, as the pane may have been hidden or closed
                // since. Several events can each queue a call, and OnVisibility reports too, so
                // one showing may be announced more than once.
                if (m_pane.GetSafeHwnd() && m_pane.IsPaneShown(true, true))
                    kez::shell::GetExploreSearch().OnSearchPaneShown();
            },
            Qt::QueuedConnection);
    }

protected:
    // Only listens: the event goes on to the widget as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            Queue();
        return QObject::eventFilter(watched, event);
    }

private:
    CVExploreDockablePaneSearch& m_pane;
};

} // namespace

CVExploreDockablePaneSearch::CVExploreDockablePaneSearch() = default;
CVExploreDockablePaneSearch::~CVExploreDockablePaneSearch() = default;

// Needs the pane's widget, so it has no effect before Create; a second call is ignored, which
// keeps events from being reported twice.
void CVExploreDockablePaneSearch::WatchShowing()
{
    QWidget* widget = GetWidget();
    if (!widget || m_showWatch)
        return;
    auto watch = std::make_unique<CShowWatch>(*this);
    widget->installEventFilter(watch.get());
    // A tab the user makes current shows no window: only its dock widget tells.
    if (QDockWidget* dock = GetDockWidget()) {
        CShowWatch* queued = watch.get();
        // The watcher is the context object of the connection, so the connection ends with it and
        // the captured pointer is not used afterwards.
        QObject::connect(dock, &QDockWidget::visibilityChanged, queued, [queued](bool visible) {
            if (visible)
                queued->Queue();
        });
    }
    m_showWatch = std::move(watch);
}

// Stops at the first failure. Toolbars and panes made up to then stay registered.
bool CVExploreDockablePanesManager::DoCreateDockablePanes(CFrameWndEx* frame)
{
    if (!frame || !CreateToolBars(frame))
        return false;

    auto* tree = CreatePane<CVExploreDockablePaneServersAndFolders>(frame, IDP_EXPLORE_SERVERS_AND_FOLDERS,
                                                                    L"Servers and folders", CSize(300, 200), 202,
                                                                    0x56001440, 656, CSize(300, 200));
    if (!tree)
        return false;
    frame->DockPane(tree);

    auto* search = CreatePane<CVExploreDockablePaneSearch>(frame, IDP_EXPLORE_SEARCH, L"Search", CSize(300, 204), 203,
                                                           0x56004140, 655, CSize(300, 200));
    if (!search)
        return false;
    // Set up before the pane is attached to the tab group, so that a showing caused by attaching
    // is noticed as well.
    search->WatchShowing();
    CDockablePane* tabbed = nullptr;
    search->AttachToTabWnd(tree, DM_SHOW, FALSE, &tabbed);
    // The tab group is a window apart from its two panes and gets the same minimum size as they
    // have.
    if (auto* tabbedPane = dynamic_cast<CPane*>(tabbed))
        tabbedPane->SetMinSize(CSize(300, 200));
    // The servers-and-folders tab stays the active one.
    tree->ShowPane(/*bShow=*/TRUE, /*bDelay=*/FALSE, /*bActivate=*/TRUE);

    auto* addOns = CreatePane<CVAssignedAddOnsDockablePane>(frame, IDP_EXPLORE_ADDONS, kez::shell::kAddOnsCaption,
                                                            CSize(360, 204), 205, 0x56004140, 654, CSize(360, 200));
    if (!addOns)
        return false;
    frame->DockPane(addOns);

    auto* result = CreatePane<CVExploreDockablePaneSearchResultMain>(
        frame, IDP_EXPLORE_SEARCH_RESULT_MAIN, kez::shell::kSearchResultAllServersCaption, CSize(400, 200), 204,
        0x56008240, 658, CSize(400, 200));
    if (!result)
        return false;
    frame->DockPane(result);
    return true;
}

CMFCToolBar* CVExploreDockablePanesManager::GetToolBar(const CVExploreDockablePanesManager* manager, UINT key)
{
    if (!manager)
        return nullptr;
    // Uses find, as operator[] would add a null entry for an unknown key.
    const auto found = manager->m_toolBars.find(key);
    return found == manager->m_toolBars.end() ? nullptr : found->second;
}

CMFCToolBar* CVExploreDockablePanesManager::GetToolBarMain(const CVExploreDockablePanesManager* manager)
{
    return GetToolBar(manager, IDT_EXPLORE_MAIN);
}

CMFCToolBar* CVExploreDockablePanesManager::GetToolBarServersAndFolders(const CVExploreDockablePanesManager* manager)
{
    return GetToolBar(manager, IDT_EXPLORE_SERVERS_AND_FOLDERS);
}

CMFCToolBar* CVExploreDockablePanesManager::GetToolBarFoldersAndFiles(const CVExploreDockablePanesManager* manager)
{
    return GetToolBar(manager, IDT_EXPLORE_FOLDERS_AND_FILES);
}

CMFCToolBar* CVExploreDockablePanesManager::GetToolBarQuickSearch(const CVExploreDockablePanesManager* manager)
{
    return GetToolBar(manager, IDT_EXPLORE_QUICK_SEARCH);
}

CMFCToolBar* CVExploreDockablePanesManager::GetToolBarLayout(const CVExploreDockablePanesManager* manager)
{
    return GetToolBar(manager, IDT_EXPLORE_LAYOUT);
}

CVExploreDockablePaneSearchResultServer*
CVExploreDockablePanesManagerForSearchResultsServer::CreateDockablePaneSearchResultServer(
    CFrameWndEx* parent, const unsigned short& serverId, const std::wstring& serverName, bool /*iconView*/)
{
    if (serverName.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (serverId == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    // Server 12 gets 1012, which serves as both the manager's key and the window id.
    const unsigned key = IDP_EXPLORE_SEARCH_RESULT_SERVER_BASE + serverId;
    // An existing pane is not returned: null also means that the server already has one, which
    // GetPaneSearchResultServer can find.
    if (GetPane(key))
        return nullptr;
    auto pane = std::unique_ptr<CVExploreDockablePaneSearchResultServer>(new (std::nothrow)
                                                                             CVExploreDockablePaneSearchResultServer);
    if (!pane || !pane->Create(serverName.c_str(), parent, CSize(100, 100), TRUE, key, 0x4600F040, kPaneTabbedStyle,
                               kPaneControlBarStyle))
        return nullptr;
    SetSmallIcon(*pane, 660);
    pane->EnableDocking(CBRS_ALIGN_ANY);
    AddPane(key, pane.get());
    // The pane is created under the bare server name and takes its full title here; for "host1"
    // that is "Search result 'host1'".
    pane->SetWindowText((L"Search result '" + serverName + L"'").c_str());
    return pane.release();
}
