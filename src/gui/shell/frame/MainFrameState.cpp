// The main frame's state per named layout: the frame, the frames inside its panes and the
// explorer below "layouts\<name>", completed from the clean layout where a section is
// missing or does not read; the monitor-servers frame; the tool windows of the last run.

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralStartup.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtility.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/WinAppEx.h"
#include "gui/shell/frame/ExploreLayoutToolBar.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/layouts/LayoutManagerAccess.h"
#include "gui/shell/seams/ArchivesWindowSeam.h"
#include "gui/shell/seams/DeployTaskWindowsSeam.h"
#include "gui/shell/seams/FeatureWindows.h"
#include "gui/shell/seams/JournalWindowSeam.h"
#include "gui/shell/seams/ShellSeams.h"

#include <QWidget>

using namespace kez::shell;

namespace {

// Needs a backslash put before it when joined to a layout key, while the next two names bring
// their own.
constexpr wchar_t kMainSection[] = L"main";
constexpr wchar_t kMonitorServersSection[] = L"\\monitorservers";
constexpr wchar_t kSubSection[] = L"\\sub";

// Ties a state window to its key name below the layout and to the control id by which GetStatePane
// finds its pane.
struct SStateWindow
{
    CMainFrame::EStateWindow window;
    const wchar_t* name;
    UINT paneId; // 0: the explore frame
};

// The names are part of the path of saved states, so a renamed entry no longer finds what was
// saved under its old name.
constexpr SStateWindow kStateWindows[] = {
    {CMainFrame::EStateWindow::eArchives, L"archives", IDP_MAIN_ARCHIVES},
    {CMainFrame::EStateWindow::eTasksFinished, L"tasksfinished", IDP_MAIN_DEPLOY_TASKS_FINISHED},
    {CMainFrame::EStateWindow::eTasksRunning, L"tasksrunning", IDP_MAIN_DEPLOY_TASKS_RUNNING},
    {CMainFrame::EStateWindow::eTasksScheduled, L"tasksscheduled", IDP_MAIN_DEPLOY_TASKS_SCHEDULED},
    {CMainFrame::EStateWindow::eJournal, L"journal", IDP_MAIN_JOURNAL},
    {CMainFrame::EStateWindow::eExplore, L"explore", 0},
};

bool IsDeployTaskStateWindow(CMainFrame::EStateWindow window)
{
    return window == CMainFrame::EStateWindow::eTasksFinished || window == CMainFrame::EStateWindow::eTasksRunning ||
           window == CMainFrame::EStateWindow::eTasksScheduled;
}

// The scheduled case leaves the switch and shares the last return with values outside the
// enumeration, so there is a result for any input.
CMainFrame::EStateWindow GetDeployTaskStateWindow(kez::shell::EDeployTaskWindow window)
{
    switch (window) {
    case kez::shell::EDeployTaskWindow::eFinished:
        return CMainFrame::EStateWindow::eTasksFinished;
    case kez::shell::EDeployTaskWindow::eRunning:
        return CMainFrame::EStateWindow::eTasksRunning;
    case kez::shell::EDeployTaskWindow::eScheduled:
        break;
    }
    return CMainFrame::EStateWindow::eTasksScheduled;
}

// A value without an entry gets the first one, archives, instead of an error. A new state window
// therefore needs its own row, or it would load and save under the archives name.
const SStateWindow& GetStateWindow(CMainFrame::EStateWindow window)
{
    for (const SStateWindow& entry : kStateWindows) {
        if (entry.window == window)
            return entry;
    }
    return kStateWindows[0];
}

std::wstring GetCleanLayoutKey()
{
    return CVLayoutManager::GetLayoutSection(kCleanLayoutName);
}

// Turns the application's save-state switch on for a forced save and back afterwards.
class CForcedSaveState
{
public:
    // The old value is taken in the initialiser list, before the body can change it. Without force
    // the switch stays as it was, and IsOn then reports the application's own setting.
    CForcedSaveState(CWinAppEx& app, bool force) : m_app(app), m_previous(app.m_bSaveState)
    {
        if (force)
            m_app.m_bSaveState = TRUE;
    }
    // Runs on early returns too, so a forced save cannot leave saving switched on.
    ~CForcedSaveState() { m_app.m_bSaveState = m_previous; }
    // A copy would put the switch back a second time, perhaps over a newer value.
    CForcedSaveState(const CForcedSaveState&) = delete;
    CForcedSaveState& operator=(const CForcedSaveState&) = delete;
    bool IsOn() const { return m_app.m_bSaveState != FALSE; }

private:
    CWinAppEx& m_app;
    BOOL m_previous;
};

// Reads the tool window's flag of the last exit; missing or unreadable counts as false.
bool ReadExplorerFlag(CRegistryUtility& key, const wchar_t* name)
{
    return key.GetBool(name, /*defaultValue=*/false, /*reportErrors=*/false, /*reportOpenErrors=*/false);
}

// Posted, not called, so the window opens once the message loop gets to the command, after the
// restoring loop. Nothing is posted when the monitor is not available, which spares the user the
// message box of OpenMonitorServers at start-up.
void PostOpenMonitorServers(CMainFrame& frame)
{
    if (GetMonitorServersFrame().IsAvailable())
        frame.PostMessage(WM_COMMAND, ID_TOOLS_MONITOR_SERVERS, 0);
}

// A feature window opens at start-up only when it is built; the post reaches the menu's
// command, so it opens as from the menu.
template <UINT Command> void PostOpenFeatureWindow(CMainFrame& frame)
{
    if (GetFeatureWindows().IsAvailable(Command))
        frame.PostMessage(WM_COMMAND, Command, 0);
}

// The flag is the registry value SaveExplorerSettings writes, option is the setting that opens the
// window at start-up, and onlyIfLastOpened narrows that to a window whose flag is set.
struct SToolWindow
{
    UINT command;
    const wchar_t* flag;
    unsigned option;
    unsigned onlyIfLastOpened;
    void (*open)(CMainFrame& frame);
};

// In the order they are restored.
constexpr SToolWindow kToolWindows[] = {
    {ID_VIEW_ACTIVE_SESSIONS, CMainFrame::kShowActiveSessions, COptionsGeneralStartup::idDoAutoOpenActiveSessions,
     COptionsGeneralStartup::idDoAutoOpenActiveSessionsOnlyIfLastOpened,
     &PostOpenFeatureWindow<ID_VIEW_ACTIVE_SESSIONS>},
    {ID_TOOLS_MONITOR_SERVERS, CMainFrame::kShowMonitorServers, COptionsGeneralStartup::idDoAutoOpenMonitorServers,
     COptionsGeneralStartup::idDoAutoOpenMonitorServersOnlyIfLastOpened, &PostOpenMonitorServers},
    {ID_SERVER_TERMINALS, CMainFrame::kShowTerminals, COptionsGeneralStartup::idDoAutoOpenTerminals,
     COptionsGeneralStartup::idDoAutoOpenTerminalsOnlyIfLastOpened, &PostOpenFeatureWindow<ID_SERVER_TERMINALS>},
};

} // namespace

// An empty result means there is no usable layout. Callers must test for it before they add a
// section, or the path would start at "\main".
std::wstring CMainFrame::GetLayoutKey()
{
    // The name becomes one key of the path: one that could reach another key gives none.
    const std::wstring name = GetLayoutManagerAccess().GetCurrentLayoutName();
    return CVLayoutManager::IsSafeLayoutName(name) ? CVLayoutManager::GetLayoutSection(name) : std::wstring();
}

std::wstring CMainFrame::GetExplorerGeneralKey()
{
    return GetRegistryRootKeyPath() + L"\\settings\\explorer\\general";
}

// Gives null for a frame that does not exist yet or has no window, and saving or loading that
// state then does nothing. Explore comes from its own member; the others are reached through their
// pane.
CFrameWnd* CMainFrame::GetStateFrame(EStateWindow window) const
{
    const SStateWindow& entry = GetStateWindow(window);
    if (entry.paneId == 0)
        return m_pExploreFrame && m_pExploreFrame->GetSafeHwnd() ? m_pExploreFrame : nullptr;
    // The notice frame, or the feature window the pane's seam made.
    CVDockablePaneBase* pane = GetStatePane(window);
    auto* frame = pane ? dynamic_cast<CFrameWnd*>(pane->GetInnerWindow()) : nullptr;
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

CVDockablePaneBase* CMainFrame::GetStatePane(EStateWindow window) const
{
    const SStateWindow& entry = GetStateWindow(window);
    // Explore has the id 0 and no pane, so the callers leave it out and do not search for it here.
    for (CVDockablePaneBase* pane : GetPanes()) {
        if (pane && pane->GetSafeHwnd() && static_cast<UINT>(pane->GetDlgCtrlID()) == entry.paneId)
            return pane;
    }
    return nullptr;
}

void CMainFrame::SaveMainState(bool force)
{
    CWinAppEx* app = AfxGetAppEx();
    const std::wstring key = GetLayoutKey();
    if (!GetSafeHwnd() || !app || key.empty())
        return;
    CForcedSaveState saving(*app, force);
    if (!saving.IsOn())
        return;
    app->SaveState((key + L"\\" + kMainSection).c_str(), this);
}

// Saves from the inside out: the list columns, the frame inside the window, then the window
// itself. With the layout key K, the journal's inner frame goes to K\journal\sub and its window to
// K\journal.
void CMainFrame::SavePaneState(EStateWindow window, bool force)
{
    CWinAppEx* app = AfxGetAppEx();
    CFrameWnd* frame = GetStateFrame(window);
    const std::wstring key = GetLayoutKey();
    if (!frame || !app || key.empty())
        return;
    CForcedSaveState saving(*app, force);
    if (!saving.IsOn())
        return;
    const std::wstring section = key + L"\\" + GetStateWindow(window).name;
    if (window == EStateWindow::eExplore) {
        // The lists take the layout key, not the section. LoadPaneState passes a layout key as
        // well, and the two must agree.
        GetExploreLayoutState().SaveListSettings(m_pExploreFrame, key);
    } else if (auto* paneFrame = dynamic_cast<CVMainPaneFrame*>(frame)) {
        // This frame was not made by a seam, so no seam is asked about its lists. The test has to
        // come before those by window kind, which would otherwise match it.
        if (CFrameWnd* inner = paneFrame->GetInnerFrame(); inner && inner->GetSafeHwnd())
            app->SaveState((section + kSubSection).c_str(), inner);
    } else if (window == EStateWindow::eArchives) {
        IArchivesWindow& archives = GetArchivesWindow();
        archives.SaveListLayout(frame, key);
        if (CFrameWnd* inner = archives.GetInnerFrame(frame); inner && inner->GetSafeHwnd())
            app->SaveState((section + kSubSection).c_str(), inner);
    } else if (window == EStateWindow::eJournal) {
        IJournalWindow& journal = GetJournalWindow();
        journal.SaveListLayout(frame, key);
        if (CFrameWnd* inner = journal.GetInnerFrame(frame); inner && inner->GetSafeHwnd())
            app->SaveState((section + kSubSection).c_str(), inner);
    } else if (IsDeployTaskStateWindow(window)) {
        IDeployTaskWindows& deployTasks = GetDeployTaskWindows();
        deployTasks.SaveListLayout(frame, key);
        if (CFrameWnd* inner = deployTasks.GetInnerFrame(frame); inner && inner->GetSafeHwnd())
            app->SaveState((section + kSubSection).c_str(), inner);
    }
    app->SaveState(section.c_str(), frame);
}

// Passes no force, so with the switch off nothing is written. A window that was never opened has
// no frame and keeps the state saved for it earlier.
void CMainFrame::SavePaneStates()
{
    CWinAppEx* app = AfxGetAppEx();
    if (!app || !app->m_bSaveState)
        return;
    for (EStateWindow window : {EStateWindow::eJournal, EStateWindow::eArchives, EStateWindow::eTasksScheduled,
                                EStateWindow::eTasksRunning, EStateWindow::eTasksFinished, EStateWindow::eExplore})
        SavePaneState(window, false);
    SaveMainState(false);
}

// True means the clean layout stood in, not that loading succeeded. False also covers the early
// return, where nothing is loaded.
bool CMainFrame::LoadMainState()
{
    CWinAppEx* app = AfxGetAppEx();
    const std::wstring key = GetLayoutKey();
    if (!GetSafeHwnd() || !app || key.empty())
        return false;
    std::wstring section = key + L"\\" + kMainSection;
    bool fallback = false;
    if (!app->IsStateExists(section.c_str())) {
        // This is meant for the layout's own section, so it must run before section is pointed at
        // the clean layout.
        app->CleanState(section.c_str());
        section = GetCleanLayoutKey() + L"\\" + kMainSection;
        fallback = true;
    }
    // A section that does not read is completed from the clean layout as a missing one is.
    if (!app->LoadState(section.c_str(), this) && !fallback) {
        section = GetCleanLayoutKey() + L"\\" + kMainSection;
        fallback = true;
        app->LoadState(section.c_str(), this);
    }
    // Laid out before the forced save, so that the completed arrangement is what gets stored under
    // the layout's own key.
    RecalcLayout();
    if (fallback)
        SaveMainState(true);
    return fallback;
}

// Returns whether the clean layout had to stand in. If K\tasksrunning is missing, for example, the
// running tasks are read from the clean layout's "tasksrunning" and then saved under the current
// layout.
bool CMainFrame::LoadPaneState(EStateWindow window, const std::wstring& layoutKey)
{
    CWinAppEx* app = AfxGetAppEx();
    CFrameWnd* frame = GetStateFrame(window);
    // Null is expected for explore, and the check below exempts it.
    CVDockablePaneBase* pane = window == EStateWindow::eExplore ? nullptr : GetStatePane(window);
    if (!app || !frame || layoutKey.empty() || (window != EStateWindow::eExplore && !pane))
        return false;
    const wchar_t* name = GetStateWindow(window).name;
    // The lists are read by keyInUse and the frames by section. Both must change together, or one
    // window would mix two layouts.
    std::wstring keyInUse = layoutKey;
    std::wstring section = layoutKey + L"\\" + name;
    bool fallback = false;
    if (!app->IsStateExists(section.c_str())) {
        app->CleanState(section.c_str());
        keyInUse = GetCleanLayoutKey();
        section = keyInUse + L"\\" + name;
        fallback = true;
    }

    CFrameWnd* inner = nullptr;
    // The archives window the seam made, with its content list's columns.
    const bool archivesWindow = window == EStateWindow::eArchives && !dynamic_cast<CVMainPaneFrame*>(frame);
    IArchivesWindow& archives = GetArchivesWindow();
    // A deploy-task window the seam made, with its lists' columns.
    const bool deployTaskWindow = IsDeployTaskStateWindow(window) && !dynamic_cast<CVMainPaneFrame*>(frame);
    IDeployTaskWindows& deployTasks = GetDeployTaskWindows();
    // The journal window the seam made, with its list's columns.
    const bool journalWindow = window == EStateWindow::eJournal && !dynamic_cast<CVMainPaneFrame*>(frame);
    IJournalWindow& journal = GetJournalWindow();
    if (auto* paneFrame = dynamic_cast<CVMainPaneFrame*>(frame))
        inner = paneFrame->GetInnerFrame();
    else if (archivesWindow)
        inner = archives.GetInnerFrame(frame);
    else if (deployTaskWindow)
        inner = deployTasks.GetInnerFrame(frame);
    else if (journalWindow)
        inner = journal.GetInnerFrame(frame);
    // Captures by reference, so a second call reads the key and section as they are by then. Lists
    // and inner frame come before the outer frame, whose load sits between the before and after
    // calls of explore and archives.
    const auto load = [&]() {
        if (window == EStateWindow::eExplore)
            GetExploreLayoutState().LoadListSettings(m_pExploreFrame, keyInUse);
        if (archivesWindow)
            archives.LoadListLayout(frame, keyInUse);
        if (deployTaskWindow)
            deployTasks.LoadListLayout(frame, keyInUse);
        if (journalWindow)
            journal.LoadListLayout(frame, keyInUse);
        if (inner && inner->GetSafeHwnd())
            app->LoadState((section + kSubSection).c_str(), inner);
        if (window == EStateWindow::eExplore)
            m_pExploreFrame->OnBeforeLoadState();
        if (archivesWindow)
            archives.OnBeforeLoadState(frame);
        // Only the outer frame's result decides about the fallback.
        const bool loaded = app->LoadState(section.c_str(), frame) != FALSE;
        if (window == EStateWindow::eExplore)
            m_pExploreFrame->OnAfterLoadState();
        if (archivesWindow)
            archives.OnAfterLoadState(frame);
        return loaded;
    };
    // The load runs here in any case. A second pass follows only if the first one read the
    // layout's own section and failed, so there are at most two.
    if (!load() && !fallback) {
        keyInUse = GetCleanLayoutKey();
        section = keyInUse + L"\\" + name;
        fallback = true;
        load();
    }

    if (fallback && pane) {
        // Docked, as wide as the main frame; whether it shows is the main frame's state.
        CRect client;
        GetClientRect(&client);
        CRect rect;
        // Measured before docking, so the pane keeps the height it had and only its width changes:
        // 300 by 180 in a client area 1200 wide becomes 1200 by 180.
        pane->GetWindowRect(&rect);
        if (pane->IsFloating())
            DockPane(pane, AFX_IDW_DOCKBAR_BOTTOM);
        pane->SetWindowPos(nullptr, 0, 0, client.Width(), rect.Height(),
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
    if (inner && inner->GetSafeHwnd())
        inner->RecalcLayout();
    frame->RecalcLayout();
    // The save takes its key from GetLayoutKey, not from layoutKey, so callers must pass the
    // current layout's key.
    if (fallback)
        SavePaneState(window, true);
    return fallback;
}

// True means the inner window exists, whether new or already there. State is loaded only on the
// call that creates it, so a later call does not undo what the user has changed since.
bool CMainFrame::EnsurePaneWindow(CVDockablePaneBase* pane, EStateWindow window, bool withState)
{
    if (!pane || !pane->GetSafeHwnd())
        return false;
    if (pane->GetInnerWindow())
        return true;
    if (!pane->EnsureInnerWindow())
        return false;
    // Without a usable layout the window stays as it was created, and the call still succeeds.
    if (const std::wstring key = GetLayoutKey(); withState && !key.empty())
        LoadPaneState(window, key);
    return true;
}

bool CMainFrame::EnsureArchivesWindow(bool withState)
{
    return EnsurePaneWindow(m_pArchivesPane, EStateWindow::eArchives, withState);
}

bool CMainFrame::EnsureJournalWindow(bool withState)
{
    return EnsurePaneWindow(m_pJournalPane, EStateWindow::eJournal, withState);
}

bool CMainFrame::EnsureDeployTaskWindow(CVDeployTasksDockablePaneBase* pane, bool withState)
{
    // The pane itself tells which task window it holds, so the null test has to come before that
    // question.
    return pane && EnsurePaneWindow(pane, GetDeployTaskStateWindow(pane->GetDeployTaskWindow()), withState);
}

// The main state comes first because it decides which panes show. Then the visible panes get their
// windows, and only then is each window's state read. A hidden pane without a window is passed
// over and gets its state from EnsurePaneWindow once it is opened with state.
bool CMainFrame::LoadPaneStates(bool loadMain)
{
    CWinAppEx* app = AfxGetAppEx();
    if (!GetSafeHwnd() || !app)
        return false;
    const std::wstring key = GetLayoutKey();
    // Nothing is loaded here, yet the result is true; false is kept for a missing frame window or
    // application object.
    if (key.empty())
        return true;
    bool fallback = false;
    if (loadMain) {
        // The result is not carried into fallback, since LoadMainState has by then saved its own
        // completed state.
        LoadMainState();
        RecalcLayout();
    }
    // A layout that shows the archives pane needs its window before the states are read.
    if (m_pArchivesPane && m_pArchivesPane->GetSafeHwnd() && m_pArchivesPane->IsVisible())
        EnsureArchivesWindow(false);
    // No state is asked for, because the loop below reads it; otherwise a new window would load it
    // twice.
    if (m_pJournalPane && m_pJournalPane->GetSafeHwnd() && m_pJournalPane->IsVisible())
        EnsureJournalWindow(false);
    for (CVDeployTasksDockablePaneBase* pane : GetDeployTaskPanes()) {
        if (pane && pane->GetSafeHwnd() && pane->IsVisible())
            EnsureDeployTaskWindow(pane, false);
    }
    for (EStateWindow window :
         {EStateWindow::eExplore, EStateWindow::eJournal, EStateWindow::eArchives, EStateWindow::eTasksScheduled,
          EStateWindow::eTasksRunning, EStateWindow::eTasksFinished}) {
        // Called for every window even after one has fallen back. Folding the call into "fallback
        // || ..." would skip the remaining windows.
        if (LoadPaneState(window, key))
            fallback = true;
    }
    // The window library's own saving of the frame goes to the layout that was loaded.
    app->SetRegistryBase((key + L"\\" + kMainSection).c_str());
    if (loadMain || fallback)
        RecalcLayout();
    // A pane that fell back may have been docked or resized, so the main state is written again
    // after the new layout.
    if (fallback)
        SaveMainState(true);
    return true;
}

// The argument decides only about the main frame's own state; the pane states are loaded either
// way.
void CMainFrame::LoadLayoutPaneStates(bool load)
{
    LoadPaneStates(load);
}

// There is one monitor frame at a time: an existing one is brought forward, and a new one is made
// only when there is none.
void CMainFrame::OpenMonitorServers()
{
    IMonitorServersFrame& monitor = GetMonitorServersFrame();
    if (CFrameWnd* frame = monitor.GetFrame()) {
        // A minimised frame is restored, while one already open is just activated.
        if (frame->IsIconic())
            frame->ShowWindow(SW_RESTORE);
        else if (QWidget* widget = frame->GetWidget())
            widget->activateWindow();
        return;
    }
    CFrameWnd* frame = monitor.IsAvailable() ? monitor.CreateFrame(this) : nullptr;
    if (!frame) {
        AfxMessageBox(L"Sorry, monitoring servers is not available.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::wstring key = GetLayoutKey();
    if (CWinAppEx* app = AfxGetAppEx(); app && !key.empty()) {
        // The frame is shown whether or not a saved state loads. Unlike the panes, it is not
        // completed from the clean layout.
        app->LoadState((key + kMonitorServersSection).c_str(), frame);
        // The same value as in LoadPaneStates, set after the load so that the base stays on the
        // main frame's section.
        app->SetRegistryBase((key + L"\\" + kMainSection).c_str());
    }
    frame->RecalcLayout();
    frame->ShowWindow(SW_SHOW);
    if (CMenu* menu = GetMenu())
        menu->CheckMenuItem(ID_TOOLS_MONITOR_SERVERS, MF_BYCOMMAND | MF_CHECKED);
}

// Opening, the menu check and the saved flag all ask GetFrame, so a closed frame must be removed
// here or they would take it for open. A repeated call finds no frame and does nothing.
void CMainFrame::OnMonitorServersClosed()
{
    IMonitorServersFrame& monitor = GetMonitorServersFrame();
    if (!monitor.GetFrame())
        return;
    monitor.RemoveFrame();
    if (CMenu* menu = GetMenu())
        menu->CheckMenuItem(ID_TOOLS_MONITOR_SERVERS, MF_BYCOMMAND | MF_UNCHECKED);
}

void CMainFrame::OnMonitorServers()
{
    OpenMonitorServers();
}

void CMainFrame::OnUpdateMonitorServers(CCmdUI* pCmdUI)
{
    IMonitorServersFrame& monitor = GetMonitorServersFrame();
    pCmdUI->Enable(monitor.IsAvailable() ? TRUE : FALSE);
    // Follows the frame's existence, so a minimised window is checked too.
    pCmdUI->SetCheck(monitor.GetFrame() ? 1 : 0);
}

void CMainFrame::RestoreToolWindowsAtStart()
{
    // Once per run: after the start-up login, or the first login of the login dialog.
    if (m_bToolWindowsRestored || !GetSafeHwnd())
        return;
    // Set before anything is opened, so a second call posts nothing. A call made before the frame
    // has its window returns above and leaves the flag clear for a later one.
    m_bToolWindowsRestored = true;
    const COptionsGeneralStartup options(*CKezDbManagerOptions::Instance()->GetOptionsGeneralStartup());
    const bool allLastOpened = options.CopyValue<bool>(COptionsGeneralStartup::idDoAutoOpenAllLastOpenedWindows);
    CRegistryUtility key(GetExplorerGeneralKey(), HKEY_CURRENT_USER);
    for (const SToolWindow& window : kToolWindows) {
        const bool lastOpened = ReadExplorerFlag(key, window.flag);
        // With the option for all windows on, only the saved flag counts and the single options
        // are ignored. Otherwise, a window with both of its options on and no saved flag gives
        // !true || false and stays closed; with the second option off it opens whatever the flag
        // says.
        bool open = false;
        if (allLastOpened)
            open = lastOpened;
        else if (options.CopyValue<bool>(window.option))
            open = !options.CopyValue<bool>(window.onlyIfLastOpened) || lastOpened;
        if (open && window.open)
            window.open(*this);
    }
}

void CMainFrame::OpenStartupWindows()
{
    RestoreToolWindowsAtStart();
}

// Writes the flags that RestoreToolWindowsAtStart reads at the next start, under the same key and
// names. It has to run while the tool windows are still open, or they would be recorded as closed.
void CMainFrame::SaveExplorerSettings()
{
    // Held in variables because IsOpenForCommand takes the address of a command id.
    const unsigned activeSessions = ID_VIEW_ACTIVE_SESSIONS;
    const unsigned terminals = ID_SERVER_TERMINALS;
    // Active sessions opened for the Shutdown command do not count.
    const bool showActiveSessions = CVWindowsManager::IsOpenForCommand(&activeSessions, nullptr, nullptr);
    const bool showTerminals = CVWindowsManager::IsOpenForCommand(&terminals, nullptr, nullptr);
    const bool showMonitorServers = GetMonitorServersFrame().GetFrame() != nullptr;
    CRegistryUtility key(GetExplorerGeneralKey(), HKEY_CURRENT_USER);
    key.WriteBool(kShowActiveSessions, showActiveSessions, false, false);
    key.WriteBool(kShowMonitorServers, showMonitorServers, false, false);
    key.WriteBool(kShowTerminals, showTerminals, false, false);
}

// Goes from the explore frame through its panes manager to the layout toolbar. The method itself
// neither loads nor saves any layout state.
void CMainFrame::SelectLayoutInExploreToolbar(const std::wstring& layoutName)
{
    SelectLayoutInToolBar(CVExploreDockablePanesManager::GetToolBar(
                              CVExploreFrame::GetExplorePanesManager(m_pExploreFrame), IDT_EXPLORE_LAYOUT),
                          layoutName);
}
