#include "app/ArchiveObjectSelectorOfMainFrame.h"

#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"

namespace kez::app {

void CArchiveObjectSelectorOfMainFrame::SelectInArchive(const std::wstring& archivePath, const CUUID& object,
                                                        const CUUID& folder)
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (CVArchivesViewFilter* filter = main ? main->GetArchivesViewFilter() : nullptr)
        filter->SelectInArchive(archivePath, object, folder);
}

} // namespace kez::app
