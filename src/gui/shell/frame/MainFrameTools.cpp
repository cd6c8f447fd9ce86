// The main frame's tools and help commands that need none of its panes.
#include "gui/shell/frame/AboutBox.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainFramePanes.h"
#include "gui/shell/frame/SettingsFileCommands.h"
#include "gui/shell/startup/LocalDeployAgent.h"

void CMainFrame::OnExportSettings()
{
    kez::shell::ExportSettingsToFile(this);
}

void CMainFrame::OnImportSettings()
{
    kez::shell::ImportSettingsFromFile(this);
}

void CMainFrame::OnConfigureDeployAgent()
{
    // The running deploy-tasks window, or the notice frame while the pane holds none.
    CWnd* running = m_pRunningPane && m_pRunningPane->GetSafeHwnd() ? m_pRunningPane->GetInnerWindow() : nullptr;
    kez::shell::ConfigureLocalDeployAgent(this, running);
}

void CMainFrame::OnAbout()
{
    kez::shell::ShowAboutBox();
}
