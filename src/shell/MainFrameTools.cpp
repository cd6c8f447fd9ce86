// The main frame's tools and help commands that need none of its panes.
#include "shell/AboutBox.h"
#include "shell/LocalDeployAgent.h"
#include "shell/MainFrame.h"
#include "shell/MainFramePanes.h"
#include "shell/SettingsFileCommands.h"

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
