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
    kez::shell::ConfigureLocalDeployAgent(this, GetPaneFrame(IDP_MAIN_DEPLOY_TASKS_RUNNING));
}

void CMainFrame::OnAbout()
{
    kez::shell::ShowAboutBox();
}
