// The main menu's commands that open feature windows and the preferences, the panel
// items' states and the filtered users request.
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/FeatureWindows.h"

using namespace kez::shell;

namespace {

// The Tavik commands compare or deploy between servers.
constexpr unsigned kTavikMinimumServers = 2;

unsigned LoggedInServers()
{
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers ? static_cast<unsigned>(servers->GetNumberOfServers(
                         /*skipReplication=*/false, /*administratorsOnly=*/false, /*skipLocal=*/false))
                   : 0u;
}

// The windows manager knows the commands of the windows that exist at most once.
bool IsCheckedCommand(UINT command)
{
    const unsigned id = command;
    unsigned windowId = 0;
    return CVWindowsManager::GetWindowIdOfCommand(&id, &windowId);
}

// A managed window counts as open for the check mark only while it is shown: one made and
// kept hidden is not open.
bool IsShownForCommand(UINT command)
{
    const unsigned id = command;
    HWND window = nullptr;
    return CVWindowsManager::IsOpenForCommand(&id, &window, nullptr) && window && ::IsWindowVisible(window);
}

} // namespace

void CMainFrame::OnFeatureWindow(UINT nID)
{
    // The Tavik deploy task is made for the server the explorer's list shows.
    if (nID == ID_TAVIK_CREATE_DEPLOY_TASK && (!m_pExploreFrame || !m_pExploreFrame->GetViewWnd()))
        return;
    SFeatureWindowRequest request;
    request.command = nID;
    request.parent = this;
    DisplayFeatureWindowOrReport(request);
}

void CMainFrame::OnUpdateFeatureWindow(CCmdUI* pCmdUI)
{
    const UINT command = pCmdUI->m_nID;
    bool enable = GetFeatureWindows().IsAvailable(command);
    if (command == ID_TAVIK_DIFFERENCES || command == ID_TAVIK_CREATE_DEPLOY_TASK)
        enable = enable && LoggedInServers() >= kTavikMinimumServers;
    pCmdUI->Enable(enable ? TRUE : FALSE);
    if (command == ID_TAVIK_CREATE_DEPLOY_TASK)
        return;
    pCmdUI->SetCheck(IsCheckedCommand(command) && IsShownForCommand(command) ? 1 : 0);
}

void CMainFrame::OnPreferences(UINT nID)
{
    CPropSheetOptions::Display(this, nID == ID_IMPORT_PREFERENCES ? CPropSheetOptions::ePageImportGeneral
                                                                  : CPropSheetOptions::ePageGeneralLogin);
}

void CMainFrame::OnUpdatePreferences(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(IsShownForCommand(pCmdUI->m_nID) ? 1 : 0);
}

void CMainFrame::OnUpdatePanel(CCmdUI* pCmdUI)
{
    CWnd* pane = nullptr;
    switch (pCmdUI->m_nID) {
    case ID_VIEW_PANEL_SERVERS_AND_FOLDERS:
        pane = CVExploreFrame::GetPaneServersAndFolders(m_pExploreFrame);
        break;
    case ID_VIEW_PANEL_SEARCH:
        pane = CVExploreFrame::GetDockablePaneSearch(m_pExploreFrame);
        break;
    default:
        pane = CVExploreFrame::GetAssignedAddOnsPane(m_pExploreFrame);
        break;
    }
    auto* dockable = dynamic_cast<CBasePane*>(pane);
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(!dockable || dockable->IsVisible() ? 1 : 0);
}

LRESULT CMainFrame::OnFilteredUsers(WPARAM wParam, LPARAM lParam)
{
    SFeatureWindowRequest request;
    request.command = ID_TOOLS_USERS;
    request.parent = this;
    request.filtered = true;
    request.groupId = static_cast<unsigned short>(wParam & 0xFFFF);
    request.serverId = static_cast<unsigned short>(static_cast<WPARAM>(lParam) & 0xFFFF);
    DisplayFeatureWindowOrReport(request);
    return 0;
}
