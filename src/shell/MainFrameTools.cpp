// The main frame's tools and help commands that need none of its panes.
#include "shell/MainFrame.h"
#include "shell/SettingsFileCommands.h"

void CMainFrame::OnExportSettings()
{
    kez::shell::ExportSettingsToFile(this);
}

void CMainFrame::OnImportSettings()
{
    kez::shell::ImportSettingsFromFile(this);
}
