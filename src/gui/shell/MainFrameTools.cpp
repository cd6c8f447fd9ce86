// The main frame's tools and help commands that need none of its panes.
#include "gui/shell/AboutBox.h"
#include "gui/shell/LocalDeployAgent.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/MainFramePanes.h"
#include "gui/shell/SettingsFileCommands.h"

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
